#pragma once

#include <filesystem>
#include <thread>

namespace testsupport {

/// The number of threads this process runs now (Linux: the entries of /proc/self/task), for
/// checks that a component joins every thread it started.
inline int Threads() {
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer starts a thread of its own along with the program's first one and keeps
    // it: started here before the first count, it is in every count alike.
    static const bool started = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)started;
#endif
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

}  // namespace testsupport

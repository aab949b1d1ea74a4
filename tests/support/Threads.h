#pragma once

#include <filesystem>

namespace testsupport {

/// The number of threads this process runs now (Linux: the entries of /proc/self/task), for
/// checks that a component joins every thread it started.
inline int Threads() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

}  // namespace testsupport

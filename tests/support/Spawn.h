#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

/// Starts `args[0]` (looked up on PATH when it has no slash) with `args` as its arguments and
/// this process's environment, its standard output thrown away and its standard error written to
/// `errPath` (created or emptied). Returns the child's pid, or -1 when it could not be started;
/// the caller waits for it. Header-only, so the benchmarks use it without the test library.
inline pid_t Spawn(std::vector<std::string> args, const std::string& errPath = "/dev/null") {
    if (args.empty()) return -1;
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

}  // namespace testsupport

#pragma once
#include <filesystem>
#include <memory>

namespace engine {

/// Keeps one running program per data folder: an exclusive lock on `<folder>/vormix.lock`,
/// held while the object lives and dropped by the system when the process dies, however it
/// dies. The file stays; only the lock on it matters.
class FolderLock {
  public:
    enum class Result {
        Held,    ///< this process now holds the lock
        Taken,   ///< another process holds it
        NoLock,  ///< the lock file cannot be made or locked here (logged); nothing is held
    };

    /// Tries once, without waiting. `lock` receives the held lock when the result is Held.
    static Result Acquire(const std::filesystem::path& folder, std::unique_ptr<FolderLock>& lock);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

  private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace engine

/*
 * Takes a non-blocking exclusive flock on a file in the folder and gives the open descriptor to a
 * FolderLock object, whose destructor closes it and so ends the lock.
 */
#include "engine/files/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "engine/core/Log.h"

namespace engine {

FolderLock::Result FolderLock::Acquire(const std::filesystem::path& folder,
                                       std::unique_ptr<FolderLock>& lock) {
    const std::filesystem::path file = folder / "vormix.lock";
    // O_CLOEXEC keeps the descriptor, and with it the lock, out of programs this process executes.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        Log("files: cannot make the lock file " + file.string() + " (" + ErrnoText(errno) + ")");
        return Result::NoLock;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lock.reset(new FolderLock(fd));
        return Result::Held;
    }
    // Saved first, because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return Result::Taken;
    Log("files: cannot lock " + file.string() + " (" + ErrnoText(error) + ")");
    return Result::NoLock;
}

FolderLock::~FolderLock() {
    ::close(fd_);
}

}  // namespace engine

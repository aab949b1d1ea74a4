/*
 * Gathers events as JSON text and writes them to a file descriptor in batches. Add appends to a
 * string under the mutex; Flush swaps that string out and writes it with the lock released, so a
 * slow disk does not hold up Add. The destructor flushes before it closes.
 */
#include "app/automation/EventLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace app {

std::unique_ptr<EventLog> EventLog::Open(const std::filesystem::path& file, std::string& error) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = file.string() + ": cannot write the events file (" + engine::ErrnoText(errno) + ")";
        return nullptr;
    }
    return std::unique_ptr<EventLog>(new EventLog(fd, file));
}

EventLog::~EventLog() {
    Flush();
    ::close(fd_);
}

void EventLog::Add(const nlohmann::json& line) {
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';
    std::lock_guard lock(mutex_);
    pending_ += text;
}

bool EventLog::Flush() {
    std::string out;
    {
        std::lock_guard lock(mutex_);
        out.swap(pending_);
    }
    // One write call per flush normally; a short write (full disk, signal) is continued.
    size_t done = 0;
    // After a failure the queue is still emptied above but nothing is written, so memory does not
    // grow with later events.
    while (done < out.size() && !failed_) {
        ssize_t n = ::write(fd_, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            engine::Log(file_.string() + ": writing events failed (" + engine::ErrnoText(errno) +
                        "); no more events are written");
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return !failed_;
}

}  // namespace app

#pragma once
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace app {

/// The `--events` file: one JSON object per line. Lines are gathered in memory and written
/// whole by Flush (the app flushes after every frame and at exit), so the file only ever holds
/// complete lines, even when the process is killed between frames.
class EventLog {
  public:
    /// Creates or truncates `file`. nullptr with `error` set (naming the file) on failure.
    static std::unique_ptr<EventLog> Open(const std::filesystem::path& file, std::string& error);
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    /// Queues one line (any thread). Text that is not UTF-8 is written with replacement marks.
    void Add(const nlohmann::json& line);
    /// Writes the queued lines; false (one log line) when the write failed. Main thread.
    bool Flush();

  private:
    EventLog(int fd, std::filesystem::path file) : fd_(fd), file_(std::move(file)) {}
    int fd_;
    std::filesystem::path file_;
    std::mutex mutex_;
    std::string pending_;
    bool failed_ = false;
};

}  // namespace app

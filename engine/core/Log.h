#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace engine {

/// Writes one line to the log (stderr by default). Runtime failures are reported this way.
void Log(std::string_view line);

/// `text` in double quotes for a log line: quotes, backslashes and control characters (a line
/// feed in a file name or flag value, say) are escaped, so the line stays one line.
std::string Quote(std::string_view text);
/// `text` with its control characters escaped as Quote does, without quotes: one line.
std::string OneLine(std::string_view text);
/// The system's text for an errno value ("No such file or directory"); safe on any thread,
/// unlike std::strerror, whose buffer a writer thread's failure could overwrite meanwhile.
std::string ErrnoText(int error);

/// Replaces where log lines go; pass an empty function to restore stderr. Tests use it to
/// capture or silence the lines they expect.
void SetLogSink(std::function<void(std::string_view)> sink);

/// Captures every log line written while it lives (and keeps them off stderr).
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    /// Every line captured so far, joined with '\n'.
    std::string Text() const;
    /// True when some captured line contains `needle`.
    bool Contains(std::string_view needle) const;
    int Count() const { return count_; }

  private:
    std::string text_;
    int count_ = 0;
};

}  // namespace engine

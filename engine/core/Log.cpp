/*
 * Sends log lines to one process-wide sink, or to stderr while no sink is set, with a mutex
 * ordering writers and sink changes. Quote and OneLine share one escaper, and LogCapture works by
 * installing itself as the sink.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>
#include <system_error>

namespace engine {
namespace {
std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}
std::function<void(std::string_view)>& Sink() {
    static std::function<void(std::string_view)> sink;
    return sink;
}
}  // namespace

void Log(std::string_view line) {
    // The lock is held while the sink runs, so lines arrive one at a time. A sink must not call
    // Log or SetLogSink itself: that would lock the same mutex again.
    std::lock_guard lock(SinkMutex());
    if (Sink()) {
        Sink()(line);
        return;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

namespace {
// Appends `text` with control characters escaped (and quotes and backslashes, if asked).
void AppendEscaped(std::string& out, std::string_view text, bool quotes) {
    for (char c : text) {
        // As a signed char, bytes from 0x80 up would compare below 0x20 and be escaped; unsigned,
        // they pass through and UTF-8 text stays readable.
        const auto u = static_cast<unsigned char>(c);
        if (quotes && (c == '"' || c == '\\')) {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            out += hex;
        } else {
            out += c;
        }
    }
}
}  // namespace

std::string Quote(std::string_view text) {
    std::string out = "\"";
    AppendEscaped(out, text, true);
    return out + "\"";
}

std::string OneLine(std::string_view text) {
    std::string out;
    AppendEscaped(out, text, false);
    return out;
}

std::string ErrnoText(int error) {
    // The standard library takes the text through strerror_r, into a buffer of the call's own.
    return std::generic_category().message(error);
}

void SetLogSink(std::function<void(std::string_view)> sink) {
    std::lock_guard lock(SinkMutex());
    Sink() = std::move(sink);
}

LogCapture::LogCapture() {
    SetLogSink([this](std::string_view line) {
        if (!text_.empty()) text_ += '\n';
        text_ += line;
        ++count_;
    });
}

// Goes back to stderr, not to an earlier sink, so captures must not overlap.
LogCapture::~LogCapture() {
    SetLogSink({});
}

std::string LogCapture::Text() const {
    return text_;
}

bool LogCapture::Contains(std::string_view needle) const {
    return text_.find(needle) != std::string::npos;
}

}  // namespace engine

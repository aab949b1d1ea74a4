#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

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
    std::lock_guard lock(SinkMutex());
    if (Sink()) {
        Sink()(line);
        return;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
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

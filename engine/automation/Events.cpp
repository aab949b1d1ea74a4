/*
 * Passes events to one sink and taps to one handler, each kept in a function-local static that a
 * later Set call replaces.
 */
#include "engine/automation/Events.h"

#include "engine/time/Time.h"

namespace engine {
namespace {
Events::Sink& EventSink() {
    static Events::Sink sink;
    return sink;
}
Controls::TapHandler& Handler() {
    static Controls::TapHandler handler;
    return handler;
}
}  // namespace

void Events::SetSink(Sink sink) {
    EventSink() = std::move(sink);
}
bool Events::Enabled() {
    return static_cast<bool>(EventSink());
}

void Events::Emit(std::string_view kind, nlohmann::json fields) {
    if (!EventSink()) return;
    nlohmann::json line = {{"frame", Time::FrameCount()}, {"event", kind}};
    // Members are copied after "frame" and "event" are set, so a field with either name overwrites
    // it; null adds nothing.
    if (fields.is_object())
        for (auto& [k, v] : fields.items()) line[k] = v;
    EventSink()(line);
}

void Controls::SetTapHandler(TapHandler handler) {
    Handler() = std::move(handler);
}

TapResult Controls::Tap(std::string_view operation, int index) {
    if (!Handler()) return {false, "absent"};
    return Handler()(operation, index);
}

}  // namespace engine

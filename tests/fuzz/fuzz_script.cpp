// The automation script (--script FILE): parsed, and when it parses, handed out frame by frame
// to its end; the clock offsets it may carry are read on their own too.
#include "app/automation/Script.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    (void)app::ParseClockOffset(fuzz::Text(data, std::min<size_t>(size, 32)));
    auto script = app::Script::Parse(fuzz::Text(data, size), "fuzz.json", error);
    if (!script) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    int64_t last = 0;
    for (const auto& step : script->steps) last = std::max(last, step.frame);
    app::ScriptCursor cursor(std::move(*script));
    size_t handed = 0;
    cursor.Apply(std::min<int64_t>(last, int64_t{1} << 40),
                 [&](const app::ScriptStep&) { ++handed; });
    return static_cast<int>(handed) & 0;
}

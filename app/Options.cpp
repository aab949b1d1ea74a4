/*
 * Turns a command line into an Options value, or into an exit code with a message. ParseOptions
 * has CLI11 set plain switches directly in Options and keep the other flags' values as raw text in
 * RawFlags. CheckGiven then refuses empty values, and CheckValues converts and range-checks the
 * text. Each check returns nullopt when all is well or the error text, and the first error ends
 * the work with exit code 2. Nothing is printed or opened here; that is left to the caller.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <CLI/CLI.hpp>

#include "engine/core/Log.h"
#include "engine/core/Numbers.h"

namespace app {
namespace {

#ifdef VORMIX_VERSION
// VORMIX_VERSION has to expand to a string literal; without it --version prints "vormix unknown".
constexpr const char* VERSION = VORMIX_VERSION;
#else
constexpr const char* VERSION = "unknown";
#endif
constexpr int MAX_FPS = 1000;

// What a player at the window needs to know beyond the flags.
constexpr const char* KEYS_HELP = R"(
In the window:
  mouse, touch        hold a finger (the left button) down on the field to fire, move it to steer
  Left/Right, A/D     steer while held (firing, as a held finger does)
  Space               fire without steering (a finger held still)
  P, Esc              pause during play; again to resume (Esc also closes the topmost panel)
  F11, Alt+Enter      toggle fullscreen
Without --size the window is the largest 9:16 one that fits the screen's usable area.
Without a display (DISPLAY and WAYLAND_DISPLAY unset) only --headless runs.)";
constexpr int MAX_SIDE = 16384;

// Succeeds only if the entire text is one number: "60x" stops at the x and fails, and a value too
// large for T fails through ec. A sign is refused up front because from_chars would take a minus
// for signed types. After a failure `out` may already hold the leading digits, so callers must not
// use it.
template <class T>
bool ParseWhole(std::string_view text, T& out) {
    if (text.empty() || text[0] == '+' || text[0] == '-') return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size();
}

// Infinity and NaN are refused here because NaN compares false with everything and would slip
// through a caller's range checks.
bool ParseReal(std::string_view text, double& out) {
    return engine::Numbers::ParseDouble(text, out) && std::isfinite(out);
}

std::string Quoted(std::string_view s) {
    return engine::Quote(s);
}

// The raw text of each flag whose value we check ourselves, so every error reads the same.
struct RawFlags {
    // An empty string means the flag was not given, which holds only because CheckGiven has
    // refused explicit empty values.
    std::string script, events, dumpState, clock, seed, frames, seconds, fps, size, safeInsets;
    std::string dataDir, assets, config;
    std::vector<std::string> screenshots;
};

// CLI11 keeps references to `o` and `raw` and fills them during parse, so both must outlive that
// call. The default policy is set first because each option copies the defaults when it is added.
void AddFlags(CLI::App& cli, Options& o, RawFlags& raw) {
    // A flag given twice keeps its last value, so wrappers can append overrides.
    cli.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    cli.add_flag("--headless", o.headless, "Run without a window (automation, tests, benchmarks)");
    cli.add_option("--script", raw.script,
                   "JSON script of timed touches, taps, ad answers, clock moves")
        ->type_name("FILE");
    cli.add_option("--events", raw.events, "Write every game event as one JSON object per line")
        ->type_name("FILE");
    cli.add_option("--dump-state", raw.dumpState,
                   "Write the game's state as JSON at exit (- for stdout)")
        ->type_name("FILE");
    cli.add_option("--clock", raw.clock, "Local date and time at the first frame")
        ->type_name("YYYY-MM-DDTHH:MM:SS");
    cli.add_option("--seed", raw.seed, "Seed of the game's random source")->type_name("N");
    cli.add_option("--frames", raw.frames, "Stop after N frames")->type_name("N");
    cli.add_option("--seconds", raw.seconds, "Stop after S seconds of game time")->type_name("S");
    cli.add_option("--fps", raw.fps, "Headless frame rate (frame time 1/N), 60 by default")
        ->type_name("N");
    cli.add_option("--size", raw.size,
                   "Screen size in pixels (headless 540x960, a window fits the screen by default)")
        ->type_name("WxH");
    cli.add_option("--safe-insets", raw.safeInsets,
                   "Pixels a notch or home bar covers at each edge of a headless screen, 0,0,0,0 "
                   "by default")
        ->type_name("L,T,R,B");
    cli.add_flag("--realtime", o.realtime, "Pace headless frames to the wall clock");
    cli.add_option("--data-dir", raw.dataDir, "Writable data folder")->type_name("DIR");
    cli.add_option("--assets", raw.assets, "Read-only assets folder")->type_name("DIR");
    cli.add_option("--config", raw.config, "JSON object overriding members of assets/config.json")
        ->type_name("FILE");
    // TakeAll replaces the take-last default for this flag; without it only the final screenshot
    // request would survive.
    cli.add_option("--screenshot", raw.screenshots, "Save the frame FRAME as a PNG (repeatable)")
        ->type_name("FRAME:FILE")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    cli.add_flag("--autoplay", o.autoplay,
                 "Let a bot play (demo: reacts at once, continues by video; a finger takes over)");
    cli.add_flag("--autoplay-human", o.autoplayHuman,
                 "Let a bot play like a newcomer (about 150 ms late, a little aim error)");
    cli.set_version_flag("--version", std::string("vormix ") + VERSION, "Print the version");
}

// Splits at the first x: "540x960" gives 540 and 960, while "540x960x2" fails because "960x2" is
// not a whole number. Width and height are written as they are parsed, so `o` may be half changed
// when an error is returned.
std::optional<std::string> CheckSize(const std::string& text, Options& o) {
    auto x = text.find('x');
    if (x != std::string::npos && ParseWhole(std::string_view(text).substr(0, x), o.width) &&
        ParseWhole(std::string_view(text).substr(x + 1), o.height) && o.width >= 1 &&
        o.height >= 1 && o.width <= MAX_SIDE && o.height <= MAX_SIDE)
        return std::nullopt;
    return "--size: expected WxH in pixels (1 to " + std::to_string(MAX_SIDE) + " each), got " +
           Quoted(text);
}

std::optional<std::string> CheckSafeInsets(const std::string& text, Options& o) {
    std::string_view rest = text;
    for (int i = 0; i < 4; ++i) {
        auto comma = rest.find(',');
        bool last = i == 3;
        // The first three numbers must be followed by a comma and the fourth must not. "1,2,3"
        // therefore fails at the third number and "1,2,3,4,5" at the fourth. For the last one
        // comma is npos, so substr takes all that is left.
        if (last != (comma == std::string_view::npos) ||
            !ParseWhole(rest.substr(0, comma), o.safeInsets[i]) || o.safeInsets[i] < 0 ||
            o.safeInsets[i] > MAX_SIDE)
            return "--safe-insets: expected L,T,R,B in pixels (0 to " + std::to_string(MAX_SIDE) +
                   " each), got " + Quoted(text);
        if (!last) rest = rest.substr(comma + 1);
    }
    return std::nullopt;
}

// Only the first colon separates, so a file name may contain more: "10:a:b.png" saves frame 10 to
// "a:b.png". Requests are appended, and several may name the same frame.
std::optional<std::string> CheckScreenshot(const std::string& text, Options& o) {
    auto colon = text.find(':');
    ScreenshotRequest shot;
    if (colon == std::string::npos || colon + 1 == text.size() ||
        !ParseWhole(std::string_view(text).substr(0, colon), shot.frame) || shot.frame < 1)
        return "--screenshot: expected FRAME:FILE with FRAME a whole number from 1, got " +
               Quoted(text);
    shot.file = text.substr(colon + 1);
    o.screenshots.push_back(std::move(shot));
    return std::nullopt;
}

// Seed, frames and seconds go through locals into optionals, so a given 0 stays distinct from a
// flag left out.
std::optional<std::string> CheckNumbers(const RawFlags& raw, Options& o) {
    if (!raw.seed.empty()) {
        uint64_t seed = 0;
        if (!ParseWhole(raw.seed, seed))
            return "--seed: expected a whole number from 0 to 18446744073709551615, got " +
                   Quoted(raw.seed);
        o.seed = seed;
    }
    if (!raw.frames.empty()) {
        int64_t frames = 0;
        if (!ParseWhole(raw.frames, frames))
            return "--frames: expected a whole number from 0, got " + Quoted(raw.frames);
        o.frames = frames;
    }
    if (!raw.seconds.empty()) {
        double seconds = 0;
        // The upper bound also keeps FrameLimit's cast in range: 1e9 seconds at 1000 fps is 1e12
        // frames, well within int64_t.
        if (!ParseReal(raw.seconds, seconds) || seconds < 0 || seconds > 1e9)
            return "--seconds: expected a number of seconds from 0, got " + Quoted(raw.seconds);
        o.seconds = seconds;
    }
    // Parsed straight into o.fps, which keeps its default when the flag is absent. The minimum of
    // 1 matters because the app divides by this value to get the frame time.
    if (!raw.fps.empty() && (!ParseWhole(raw.fps, o.fps) || o.fps < 1 || o.fps > MAX_FPS))
        return "--fps: expected a whole number from 1 to " + std::to_string(MAX_FPS) + ", got " +
               Quoted(raw.fps);
    return std::nullopt;
}

// A flag given with an empty value ("--frames \"\"") would read as not given at all.
std::optional<std::string> CheckGiven(const CLI::App& cli) {
    for (const CLI::Option* option : cli.get_options()) {
        // Switches have type size 0 and carry no value to check.
        if (option->get_type_size() == 0 || option->count() == 0) continue;
        for (const std::string& value : option->results())
            if (value.empty())
                return option->get_name() + ": expected a value, got " + Quoted(value);
    }
    return std::nullopt;
}

std::optional<std::string> CheckValues(const RawFlags& raw, Options& o) {
    if (o.autoplay && o.autoplayHuman)
        return "--autoplay and --autoplay-human: choose one bot style";
    if (auto e = CheckNumbers(raw, o)) return e;
    if (!raw.size.empty()) {
        if (auto e = CheckSize(raw.size, o)) return e;
        // Tells the app to use exactly this size instead of fitting the window to the display.
        o.sizeGiven = true;
    }
    if (!raw.safeInsets.empty())
        if (auto e = CheckSafeInsets(raw.safeInsets, o)) return e;
    if (!raw.clock.empty()) {
        o.clock = engine::LocalDateTime::Parse(raw.clock);
        if (!o.clock)
            return "--clock: expected a real local date and time as YYYY-MM-DDTHH:MM:SS, got " +
                   Quoted(raw.clock);
    }
    for (auto& s : raw.screenshots)
        if (auto e = CheckScreenshot(s, o)) return e;
    // Paths are copied unchecked, and an empty one still means not given. A dumpState of "-" stays
    // as it is, for the app to recognise as stdout.
    o.script = raw.script;
    o.events = raw.events;
    o.dumpState = raw.dumpState;
    o.dataDir = raw.dataDir;
    o.assets = raw.assets;
    o.config = raw.config;
    return std::nullopt;
}

}  // namespace

// The smaller of the two limits wins, and nullopt means the run has no limit. With --frames 100
// and --seconds 0.5 at 60 fps the result is 30. Part of a frame counts as a whole one: 0.51 s is
// 30.6 frames, so 31.
std::optional<int64_t> Options::FrameLimit() const {
    std::optional<int64_t> limit = frames;
    if (seconds) {
        // A small tolerance so 0.5 s at 60 fps is 30 frames, not 31 from rounding noise.
        auto bySeconds = static_cast<int64_t>(std::ceil(*seconds * fps - 1e-6));
        if (!limit || bySeconds < *limit) limit = bySeconds;
    }
    return limit;
}

// assetsDefault only appears in the help text. options.assets stays empty without --assets, and
// the caller picks the folder itself.
ParsedOptions ParseOptions(int argc, const char* const* argv,
                           const std::filesystem::path& assetsDefault) {
    ParsedOptions result;
    RawFlags raw;
    CLI::App cli{"Vormix: a portrait arcade shooter.", "vormix"};
    AddFlags(cli, result.options, raw);
    if (!assetsDefault.empty())
        cli.get_option("--assets")
            ->description("Read-only assets folder (default: " + assetsDefault.string() + ")");
    cli.footer(KEYS_HELP);
    // Help and version requests also arrive as exceptions derived from ParseError, so they are
    // caught before it; otherwise they would end with exit code 2.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        result.exitCode = 0;
        result.message = cli.help();
        return result;
    } catch (const CLI::CallForVersion& e) {
        result.exitCode = 0;
        result.message = std::string(e.what()) + "\n";
        return result;
    } catch (const CLI::ParseError& e) {
        result.exitCode = 2;
        result.message = e.what();
        return result;
    }
    // Must come before CheckValues, which takes an empty string for an absent flag.
    if (auto error = CheckGiven(cli)) {
        result.exitCode = 2;
        result.message = *error;
        return result;
    }
    if (auto error = CheckValues(raw, result.options)) {
        result.exitCode = 2;
        result.message = *error;
    }
    // An unset exitCode is what tells the caller that the options are valid and the run may go on.
    return result;
}

}  // namespace app

#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/time/Clock.h"

namespace app {

/// A `--screenshot FRAME:FILE` request.
struct ScreenshotRequest {
    int64_t frame = 1;
    std::filesystem::path file;
};

/// The command line, checked: every value here is in range.
struct Options {
    bool headless = false;
    std::filesystem::path script;                ///< empty: no script
    std::filesystem::path events;                ///< empty: no event stream
    std::filesystem::path dumpState;             ///< empty: no dump; "-": standard output
    std::optional<engine::LocalDateTime> clock;  ///< local date and time at the first frame
    std::optional<uint64_t> seed;
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    int fps = 60;
    int width = 540;  ///< the screen's size: headless, and the window's aspect
    int height = 960;
    bool sizeGiven = false;  ///< --size was given: the window opens at exactly that size
    /// --safe-insets: the pixels a device's notch or home bar would cover at each edge of a
    /// headless screen (left, top, right, bottom); a window takes its own from the system.
    int safeInsets[4] = {0, 0, 0, 0};
    bool realtime = false;
    std::filesystem::path dataDir;  ///< empty: the platform's data folder rule
    std::filesystem::path assets;   ///< empty: the default assets folder
    std::filesystem::path config;   ///< empty: no overrides
    std::vector<ScreenshotRequest> screenshots;
    bool autoplay = false;       ///< --autoplay: the demo bot plays
    bool autoplayHuman = false;  ///< --autoplay-human: the newcomer-like bot plays

    /// The frame limit from --frames and --seconds (the smaller), or nullopt for none.
    std::optional<int64_t> FrameLimit() const;
};

/// What parsing the command line gave: options to run with, or an exit (help, bad input).
struct ParsedOptions {
    Options options;
    std::optional<int> exitCode;  ///< set when the program should stop now
    std::string message;          ///< the help text (exit 0) or the one-line error (exit 2)
};

/// Parses and checks the command line (argv[0] is the program). A bad flag or value gives
/// exit code 2 and one line naming the flag and the problem; --help gives 0 and the help text
/// (naming `assetsDefault` as the assets folder used without --assets, when given), --version
/// gives 0 and one line. Reads no file.
ParsedOptions ParseOptions(int argc, const char* const* argv,
                           const std::filesystem::path& assetsDefault = {});

}  // namespace app

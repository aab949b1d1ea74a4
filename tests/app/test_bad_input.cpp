/*
 * Feeds the app bad flags, scripts, configs and surroundings, and checks that Init ends with the
 * right status and one log line before the data folder exists. The table-driven test fills in the
 * placeholders of a BadCase through Expand, then gives a new App the result while a LogCapture
 * listens. The later tests take Init down the paths of no display, no assets folder, help and
 * version, and one drives a window-mode App from Init through Iterate to Quit. The checks on data
 * mean something only while nothing earlier in the same test has created that folder.
 */
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/app/AppFixture.h"
#include "tests/support/ScopedEnv.h"

namespace apptest {
namespace {

// The rows are aggregates, so the order of these fields is the order of the values in the table. A
// row that stops after named gets status 2; the missing assets folder row sets 1 instead.
struct BadCase {
    const char* what;
    std::string file;                ///< written to dir/"s.json" (script or config) when not empty
    std::vector<std::string> flags;  ///< "@" stands for the script path, "%" for the scratch folder
    std::string named;               ///< the line must contain this ("@"/"%" as above)
    int status = 2;
};

// Puts the real paths in place of the marks, both in flags and in expected text, so a row can be
// written before the scratch folder is known. With dir at /tmp/t, "%/missing.json" becomes
// "/tmp/t/missing.json". Each search starts again from the front of the string, so the paths
// themselves must not contain a mark.
std::string Expand(std::string s, const fs::path& script, const fs::path& dir) {
    for (auto [mark, value] : {std::pair{'@', script.string()}, std::pair{'%', dir.string()}})
        for (size_t at; (at = s.find(mark)) != std::string::npos;) s.replace(at, 1, value);
    return s;
}

// Every case stops before the data folder exists, with one line naming the file or flag.
TEST_F(AppTest, BadInputExitsWithOneLineAndLeavesTheDataFolderAlone) {
    // In a raw string \n stays a JSON escape that the script's parser turns into a line feed,
    // while in a plain literal such as "1\n2" it already is one. Either way the expected text
    // holds a backslash and an n, since the message must show the line feed without breaking its
    // own line. The nested script has 200 open brackets, well past the limit of 128, and 2026 is
    // not a leap year, so its 29 February is refused.
    const std::vector<BadCase> cases{
        {"malformed script",
         R"({"steps": [ {"frame": 1, )",
         {"--script", "@"},
         "@: not valid JSON"},
        {"script not an object", R"([1, 2])", {"--script", "@"}, "@: expected an object"},
        // Found by fuzzing: the parser's second kind of error once ended the program.
        {"number past a double",
         R"({"steps": [{"frame": 1, "touch": "began", "x": 1e999, "y": 0}]})",
         {"--script", "@"},
         "@: not valid JSON: number overflow parsing '1e999'"},
        {"script nested too deep",
         "{\"steps\": " + std::string(200, '[') + std::string(200, ']') + "}",
         {"--script", "@"},
         "@: nested deeper than 128 levels"},
        {"unknown step",
         R"({"steps": [{"frame": 2, "jump": true}]})",
         {"--script", "@"},
         "@: step 1: unknown step \"jump\""},
        {"step without action",
         R"({"steps": [{"frame": 2}]})",
         {"--script", "@"},
         "@: step 1: no action"},
        {"unknown member of a step",
         R"({"steps": [{"frame": 1, "quit": true}, {"frame": 2, "tap": "Play", "speed": 3}]})",
         {"--script", "@"},
         "@: step 2: unknown member \"speed\""},
        {"two actions",
         R"({"steps": [{"frame": 2, "quit": true, "tap": "Play"}]})",
         {"--script", "@"},
         "@: step 1: more than one action"},
        {"bad phase",
         R"({"steps": [{"frame": 2, "touch": "pressed", "x": 0, "y": 0}]})",
         {"--script", "@"},
         "@: step 1: unknown touch phase"},
        {"touch off screen",
         R"({"steps": [{"frame": 2, "touch": "began", "x": 1.5, "y": 0}]})",
         {"--script", "@"},
         "@: step 1: \"x\" must be a number from 0 to 1"},
        {"frame zero",
         R"({"steps": [{"frame": 0, "quit": true}]})",
         {"--script", "@"},
         "@: step 1: \"frame\" must be a whole number from 1"},
        {"bad clock offset",
         R"({"steps": [{"frame": 1, "clock": "01:00:00"}]})",
         {"--script", "@"},
         "@: step 1: clock offset"},
        {"bad ad answer",
         R"({"steps": [{"frame": 1, "ad": "watch"}]})",
         {"--script", "@"},
         "@: step 1: unknown ad answer"},
        {"unreadable script", "", {"--script", "%/missing.json"}, "%/missing.json: cannot read"},
        {"unknown flag", "", {"--bogus"}, "--bogus"},
        {"stray argument", "", {"extra"}, "extra"},
        {"size without x", "", {"--size", "540"}, "--size"},
        {"size zero", "", {"--size", "0x960"}, "--size"},
        {"size not numbers", "", {"--size", "axb"}, "--size"},
        {"safe insets too few", "", {"--safe-insets", "0,47,0"}, "--safe-insets"},
        {"safe insets too many", "", {"--safe-insets", "0,47,0,34,1"}, "--safe-insets"},
        {"safe insets negative", "", {"--safe-insets", "0,-47,0,34"}, "--safe-insets"},
        {"safe insets empty part", "", {"--safe-insets", "0,,0,34"}, "--safe-insets"},
        {"clock no such day", "", {"--clock", "2026-02-29T00:00:00"}, "--clock"},
        {"clock shape", "", {"--clock", "2026-12-23 10:00"}, "--clock"},
        {"fps zero", "", {"--fps", "0"}, "--fps"},
        {"frames negative", "", {"--frames", "-3"}, "--frames"},
        {"seed not a number", "", {"--seed", "abc"}, "--seed"},
        {"screenshot shape", "", {"--screenshot", "shot.png"}, "--screenshot"},
        {"config malformed", "{\"a\": ", {"--config", "@"}, "--config @: not valid JSON"},
        {"dump folder missing", "", {"--dump-state", "%/no/such/dump.json"}, "--dump-state"},
        {"events unwritable",
         "",
         {"--events", "%/no/such/ev.jsonl"},
         "--events %/no/such/ev.jsonl"},
        {"missing assets folder", "", {"--assets", "%/nowhere"}, "%/nowhere", 1},
        // A line feed in a value made the error two lines; an empty value read as none given.
        {"line feed in a flag", "", {"--frames", "1\n2"}, "got \"1\\n2\""},
        {"line feed in a step",
         R"({"steps": [{"frame": 1, "ad": "watch\nnow"}]})",
         {"--script", "@"},
         "unknown ad answer \"watch\\nnow\""},
        {"line feed in a file name", "", {"--script", "%/a\nb.json"}, "a\\nb.json"},
        {"empty frames", "", {"--frames", ""}, "--frames: expected a value, got \"\""},
        {"empty data folder", "", {"--data-dir", ""}, "--data-dir: expected a value"},
        {"empty screenshot", "", {"--screenshot", ""}, "--screenshot: expected a value"},
        // Refused before the run, not after it.
        {"dump into a folder", "", {"--dump-state", "%"}, "--dump-state %: is a folder"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path script = dir / "s.json";
        // The rows share one scratch folder, so the script of the row before is cleared first. A
        // row without file contents then runs with no s.json at all.
        fs::remove(script);
        if (!c.file.empty()) Write("s.json", c.file);
        std::vector<std::string> args = Args();
        for (auto& f : c.flags) args.push_back(Expand(f, script, dir));
        // Made anew for each row and before the App, so the count covers the App's construction
        // and Init and nothing from the row before.
        engine::LogCapture log;
        app::App a(Scene([](engine::World&) {}));
        EXPECT_EQ(a.Init(args), c.status);
        EXPECT_EQ(log.Count(), 1) << log.Text();
        EXPECT_TRUE(log.Contains(Expand(c.named, script, dir))) << log.Text();
        // The data folder is shared by the rows too: once one row creates it, this check fails for
        // the rows after it as well. The first trace that fails is the one to look at.
        EXPECT_FALSE(fs::exists(data));
    }
}

TEST_F(AppTest, WithoutADisplayTheWindowModeExitsOneWithOneLine) {
    // Spelled out without --headless, so that Init goes for a window and has to look for a
    // display.
    std::vector<std::string> args{"--assets", assets.string(), "--data-dir", data.string()};
    {
        // SDL would pick a driver that shows nothing and the game would run unseen for ever.
        testsupport::ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
        // A desktop session on the machine running the tests may set either display variable, so
        // both are overridden along with the driver.
        testsupport::ScopedEnv x11("DISPLAY", nullptr);
        testsupport::ScopedEnv wayland("WAYLAND_DISPLAY", "");
        engine::LogCapture log;
        // Declared after the overrides and the log, so it is destroyed before them and its whole
        // life falls under the changed environment.
        app::App a(Scene([](engine::World&) {}));
        // The flags are fine and the surroundings are not, so the status is 1 and not the 2 of the
        // bad flags above.
        EXPECT_EQ(a.Init(args), 1);
        EXPECT_EQ(log.Count(), 1) << log.Text();
        EXPECT_TRUE(log.Contains("vormix: no display")) << log.Text();
        EXPECT_TRUE(log.Contains("use --headless")) << log.Text();
        EXPECT_FALSE(fs::exists(data)) << "nothing is written before the display is found";
    }
    {
        // Headless needs none.
        testsupport::ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
        testsupport::ScopedEnv x11("DISPLAY", nullptr);
        testsupport::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
        // The frame limit is what ends this run. Init must answer CONTINUE, not an exit status,
        // for the two frames to happen.
        RunResult r = Run(Scene([](engine::World&) {}), Args({"--frames", "2"}));
        EXPECT_EQ(r.initStatus, app::App::CONTINUE);
        EXPECT_EQ(r.frames, 2);
    }
}

TEST_F(AppTest, WithoutAssetsBesideTheProgramAndNoneToFallBackOnTheRunSaysWhereItLooked) {
    // A packaged binary has no source tree to fall back on; this setup names none either.
    engine::LogCapture log;
    app::App a(Scene([](engine::World&) {}));
    // The list is written out by hand so that it has no --assets, which leaves Init to search for
    // the folder itself.
    EXPECT_EQ(a.Init({"--headless", "--data-dir", data.string()}), 1);
    EXPECT_EQ(log.Count(), 1) << log.Text();
    // The message is matched in two pieces, on either side of a path that depends on where the
    // test binary lies.
    EXPECT_TRUE(log.Contains("assets folder: none installed beside the program (")) << log.Text();
    EXPECT_TRUE(log.Contains("share/vormix/assets); use --assets DIR")) << log.Text();
    EXPECT_FALSE(fs::exists(data));
}

TEST_F(AppTest, WindowModeRunsFramesThroughTheWindowBackend) {
    // SDL's dummy video driver (set for every test) gives a window without a display.
    std::vector<std::string> args{"--assets",    assets.string(), "--data-dir",
                                  data.string(), "--frames",      "3"};
    app::App a(Scene([](engine::World&) {}));
    // Fatal, because the loop below makes sense only when Init has asked to go on; another value
    // is an exit status.
    ASSERT_EQ(a.Init(args), app::App::CONTINUE);
    int frames = 0;
    while (a.Iterate()) ++frames;
    EXPECT_EQ(a.framesRun(), 3);
    // Quit comes once Iterate has returned false, and its result is the exit status of the whole
    // run.
    EXPECT_EQ(a.Quit(), 0);
}

}  // namespace
}  // namespace apptest

namespace apptest {
namespace {

TEST_F(AppTest, HelpListsTheFlagsAndExitsZero) {
    ::testing::internal::CaptureStdout();
    app::App a(Scene([](engine::World&) {}));
    EXPECT_EQ(a.Init(Args({"--help"})), 0);
    // gtest allows one capture of standard output at a time, so this one has to end before the
    // version half starts another.
    std::string help = ::testing::internal::GetCapturedStdout();
    // Each flag is looked for on its own, so the order and wording of the help can change freely
    // as long as no flag goes missing.
    for (const char* flag :
         {"--headless", "--script", "--events", "--dump-state", "--clock", "--seed", "--frames",
          "--seconds", "--fps", "--size", "--realtime", "--data-dir", "--assets", "--config",
          "--screenshot", "--autoplay", "--version"})
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
    // The keys of the window, beside the flags.
    for (const char* key : {"Left/Right, A/D", "Space", "P, Esc", "F11"})
        EXPECT_NE(help.find(key), std::string::npos) << key;
    EXPECT_FALSE(fs::exists(data));

    ::testing::internal::CaptureStdout();
    app::App b(Scene([](engine::World&) {}));
    EXPECT_EQ(b.Init(Args({"--version"})), 0);
    std::string version = ::testing::internal::GetCapturedStdout();
    // regex_match has to cover the whole output, so "vormix 1.2.3" with its line feed passes,
    // while a second line or a missing line feed fails.
    EXPECT_TRUE(std::regex_match(version, std::regex(R"(vormix \d+\.\d+\.\d+\n)"))) << version;
}

}  // namespace
}  // namespace apptest

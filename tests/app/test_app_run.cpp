/*
 * Runs whole apps from command-line flags and checks what each run leaves behind: frame counts,
 * the state dump, the events and the stored prefs. Small components placed in a test scene supply
 * the evidence, either by dumping their own state or by writing into containers the test owns.
 * Scripts supply the input, each step tied to a frame number, so the expected values can be worked
 * out frame by frame. The tap handler and the ad answerer are set through static calls rather than
 * on one app, so the tests that install them put null back before ending.
 */
#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/time/Clock.h"
#include "engine/time/Time.h"
#include "tests/app/AppFixture.h"

namespace apptest {
namespace {

using engine::Component;
using engine::Input;
using engine::Time;
using engine::TouchPhase;

// Draws random numbers every frame and folds every touch it sees into its state, so any
// difference in seed, script timing or touch position shows in the dump.
struct Dice : Component {
    // Unsigned on purpose: the multiplication in Update soon overflows, and only unsigned
    // arithmetic wraps in a defined way, which keeps equal runs equal.
    uint64_t mix = 0;
    // Counts touches per frame, not gestures: one finger held for five frames adds five.
    int touches = 0;
    std::string_view TypeName() const override { return "Dice"; }
    void Update() override {
        // Multiplying before adding makes the order of the draws matter, not just their sum. One
        // number is drawn even on frames without touches, so the seed alone is enough to change
        // the result.
        mix = mix * 1'000'003 + static_cast<uint64_t>(engine::Random::Range(0, 1000));
        for (int i = 0; i < Input::TouchCount(); ++i) {
            const auto& t = Input::GetTouch(i);
            // The unequal weights tell x from y: (1, 2) gives 33 and (2, 1) gives 27. The cast
            // drops the fraction of the weighted sum, and the phase is added after it as a whole
            // number.
            mix ^= static_cast<uint64_t>(t.position.x * 7 + t.position.y * 13) +
                   static_cast<uint64_t>(t.phase);
            ++touches;
        }
    }
    void DumpState(json& out) const override {
        out["mix"] = mix;
        out["touches"] = touches;
    }
    // Ends up in the dump under "labels", then "Dice", apart from the numbers DumpState writes
    // under "Dice" itself.
    void DumpLabels(json& out) const override { out["textTouches"] = std::to_string(touches); }
};

struct TouchSeen {
    int64_t frame;
    TouchPhase phase;
    float x, y;
    // Compares the floats exactly, so the tests that use it choose sizes and fractions that land
    // on whole pixels.
    bool operator==(const TouchSeen&) const = default;
};

// Records the touches of every frame, and the local clock, for the script tests.
struct Watcher : Component {
    // Both containers are borrowed from the test, which declares them before the run and reads
    // them after it. They must outlive each Update.
    std::vector<TouchSeen>* touches;
    std::map<int64_t, int64_t>* clock;
    Watcher(std::vector<TouchSeen>& t, std::map<int64_t, int64_t>& c) : touches(&t), clock(&c) {}
    // The clock is noted on every frame, touched or not, and keyed by frame number, so a skipped
    // frame would show as a missing key.
    void Update() override {
        for (int i = 0; i < Input::TouchCount(); ++i) {
            const auto& t = Input::GetTouch(i);
            touches->push_back({Time::FrameCount(), t.phase, t.position.x, t.position.y});
        }
        (*clock)[Time::FrameCount()] = engine::Clock::Now().Ticks();
    }
};

app::AppSetup DiceScene() {
    return Scene([](engine::World& w) { w.CreateObject("dice").AddComponent<Dice>(); });
}

TEST_F(AppTest, SeedAndScriptReproduceARunExactly) {
    auto script = Write("s.json", R"({"steps": [
        {"frame": 3, "touch": "began", "x": 0.3, "y": 0.7},
        {"frame": 9, "touch": "moved", "x": 0.6, "y": 0.2},
        {"frame": 12, "touch": "stationary"},
        {"frame": 20, "touch": "ended", "x": 0.6, "y": 0.2}]})");
    // Everything but the seed is the same from call to call, so a difference between two dumps can
    // come only from the seed or from state leaking between runs.
    auto runWith = [&](const std::string& seed) {
        auto args = Args({"--seed", seed, "--frames", "40", "--script", script.string()});
        auto out = Outputs();
        args.insert(args.end(), out.begin(), out.end());
        RunResult r = Run(DiceScene(), args);
        EXPECT_EQ(r.initStatus, app::App::CONTINUE);
        return r.dump.at("Dice");
    };
    json first = runWith("7");
    // Only four frames have steps, but the finger stays down between them and the frame it lifts
    // on counts too: 20 - 3 + 1 = 18.
    EXPECT_EQ(first.at("touches"), 18);  // frames 3 .. 20
    EXPECT_EQ(runWith("7"), first);
    // Only the mix is compared here, as the touch count comes from the script and does not depend
    // on the seed.
    EXPECT_NE(runWith("8").at("mix"), first.at("mix"));
}

TEST_F(AppTest, TouchStepsArriveAtTheirFramesInEnginePixels) {
    // Listed out of frame order: steps apply by frame, then in file order.
    auto script = Write("s.json", R"({"steps": [
        {"frame": 6, "touch": "ended", "x": 1, "y": 1},
        {"frame": 2, "touch": "began", "x": 0.25, "y": 0.1},
        {"frame": 3, "touch": "stationary"},
        {"frame": 4, "touch": "moved", "x": 0.5, "y": 0.5},
        {"frame": 8, "touch": "began", "x": 0, "y": 0},
        {"frame": 8, "touch": "moved", "x": 1, "y": 0}]})");
    std::vector<TouchSeen> seen;
    std::map<int64_t, int64_t> clock;
    auto setup =
        Scene([&](engine::World& w) { w.CreateObject("w").AddComponent<Watcher>(seen, clock); });
    RunResult r = Run(std::move(setup),
                      Args({"--size", "200x400", "--frames", "9", "--script", script.string()}));
    ASSERT_EQ(r.initStatus, app::App::CONTINUE);
    // Script positions are fractions of the screen with y running down, while engine pixels have y
    // running up: on 200x400, (0.25, 0.1) becomes (0.25 * 200, (1 - 0.1) * 400) = (50, 360). Frame
    // 5 has no step, yet the held touch is reported as stationary at its last position. Frame 7 is
    // absent because the touch ended on frame 6.
    std::vector<TouchSeen> expected{
        {2, TouchPhase::Began, 50, 360},
        {3, TouchPhase::Stationary, 50, 360},
        {4, TouchPhase::Moved, 100, 200},
        {5, TouchPhase::Stationary, 100, 200},
        {6, TouchPhase::Ended, 200, 0},
        // Down then moved within one frame: it began there, at the moved position.
        {8, TouchPhase::Began, 200, 400},
        {9, TouchPhase::Stationary, 200, 400}};
    EXPECT_EQ(seen, expected);
}

TEST_F(AppTest, TapStepsClickShownControlsAndReportIgnoredOnes) {
    auto script = Write("s.json", R"({"steps": [
        {"frame": 4, "tap": "Missing"},
        {"frame": 2, "tap": "Play"},
        {"frame": 2, "tap": "Play", "index": 1},
        {"frame": 3, "tap": "Shop"}]})");
    std::vector<std::string> clicked;
    // The handler holds `clicked` by reference and stays installed after this call, so it has to
    // be replaced before the test returns.
    engine::Controls::SetTapHandler([&](std::string_view op, int index) -> engine::TapResult {
        // Taken when the tap arrives, so "2:Play" proves the tap came on its own frame as well as
        // to the right control.
        std::string at = std::to_string(Time::FrameCount());
        if (op == "Play" && index == 0) {
            clicked.push_back(at + ":" + std::string(op));
            return {true, ""};
        }
        if (op == "Play") return {false, "hidden"};
        if (op == "Shop") return {false, "covered"};
        return {false, "absent"};
    });
    auto args = Args({"--frames", "5", "--script", script.string()});
    auto out = Outputs();
    args.insert(args.end(), out.begin(), out.end());
    RunResult r = Run(DiceScene(), args);
    EXPECT_EQ(clicked, std::vector<std::string>{"2:Play"});
    // Ordered by frame, though the script lists "Missing" first. The accepted tap leaves no such
    // event, a step without an index reports 0, and the reason is the handler's own text.
    std::vector<json> expected{{{"frame", 2},
                                {"event", "tap-ignored"},
                                {"operation", "Play"},
                                {"index", 1},
                                {"reason", "hidden"}},
                               {{"frame", 3},
                                {"event", "tap-ignored"},
                                {"operation", "Shop"},
                                {"index", 0},
                                {"reason", "covered"}},
                               {{"frame", 4},
                                {"event", "tap-ignored"},
                                {"operation", "Missing"},
                                {"index", 0},
                                {"reason", "absent"}}};
    EXPECT_EQ(OfKind(r.events, "tap-ignored"), expected);

    // With no UI installed every control is absent.
    engine::Controls::SetTapHandler(nullptr);
    r = Run(DiceScene(), args);
    // Four instead of three, because the first Play tap is now refused as well. The count also
    // shows that the events of the earlier run are not carried into this one.
    EXPECT_EQ(OfKind(r.events, "tap-ignored").size(), 4u);
    EXPECT_EQ(OfKind(r.events, "tap-ignored")[0].at("reason"), "absent");
}

TEST_F(AppTest, QuitStepEndsTheRunAfterItsFrameAndAdStepsReachTheAnswerer) {
    auto script = Write("s.json", R"({"steps": [
        {"frame": 2, "ad": "finish"}, {"frame": 3, "ad": "close"}, {"frame": 3, "ad": "skip"},
        {"frame": 5, "quit": true}, {"frame": 6, "ad": "finish"}]})");
    std::vector<std::string> answers;
    engine::AdAutomation::SetAnswerer([&](engine::AdAnswer a) {
        // Noted as frame:answer with the enum's number, where finish is 0, close is 1 and skip is
        // 2.
        answers.push_back(std::to_string(Time::FrameCount()) + ":" +
                          std::to_string(static_cast<int>(a)));
        return true;
    });
    auto args = Args({"--frames", "100", "--script", script.string(), "--dump-state",
                      (dir / "dump.json").string()});
    RunResult r = Run(DiceScene(), args);
    // The frame with the quit step still runs and is counted, so the result is 5, not 4, and the
    // limit of 100 plays no part.
    EXPECT_EQ(r.frames, 5);
    EXPECT_EQ(r.dump.at("run").at("frame"), 5);
    // Two answers on frame 3 keep their file order, and the step on frame 6 is not reached.
    EXPECT_EQ(answers, (std::vector<std::string>{"2:0", "3:1", "3:2"}));

    // No ads layer: ad steps do nothing, and the run goes on.
    engine::AdAutomation::SetAnswerer(nullptr);
    EXPECT_EQ(Run(DiceScene(), args).frames, 5);
}

TEST_F(AppTest, ClockStartsAtTheGivenTimeAdvancesWithTheRunAndScriptMovesIt) {
    auto script = Write("s.json", R"({"steps": [
        {"frame": 3, "clock": "+01:00:00"}, {"frame": 5, "clock": "-02:00:30"}]})");
    std::vector<TouchSeen> seen;
    std::map<int64_t, int64_t> clock;
    auto setup =
        Scene([&](engine::World& w) { w.CreateObject("w").AddComponent<Watcher>(seen, clock); });
    RunResult r = Run(std::move(setup), Args({"--clock", "2026-12-23T00:00:00", "--fps", "10",
                                              "--frames", "5", "--script", script.string()}));
    ASSERT_EQ(r.initStatus, app::App::CONTINUE);
    // Ticks are 100 ns long, so a second is 10,000,000 of them and one frame at 10 fps is
    // 1,000,000. The start is the --clock time counted from the beginning of year 1: 739,972 days
    // of 864,000,000,000 ticks.
    const int64_t start = 639'335'808'000'000'000, tenth = 1'000'000, second = 10'000'000;
    // Frame 1 reads the start time itself, so frame n is n - 1 tenths later. A clock step already
    // shows in its own frame's Update, and steps add up: +3600 s and then -7230 s leave -3630 s.
    std::map<int64_t, int64_t> expected{{1, start},
                                        {2, start + tenth},
                                        {3, start + 2 * tenth + 3600 * second},
                                        {4, start + 3 * tenth + 3600 * second},
                                        {5, start + 4 * tenth - 3630 * second}};
    EXPECT_EQ(clock, expected);
}

// Components for the dump: two share a name (the active one is dumped), one has no name.
struct Counter : Component {
    int value;
    explicit Counter(int v) : value(v) {}
    std::string_view TypeName() const override { return "Counter"; }
    void DumpState(json& out) const override { out["value"] = value; }
};
// Does not override TypeName, so it has no name to be filed under and its "never" must not turn up
// in the dump.
struct Unnamed : Component {
    void DumpState(json& out) const override { out["never"] = true; }
};
struct Saver : Component {
    std::string_view TypeName() const override { return "Saver"; }
    void Start() override {
        engine::Prefs::SetInt("coin", 5);
        // Widened to double, 0.1f would be about 0.100000001. The tests expect plain 0.1 in both
        // the dump and the event, so the store has to keep the short decimal form.
        engine::Prefs::SetFloat("volume", 0.1f);
    }
    void Update() override {
        // Tied to fixed frames because the events test counts the lines on disk after each one.
        // Moving either write changes those counts.
        if (Time::FrameCount() == 3) engine::Prefs::SetString("car", "Car2");
        if (Time::FrameCount() == 4) engine::Events::Emit("score", {{"score", 12}});
    }
};

app::AppSetup DumpScene() {
    return Scene([](engine::World& w) {
        // The inactive Counter is created first, so a dump that simply took the first one of that
        // name would show 1 instead of 2.
        w.CreateObject("hidden").AddComponent<Counter>(1);
        w.FindObject("hidden")->SetActive(false);
        w.CreateObject("shown").AddComponent<Counter>(2);
        w.CreateObject("plain").AddComponent<Unnamed>();
        w.CreateObject("saver").AddComponent<Saver>();
        w.CreateObject("dice").AddComponent<Dice>();
    });
}

TEST_F(AppTest, DumpStateHasAMemberPerNamedClassTheirLabelsAndTheStoredPrefs) {
    auto args = Args({"--frames", "4", "--seed", "3"});
    auto out = Outputs();
    args.insert(args.end(), out.begin(), out.end());
    RunResult r = Run(DumpScene(), args);
    ASSERT_EQ(r.quitStatus, 0);
    std::vector<std::string> members;
    for (auto& [k, v] : r.dump.items()) members.push_back(k);
    // Members come sorted by key, capitals before small letters, which puts the component names
    // ahead of the three general sections.
    EXPECT_EQ(members,
              (std::vector<std::string>{"Counter", "Dice", "Saver", "labels", "prefs", "run"}));
    EXPECT_EQ(r.dump.at("Counter"), (json{{"value", 2}}));
    // Saver has a name but no DumpState of its own, so it appears as an empty object and is not
    // left out.
    EXPECT_EQ(r.dump.at("Saver"), json::object());
    EXPECT_EQ(r.dump.at("labels"), (json{{"Dice", {{"textTouches", "0"}}}}));
    EXPECT_EQ(r.dump.at("prefs"), (json{{"car", "Car2"}, {"coin", 5}, {"volume", 0.1}}));
    EXPECT_EQ(r.dump.at("run"), (json{{"frame", 4}, {"seed", 3}, {"scene", "Test"}}));

    // The store lives in the data folder: a later run sees what this one wrote.
    RunResult again = Run(DiceScene(), args);
    // This scene has no Saver, so the values can only have come from disk. Loading them must not
    // count as a change either, hence no pref events below.
    EXPECT_EQ(again.dump.at("prefs"), r.dump.at("prefs"));
    EXPECT_TRUE(OfKind(again.events, "pref").empty());
}

TEST_F(AppTest, EventsFileHoldsCompleteLinesWrittenByTheEndOfEachFrame) {
    auto args = Args({"--frames", "6"});
    auto out = Outputs();
    args.insert(args.end(), out.begin(), out.end());
    // Stepped by hand instead of through Run, so that the events file can be read between frames
    // while the app is still alive.
    app::App a(DumpScene());
    ASSERT_EQ(a.Init(args), app::App::CONTINUE);
    std::vector<std::string> afterFrame;
    while (a.Iterate()) afterFrame.push_back(ReadAll(dir / "events.jsonl"));
    // Six frames give five entries: the sixth Iterate returns false, which ends the loop before
    // its body reads the file.
    ASSERT_EQ(afterFrame.size(), 5u);
    // Start writes two prefs in frame 1, frame 3 a third, frame 4 a score: on disk at once.
    auto lines = [](const std::string& s) { return std::count(s.begin(), s.end(), '\n'); };
    EXPECT_EQ(lines(afterFrame[0]), 2);
    // Frame 2 writes nothing, so the count stays at 2.
    EXPECT_EQ(lines(afterFrame[1]), 2);
    EXPECT_EQ(lines(afterFrame[2]), 3);
    EXPECT_EQ(lines(afterFrame[3]), 4);
    EXPECT_EQ(afterFrame[3].back(), '\n');
    EXPECT_EQ(a.Quit(), 0);

    std::istringstream in(ReadAll(dir / "events.jsonl"));
    std::vector<json> events;
    // Parsing throws on a broken line, so a half-written event fails the test here.
    for (std::string line; std::getline(in, line);) events.push_back(json::parse(line));
    std::vector<json> expected{{{"frame", 1}, {"event", "pref"}, {"key", "coin"}, {"value", 5}},
                               {{"frame", 1}, {"event", "pref"}, {"key", "volume"}, {"value", 0.1}},
                               {{"frame", 3}, {"event", "pref"}, {"key", "car"}, {"value", "Car2"}},
                               {{"frame", 4}, {"event", "score"}, {"score", 12}}};
    EXPECT_EQ(events, expected);
}

TEST_F(AppTest, ConfigFileOverridesSameNamedMembersOfTheAssetsConfig) {
    auto config = Write("over.json", R"({"b": {"y": 2}, "d": true})");
    app::App a(DiceScene());
    ASSERT_EQ(a.Init(Args({"--config", config.string(), "--frames", "1"})), app::App::CONTINUE);
    // Members are replaced whole, so b is exactly what the file gives. The file does not mention a
    // and c, which keep their values from the assets config. Init alone is enough for this, and no
    // frame is run.
    EXPECT_EQ(engine::Settings::Json(),
              (json{{"a", 1}, {"b", {{"y", 2}}}, {"c", "keep"}, {"d", true}}));
}

TEST_F(AppTest, FramesAndSecondsLimitTheRun) {
    struct Case {
        std::vector<std::string> flags;
        int64_t frames;
    };
    // Seconds turn into frames through the frame rate, 60 unless --fps says otherwise: 0.5 s gives
    // 30, or 15 at 30 fps. With both limits the smaller wins: 10 against 60, then 6 against 100.
    // Zero frames is a valid run that still writes its dump.
    for (const Case& c : std::vector<Case>{{{"--frames", "0"}, 0},
                                           {{"--seconds", "0.5"}, 30},
                                           {{"--seconds", "0.5", "--fps", "30"}, 15},
                                           {{"--frames", "10", "--seconds", "1"}, 10},
                                           {{"--frames", "100", "--seconds", "0.1"}, 6}}) {
        auto args = Args(c.flags);
        args.insert(args.end(), {"--dump-state", (dir / "dump.json").string()});
        RunResult r = Run(DiceScene(), args);
        EXPECT_EQ(r.frames, c.frames) << c.flags[1];
        EXPECT_EQ(r.dump.at("run").at("frame"), c.frames) << c.flags[1];
    }
}

TEST_F(AppTest, RealtimePacesFramesToTheWallClock) {
    // Taken before the app starts, so start-up time can only lengthen the measured span. Only a
    // lower bound is checked, since a busy machine may take longer.
    auto begin = std::chrono::steady_clock::now();
    RunResult r = Run(DiceScene(), Args({"--realtime", "--fps", "20", "--frames", "4"}));
    EXPECT_EQ(r.frames, 4);
    // Frames start 0, 50, 100 and 150 ms after the first.
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(150));
}

TEST_F(AppTest, StopRequestEndsTheRunBeforeTheNextFrame) {
    app::App a(DiceScene());
    ASSERT_EQ(a.Init(Args()), app::App::CONTINUE);  // no limit: runs until asked to stop
    EXPECT_TRUE(a.Iterate());
    EXPECT_TRUE(a.Iterate());
    // A static call that names no app. Unlike a quit step, which lets its own frame finish, it
    // makes the next Iterate return false without running a frame, so the count stays at 2.
    app::App::RequestStop();
    EXPECT_FALSE(a.Iterate());
    EXPECT_EQ(a.framesRun(), 2);
}

}  // namespace
}  // namespace apptest

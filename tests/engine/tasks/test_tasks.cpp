/*
 * Checks when coroutine tasks resume, mostly by letting them log the frame they wake in. Each task
 * belongs to a component: StartTask runs it up to its first wait, and later frames carry it on
 * until it ends, is stopped by name, or its object is hidden or destroyed. The fixture has already
 * run frame 1, so the first frame a fixture test runs is frame 2, which explains the numbers
 * expected.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/time/Time.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60;

struct Stepper : Component {
    std::vector<std::string> log;
    Task Frames() {
        log.push_back("f0");
        co_await NextFrame{};
        log.push_back("f1:" + std::to_string(Time::FrameCount()));
        co_await NextFrame{};
        log.push_back("f2:" + std::to_string(Time::FrameCount()));
    }
    Task Seconds() {
        co_await WaitSeconds{0.5};
        log.push_back("s:" + std::to_string(Time::FrameCount()));
    }
    Task Child() {
        co_await NextFrame{};
        log.push_back("child");
    }
    Task Parent() {
        co_await Child();
        log.push_back("parent:" + std::to_string(Time::FrameCount()));
    }
    Task Eof() {
        co_await EndOfFrame{};
        log.push_back("eof:" + std::to_string(Time::FrameCount()));
        co_await EndOfFrame{};
        log.push_back("eof:" + std::to_string(Time::FrameCount()));
    }
    // Runs at once when started, so from is the current frame and the logged number is how many
    // frames the wait took.
    Task Wait(double seconds, bool realtime) {
        const int64_t from = Time::FrameCount();
        if (realtime)
            co_await WaitSecondsRealtime{seconds};
        else
            co_await WaitSeconds{seconds};
        log.push_back(std::to_string(Time::FrameCount() - from));
    }
    Task Forever() {
        for (;;) {
            co_await NextFrame{};
            log.push_back("tick");
        }
    }
    // Must be started under the name "self", since StopTask looks it up by that name.
    Task StopsItself() {
        co_await NextFrame{};
        StopTask("self");
        log.push_back("after-stop");  // still runs to the next suspension
        co_await NextFrame{};
        log.push_back("never");
    }
};

struct TaskTest : ::testing::Test {
    Engine engine;
    Stepper* s = nullptr;
    void SetUp() override {
        s = &engine.world().CreateObject("s").AddComponent<Stepper>();
        engine.Frame(kFrame);  // frame 1
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) engine.Frame(kFrame);
    }
};

TEST_F(TaskTest, NextFrameResumesOncePerFrame) {
    s->StartTask("frames", s->Frames());
    EXPECT_EQ(s->log, (std::vector<std::string>{"f0"}));  // runs at once to its first wait
    Run(3);
    EXPECT_EQ(s->log, (std::vector<std::string>{"f0", "f1:2", "f2:3"}));
    EXPECT_FALSE(s->IsTaskRunning("frames"));
}

TEST_F(TaskTest, WaitSecondsUsesScaledTimeAndFreezesAtScaleZero) {
    s->StartTask("sec", s->Seconds());
    Time::SetTimeScale(0);
    Run(60);
    EXPECT_TRUE(s->log.empty());
    Time::SetTimeScale(1);
    // 0.5 s is 30 frames of 1/60 s: 29 are too few, and the two after them leave one spare for
    // rounding. The 60 frames at scale zero add nothing.
    Run(29);
    EXPECT_TRUE(s->log.empty());
    Run(2);
    ASSERT_EQ(s->log.size(), 1u);
}

// Twelve frames of 1/60 s add up to just below 0.2 in floating point, which made a 0.2 s wait
// take a thirteenth frame.
TEST(TaskWaits, AWaitOfWholeFramesTakesExactlyThoseFrames) {
    struct Case {
        double frame;
        double seconds;
        int frames;
    };
    for (bool realtime : {false, true}) {
        for (Case c : {Case{1.0 / 60, 0.2, 12}, Case{1.0 / 60, 1.0 / 60, 1}, Case{1.0 / 60, 0.1, 6},
                       Case{1.0 / 60, 10.0, 600}, Case{1.0 / 120, 0.2, 24}, Case{1.0 / 30, 0.2, 6},
                       Case{1.0 / 144, 0.25, 36}}) {
            SCOPED_TRACE(std::to_string(c.seconds) + " s at " + std::to_string(1 / c.frame) +
                         " Hz" + (realtime ? " unscaled" : ""));
            Engine engine;
            auto& w = engine.world().CreateObject("w").AddComponent<Stepper>();
            for (int i = 0; i < 1000; ++i) engine.Frame(c.frame);  // a clock far from zero
            w.StartTask("wait", w.Wait(c.seconds, realtime));
            // The two extra frames let a late wait show its real number, such as 13 instead of 12,
            // and the cap keeps a wait that never ends from hanging the test.
            for (int i = 0; i < c.frames + 2 && w.log.empty(); ++i) engine.Frame(c.frame);
            EXPECT_EQ(w.log, (std::vector<std::string>{std::to_string(c.frames)}));
        }
    }
}

TEST_F(TaskTest, FrameCountingGoesOnAtTimeScaleZero) {
    Time::SetTimeScale(0);
    s->StartTask("frames", s->Frames());
    Run(2);
    EXPECT_EQ(s->log.size(), 3u);
}

TEST_F(TaskTest, AwaitingATaskRunsItAsAChild) {
    s->StartTask("p", s->Parent());
    Run(1);
    EXPECT_EQ(s->log, (std::vector<std::string>{"child", "parent:2"}));
}

// The second wait starts during the end of frame 2 and must not be met by that same end, hence
// frame 3.
TEST_F(TaskTest, EndOfFrameResumesInTheSameFrameThenTheNext) {
    s->StartTask("eof", s->Eof());
    Run(2);
    EXPECT_EQ(s->log, (std::vector<std::string>{"eof:2", "eof:3"}));
}

TEST_F(TaskTest, StopByNameDeactivationAndDestructionEndTasks) {
    s->StartTask("t", s->Forever());
    Run(2);
    s->StopTask("t");
    Run(2);
    EXPECT_EQ(s->log.size(), 2u);

    s->StartTask("t", s->Forever());
    // Hidden before a frame could run, so the new task adds no tick. Hiding ends the task rather
    // than pausing it, and it has to be started again below.
    s->gameObject().SetActive(false);
    Run(2);
    EXPECT_EQ(s->log.size(), 2u);
    EXPECT_FALSE(s->IsTaskRunning("t"));

    s->gameObject().SetActive(true);
    s->StartTask("t", s->Forever());
    engine.world().Destroy(s->gameObject());
    Run(3);
    // The component that s pointed to is gone by now, so only the world's task count may be read.
    EXPECT_EQ(engine.world().tasks().Count(), 0u);
}

TEST_F(TaskTest, ATaskCanStopItself) {
    s->StartTask("self", s->StopsItself());
    Run(3);
    EXPECT_EQ(s->log, (std::vector<std::string>{"after-stop"}));
    EXPECT_EQ(engine.world().tasks().Count(), 0u);
}

TEST_F(TaskTest, StartingOnAnInactiveObjectIsRefused) {
    LogCapture quiet;
    s->gameObject().SetActive(false);
    s->StartTask("frames", s->Frames());
    // Even the first entry, f0, must be missing: calling Frames only makes the task, and the
    // refused start leaves its body unrun.
    EXPECT_TRUE(s->log.empty());
    EXPECT_TRUE(quiet.Contains("inactive"));
}

}  // namespace

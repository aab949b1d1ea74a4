#include <gtest/gtest.h>

#include <chrono>

#include <SDL.h>

#include "engine/image/Picture.h"
#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/platform/AppEvents.h"
#include "engine/platform/sdl2/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;

namespace {

TEST(Letterbox, FitsTheGameAspectAndMapsToBottomLeftPixels) {
    struct Case {
        int dw, dh;
        Letterbox expect;
    };
    for (const Case& k :
         {Case{540, 960, {0, 0, 540, 960}}, Case{1920, 1080, {656, 0, 607, 1080}},
          Case{1080, 2400, {0, 240, 1080, 1920}}, Case{1080, 1920, {0, 0, 1080, 1920}}}) {
        Letterbox b = Letterbox::Fit(k.dw, k.dh, 540, 960);
        EXPECT_EQ(b.x, k.expect.x) << k.dw << "x" << k.dh;
        EXPECT_EQ(b.y, k.expect.y);
        EXPECT_EQ(b.width, k.expect.width);
        EXPECT_EQ(b.height, k.expect.height);
    }
    Letterbox b = Letterbox::Fit(1920, 1080, 540, 960);
    bool inside = false;
    Vec2 p = b.ToGame({656 + 100, 1080 - 30}, false, &inside);  // near the area's bottom left
    EXPECT_TRUE(inside);
    EXPECT_FLOAT_EQ(p.x, 100);
    EXPECT_FLOAT_EQ(p.y, 30);
    Vec2 bar = b.ToGame({10, 500}, true, &inside);  // in the left bar
    EXPECT_FALSE(inside);
    EXPECT_FLOAT_EQ(bar.x, 0);
}

// Phones from the tallest to a tablet are filled; beyond, the nearer shape gets bars.
TEST(Letterbox, FillsEveryShapeFromATallPhoneToATablet) {
    struct Case {
        int dw, dh;
        Letterbox expect;
    };
    for (const Case& k : {Case{540, 960, {0, 0, 540, 960}}, Case{390, 844, {0, 0, 390, 844}},
                          Case{768, 1024, {0, 0, 768, 1024}}, Case{1080, 2640, {0, 0, 1080, 2640}},
                          Case{1080, 3000, {0, 180, 1080, 2640}},
                          Case{1920, 1080, {555, 0, 810, 1080}}, Case{0, 960, {}}}) {
        Letterbox b = Letterbox::Fill(k.dw, k.dh, 9, 22, 3, 4);
        EXPECT_EQ(b.x, k.expect.x) << k.dw << "x" << k.dh;
        EXPECT_EQ(b.y, k.expect.y) << k.dw << "x" << k.dh;
        EXPECT_EQ(b.width, k.expect.width) << k.dw << "x" << k.dh;
        EXPECT_EQ(b.height, k.expect.height) << k.dw << "x" << k.dh;
    }
}

// A window opened at a phone's shape is filled; a later size of another shape (here the dummy
// driver's landscape desktop) keeps the shape the game was laid out for.
TEST(SdlPlatformShape, TheFirstShapeIsFilledAndKept) {
    SdlSettings settings;
    settings.width = 390;
    settings.height = 844;
    auto platform = SdlPlatform::Create(settings);
    if (!platform) GTEST_SKIP() << "no video driver";
    platform->PumpEvents();
    EXPECT_EQ(platform->area().width, 390);
    EXPECT_EQ(platform->area().height, 844);
    EXPECT_EQ(Screen::Width(), 390);
    EXPECT_EQ(Screen::Height(), 844);
    platform->ToggleFullscreen();
    const Letterbox a = platform->area();
    ASSERT_GT(a.height, 0);
    EXPECT_NEAR(static_cast<double>(a.width) / a.height, 390.0 / 844, 0.01)
        << a.width << "x" << a.height;
    EXPECT_EQ(Screen::Width(), a.width);
    platform->ToggleFullscreen();
    EXPECT_EQ(platform->area().width, 390);
    platform.reset();
    Screen::SetSize(540, 960);
}

class SdlPlatformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AppEvents::Reset();
        platform = SdlPlatform::Create();
        if (!platform) GTEST_SKIP() << "no video driver";
        engine.SetPlatform(platform.get());
    }
    void TearDown() override {
        engine.SetPlatform(nullptr);
        platform.reset();
        AppEvents::Reset();
    }
    static void Push(SDL_Event e) { SDL_PushEvent(&e); }
    static SDL_Event Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    static SDL_Event Window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }
    static SDL_Event Key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        return e;
    }
    Engine engine;
    std::unique_ptr<SdlPlatform> platform;
};

TEST_F(SdlPlatformTest, MouseIsOneFingerInGamePixelsFromTheBottomLeft) {
    EXPECT_EQ(Screen::Width(), platform->area().width);
    EXPECT_EQ(Screen::Height(), platform->area().height);
    int h = platform->area().height;
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 100, 200));
    engine.Frame(1.0 / 60);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, 100);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.y, static_cast<float>(h - 200));
    Push(Mouse(SDL_MOUSEMOTION, 150, 220));
    engine.Frame(1.0 / 60);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).deltaPosition.x, 50);
    Push(Mouse(SDL_MOUSEBUTTONUP, 150, 220));
    engine.Frame(1.0 / 60);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Push(Mouse(SDL_MOUSEMOTION, 10, 10));  // a hovering mouse is no finger
    engine.Frame(1.0 / 60);
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(SdlPlatformTest, BackKeysFocusAndMinimizeReachTheGame) {
    int backs = 0, lost = 0;
    AppEvents::SetBackHandler([&] { ++backs; });
    AppEvents::SetFocusLostHandler([&] { ++lost; });
    Push(Key(SDLK_ESCAPE));
    Push(Key(SDLK_AC_BACK));
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 100, 100));
    engine.Frame(1.0 / 60);
    EXPECT_EQ(backs, 2);
    EXPECT_TRUE(AppEvents::ConsumeBack());
    EXPECT_FALSE(AppEvents::ConsumeBack());

    Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    engine.Frame(1.0 / 60);
    EXPECT_EQ(lost, 1);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled) << "the finger is lifted";

    Push(Window(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_TRUE(platform->PumpEvents());
    EXPECT_TRUE(platform->Paused());
    Push(Window(SDL_WINDOWEVENT_RESTORED));
    platform->PumpEvents();
    EXPECT_FALSE(platform->Paused());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    engine.Run();  // returns once the window asks to close
    EXPECT_TRUE(engine.QuitRequested());
}

// Under an X server without a window manager, F11 drew the game for the screen inside the old
// window and a second F11 did not restore it. (Run under xvfb-run with SDL_VIDEODRIVER=x11 to
// see it on a real server; the dummy driver checks the bookkeeping.)
TEST_F(SdlPlatformTest, LeavingFullscreenGivesTheWindowBackItsSizeAndPlace) {
    platform->PumpEvents();
    const SdlPlatform::WindowRect before = platform->windowRect();
    const Letterbox areaBefore = platform->area();
    Push(Key(SDLK_F11));
    platform->PumpEvents();
    EXPECT_TRUE(platform->fullscreen());
    SDL_Event altEnter = Key(SDLK_RETURN);
    altEnter.key.keysym.mod = KMOD_LALT;
    Push(altEnter);
    platform->PumpEvents();
    EXPECT_FALSE(platform->fullscreen());
    const SdlPlatform::WindowRect after = platform->windowRect();
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(platform->area().width, areaBefore.width);
    EXPECT_EQ(platform->area().height, areaBefore.height);
}

TEST_F(SdlPlatformTest, FramesDrawAndReadBackAtTheAreaSize) {
    engine.Frame(platform->FrameSeconds());
    auto frame = platform->CaptureFrame(engine.world());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width(), platform->area().width);
    EXPECT_EQ(frame->height(), platform->area().height);
    double dt = platform->FrameSeconds();
    EXPECT_GE(dt, 0);
    EXPECT_LE(dt, 0.1);
}

TEST_F(SdlPlatformTest, FramesArePacedToTheDisplayWhenPresentingReturnsAtOnce) {
    // The dummy and software drivers honour no vsync: without pacing these frames would take
    // a few milliseconds in all.
    engine.Frame(platform->FrameSeconds());
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 12; ++i) engine.Frame(platform->FrameSeconds());
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(seconds, 11.0 / 60) << "twelve frames at the display's 60 Hz or slower";
}

TEST_F(SdlPlatformTest, AFrameThatShowsNothingNewIsNotDrawnAgain) {
    auto& dot = engine.world().CreateObject("dot");
    auto& camera = engine.world().CreateObject("camera");
    camera.transform().SetPosition({0, 0, -10});
    camera.AddComponent<Camera>();
    dot.AddComponent<SpriteRenderer>().sprite = Sprites::White();
    engine.Frame(platform->FrameSeconds());
    uint64_t drawn = platform->framesPresented();
    EXPECT_GE(drawn, 1u);
    for (int i = 0; i < 3; ++i) engine.Frame(platform->FrameSeconds());
    EXPECT_EQ(platform->framesPresented(), drawn) << "nothing moved";
    dot.transform().SetPosition({0.5f, 0, 0});
    engine.Frame(platform->FrameSeconds());
    EXPECT_EQ(platform->framesPresented(), drawn + 1) << "the dot moved";
    Push(Window(SDL_WINDOWEVENT_EXPOSED));
    engine.Frame(platform->FrameSeconds());
    EXPECT_EQ(platform->framesPresented(), drawn + 2) << "the window system lost the picture";
    engine.Frame(platform->FrameSeconds());
    EXPECT_EQ(platform->framesPresented(), drawn + 2);
}

}  // namespace

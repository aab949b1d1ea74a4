/*
 * Tests of how the engine places its window and picture, turns SDL events into game input and
 * paces its frames. The first tests work on pure rectangle arithmetic, while the rest open a real
 * SDL window and are skipped where no video driver can be had. In the fixture's tests, synthetic
 * events go into SDL's queue, a call to Frame, Run or PumpEvents takes them out, and the result is
 * read from Input, AppEvents, Screen or the platform itself. Input, AppEvents and Screen are
 * reached through static calls and so outlive a test, which is why the code resets state around
 * tests that change it.
 */
#include <gtest/gtest.h>

#include <chrono>

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/image/Picture.h"
#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/platform/AppEvents.h"
#include "engine/platform/sdl2/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;

namespace {

TEST(Letterbox, FitsTheGameAspectAndMapsToBottomLeftPixels) {
    struct Case {
        int dw, dh;
        Letterbox expect;
    };
    // Worked case: a 1920x1080 window is too wide, so the full height is used and the width is
    // 1080 * 540 / 960 = 607.5, cut to 607. The left bar is (1920 - 607) / 2 = 656.5, cut to 656.
    // In 1080x2400 the width decides instead: the height is 1080 * 960 / 540 = 1920, with 240
    // above.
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
    // Window y runs down and game y runs up, so x is 756 - 656 = 100 and y is 1080 - 1050 = 30.
    // The result is in pixels of the area, not scaled to 540x960.
    Vec2 p = b.ToGame({656 + 100, 1080 - 30}, false, &inside);  // near the area's bottom left
    EXPECT_TRUE(inside);
    EXPECT_FLOAT_EQ(p.x, 100);
    EXPECT_FLOAT_EQ(p.y, 30);
    // With true as the second argument the point is held to the area's edge: x would be 10 - 656 =
    // -646 but comes out as 0. The inside flag still reports that the point was in the bar.
    Vec2 bar = b.ToGame({10, 500}, true, &inside);  // in the left bar
    EXPECT_FALSE(inside);
    EXPECT_FLOAT_EQ(bar.x, 0);
}

TEST(WindowPlacement, FitsTheUsableAreaKeepingTheAspectAndStaysOnScreen) {
    struct Case {
        const char* what;
        WindowPlacement usable;  // the display less its panels
        int height;
    };
    // The first four heights are the usable height less 80, which leaves 40 above and below: 728 -
    // 80 = 648. In the narrow case the width limits the size: 654 high gives 654 * 540 / 960 = 367
    // wide, within the 400. In the tiny case 200 - 80 = 120 is under the smallest height, so 160
    // is used.
    for (const Case& k : {
             Case{"1366x768 laptop, bottom panel of 40", {0, 0, 1366, 728}, 648},
             Case{"1920x1080, top bar of 32", {0, 32, 1920, 1048}, 968},
             Case{"second display to the right", {1920, 0, 1280, 1024}, 944},
             Case{"wide and low", {0, 0, 800, 300}, 220},
             Case{"narrow: the width decides", {0, 0, 400, 1200}, 654},
             Case{"tiny: the smallest height, overflowing", {0, 0, 320, 200}, 160},
         }) {
        SCOPED_TRACE(k.what);
        WindowPlacement p = WindowPlacement::Fit(k.usable, 540, 960);
        EXPECT_EQ(p.height, k.height);
        EXPECT_EQ(p.width, p.height * 540 / 960) << "9:16";
        // The top left corner has to stay on the usable area in the overflowing case too, since
        // that is where the title bar is; only the right and bottom may run over.
        EXPECT_GE(p.x, k.usable.x);
        EXPECT_GE(p.y, k.usable.y);
        // A window too tall for its frame's room cannot be centred with that room kept, so the
        // checks below do not apply to it.
        if (p.height + 2 * WindowPlacement::FRAME_ROOM > k.usable.height) continue;
        // Centred, with the frame's room kept above and below.
        EXPECT_EQ(p.x, k.usable.x + (k.usable.width - p.width) / 2);
        EXPECT_EQ(p.y, k.usable.y + (k.usable.height - p.height) / 2);
        EXPECT_GE(p.y, k.usable.y + WindowPlacement::FRAME_ROOM);
        EXPECT_LE(p.y + p.height, k.usable.y + k.usable.height - WindowPlacement::FRAME_ROOM);
        EXPECT_LE(p.x + p.width, k.usable.x + k.usable.width);
    }
    // An asked size: the old default on the small laptop, centred on the whole screen, began at
    // y = -96 with its title bar off screen; now it starts below the top.
    WindowPlacement asked = WindowPlacement::Centre({0, 0, 1366, 728}, 540, 960);
    EXPECT_EQ(asked.x, 413);
    EXPECT_EQ(asked.y, WindowPlacement::FRAME_ROOM);
    // With enough space it is plain centring, offset by the usable area's own corner: 100 + (1000
    // - 200) / 2 = 500 and 50 + (1000 - 400) / 2 = 350.
    WindowPlacement fits = WindowPlacement::Centre({100, 50, 1000, 1000}, 200, 400);
    EXPECT_EQ(fits.x, 500);
    EXPECT_EQ(fits.y, 350);
}

// Phones from the tallest to a tablet are filled; beyond, the nearer shape gets bars.
TEST(Letterbox, FillsEveryShapeFromATallPhoneToATablet) {
    struct Case {
        int dw, dh;
        Letterbox expect;
    };
    // 1080x2640 is exactly 9:22, the tallest shape still filled. At 1080x3000 the height is held
    // to 1080 * 22 / 9 = 2640, with 180 above. 1920x1080 is wider than 3:4, so the width is 1080 *
    // 3 / 4 = 810 and x is (1920 - 810) / 2 = 555. An empty window gives an empty area.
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
    // Guards the division below, so it must stop the test rather than only record a failure.
    ASSERT_GT(a.height, 0);
    // The tolerance allows for whole pixels: at 768 high the width is 768 * 390 / 844 = 354.9, and
    // 354 / 768 differs from the exact ratio by about 0.001.
    EXPECT_NEAR(static_cast<double>(a.width) / a.height, 390.0 / 844, 0.01)
        << a.width << "x" << a.height;
    EXPECT_EQ(Screen::Width(), a.width);
    platform->ToggleFullscreen();
    EXPECT_EQ(platform->area().width, 390);
    platform.reset();
    // The screen size is static and stays after the platform is gone, so the default shape is put
    // back for the tests that follow.
    Screen::SetSize(540, 960);
}

// Gives each test an engine driven by a platform of its own with default settings, and helpers
// that build the SDL events. If SetUp skips, the test body does not run but TearDown still does,
// with a null platform.
class SdlPlatformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AppEvents::Reset();
        platform = SdlPlatform::Create();
        if (!platform) GTEST_SKIP() << "no video driver";
        engine.SetPlatform(platform.get());
    }
    // The engine was given a bare pointer, so it is detached before the platform is destroyed. The
    // reset matters because tests register handlers that capture their local variables by
    // reference, and those are gone by now.
    void TearDown() override {
        engine.SetPlatform(nullptr);
        platform.reset();
        AppEvents::Reset();
    }
    // SDL copies the event into its queue, so passing the address of the parameter is fine.
    // Nothing reacts until the events are next pumped.
    static void Push(SDL_Event e) { SDL_PushEvent(&e); }
    static SDL_Event Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union and the motion and button members are laid out differently, so the
        // position has to go into the member that matches the type.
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
    // Sets the key code but no modifiers; tests of shortcuts set keysym.mod on the returned event
    // before pushing it.
    static SDL_Event Key(SDL_Keycode k, Uint32 type = SDL_KEYDOWN) {
        SDL_Event e{};
        e.type = type;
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
    // SDL counts y from the top of the window: 200 down in an area 960 high is 760 from the
    // bottom.
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.y, static_cast<float>(h - 200));
    Push(Mouse(SDL_MOUSEMOTION, 150, 220));
    engine.Frame(1.0 / 60);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).deltaPosition.x, 50);
    Push(Mouse(SDL_MOUSEBUTTONUP, 150, 220));
    engine.Frame(1.0 / 60);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // The ended touch was still listed in the frame of its release and is dropped in this one, and
    // motion with no button down must not start another.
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
    // The handler ran for both presses, but they leave a single pending back: the first call takes
    // it and the second finds none.
    EXPECT_TRUE(AppEvents::ConsumeBack());
    EXPECT_FALSE(AppEvents::ConsumeBack());

    Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    engine.Frame(1.0 / 60);
    EXPECT_EQ(lost, 1);
    // The finger put down before the first frame is still held here, which is what gives the focus
    // loss something to cancel.
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled) << "the finger is lifted";

    Push(Window(SDL_WINDOWEVENT_MINIMIZED));
    // Minimizing pauses the platform but does not ask to close, so PumpEvents still returns true.
    EXPECT_TRUE(platform->PumpEvents());
    EXPECT_TRUE(platform->Paused());
    Push(Window(SDL_WINDOWEVENT_RESTORED));
    platform->PumpEvents();
    EXPECT_FALSE(platform->Paused());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Run keeps going until a close is asked for, so the event has to be queued before the call or
    // the test would hang.
    Push(quit);
    engine.Run();  // returns once the window asks to close
    EXPECT_TRUE(engine.QuitRequested());
}

TEST_F(SdlPlatformTest, KeysHoldAFingerBelowTheFieldAndMoveItWhileSteering) {
    const auto w = static_cast<float>(Screen::Width());
    // Reads the touch afresh on each use, because every frame changes it.
    auto touch = [] { return Input::GetTouch(0); };
    Push(Key(SDLK_SPACE));
    engine.Frame(1.0 / 60);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(touch().fingerId, SdlPlatform::KEY_FINGER);
    EXPECT_EQ(touch().phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(touch().position.x, w / 2);
    EXPECT_LT(touch().position.y, 0) << "below the game's area: it presses no control";
    engine.Frame(1.0 / 60);
    EXPECT_EQ(touch().phase, TouchPhase::Stationary) << "Space alone holds the finger still";

    // Right (or D) moves it at KEY_SPEED screen widths a second of frame time; Left with Right
    // holds it still; Left alone moves it back.
    const float speed = SdlPlatform::KEY_SPEED * w;
    Push(Key(SDLK_d));
    // The step is passed in rather than measured, so the distances are exact. Half a second moves
    // the finger KEY_SPEED / 2 screen widths; a KEY_SPEED over 2 would run into the limit past the
    // right side and break the expected value.
    engine.Frame(0.5);  // pressed during this frame: it moves for this frame's time
    EXPECT_EQ(touch().phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(touch().position.x, w / 2 + 0.5f * speed);
    Push(Key(SDLK_LEFT));
    engine.Frame(0.5);
    EXPECT_EQ(touch().phase, TouchPhase::Stationary);
    Push(Key(SDLK_d, SDL_KEYUP));
    // D is up and Left is still down, so a quarter second goes back: 0.5 - 0.25 leaves 0.25 of the
    // speed to the right of the middle.
    engine.Frame(0.25);
    EXPECT_EQ(touch().phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(touch().position.x, w / 2 + 0.25f * speed);
    // It goes no further than half a screen past a side.
    for (int i = 0; i < 20; ++i) engine.Frame(0.1);
    EXPECT_FLOAT_EQ(touch().position.x, -w / 2);

    // Releasing every key lifts it; releasing Space while Left is held does not.
    Push(Key(SDLK_SPACE, SDL_KEYUP));
    engine.Frame(1.0 / 60);
    EXPECT_NE(touch().phase, TouchPhase::Ended);
    Push(Key(SDLK_LEFT, SDL_KEYUP));
    engine.Frame(1.0 / 60);
    EXPECT_EQ(touch().phase, TouchPhase::Ended);
    engine.Frame(1.0 / 60);
    EXPECT_EQ(Input::TouchCount(), 0);

    // With Ctrl held a key is a shortcut, not the game's; focus going lifts a held finger.
    SDL_Event ctrlA = Key(SDLK_a);
    ctrlA.key.keysym.mod = KMOD_LCTRL;
    Push(ctrlA);
    engine.Frame(1.0 / 60);
    EXPECT_EQ(Input::TouchCount(), 0);
    Push(Key(SDLK_RIGHT));
    // The finger must exist before focus goes, so Right gets a frame of its own; no key release is
    // ever pushed for it.
    engine.Frame(1.0 / 60);
    Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    engine.Frame(1.0 / 60);
    EXPECT_EQ(touch().phase, TouchPhase::Canceled);
    engine.Frame(1.0 / 60);
    EXPECT_EQ(Input::TouchCount(), 0) << "the key released while away does not hold it down";
}

TEST_F(SdlPlatformTest, PPostsThePauseKeyAndTheWindowOpensAtTheAskedSizeOnScreen) {
    int pauses = 0, backs = 0;
    AppEvents::SetPauseHandler([&] { ++pauses; });
    AppEvents::SetBackHandler([&] { ++backs; });
    Push(Key(SDLK_p));
    SDL_Event ctrlP = Key(SDLK_p);
    ctrlP.key.keysym.mod = KMOD_LCTRL;
    Push(ctrlP);
    // Both presses are handled in this one frame, and the count of one shows that the press with
    // Ctrl did not reach the handler.
    engine.Frame(1.0 / 60);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(backs, 0);
    // The dummy display is 1024x768: the 540x960 default is placed with its top on screen.
    const SdlPlatform::WindowRect r = platform->windowRect();
    EXPECT_EQ(r.width, 540);
    EXPECT_EQ(r.height, 960);
    // Plain centring would put the top at (768 - 960) / 2 = -96.
    EXPECT_GE(r.y, 0);
    EXPECT_GE(r.x, 0);
}

TEST(SdlPlatformIcon, TheWindowTakesItsIconFromTheAssetsAndSaysWhenItCannot) {
    for (bool present : {true, false}) {
        SdlSettings settings;
        settings.vsync = false;
        settings.icon = present ? std::filesystem::path(VORMIX_TEST_ASSETS) / "app-icon.png"
                                : std::filesystem::path("/nonexistent/app-icon.png");
        // Made before the platform so that it catches what Create logs. Any line at all fails the
        // case with the icon present, and a missing icon must give exactly one.
        LogCapture log;
        auto platform = SdlPlatform::Create(settings);
        if (!platform) GTEST_SKIP() << "no video driver";
        EXPECT_EQ(log.Count(), present ? 0 : 1) << log.Text();
        if (!present) {
            EXPECT_TRUE(log.Contains("sdl: no window icon from /nonexistent/")) << log.Text();
        }
    }
}

TEST(SdlPlatformFit, AWindowFittedToTheDisplayKeepsTheGameAspect) {
    SdlSettings settings;
    settings.fitToDisplay = true;
    settings.vsync = false;
    auto platform = SdlPlatform::Create(settings);
    if (!platform) GTEST_SKIP() << "no video driver";
    SDL_Rect usable{};
    // The video subsystem has to be running for this query, so it comes after Create and while the
    // platform lives.
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    const SdlPlatform::WindowRect r = platform->windowRect();
    EXPECT_LE(r.height, usable.h);
    EXPECT_EQ(r.width, r.height * 9 / 16);
    // Exact only when the height divides by 16. With 768 usable, 768 - 80 = 688 gives 387 wide,
    // and 387 * 16 = 688 * 9 = 6192.
    EXPECT_EQ(platform->area().width * 16, platform->area().height * 9);
}

// Under an X server without a window manager, F11 drew the game for the screen inside the old
// window and a second F11 did not restore it. (Run under xvfb-run with SDL_VIDEODRIVER=x11 to
// see it on a real server; the dummy driver checks the bookkeeping.)
TEST_F(SdlPlatformTest, LeavingFullscreenGivesTheWindowBackItsSizeAndPlace) {
    // Handles whatever opening the window queued, so that the size and place recorded next are
    // settled ones.
    platform->PumpEvents();
    const SdlPlatform::WindowRect before = platform->windowRect();
    const Letterbox areaBefore = platform->area();
    Push(Key(SDLK_F11));
    platform->PumpEvents();
    EXPECT_TRUE(platform->fullscreen());
    // Leaves by the other shortcut on purpose: F11 and Alt+Enter must toggle the same state.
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
    // Twelve frames are sure to span only eleven full intervals, 11 / 60 = 0.183 s. The world is
    // empty and unchanging, so pacing has to hold for frames with nothing new to show as well.
    EXPECT_GE(seconds, 11.0 / 60) << "twelve frames at the display's 60 Hz or slower";
}

TEST_F(SdlPlatformTest, AFrameThatShowsNothingNewIsNotDrawnAgain) {
    // The dot is used again after the camera is created, so the world must keep earlier references
    // valid as it adds objects.
    auto& dot = engine.world().CreateObject("dot");
    auto& camera = engine.world().CreateObject("camera");
    camera.transform().SetPosition({0, 0, -10});
    camera.AddComponent<Camera>();
    dot.AddComponent<SpriteRenderer>().sprite = Sprites::White();
    engine.Frame(platform->FrameSeconds());
    // The later counts are compared with this one, so the test does not depend on how many frames
    // were presented at the start.
    uint64_t drawn = platform->framesPresented();
    EXPECT_GE(drawn, 1u);
    for (int i = 0; i < 3; ++i) engine.Frame(platform->FrameSeconds());
    EXPECT_EQ(platform->framesPresented(), drawn) << "nothing moved";
    dot.transform().SetPosition({0.5f, 0, 0});
    engine.Frame(platform->FrameSeconds());
    EXPECT_EQ(platform->framesPresented(), drawn + 1) << "the dot moved";
    // The scene is unchanged here, so only the event can cause the redraw. It forces a single one:
    // the frame after it adds nothing to the count.
    Push(Window(SDL_WINDOWEVENT_EXPOSED));
    engine.Frame(platform->FrameSeconds());
    EXPECT_EQ(platform->framesPresented(), drawn + 2) << "the window system lost the picture";
    engine.Frame(platform->FrameSeconds());
    EXPECT_EQ(platform->framesPresented(), drawn + 2);
}

}  // namespace

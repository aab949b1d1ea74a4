/*
 * Checks where a moving physics body is drawn when a frame falls between two fixed steps. The
 * fixture moves a ball at constant speed, and StepAndAHalf leaves the engine half a step past its
 * latest one, so the expected place is the midpoint of two known positions. Most checks ask the
 * render system for the draw position; the last test draws real pixels and measures the shift.
 * Interpolation changes only what is drawn, and the transform keeps the position of the latest
 * step.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>

#include "engine/loop/Engine.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/GameObject.h"

using namespace engine;

namespace {

// The length of one physics step in seconds; frame times below are given in multiples of it.
constexpr float STEP = 1.0f / 60.0f;
constexpr float SPEED = 6;  // 0.1 m a step
// Where the teleports put the ball: about three metres from its path, far more than the 0.1 m of
// one step, so sliding from the old place cannot pass for a correct draw.
constexpr float TARGET = 2;

// A ball (sprite, with its number as a child) moving right at constant speed, no gravity.
class InterpolationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Screen::SetSize(540, 960);
        GameObject& cam = engine.world().CreateObject("Main Camera");
        cam.transform().SetPosition({0, 0, -10});
        cam.AddComponent<Camera>().orthographicSize = 4;  // 120 pixels a metre
        ball = &engine.world().CreateObject("ball");
        ball->transform().SetPosition({-1, 0, 0});
        ball->AddComponent<SpriteRenderer>(Sprites::White(), Color::White());
        number = &engine.world().CreateObject("number", ball);
        number->AddComponent<TextMesh>("7");
        body = &ball->AddComponent<Rigidbody2D>();
        // Without gravity or drag from other bodies the ball gains exactly SPEED * STEP in x at
        // each step.
        body->SetGravityScale(0);
        body->SetVelocity({SPEED, 0});
        system.SetInterpolation(true);
        engine.Frame(STEP);  // settle into steady stepping
    }
    // One frame that runs exactly one step and leaves half a step accumulated.
    void StepAndAHalf() { engine.Frame((1.5 - engine.physicsAlpha()) * STEP); }
    float DrawnX(const GameObject& o, float alpha) const {
        return system.DrawPositionOf(o, alpha).x;
    }

  public:  // the teleport table reaches in from lambdas
    Engine engine;
    RenderSystem system;
    // These three point to objects owned by the engine's world; SetUp fills them before each test.
    GameObject* ball = nullptr;
    GameObject* number = nullptr;
    Rigidbody2D* body = nullptr;
};

TEST_F(InterpolationTest, MovingBodyIsDrawnBetweenItsLastTwoStepsWithItsChildren) {
    float before = ball->transform().Position().x;
    // If a quarter of a step is already accumulated, the frame lasts 1.25 steps: 1.5 are then due,
    // one runs and half a step is left over.
    StepAndAHalf();
    float after = ball->transform().Position().x;
    ASSERT_NEAR(after - before, SPEED * STEP, 1e-4f);
    EXPECT_NEAR(engine.physicsAlpha(), 0.5f, 1e-3f);
    EXPECT_NEAR(DrawnX(*ball, 0.5f), (before + after) / 2, 1e-5f);
    // The number sits at its parent's origin, so it must get the same x as the ball; a child drawn
    // from its own unshifted transform would be half a step ahead.
    EXPECT_NEAR(DrawnX(*number, 0.5f), (before + after) / 2, 1e-5f);
    // Alpha 0 is the step before the latest and alpha 1 the latest itself.
    EXPECT_NEAR(DrawnX(*ball, 0), before, 1e-5f);
    EXPECT_FLOAT_EQ(DrawnX(*ball, 1), after);
    EXPECT_FLOAT_EQ(ball->transform().Position().x, after) << "drawing leaves the transform alone";

    system.SetInterpolation(false);
    EXPECT_FLOAT_EQ(DrawnX(*ball, 0.5f), after);
    EXPECT_FLOAT_EQ(DrawnX(*number, 0.5f), after);
}

TEST_F(InterpolationTest, TeleportedBodyIsDrawnAtItsNewPlaceNotSlidingFromTheOld) {
    struct Case {
        const char* name;
        std::function<void(InterpolationTest&)> teleport;
        bool stepAfter;  // a step runs between the teleport and the draw
    };
    const Case cases[] = {
        {"transform set after the step (pool reuse)",
         [](InterpolationTest& t) {
             t.ball->transform().SetPosition({TARGET, 0, 0});
         },
         false},
        {"transform set before a step",
         [](InterpolationTest& t) {
             t.ball->transform().SetPosition({TARGET, 0, 0});
         },
         true},
        {"MovePosition of a dynamic body",
         [](InterpolationTest& t) {
             t.body->MovePosition({TARGET, 0});
         },
         true},
        {"reactivated at a new place",
         [](InterpolationTest& t) {
             t.ball->SetActive(false);
             // Moved while inactive, so the position from before the deactivation must not serve
             // as the start of the interpolation.
             t.ball->transform().SetPosition({TARGET, 0, 0});
             t.ball->SetActive(true);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Putting the ball back is a teleport too. The two steps after it give the interpolation
        // two ordinary positions again, so each case starts alike.
        ball->transform().SetPosition({-1, 0, 0});
        StepAndAHalf();
        StepAndAHalf();  // back in steady motion from -1
        c.teleport(*this);
        if (c.stepAfter) StepAndAHalf();
        float now = ball->transform().Position().x;
        float drawn = DrawnX(*ball, 0.5f);
        // Never between the old place (about -0.8) and the new one: at most half a step behind.
        EXPECT_GE(drawn, TARGET - 1e-5f);
        // When a step follows the teleport the ball may already be past TARGET, so the drawn place
        // can lie anywhere from TARGET to the current position.
        EXPECT_LE(drawn, now + 1e-5f);
        if (!c.stepAfter) {
            // No step has run since the teleport, so there is nothing to blend and the draw must
            // be exact.
            EXPECT_FLOAT_EQ(drawn, TARGET);
        }
        EXPECT_FLOAT_EQ(DrawnX(*number, 0.5f), drawn);
    }
}

TEST_F(InterpolationTest, DrawnFrameShiftsTheSpriteByTheInterpolatedDistance) {
    // Software drawing of the game area; the white one-metre sprite on black.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr);
    // Hidden so that the ball's sprite alone decides where the edge is found.
    number->SetActive(false);
    StepAndAHalf();
    auto leftEdge = [&](float alpha) {
        {
            // The inner scope destroys the context before the surface's pixels are read.
            RenderContext context(sdl, 540, 960);
            system.DrawFrame(context, engine.world(), alpha);
        }
        // Row 480 is the middle of the 960 pixel height, level with the ball at y = 0. The first
        // byte of an RGBA32 pixel is red, and a value above 128 marks the white sprite.
        const auto* row =
            static_cast<const Uint8*>(surface->pixels) + ptrdiff_t{480} * surface->pitch;
        for (int x = 0; x < 540; ++x)
            if (row[ptrdiff_t{x} * 4] > 128) return x;
        return -1;
    };
    int exact = leftEdge(1);
    int half = leftEdge(0.5f);
    ASSERT_GE(exact, 0);
    // The edge falls on whole pixels, hence the tolerance of one.
    EXPECT_NEAR(exact - half, SPEED * STEP * 0.5f * 120, 1.0f);  // half a step = 6 pixels
    system.SetInterpolation(false);
    EXPECT_EQ(leftEdge(0.5f), exact);
    // The software renderer draws into the surface, so it goes first.
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}

}  // namespace

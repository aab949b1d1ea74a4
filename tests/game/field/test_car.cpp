// The car, its gun and bullets on the headless field, driven by scripted touches.
#include <gtest/gtest.h>

#include <cmath>

#include <SDL.h>

#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/sdl2/SdlPlatform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/TextMesh.h"
#include "engine/time/Time.h"
#include "game/field/Bullet.h"
#include "game/field/CameraController.h"
#include "game/field/Coin.h"
#include "game/field/Gun.h"
#include "game/field/ItemController.h"
#include "game/field/LevelController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/ObjectPools.h"
#include "game/field/PlayerController.h"
#include "game/session/GameManager.h"
#include "sdk/skeleton/SkeletonAnimation.h"
#include "tests/support/PlayField.h"
#include "tests/support/SessionSteps.h"

namespace {

using SessionSteps::StartGame;

// A field in play, spawner held off, with fire rate `S` and damage `D`.
struct CarField {
    PlayField f;
    // Both numbers go in as stored upgrades: `S` is bullets per second and `D` is damage in
    // percent, so the default 100 means one point per bullet. The spawner is held off once the
    // game has started, so the only balls a test meets are those it places itself.
    explicit CarField(int S = 2, int D = 100) : f(Options(S, D)) {
        StartGame(f);
        f.gen().isItemDisplayEnd = true;
        f.Frames(1);
    }
    // Static, so that a test needing another screen size, level table or start order can build its
    // own PlayField from the same upgrades and pool size.
    static PlayFieldOptions Options(int S, int D) {
        PlayFieldOptions o;
        o.storedInts = {{"ParamSpeed", S}, {"ParamDamage", D}};
        o.pools.bulletCount = 64;
        return o;
    }
    PlayerController& car() { return *f.car(); }
    float CarX() { return car().transform().Position().x; }
    // Counts active bullets only, so a bullet retired by the boundary or returned to the pool
    // drops out of the number.
    int Bullets() { return f.ActiveInPool(PoolIndex::BULLET); }
};

TEST(Car, TouchFiresAtOnceAndThenOnceEveryHalfSecondAtTwoBulletsPerSecond) {
    CarField c;
    c.f.TouchDown({c.CarX(), -2});
    c.f.Frames(1);
    EXPECT_TRUE(c.f.gun()->isFiring);
    EXPECT_TRUE(c.car().isMouse);
    EXPECT_EQ(c.Bullets(), 1);
    c.f.Frames(30);  // exactly 0.5 s later: not yet
    EXPECT_EQ(c.Bullets(), 1);
    // The wait must exceed 0.5 s, not just reach it: at 60 frames a second the second bullet
    // leaves on frame 31 after the first.
    c.f.Frames(1);
    EXPECT_EQ(c.Bullets(), 2);
}

TEST(Car, FollowsTheFingerOnlyWhenItMovesAndKeepsItsOffset) {
    CarField c;
    float start = c.CarX();
    // The finger lands one unit right of the car, and the car stores its own x minus the finger's,
    // here -1. Five frames of rest show that the touch alone does not pull it over.
    c.f.TouchDown({start + 1, -2});
    c.f.Frames(5);
    EXPECT_NEAR(c.CarX(), start, 1e-4);
    EXPECT_NEAR(c.car().offsetX, -1, 1e-3);
    c.f.TouchMove({start + 1.5f, -2});
    c.f.Frames(1);
    // The finger is now at start + 1.5 and the offset is -1, so the car stands at start + 0.5.
    // Half a unit of travel at 250 degrees per unit turns the wheels by 125.
    EXPECT_NEAR(c.CarX(), start + 0.5f, 1e-3);
    // 250 degrees of wheel turn per unit of travel, clockwise when going right.
    EXPECT_NEAR(c.car().wheel1->transform().LocalRotation(), -125, 0.1f);
    EXPECT_NEAR(c.car().wheel2->transform().LocalRotation(), -125, 0.1f);
}

// A ball's ground contact shakes the camera; the car must still move exactly as far as the
// finger does on the screen, however long the finger rested during the shake.
TEST(Car, SteeringFollowsTheFingerOnScreenWhileTheCameraShakes) {
    CarField c;
    engine::Camera& cam = c.f.camera();
    // The orthographic size is half the view's height in world units, so the screen's full height
    // in pixels covers twice that size.
    float pixelsPerUnit = static_cast<float>(engine::Screen::Height()) / (2 * cam.orthographicSize);
    // The finger is kept in pixels from here on. A world point would have to pass through the
    // shaken camera again and would carry the shake into the drag itself.
    engine::Vec3 at = cam.WorldToScreenPoint({c.CarX(), -2, 0});
    engine::Vec2 finger{at.x, at.y};
    c.f.ScreenDown(finger);
    c.f.Frames(1);
    for (int step = 0; step < 3; ++step) {
        // The finger rests while the balls keep the camera shaking, then drags 120 pixels.
        for (int i = 0; i < 20; ++i) {
            // Topped up before every frame, since 0.1 s of shake would otherwise run out after six
            // frames and the finger would rest under a still camera.
            c.f.cameraShake().timeDeShake = 0.1f;
            c.f.Frames(1);
        }
        // Read after the rest, so each drag is measured on its own and drift from one step cannot
        // hide in the next.
        float before = c.CarX();
        finger.x += step == 1 ? -120.0f : 120.0f;
        c.f.ScreenMove(finger);
        c.f.cameraShake().timeDeShake = 0.1f;
        c.f.Frames(1);
        float expected = before + (step == 1 ? -120.0f : 120.0f) / pixelsPerUnit;
        EXPECT_NEAR(c.CarX(), expected, 1e-4) << "drag " << step;
    }
}

TEST(Car, DraggingFarRightStopsShortOfTheBackgroundEdge) {
    CarField c;
    c.f.TouchDown({c.CarX(), -2});
    c.f.Frames(1);
    // Far outside the field on purpose: the car has to stop at its limit, 0.3 inside the
    // background's half width, and the same limit holds mirrored on the left.
    c.f.TouchMove({40, -2});
    c.f.Frames(2);
    EXPECT_NEAR(c.CarX(), c.car().sizeXBg - 0.3f, 1e-4);
    c.f.TouchMove({-40, -2});
    c.f.Frames(2);
    EXPECT_NEAR(c.CarX(), 0.3f - c.car().sizeXBg, 1e-4);
}

TEST(Car, LiftingTheFingerStopsTheGunFromTheNextFrame) {
    CarField c;
    c.f.TouchDown({c.CarX(), -2});
    c.f.Frames(3);
    c.f.TouchUp();
    c.f.Frames(1);
    EXPECT_TRUE(c.f.gun()->isFiring);  // the finger's last frame
    c.f.Frames(1);
    EXPECT_FALSE(c.f.gun()->isFiring);
    EXPECT_FALSE(c.car().isMouse);
}

// The desktop's keys through the window backend (SDL's dummy driver) on the real field: they
// hold a finger as the mouse would, so the car fires and steers exactly as it does for one.
TEST(Car, KeysFireAndSteerAcrossTheWholeField) {
    PlayFieldOptions o = CarField::Options(2, 100);
    o.screenWidth = 540;  // the window's default area, so the screen keeps its size
    o.screenHeight = 960;
    PlayField f(o);
    StartGame(f);
    f.gen().isItemDisplayEnd = true;
    f.Frames(1);
    engine::SdlSettings window;
    window.vsync = false;
    auto platform = engine::SdlPlatform::Create(window);
    if (!platform) GTEST_SKIP() << "no video driver";
    f.engine().SetPlatform(platform.get());
    // SDL copies the event into its queue, so the local one may go out of scope. The queue exists
    // only after the platform has been created, hence the lambda comes after it.
    auto key = [](SDL_Keycode k, Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        SDL_PushEvent(&e);
    };
    PlayerController& car = *f.car();
    const float start = car.transform().Position().x;
    const float edge = car.sizeXBg - car.edgeMargin;

    key(SDLK_SPACE, SDL_KEYDOWN);
    f.Frames(10);
    EXPECT_TRUE(f.gun()->isFiring);
    EXPECT_GT(f.ActiveInPool(PoolIndex::BULLET), 0);
    EXPECT_NEAR(car.transform().Position().x, start, 1e-4) << "Space alone does not steer";
    // Right, with Space still held: to the right edge within a second and a half.
    key(SDLK_RIGHT, SDL_KEYDOWN);
    f.Seconds(1.5);
    EXPECT_NEAR(car.transform().Position().x, edge, 1e-3);
    // Then across to the left edge without lifting the finger.
    key(SDLK_RIGHT, SDL_KEYUP);
    // Space is still held, so swapping the direction keys never lifts the finger. The way across
    // is twice `edge`, which is why this leg gets more time than the first.
    key(SDLK_a, SDL_KEYDOWN);
    f.Seconds(2.5);
    EXPECT_NEAR(car.transform().Position().x, -edge, 1e-3);
    EXPECT_TRUE(f.gun()->isFiring);
    key(SDLK_a, SDL_KEYUP);
    key(SDLK_SPACE, SDL_KEYUP);
    f.Frames(2);
    EXPECT_FALSE(f.gun()->isFiring);
    // The platform is declared after the field and so is destroyed before it; the engine must let
    // go of the raw pointer first. The checks above are EXPECTs, so a failing one still reaches
    // this line.
    f.engine().SetPlatform(nullptr);
}

TEST(Car, TouchBegunBeforePlayDoesNotSteer) {
    PlayField f(CarField::Options(2, 100));
    f.Frames(1);
    f.TouchDown({0, -2});
    f.Frames(2);
    // The finger is already down when play starts, which is the case under test. It stays without
    // effect for as long as it is held; only the fresh touch further down fires.
    f.gm().StarGame();
    f.Frames(5);
    EXPECT_FALSE(f.gun()->isFiring);
    f.TouchUp();
    f.Frames(2);
    f.TouchDown({0, -2});
    f.Frames(1);
    EXPECT_TRUE(f.gun()->isFiring);
}

TEST(Car, SkeletonAnimatesWhileFiringAndRestsWhenLifted) {
    CarField c;
    auto* anim = c.car().skeAnim;
    ASSERT_NE(anim, nullptr);
    engine::GameObject* turret = anim->Bone("turret");
    ASSERT_NE(turret, nullptr);
    // Taken before the first touch, as the pose that lifting the finger has to restore exactly.
    engine::Vec3 rest = turret->transform().LocalPosition();
    c.f.TouchDown({c.CarX(), -2});
    c.f.Frames(2);
    const auto* track = anim->state().GetCurrent(0);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->animation->name, "animation");
    EXPECT_TRUE(track->loop);
    EXPECT_LT(turret->transform().LocalPosition().y, rest.y);  // the recoil
    c.f.TouchUp();
    c.f.Frames(2);
    EXPECT_EQ(anim->state().GetCurrent(0), nullptr);
    EXPECT_EQ(turret->transform().LocalPosition(), rest);
}

TEST(Gun, VolleysAboveTwentyBulletsPerSecond) {
    {
        CarField c(120);  // base volley 6: the five shifts
        c.f.TouchDown({0, -2});
        c.f.Frames(1);
        ASSERT_EQ(c.Bullets(), 5);
        std::vector<float> shifts;
        for (auto* o : c.f.pools().listPool[PoolIndex::BULLET])
            if (o->activeSelf()) shifts.push_back(o->GetComponent<Bullet>()->pointChangeX.x);
        // The bullets are read in pool order, so this fixes the order of the shifts as well as
        // their values: the middle first, then right and left in pairs, moving outward.
        EXPECT_EQ(shifts, (std::vector<float>{0, 0.2f, -0.2f, 0.4f, -0.4f}));
        c.f.Frames(5);  // 0.1 s between volleys
        EXPECT_EQ(c.Bullets(), 5);
        // Five frames are 0.083 s and seven are 0.117 s, so the two checks stand on either side of
        // the 0.1 s interval without relying on the frame that falls exactly on it.
        c.f.Frames(2);
        EXPECT_EQ(c.Bullets(), 10);
    }
    {
        CarField c(40);
        c.f.TouchDown({0, -2});
        for (int v = 0; v < 5; ++v) {
            c.f.Frames(7);
            EXPECT_EQ(c.f.gun()->numberBullet, 2);
        }
    }
    {
        // Volley size is the rate over 20: 40 gave 2 above, while 30 gives 1.5, which is played as
        // one or two bullets with equal chance.
        CarField c(30);
        c.f.TouchDown({0, -2});
        int twos = 0, volleys = 0;
        for (int i = 0; i < 60 * 20; ++i) {
            float before = c.f.gun()->timeCurrent;
            c.f.Frames(1);
            // The gun's time stamp changes only when it fires, so a changed value marks one
            // volley, and `numberBullet` then holds that volley's size.
            if (c.f.gun()->timeCurrent != before) {
                ++volleys;
                twos += c.f.gun()->numberBullet == 2 ? 1 : 0;
                EXPECT_GE(c.f.gun()->numberBullet, 1);
                EXPECT_LE(c.f.gun()->numberBullet, 2);
            }
            // Hands the bullets back every frame, so twenty seconds of fire do not use up the 64
            // in the pool.
            c.f.pools().ResetObjectPools();
        }
        EXPECT_LE(volleys, 20 * 10 + 1);  // at most ten volleys a second
        EXPECT_NEAR(static_cast<double>(twos) / volleys, 0.5, 0.1);
    }
}

TEST(Gun, DamageDrawsFromTheDamageUpgrade) {
    // Each row is the upgrade in percent, the lowest and highest damage, and the share of bullets
    // dealing the highest. 130 gives 1 with a 30 percent chance of 2; 200 divides evenly, so
    // nothing is drawn and its share stays 0.
    for (auto [D, lo, hi, share] :
         {std::tuple{200, 2, 2, 0.0}, {130, 1, 2, 0.3}, {250, 2, 3, 0.5}}) {
        CarField c(20, D);
        c.f.TouchDown({0, -2});
        int extra = 0, n = 0;
        for (int i = 0; i < 600; ++i) {
            c.f.Frames(1);
            for (auto* o : c.f.pools().listPool[PoolIndex::BULLET]) {
                if (!o->activeSelf()) continue;
                int d = o->GetComponent<Bullet>()->damage;
                EXPECT_GE(d, lo);
                EXPECT_LE(d, hi);
                extra += d == hi && hi != lo ? 1 : 0;
                ++n;
                // Retired as soon as it is counted, or the same bullet would be counted again in
                // each later frame and skew the share.
                c.f.pools().Deactivate(o);
            }
        }
        ASSERT_GT(n, 100);
        EXPECT_NEAR(static_cast<double>(extra) / n, share, 0.07) << D;
    }
}

TEST(Bullets, DriftSidewaysByTheirShiftWhileClimbing) {
    CarField c;
    Bullet& b = c.f.PlaceBullet({1, -2, 0}, 1);
    b.pointChangeX = {-0.2f, 0, 0};
    // The limits come from the position and the shift at the time of this call, so it must follow
    // the change of shift: 1 - 0.2 gives 0.8 on the left, and the start itself is the right limit.
    b.GetPositionChange();
    EXPECT_FLOAT_EQ(b.Xmin, 0.8f);
    EXPECT_FLOAT_EQ(b.Xmax, 1);
    c.f.Frames(6);  // 0.1 s: half the drift
    EXPECT_NEAR(b.transform().Position().x, 0.9f, 1e-3);
    EXPECT_NEAR(b.transform().Position().y, -2 + b.speed * 0.1f, 1e-3);
    c.f.Frames(30);
    // The drift ends at the limit: 36 frames would have carried the bullet well past 0.8 at its
    // earlier pace.
    EXPECT_NEAR(b.transform().Position().x, 0.8f, 1e-4);
}

TEST(Bullets, BoundaryRetiresBulletsOnly) {
    CarField c;
    Bullet& b = c.f.PlaceBullet({0, 5, 0}, 1);
    c.f.Seconds(0.5);
    EXPECT_FALSE(b.gameObject().activeSelf());
    ItemController& ball = c.f.PlaceBall({2, FieldSettings{}.boundY, 0}, 3, 5);
    // Without gravity the ball stays at the boundary's height for all three frames instead of
    // falling away from it.
    ball.body()->SetGravityScale(0);
    c.f.Frames(3);
    EXPECT_TRUE(ball.gameObject().activeSelf());
}

TEST(Car, CollectsACoinAndShowsItsValueAboveTheCar) {
    PlayFieldOptions o = CarField::Options(2, 100);
    // The last two fields bound an exponent, upper end excluded: only 2 can be drawn, and 2 to the
    // power 2 is 4. The quota of 1000 keeps the level from completing.
    o.levelTable = "1000,2,2,3";  // every coin is worth 4
    PlayField f(o);
    StartGame(f);
    f.gen().isItemDisplayEnd = true;
    int before = f.gm().coin;
    engine::Vec3 carAt = f.car()->transform().Position();
    engine::GameObject& coinObj =
        f.pools().GetPooledObject(PoolIndex::COIN, carAt + engine::Vec3{0, 0.2f, 0});
    // Draws the coin's value, so it has to run before the frames in which the car picks the coin
    // up.
    coinObj.GetComponent<Coin>()->GetParam();
    f.Frames(2);
    EXPECT_FALSE(coinObj.activeSelf());
    EXPECT_EQ(f.gm().coin, before + 4);
    EXPECT_EQ(f.Sounds("Coin"), 1);
    EXPECT_EQ(engine::Prefs::GetInt("Coin"), before + 4);
    ASSERT_EQ(f.ActiveInPool(PoolIndex::COIN_LABEL), 1);
    for (auto* l : f.pools().listPool[PoolIndex::COIN_LABEL]) {
        if (!l->activeSelf()) continue;
        EXPECT_EQ(l->GetComponentInChildren<engine::TextMesh>()->text, "+4");
        EXPECT_NEAR(l->transform().Position().y, carAt.y + 1, 1e-4);
        EXPECT_NEAR(l->transform().Position().x, carAt.x, 1e-4);
    }
}

TEST(Car, BallTouchingTheCarEndsTheRound) {
    CarField c;
    c.f.TouchDown({c.CarX(), -2});
    c.f.Frames(2);
    engine::Vec3 carAt = c.car().transform().Position();
    c.f.PlaceBall(carAt + engine::Vec3{0, 0.5f, 0}, 3, 5);
    c.f.Frames(2);
    EXPECT_EQ(c.f.gm().gameState, GameState::GameOver);
    EXPECT_EQ(c.f.Sounds("GameOver"), 1);
    // The finger was never lifted, so it is the end of the round that stops the gun and lets go of
    // the touch.
    EXPECT_FALSE(c.f.gun()->isFiring);
    EXPECT_FALSE(c.car().isMouse);
    EXPECT_EQ(c.car().skeAnim->state().GetCurrent(0), nullptr);
    // The first death of a game opens the continue offer over a frozen field.
    EXPECT_TRUE(c.f.gm().panelGameOver2->activeSelf());
    EXPECT_EQ(engine::Time::TimeScale(), 0);
}

}  // namespace

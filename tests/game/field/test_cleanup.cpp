// Coins, camera shake and the timed clean-ups on the headless field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Time.h"
#include "game/field/CameraController.h"
#include "game/field/Coin.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/ObjectPools.h"
#include "game/field/TimeDeactivate.h"
#include "game/field/TimeDeactivateEvent.h"
#include "game/session/GameManager.h"
#include "tests/support/FieldProbe.h"
#include "tests/support/PlayField.h"

namespace {

// Builds a one-row table whose coin exponent runs from `lo` up to but not including `hi`. The four
// sprites match exponents 0 to 3.
PlayFieldOptions CoinRange(const std::string& lo, const std::string& hi) {
    PlayFieldOptions o;
    o.levelTable = "1000,2," + lo + "," + hi;
    o.pools.coin.spriteCoin = NamedSprites("coin", 4);
    return o;
}

TEST(Coins, ValueAndSpriteComeFromTheLevelsCoinRange) {
    {
        PlayField f(CoinRange("2", "3"));
        f.Frames(1);
        // The range 2 to 3 holds the single exponent 2, so every one of the draws must give 4 and
        // the sprite with that same index.
        for (int i = 0; i < 20; ++i) {
            auto& obj = f.pools().GetPooledObject(PoolIndex::COIN, {2, 2, 0});
            auto* coin = obj.GetComponent<Coin>();
            coin->GetParam();
            EXPECT_EQ(coin->numberCoin, 4);
            EXPECT_EQ(obj.GetComponent<engine::SpriteRenderer>()->sprite->name, "coin2");
            f.pools().Deactivate(obj);
        }
    }
    PlayField f(CoinRange("0", "4"));
    f.Frames(1);
    std::map<int, int> seen;
    // With 4000 draws the standard deviation of a share near 0.25 is about 0.007, so the tolerance
    // of 0.03 leaves chance failures very rare.
    const int n = 4000;
    for (int i = 0; i < n; ++i) {
        auto& obj = f.pools().GetPooledObject(PoolIndex::COIN, {2, 2, 0});
        obj.GetComponent<Coin>()->GetParam();
        ++seen[obj.GetComponent<Coin>()->numberCoin];
        f.pools().Deactivate(obj);
    }
    // Comes before the loop because `seen[v]` would insert a missing value. Four keys together
    // with the four shares also rule out any other value.
    ASSERT_EQ(seen.size(), 4u);
    for (int v : {1, 2, 4, 8}) EXPECT_NEAR(seen[v] / double(n), 0.25, 0.03) << v;
}

TEST(Coins, UncollectedCoinIsRetiredAfterItsLifeTimeInAnyState) {
    PlayField f(CoinRange("0", "1"));
    f.Frames(1);
    // Coins keep counting down outside play, unlike the burst effects in the next test.
    f.gm().SetGameState(GameState::GameOver);
    auto& obj = f.pools().GetPooledObject(PoolIndex::COIN, {2, 0, 0});
    float life = obj.GetComponent<Coin>()->timeDeactivateDefault;
    f.Seconds(life - 0.1);
    EXPECT_TRUE(obj.activeSelf());
    f.Seconds(0.15);
    EXPECT_FALSE(obj.activeSelf());
    // The timer is back at zero on retirement, so the next coin taken from the pool gets a full
    // life.
    EXPECT_EQ(obj.GetComponent<Coin>()->timeDeactivate, 0);
}

TEST(TimedEffects, CountOnlyDuringPlay) {
    PlayField f;
    f.Frames(1);
    f.gen().isItemDisplayEnd = true;
    f.gm().SetGameState(GameState::Play);
    auto& fx = f.pools().GetPooledObject(PoolIndex::BURST_EFFECT, {0, 0, 0});
    float life = fx.GetComponent<TimeDeactivate>()->timeDefaulDeactivate;
    f.Seconds(life / 2);
    f.gm().SetGameState(GameState::GameOver);
    // Four life times pass without counting. Only the two stretches of play add up: to 0.05 s
    // short of the life time at the next check, and 0.05 s beyond it at the last.
    f.Seconds(life * 4);
    EXPECT_TRUE(fx.activeSelf());
    f.gm().SetGameState(GameState::Play);
    f.Seconds(life / 2 - 0.05);
    EXPECT_TRUE(fx.activeSelf());
    f.Seconds(0.1);
    EXPECT_FALSE(fx.activeSelf());
    // Taken again, it has its whole life time.
    auto& again = f.pools().GetPooledObject(PoolIndex::BURST_EFFECT, {0, 0, 0});
    // It must be the very same object, otherwise a zero timer would say nothing about what reuse
    // resets.
    EXPECT_EQ(&again, &fx);
    EXPECT_EQ(again.GetComponent<TimeDeactivate>()->timeDeactivate, 0);
}

TEST(TimedEffects, EventRetiresItsObjectWhenCalled) {
    PlayField f;
    f.Frames(1);
    engine::GameObject& obj = f.pools().GetPooledObject(PoolIndex::HIT_EFFECT, {0, 0, 0});
    auto& ev = obj.AddComponent<TimeDeactivateEvent>();
    ev.Deactivate();
    EXPECT_FALSE(obj.activeSelf());
}

// Ground contacts that keep coming hold the camera trembling within its radius of the rest
// position (steps from the last shaken position would wander off); one contact's shake fades
// out and the camera stands exactly at rest again.
TEST(CameraShake, JittersAroundItsRestPositionAndFadesOut) {
    PlayField f;
    f.Frames(2);
    engine::Vec3 rest = f.camera().transform().Position();
    auto away = [&] {
        engine::Vec3 d = f.camera().transform().Position() - rest;
        return std::hypot(d.x, d.y);
    };
    float most = 0, sum = 0;
    for (int i = 0; i < 240; ++i) {
        f.cameraShake().timeDeShake = 0.1f;
        f.Frames(1);
        most = std::max(most, away());
        sum += away();
    }
    // Each frame takes 1/60 s off the 0.1 s before the offset is drawn, so the radius reaches at
    // most 0.083 / 0.1, or about 83 percent, of its full size.
    EXPECT_LE(most, CameraController::SHAKE_RADIUS * (0.1f - 1.0f / 60) / 0.1f + 1e-5f);
    EXPECT_GT(sum / 240, CameraController::SHAKE_RADIUS * 0.2f);  // it does shake
    EXPECT_EQ(f.camera().transform().Position().z, -10);
    // One contact: the radius shrinks with the time left.
    f.cameraShake().timeDeShake = 0.1f;
    for (int k = 1; k <= 5; ++k) {
        f.Frames(1);
        // After three frames 0.05 s is left, which allows half the radius; after five, a sixth.
        float left = std::max(0.0f, 0.1f - static_cast<float>(k) / 60);
        EXPECT_LE(away(), CameraController::SHAKE_RADIUS * left / 0.1f + 1e-5f) << "frame " << k;
    }
    f.Frames(2);
    EXPECT_EQ(f.camera().transform().Position(), rest);
    EXPECT_EQ(f.cameraShake().ShakeOffset(), (engine::Vec3{}));
}

TEST(CameraShake, FrozenClockHoldsTheCameraStill) {
    PlayField f;
    f.Frames(2);
    engine::Vec3 rest = f.camera().transform().Position();
    f.cameraShake().timeDeShake = 0.1f;
    // With the scale at 0 the frames take nothing off the shake time, and the camera must stand at
    // rest although time is left. The scale is global, so it is set back before the shake can run
    // out.
    engine::Time::SetTimeScale(0);
    f.Frames(100);
    EXPECT_EQ(f.camera().transform().Position(), rest);
    engine::Time::SetTimeScale(1);
    f.Frames(8);  // 0.1 s of shake, then the frame that puts it back
    EXPECT_EQ(f.camera().transform().Position(), rest);
    EXPECT_LE(f.cameraShake().timeDeShake, 0);
}

}  // namespace

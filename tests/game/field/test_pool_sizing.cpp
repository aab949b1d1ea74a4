// Pools sized for the level when it starts: a level played through the real loop makes no copy
// during play, at the fire rates and family limits the shipped levels reach.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "game/field/LevelController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/ObjectPools.h"
#include "game/field/PlayerController.h"
#include "game/field/PoolNeeds.h"
#include "game/field/Templates.h"
#include "game/session/GameManager.h"
#include "tests/support/PlayField.h"

namespace {

struct Level {
    const char* row;  // quota, family limit, coin range: the quota is never reached
    int fireRate;
    int damage;
};

// The heaviest field (the last table row, with the largest upgrades the balance reaches), a
// typical one, and the first level with the start-up gun.
constexpr Level LEVELS[] = {
    {"100000,4,3,4", 200, 500}, {"100000,3,1,3", 16, 240}, {"100000,1,0,1", 1, 100}};

TEST(PoolSizing, ALevelPlayedForHalfAMinuteMakesNoPooledCopyAfterItsStart) {
    for (const Level& l : LEVELS) {
        SCOPED_TRACE(std::string(l.row) + " S" + std::to_string(l.fireRate));
        PlayFieldOptions o;
        o.levelTable = l.row;
        o.delayGenerator = 0.6f;
        o.storedInts = {{"ParamSpeed", l.fireRate}, {"ParamDamage", l.damage}};
        PlayField f(o);
        f.Frames(1);
        // The car must outlive the run: balls pass through it while it sweeps and fires.
        engine::Physics2D::IgnoreLayerCollision(FieldLayers::CAR, FieldLayers::BALL, true);
        f.gm().StarGame();
        LevelDemand demand = CurrentLevelDemand(f.engine().world());
        auto need = PoolNeeds(demand);
        std::vector<int> sized;
        for (int i = 0; i < PoolIndex::COUNT; ++i) {
            sized.push_back(f.pools().PoolSize(i));
            EXPECT_GE(sized.back(), need[static_cast<size_t>(i)]) << "pool " << i;
        }
        const size_t eventsBefore = f.events().size();
        f.TouchDown({0, -2});
        int bursts = 0;
        for (int frame = 0; frame < 30 * 60; ++frame) {
            f.TouchMove({2.2f * std::sin(static_cast<float>(frame) * 0.02f), -2});
            size_t before = f.gen().listItemDisPlay.size();
            f.Frames(1);
            bursts += f.gen().listItemDisPlay.size() < before;
        }
        ASSERT_EQ(f.gm().gameState, GameState::Play);
        EXPECT_GT(bursts, 0);  // the field was really played
        for (size_t i = eventsBefore; i < f.events().size(); ++i)
            EXPECT_NE(f.events()[i].value("event", ""), "pool") << f.events()[i].dump();
        for (int i = 0; i < PoolIndex::COUNT; ++i)
            EXPECT_EQ(f.pools().PoolSize(i), sized[static_cast<size_t>(i)]) << "pool " << i;
    }
}

// What the sizes are made of: the gun's volleys over a bullet's climb, eight smallest balls
// per family and one more while a ball splits, a family's fifteen bursts.
TEST(PoolSizing, NeedsFollowTheCadenceTheFlightAndTheFamilyLimit) {
    struct Case {
        LevelDemand d;
        int bullets, balls, bounces, bursts;
    } cases[] = {
        {{0.1f, 5, 0.75f, 4, PoolIndex::BALL_FIRST + 2}, 5 * (7 + 2), 33, 33 + 8, 75},
        {{0.0625f, 1, 0.75f, 3, PoolIndex::BALL_LAST}, 12 + 2, 25, 25 + 8, 60},
        {{1.0f, 1, 0.75f, 0, PoolIndex::BALL_FIRST}, 2, 9, 9 + 8, 30},
    };
    for (const Case& c : cases) {
        auto need = PoolNeeds(c.d);
        EXPECT_EQ(need[PoolIndex::BULLET], c.bullets);
        EXPECT_EQ(need[PoolIndex::HIT_EFFECT], c.bullets);
        EXPECT_EQ(need[static_cast<size_t>(c.d.ballPool)], c.balls);
        EXPECT_EQ(need[PoolIndex::BOUNCE_EFFECT], c.bounces);
        EXPECT_EQ(need[PoolIndex::BURST_EFFECT], c.bursts);
        for (int p = PoolIndex::BALL_FIRST; p <= PoolIndex::BALL_LAST; ++p)
            if (p != c.d.ballPool) {
                EXPECT_EQ(need[static_cast<size_t>(p)], 0);
            }
    }
}

}  // namespace

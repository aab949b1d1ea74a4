// The spawner and the object pools on the headless field.
#include <gtest/gtest.h>

#include <set>

#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/TextMesh.h"
#include "game/field/ItemController.h"
#include "game/field/LevelController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/ObjectPools.h"
#include "game/session/GameManager.h"
#include "tests/support/PlayField.h"
#include "tests/support/SessionSteps.h"

namespace {

using SessionSteps::StartGame;

// The row reads quota, family limit, then the coin range: "1000,2,0,1" is a quota of 1000 units
// with at most two families at once. With a delay of 0 only the limit and the spawner's flags hold
// the next ball back.
PlayFieldOptions Row(const std::string& row, float delay = 0.5f) {
    PlayFieldOptions o;
    o.levelTable = row;
    o.delayGenerator = delay;
    return o;
}

TEST(Pools, GrowWhenAllAreInUseAndReuseTheEarliestFreeCopy) {
    PlayField f;
    f.Frames(1);
    ObjectPools& p = f.pools();
    const int start = p.PoolSize(PoolIndex::BULLET);
    ASSERT_EQ(start, PlayFieldOptions::SmallPools().bulletCount);
    for (auto* o : p.listPool[PoolIndex::BULLET]) {
        EXPECT_FALSE(o->activeSelf());
        EXPECT_EQ(o->parent(), &p.gameObject());
    }
    std::vector<engine::GameObject*> taken;
    // One request more than the pool holds (<=, not <), so the last finds no free copy and the
    // pool has to grow.
    for (int i = 0; i <= start; ++i)
        taken.push_back(&p.GetPooledObject(PoolIndex::BULLET, {0, 5, 0}));
    EXPECT_EQ(p.PoolSize(PoolIndex::BULLET), start + 1);
    engine::GameObject* grown = taken.back();
    EXPECT_TRUE(grown->activeSelf());
    EXPECT_EQ(grown->parent(), &p.gameObject());
    // The grown copy is freed first but sits last in the list, so getting taken[3] back before it
    // shows that the place in the list decides, not the order of release.
    p.Deactivate(grown);
    p.Deactivate(taken[3]);
    p.Deactivate(taken[3]);  // twice: nothing more happens
    EXPECT_EQ(&p.GetPooledObject(PoolIndex::BULLET, {1, 2, 0}), taken[3]);
    EXPECT_EQ(taken[3]->transform().Position(), (engine::Vec3{1, 2, 0}));
    EXPECT_EQ(&p.GetPooledObject(PoolIndex::BULLET, {0, 0, 0}),
              grown);  // the grown copy stayed in the pool
    EXPECT_EQ(p.PoolSize(PoolIndex::BULLET), start + 1);
    p.ResetObjectPools();
    EXPECT_EQ(f.ActiveInPool(PoolIndex::BULLET), 0);
}

TEST(Spawner, FirstBallComesInTheFirstFrameOfPlayWhateverTheDelay) {
    PlayField f(Row("40,3,0,1", 100));
    f.Frames(3);
    EXPECT_TRUE(f.gen().listItemDisPlay.empty());  // nothing spawns on the menu
    f.gm().StarGame();
    f.Frames(1);
    ASSERT_EQ(f.gen().listItemDisPlay.size(), 1u);
    ItemController* b = f.gen().listItemDisPlay[0];
    // In Start the ball is a weightless trigger, placed beyond x = 4 on one side or the other.
    EXPECT_EQ(b->itemState, ItemState::Start);
    EXPECT_TRUE(b->circle()->isTrigger());
    EXPECT_EQ(b->body()->gravityScale(), 0);
    float x = b->transform().Position().x;
    EXPECT_TRUE(x > 4 || x < -4);
    EXPECT_FLOAT_EQ(b->transform().Position().z, 0);
    EXPECT_FLOAT_EQ(f.gen().indexOrderItem, -0.05f);
    EXPECT_EQ(b->index, 1);
    EXPECT_EQ(b->textIndex->text, "1");
    // The delay holds the next one back.
    f.Seconds(2);
    EXPECT_EQ(f.gen().listItemDisPlay.size(), 1u);
}

TEST(Spawner, FamiliesOnTheFieldStayUnderTheLimitAndASplitIsOneFamily) {
    PlayField f(Row("1000,2,0,1", 0));
    f.Frames(1);
    f.gm().SetGameState(GameState::Play);
    // Holds the spawner back, so the only balls are the parent and what it splits into.
    f.gen().isItemDisplayEnd = true;
    ItemController& parent = f.PlaceBall({2, 2, 0}, 2, 4);
    // Without gravity the parent stays where the bullet is placed, and an index of 1 lets that one
    // bullet split it.
    parent.body()->SetGravityScale(0);
    parent.index = 1;
    f.PlaceBullet({2, 1.95f, 0}, 1);
    f.Frames(1);
    ASSERT_EQ(f.gen().listItemDisPlay.size(), 2u);
    // Both halves share one family stamp, so two balls count as one family. If balls were counted
    // instead, the limit of 2 would be full already and the third ball below could not come.
    EXPECT_EQ(f.gen().NumberListItemDisPlayOtherIndexItemLevel(), 1);
    f.gen().isItemDisplayEnd = false;
    f.Frames(1);
    EXPECT_EQ(f.gen().listItemDisPlay.size(), 3u);  // one more family may come
    EXPECT_EQ(f.gen().NumberListItemDisPlayOtherIndexItemLevel(), 2);
    f.Frames(30);
    EXPECT_EQ(f.gen().NumberListItemDisPlayOtherIndexItemLevel(), 2);
    EXPECT_EQ(f.gen().listItemDisPlay.size(), 3u);
}

TEST(Spawner, LimitOfZeroOrOneSpawnsOnlyOnAnEmptyField) {
    // A limit of 0 does not switch the spawner off: it acts like 1, with one ball on an empty
    // field and the next only once that is gone.
    for (int limit : {0, 1}) {
        PlayField f(Row("1000," + std::to_string(limit) + ",0,1", 0));
        StartGame(f);
        f.Frames(20);
        EXPECT_EQ(f.gen().listItemDisPlay.size(), 1u) << limit;
        f.gen().ResetParam();
        f.Frames(1);
        EXPECT_EQ(f.gen().listItemDisPlay.size(), 1u) << limit;
    }
}

TEST(Spawner, ClosingSequenceSpawnsTheListedSizesInOrderThenStops) {
    PlayField f(Row("1000,4,0,1", 0));
    f.Frames(1);
    f.gm().SetGameState(GameState::Play);
    // With this flag set the spawner takes its sizes from the front of the list below. Ten frames
    // are more than three balls need and the limit of 4 has room for another, so a count of three
    // shows that it stops when the list runs out.
    f.gen().isBlockItem = true;
    f.gen().listIndexScaleItemEnd = {3, 2, 1};
    f.Frames(10);
    // A reference, so the check after ResetParam sees the spawner's own list emptied.
    auto& list = f.gen().listItemDisPlay;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->indexScale, 3);
    EXPECT_EQ(list[1]->indexScale, 2);
    EXPECT_EQ(list[2]->indexScale, 1);
    EXPECT_TRUE(f.gen().listIndexScaleItemEnd.empty());
    std::set<int> families;
    for (auto* b : list) families.insert(b->indexItemLevel);
    EXPECT_EQ(families.size(), 3u);
    f.gen().ResetParam();
    EXPECT_FALSE(f.gen().isBlockItem);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(f.gen().timeCurrent, -10);
    EXPECT_EQ(f.gen().indexOrderItem, 0);
}

TEST(Spawner, EndOfLevelBringsExactlyTheMissingUnits) {
    // A quota of 13 with no family limit to speak of: once a spawn leaves the field 1 to 7
    // units short, or exact, the spawner closes on exactly 13; a spawn that overshoots leaves
    // it open.
    int closed = 0;
    // The seed decides which sizes come. Two balls of size 3, eight units each, make 16 and
    // overshoot 13; a single one leaves 5 missing, which sizes 2 and 0 can fill as 4 + 1.
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        PlayFieldOptions o = Row("13,100,0,1", 0);
        o.seed = seed;
        PlayField f(o);
        f.Frames(1);
        f.gm().SetGameState(GameState::Play);
        f.Frames(20);
        int units = f.gen().UnitsOnField();
        if (f.gen().isItemDisplayEnd || f.gen().isBlockItem) {
            ++closed;
            EXPECT_EQ(units, 13) << "seed " << seed;
            EXPECT_TRUE(f.gen().listIndexScaleItemEnd.empty()) << "seed " << seed;
        } else {
            EXPECT_GT(units, 13) << "seed " << seed;
        }
    }
    // If each seed overshot, the exact total would never be checked and the loop would still pass.
    EXPECT_GT(closed, 0);
}

TEST(Spawner, VideoContinueClearsTheFieldAndCreditsItsUnits) {
    PlayField f(Row("1000,4,0,1", 0));
    f.Frames(1);
    f.gm().SetGameState(GameState::Play);
    // Keeps the spawner from adding balls whose units would change the credited sum.
    f.gen().isItemDisplayEnd = true;
    f.PlaceBall({2, 2, 0}, 0, 5);
    f.PlaceBall({-2, 2, 0}, 3, 5);
    f.level().number = 2;
    f.gen().ContinueGame_VideoReward();
    // A ball counts as the smallest balls it can split into: one for size 0, eight for size 3.
    // With the 2 already there, 2 + 1 + 8 = 11.
    EXPECT_FLOAT_EQ(f.level().number, 11);
    EXPECT_TRUE(f.gen().listItemDisPlay.empty());
    EXPECT_TRUE(f.gen().isItemDisplayEnd);  // the mode is kept
    f.gen().isItemDisplayEnd = false;
    f.Frames(1);
    // The limit would allow four families, but a single frame brings one ball.
    EXPECT_EQ(f.gen().listItemDisPlay.size(), 1u);
}

TEST(Spawner, FamilyStampKeepsCountingAcrossResets) {
    PlayField f(Row("1000,1,0,1", 0));
    f.Frames(1);
    f.gm().SetGameState(GameState::Play);
    f.Frames(1);
    int first = f.gen().listItemDisPlay.at(0)->indexItemLevel;
    f.gen().ResetParam();
    f.Frames(1);
    // ResetParam sets indexOrderItem back to 0 but not the stamp, so a ball of the new round never
    // shares a stamp with the one before the reset.
    EXPECT_GT(f.gen().listItemDisPlay.at(0)->indexItemLevel, first);
}

}  // namespace

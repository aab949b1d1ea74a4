// Whole rounds on the headless field: from the menu's play control to a level clear.
#include <gtest/gtest.h>

#include "engine/prefs/Prefs.h"
#include "game/field/Gun.h"
#include "game/field/ItemController.h"
#include "game/field/LevelController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/PlayerController.h"
#include "game/session/GameManager.h"
#include "tests/support/PlayField.h"
#include "tests/support/SessionSteps.h"

namespace {

using SessionSteps::StartGame;

TEST(Round, OpensOnTheMenuInStartState) {
    PlayField f;
    f.Frames(2);
    EXPECT_EQ(f.gm().gameState, GameState::Start);
    ASSERT_NE(f.car(), nullptr);
    EXPECT_EQ(f.gen().listItemDisPlay.size(), 0u);
    EXPECT_EQ(f.level().level, 1);
}

}  // namespace

namespace {

// Keeps the finger down and steers the car under the ball nearest the ground.
void ChaseLowestBall(PlayField& f) {
    // Only balls in Play are candidates. With none of them the target stays null and the car is
    // sent to its own x, so it holds its place.
    ItemController* target = nullptr;
    for (ItemController* b : f.gen().listItemDisPlay)
        if (b->itemState == ItemState::Play &&
            (!target || b->transform().Position().y < target->transform().Position().y))
            target = b;
    float carX = f.car()->transform().Position().x;
    float x = target ? target->transform().Position().x : carX;
    // The finger goes offsetX to the side of the wanted x, so that the car rather than the finger
    // lines up with the ball.
    f.TouchMove({x - f.car()->offsetX, -3});
}

TEST(Round, FromStarGameToLevelClearWithScriptedTouches) {
    PlayFieldOptions o;
    o.storedInts = {{"ParamSpeed", 20}};
    PlayField f(o);
    StartGame(f);
    EXPECT_EQ(f.gm().gameState, GameState::Play);
    f.TouchDown({0, -3});
    // The condition also does the steering, once per check. It ends the run on leaving Play for
    // any reason, so a lost round sets cleared too, and only the GameComplete check below tells
    // the two apart.
    bool cleared = f.RunUntil(
        [&] {
            if (f.gm().gameState != GameState::Play) return true;
            ChaseLowestBall(f);
            return false;
        },
        60 * 90);
    ASSERT_TRUE(cleared);
    ASSERT_EQ(f.gm().gameState, GameState::GameComplete) << "score " << f.gm().score;
    // On GameComplete the level has already moved on, in memory and in the preferences, while the
    // label still names the finished one: 2 against "Level 1 Clear".
    EXPECT_EQ(f.level().level, 2);
    EXPECT_EQ(engine::Prefs::GetInt("Level"), 2);
    EXPECT_GE(f.level().number, f.level().numberMax);
    EXPECT_GT(f.gm().score, 0);
    EXPECT_EQ(f.Label(f.gm().textLevelComplete), "Level 1 Clear");
}

}  // namespace

namespace {

// The state a seeded scripted run ends in, as automation dumps it.
nlohmann::json RunAndDump(uint64_t seed) {
    PlayFieldOptions o;
    o.seed = seed;
    o.storedInts = {{"ParamSpeed", 12}, {"ParamDamage", 150}, {"Level", 3}};
    PlayField f(o);
    StartGame(f);
    f.TouchDown({0, -3});
    // At most 480 frames, fewer if the round ends first.
    for (int i = 0; i < 60 * 8 && f.gm().gameState == GameState::Play; ++i) {
        ChaseLowestBall(f);
        f.Frames(1);
    }
    nlohmann::json out;
    f.gm().DumpState(out["GameManager"]);
    f.level().DumpState(out["LevelController"]);
    f.gen().DumpState(out["ObjectGenerator"]);
    out["LevelController"].erase("pathData");  // a fresh folder per run
    return out;
}

TEST(Round, SameSeedSameScriptSameState) {
    nlohmann::json a = RunAndDump(42);
    EXPECT_EQ(a, RunAndDump(42));
    // Two runs in which nothing happened would be equal as well; a score above 0 shows that the
    // compared state came from real play.
    EXPECT_GT(a["GameManager"]["score"].get<int>(), 0);
}

}  // namespace

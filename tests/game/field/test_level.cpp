// The level table and level progress on the headless field.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/files/Files.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Slider.h"
#include "game/ads/AdsManager.h"
#include "game/field/ItemController.h"
#include "game/field/LevelController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/ObjectPools.h"
#include "game/field/PlayerController.h"
#include "game/session/GameManager.h"
#include "tests/support/FieldProbe.h"
#include "tests/support/PlayField.h"

namespace {

// A table whose line k (from 0) is "k+1,1,0,1": the quota tells which line was read.
std::string NumberedTable(int lines) {
    std::string t;
    for (int k = 0; k < lines; ++k) t += (k ? "\n" : "") + std::to_string(k + 1) + ",1,0,1";
    return t;
}

// `table` with line `k` (from 0) replaced by `line`.
std::string WithLine(const std::string& table, int k, const std::string& line) {
    auto lines = LevelController::SplitLines(table);
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i)
        out += (i ? "\n" : "") + (static_cast<int>(i) == k ? line : std::string(lines[i]));
    return out;
}

PlayFieldOptions WithTable(std::string table, int level = 1) {
    PlayFieldOptions o;
    o.levelTable = std::move(table);
    if (level != 1) o.storedInts = {{"Level", level}};
    return o;
}

TEST(LevelTable, LevelKReadsLineKMinusOneAndLevelsPastTheTableLine430) {
    const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {500, 500}, {501, 431}, {600, 431}};
    for (auto [level, quota] : cases) {
        PlayField f(WithTable(NumberedTable(500), level));
        f.Frames(1);
        EXPECT_EQ(f.level().numberMax, quota) << "level " << level;
        EXPECT_EQ(f.level().arrStr.at(0), std::to_string(quota));
        EXPECT_EQ(f.log()->Count(), 0) << f.log()->Text();
    }
}

TEST(LevelTable, WorkingCopyIsWrittenToTheDataFolder) {
    PlayField f(WithTable(NumberedTable(431)));
    f.Frames(1);
    auto copy = engine::Files::ReadFile(f.dataDir() / "Level");
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, NumberedTable(431));
    EXPECT_EQ(f.level().pathData, (f.dataDir() / "Level").string());
}

TEST(LevelTable, ShippedTableHas431ValidRowsAndNoFinalLineFeed) {
    auto text = engine::Files::ReadFile(std::filesystem::path(VORMIX_TEST_ASSETS) / "Level.bytes");
    ASSERT_TRUE(text);
    ASSERT_FALSE(text->empty());
    EXPECT_NE(text->back(), '\n');
    auto lines = LevelController::SplitLines(*text);
    ASSERT_GE(lines.size(), 431u);
    int lastQuota = 0, lastFamilies = 0, lastCoins = 0, quotaFalls = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        auto row = LevelController::ParseRow(lines[i]);
        ASSERT_TRUE(row) << "line " << i + 1;
        EXPECT_GE(row->numberItemDisplayMax, 1);
        EXPECT_LE(row->numberItemDisplayMax, 4);
        EXPECT_LE(row->numberMaxCoin, 4);
        EXPECT_LE(row->numberMinCoin, 3);
        EXPECT_LT(row->numberMinCoin, row->numberMaxCoin);
        // From level 3 a level holds at least one largest ball (8 units): less, and the first
        // large ball would overfill it and keep the spawner open.
        if (i >= 2) {
            EXPECT_GE(row->numberMax, 8) << "line " << i + 1;
        }
        // The curve never falls, but for one short step down of the quota where a newcomer's
        // fire rate passes 20 bullets a second.
        if (row->numberMax < lastQuota) {
            ++quotaFalls;
            EXPECT_LE(lastQuota - row->numberMax, 2) << "line " << i + 1;
        }
        EXPECT_GE(row->numberItemDisplayMax, lastFamilies) << "line " << i + 1;
        EXPECT_GE(row->numberMinCoin + row->numberMaxCoin, lastCoins) << "line " << i + 1;
        lastQuota = row->numberMax;
        lastFamilies = row->numberItemDisplayMax;
        lastCoins = row->numberMinCoin + row->numberMaxCoin;
    }
    EXPECT_LE(quotaFalls, 1);
}

TEST(LevelTable, BadTablesLogOneLineNamingFileAndLineAndPlayOn) {
    struct Case {
        const char* name;
        std::optional<std::string> table;
        int level;
        int quota;           // what is played
        const char* logged;  // part of the line logged
    };
    const Case cases[] = {
        {"missing", std::nullopt, 1, LevelController::SAFE_ROW.numberMax, "cannot be read"},
        {"empty", std::string(), 1, LevelController::SAFE_ROW.numberMax,
         "empty; playing the built-in row"},
        {"malformed line", WithLine(NumberedTable(431), 2, "bad"), 3, 2,
         "line 3: fewer than 4 fields; level 3 plays line 2"},
        {"final line feed", NumberedTable(431) + "\n", 432, 431,
         "line 432: empty line; level 432 plays line 431"},
        {"short table", NumberedTable(20), 30, 20, "20 lines"},
        {"not a table", std::string("\x89PNG\r\n\x1a\n\nnoise\n"), 5,
         LevelController::SAFE_ROW.numberMax, "none is a level row (line 1: "},
        {"zero quota", WithLine(NumberedTable(431), 0, "0,1,0,1"), 1,
         LevelController::SAFE_ROW.numberMax, "line 1: quota below 1"},
    };
    for (const Case& c : cases) {
        PlayFieldOptions o;
        if (c.table)
            o.levelTable = *c.table;
        else
            o.noLevelTable = true;
        if (c.level != 1) o.storedInts = {{"Level", c.level}};
        PlayField f(o);
        f.Frames(1);
        EXPECT_EQ(f.level().numberMax, c.quota) << c.name;
        EXPECT_TRUE(f.log()->Contains(c.logged)) << c.name << ": " << f.log()->Text();
        EXPECT_TRUE(f.log()->Contains("Level.bytes")) << c.name;
        EXPECT_EQ(f.log()->Count(), 1) << c.name << ": " << f.log()->Text();
        // And play goes on: a game starts and spawns.
        f.gm().StarGame();
        f.Frames(2);
        EXPECT_FALSE(f.gen().listItemDisPlay.empty()) << c.name;
    }
}

// A level-1 field in play with the spawner held off and a table row of quota `quota`.
struct LevelField {
    PlayField f;
    explicit LevelField(const std::string& row, int level = 1) : f(WithTable(row, level)) {
        f.Frames(1);
        f.gen().isItemDisplayEnd = true;
        f.gm().SetGameState(GameState::Play);
    }
    int NumberFor(float progress) {
        f.level().number = progress;
        ItemController& b = f.PlaceBall({2, 3, 0}, 3, 0);
        f.level().GetIndexItem(b);
        f.pools().Deactivate(b.gameObject());
        f.gen().listItemDisPlay.clear();
        return b.index;
    }
};

TEST(LevelProgress, BallNumbersFollowTheBandsOfTheQuota) {
    LevelField l("10,2,0,1", 5);
    EXPECT_EQ(l.f.level().indexMaxItemLevel, 5);
    EXPECT_EQ(l.NumberFor(0), 5);
    EXPECT_EQ(l.NumberFor(1), 5);  // p = 0.1: still the first band
    EXPECT_EQ(l.NumberFor(2), 6);  // the middle band: level + 1 when 3M/5 is below it
    EXPECT_EQ(l.NumberFor(6), 6);
    // p = 0.7: the last band; with M = level it is empty and gives level + 1.
    EXPECT_EQ(l.NumberFor(7), 6);
    EXPECT_EQ(l.NumberFor(9), 6);
}

TEST(LevelProgress, LastBandDrawsFromHalfOfMToBelowM) {
    PlayFieldOptions o = WithTable("10,2,0,1", 10);
    o.storedInts.push_back({"ParamSpeed", 10});
    o.storedInts.push_back({"ParamDamage", 200});
    PlayField f(o);
    f.Frames(1);
    int M = f.level().indexMaxItemLevel;
    ASSERT_EQ(M, std::min(10 * 100 / 20 + 10 * 10 / 2, 100));
    f.gm().SetGameState(GameState::Play);
    f.gen().isItemDisplayEnd = true;
    ItemController& b = f.PlaceBall({2, 3, 0}, 3, 0);
    int lo = 1000, hi = 0;
    for (int i = 0; i < 400; ++i) {
        f.level().number = 8;
        f.level().GetIndexItem(b);
        lo = std::min(lo, b.index);
        hi = std::max(hi, b.index);
        EXPECT_EQ(b.index, b.indexDefault);
    }
    EXPECT_EQ(lo, M / 2);
    EXPECT_EQ(hi, M - 1);
    for (int i = 0; i < 400; ++i) {
        f.level().number = 3;  // the middle band: level + 1 to below 3M/5
        f.level().GetIndexItem(b);
        EXPECT_GE(b.index, 11);
        EXPECT_LT(b.index, 3 * M / 5);
    }
}

TEST(LevelProgress, LevelOneBallsCarryOneThenTwo) {
    LevelField l("10,2,0,1");
    EXPECT_EQ(l.NumberFor(0), 1);
    EXPECT_EQ(l.NumberFor(5), 2);
    EXPECT_EQ(l.NumberFor(8), 2);
}

TEST(LevelProgress, PercentOfTheQuota) {
    LevelField l("12,2,0,1");
    l.f.level().number = 3;
    EXPECT_FLOAT_EQ(l.f.level().GetPercentLevelOver(), 25);
}

// Bursts `n` smallest balls (number 1) with bullets, one per frame, away from the car.
void BurstSmallest(PlayField& f, int n) {
    for (int i = 0; i < n; ++i) {
        ItemController& b = f.PlaceBall({2, 2, 0}, 3, 1);
        b.body()->SetGravityScale(0);
        f.PlaceBullet({2, 1.95f, 0}, 1);
        f.Frames(1);
    }
}

TEST(LevelProgress, QuotaCompletesTwoSecondsLaterOnceAndStoresTheNextLevel) {
    LevelField l("3,2,0,1\n3,2,0,1");
    BurstSmallest(l.f, 3);
    EXPECT_FLOAT_EQ(l.f.level().number, 3);
    EXPECT_FLOAT_EQ(engine::Prefs::GetInt("Level", 1), 1);
    // Bursts during the wait still count, and still meet the quota: no second completion.
    BurstSmallest(l.f, 2);
    l.f.Frames(60 * 2 - 8);
    EXPECT_EQ(l.f.gm().gameState, GameState::Play);
    l.f.Frames(8);
    EXPECT_EQ(l.f.gm().gameState, GameState::GameComplete);
    EXPECT_EQ(l.f.Sounds("GameComplete"), 1);
    EXPECT_EQ(l.f.level().level, 2);
    EXPECT_EQ(engine::Prefs::GetInt("Level", 1), 2);
    EXPECT_TRUE(l.f.gm().panelComplete->activeSelf());
    EXPECT_EQ(l.f.Label(l.f.gm().textLevelComplete), "Level 1 Clear");
    l.f.Seconds(3);
    EXPECT_EQ(l.f.level().level, 2);
    EXPECT_EQ(engine::Prefs::GetInt("Level", 1), 2);
    EXPECT_FLOAT_EQ(l.f.level().sliderLevel->value(), 1);
}

// A ball dropped onto the car: the same contact ends a round in play (checked first, so the
// drop is known to reach the car) and is harmless once the quota is reached.
void DropOnCar(PlayField& f) {
    engine::Vec3 c = f.car()->transform().Position();
    f.PlaceBall({c.x, c.y + 0.2f, 0}, 3, 50);
    f.Frames(3);
}

TEST(LevelProgress, ABallTouchingTheCarInTheWaitAfterTheQuotaDoesNotLoseTheLevel) {
    {
        LevelField l("3,2,0,1");
        BurstSmallest(l.f, 2);
        DropOnCar(l.f);
        EXPECT_EQ(l.f.gm().gameState, GameState::GameOver) << "short of the quota, a touch loses";
    }
    LevelField l("3,2,0,1\n3,2,0,1");
    BurstSmallest(l.f, 3);
    ASSERT_TRUE(l.f.level().QuotaReached());
    DropOnCar(l.f);
    EXPECT_EQ(l.f.gm().gameState, GameState::Play);
    EXPECT_EQ(l.f.Sounds("GameOver"), 0);
    EXPECT_FALSE(l.f.gm().panelGameOver->activeSelf());
    EXPECT_FALSE(l.f.gm().panelGameOver2->activeSelf());
    l.f.Seconds(2.1);
    EXPECT_EQ(l.f.gm().gameState, GameState::GameComplete);
    EXPECT_EQ(l.f.level().level, 2);
    EXPECT_TRUE(l.f.gm().panelComplete->activeSelf());
    EXPECT_FALSE(l.f.gm().panelGameOver->activeSelf());
}

TEST(LevelProgress, ShortfallAfterASpawnClosesTheLevelWithExactSizes) {
    LevelField l("13,4,0,1");
    ObjectGenerator& g = l.f.gen();
    g.isItemDisplayEnd = false;  // no frame runs here, so the spawner stays idle
    l.f.level().number = 0;
    l.f.PlaceBall({2, 3, 0}, 0, 1);  // 8 units on the field: 5 short
    l.f.level().GetItemBlock(*g.listItemDisPlay.back());
    EXPECT_TRUE(g.isBlockItem);
    EXPECT_EQ(g.listIndexScaleItemEnd, (std::vector<int>{3, 1}));
    EXPECT_FALSE(g.isItemDisplayEnd);
    // Units equal to the quota: full, no more spawns.
    l.f.level().number = 5;
    g.isBlockItem = false;
    l.f.level().GetItemBlock(*g.listItemDisPlay.back());
    EXPECT_TRUE(g.isItemDisplayEnd);
    // Units above the quota leave the spawner open.
    g.isItemDisplayEnd = false;
    l.f.level().number = 6;
    l.f.level().GetItemBlock(*g.listItemDisPlay.back());
    EXPECT_FALSE(g.isItemDisplayEnd);
    EXPECT_FALSE(g.isBlockItem);
}

TEST(LevelProgress, ContinueCreditReachingTheQuotaWithNothingLeftStillCompletes) {
    LevelField l("9,2,0,1");
    l.f.gen().isItemDisplayEnd = true;  // the full mode: no spawn will follow the clear
    l.f.PlaceBall({2, 3, 0}, 0, 40);
    l.f.PlaceBall({-2, 3, 0}, 3, 40);
    l.f.gm().GameOver2();  // the offer opens; its video starts and pays
    l.f.gm().SetGameState(GameState::GameOver);
    l.f.gm().OnStartBasedVideo(CONTINUE_GAME);
    l.f.gm().OnRewardBasedVideo(CONTINUE_GAME);
    EXPECT_FLOAT_EQ(l.f.level().number, 9);
    EXPECT_TRUE(l.f.gen().listItemDisPlay.empty());
    l.f.Seconds(2.1);
    EXPECT_EQ(l.f.gm().gameState, GameState::GameComplete);
    EXPECT_EQ(l.f.level().level, 2);
}

TEST(LevelProgress, RoundLostDuringTheWaitDoesNotComplete) {
    LevelField l("1,2,0,1");
    BurstSmallest(l.f, 1);
    l.f.gm().checkShowGameOver2 = false;  // no offer: straight to game over, time runs on
    l.f.gm().GameOver2();
    l.f.gm().SetGameState(GameState::GameOver);
    l.f.Seconds(3);
    EXPECT_EQ(l.f.gm().gameState, GameState::GameOver);
    EXPECT_EQ(l.f.level().level, 1);
    EXPECT_FALSE(l.f.gm().panelComplete->activeSelf());
    EXPECT_TRUE(l.f.gm().panelGameOver->activeSelf());
}

}  // namespace

// The game session and its screens on the headless field.
#include <gtest/gtest.h>

#include "engine/physics/Rigidbody2D.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsManager.h"
#include "game/field/Gun.h"
#include "game/field/ItemController.h"
#include "game/field/LevelController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/ObjectPools.h"
#include "game/field/PlayerController.h"
#include "game/session/GameManager.h"
#include "tests/support/PlayField.h"
#include "tests/support/SessionSteps.h"

namespace {

using SessionSteps::ClearLevel;
using SessionSteps::LoseRound;
using SessionSteps::Shown;
using SessionSteps::StartGame;

// Nothing is stored here, so these values are the defaults that other cases count from: 2 shots
// per second, 100% damage and a price of 2 for either upgrade.
TEST(Session, FirstLaunchUsesTheDefaults) {
    PlayField f;
    f.Frames(1);
    GameManager& gm = f.gm();
    EXPECT_EQ(gm.gameState, GameState::Start);
    EXPECT_EQ(gm.paramSpeed, 2);
    EXPECT_EQ(gm.paramDamage, 100);
    EXPECT_EQ(gm.coinUpgraeSpeed, 2);
    EXPECT_EQ(gm.coinUpgradeDamage, 2);
    EXPECT_EQ(gm.coin, 0);
    EXPECT_EQ(f.Label(gm.textParamUpgradeSpeed), "2 bps");
    EXPECT_EQ(f.Label(gm.textParamUpgradeDamage), "100%");
    EXPECT_EQ(f.Label(gm.textCoinUpgradeSpeed), "2");
    EXPECT_EQ(f.Label(gm.textCoinUpgradeDamage), "2");
    EXPECT_EQ(f.Label(gm.textCoin), "0");
    EXPECT_EQ(f.Label(gm.textBestScoreMenu), "Best Score: 0");
    EXPECT_EQ(f.Label(gm.textScore), "0");
    EXPECT_EQ(gm.mTimeStart, 0);
    ASSERT_NE(f.car(), nullptr);
    EXPECT_EQ(f.car()->gameObject().name(), "Car1");
    EXPECT_EQ(f.level().level, 1);
    EXPECT_EQ(f.Label(f.level().textLevel), "1");
    EXPECT_EQ(f.Label(f.level().textNextLevel), "2");
    EXPECT_TRUE(Shown(gm.panelGameMenu) && Shown(gm.imageButtonMenu) && Shown(gm.Upgrade));
    // Joined with || so that either one being shown fails the check.
    EXPECT_FALSE(Shown(gm.sliderGameLevel) || Shown(gm.panelComplete));
}

// Values are stored before the field is built, and must show up in the labels, the chosen car, the
// level and the gun after a single frame.
TEST(Session, StoredProgressIsReadAtCreation) {
    PlayFieldOptions o;
    o.cars = 3;
    // ImageSelecter counts from 0, so 2 picks the third car, Car3.
    o.storedInts = {{"ImageSelecter", 2}, {"ParamSpeed", 7}, {"ParamDamage", 130},
                    {"Coin", 55},         {"BestScore", 99}, {"Level", 4}};
    PlayField f(o);
    f.Frames(1);
    EXPECT_EQ(f.car()->gameObject().name(), "Car3");
    EXPECT_EQ(f.Label(f.gm().textParamUpgradeSpeed), "7 bps");
    EXPECT_EQ(f.Label(f.gm().textParamUpgradeDamage), "130%");
    EXPECT_EQ(f.Label(f.gm().textCoin), "55");
    EXPECT_EQ(f.Label(f.gm().textBestScoreMenu), "Best Score: 99");
    EXPECT_EQ(f.level().level, 4);
    // The gun keeps the pause between shots, the inverse of the rate: 7 shots per second give 1/7
    // s.
    EXPECT_FLOAT_EQ(f.gun()->delayFiring, 1.0f / 7);
    // The gun keeps just the part of the damage above 100%: 130 becomes 30.
    EXPECT_EQ(f.gun()->percentDamage, 30);
}

// With two cars the valid indices are 0 and 1. A stored 9 must not index past the list.
TEST(Session, CarIndexOutsideTheListFallsBackToTheFirstCar) {
    PlayFieldOptions o;
    o.cars = 2;
    o.storedInts = {{"ImageSelecter", 9}};
    PlayField f(o);
    f.Frames(1);
    EXPECT_EQ(f.car()->gameObject().name(), "Car1");
}

TEST(Session, WallsStandOnePointTwoOutsideTheBackgroundOnAnyScreenShape) {
    // The three shapes are 9:16, a wider one and a narrower one. The visible half width differs
    // between them, so walls at fixed positions would fail.
    for (auto [w, h] : {std::pair{1080, 1920}, {1080, 1600}, {720, 1560}}) {
        PlayFieldOptions o;
        o.screenWidth = w;
        o.screenHeight = h;
        PlayField f(o);
        f.Frames(1);
        float half = f.camera().HalfWidth();
        EXPECT_NEAR(f.gm().quad1->transform().Position().x, -half - 1.2f, 1e-4) << w << "x" << h;
        EXPECT_NEAR(f.gm().quad2->transform().Position().x, half + 1.2f, 1e-4) << w << "x" << h;
        // The car must hold the same half width the walls are placed from, or its idea of the edge
        // and theirs would drift apart on some screens.
        EXPECT_NEAR(f.car()->sizeXBg, half, 1e-4);
    }
}

TEST(Session, StarGameSwitchesToPlay) {
    PlayFieldOptions o;
    o.storedInts = {{"Coin", 30}};
    PlayField f(o);
    StartGame(f);
    GameManager& gm = f.gm();
    EXPECT_EQ(gm.gameState, GameState::Play);
    EXPECT_FALSE(Shown(gm.panelGameMenu) || Shown(gm.imageButtonMenu) || Shown(gm.Upgrade));
    EXPECT_TRUE(Shown(gm.sliderGameLevel));
    EXPECT_TRUE(gm.textScore->gameObject().activeSelf());
    // The balance at the start of the game is kept as the baseline from which the round's earnings
    // are counted when the coin video pays.
    EXPECT_EQ(gm.numberCoinLevel, 30);
    EXPECT_EQ(f.ads().requestAdsFirstCalls, 1);
    // The exact value is not pinned down, just its range: 5 to 9, both ends included.
    EXPECT_GE(f.gen().indexItemPool, 5);
    EXPECT_LE(f.gen().indexItemPool, 9);
    auto states = f.EventsOf("state");
    // The list must not be empty before back() is called on it, hence the ASSERT.
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back()["value"], "Play");
    EXPECT_FALSE(f.EventsOf("screen").empty());
}

// Coins go to the store with each pickup, so a round cut short keeps them. The best score has no
// key yet at this point; it is there once the game is over.
TEST(Session, CoinsAreStoredAtOnceAndScoresAreNot) {
    PlayField f;
    StartGame(f);
    f.gm().OnCoin(4);
    f.gm().OnCoin(8);
    EXPECT_EQ(engine::Prefs::GetInt("Coin"), 12);
    EXPECT_EQ(f.Label(f.gm().textCoin), "12");
    f.gm().OnScore();
    EXPECT_EQ(f.Label(f.gm().textScore), "1");
    EXPECT_FALSE(engine::Prefs::HasKey("BestScore"));
    EXPECT_EQ(f.EventsOf("coin").size(), 2u);
    EXPECT_EQ(f.EventsOf("score").back()["score"], 1);
}

// Starts at level 7 and clears 7, 8 and 9, so the panel names 7 + k while the level after moving
// on is 8 + k, and 10 is stored at the end.
TEST(Session, ThreeLevelClearsInOneGameKeepTheScoreGrowing) {
    PlayFieldOptions o;
    o.storedInts = {{"Level", 7}};
    PlayField f(o);
    StartGame(f);
    // Below any score a round can start with, so the first pass of the loop also demands a score
    // of at least 0.
    int lastScore = -1;
    for (int k = 0; k < 3; ++k) {
        ClearLevel(f);
        ASSERT_EQ(f.gm().gameState, GameState::GameComplete);
        EXPECT_EQ(f.Label(f.gm().textLevelComplete), "Level " + std::to_string(7 + k) + " Clear");
        EXPECT_GT(f.gm().score, lastScore);
        EXPECT_EQ(f.Label(f.gm().textScoreComplete), std::to_string(f.gm().score));
        EXPECT_TRUE(Shown(f.gm().panelComplete) && Shown(f.gm().Upgrade) &&
                    Shown(f.gm().imageButtonMenu));
        EXPECT_FALSE(f.gm().textScore->gameObject().activeSelf());
        lastScore = f.gm().score;
        f.gm().GameContinue();
        EXPECT_EQ(f.gm().gameState, GameState::Play);
        EXPECT_FALSE(Shown(f.gm().panelComplete) || Shown(f.gm().Upgrade));
        EXPECT_TRUE(f.gm().textScore->gameObject().activeSelf());
        EXPECT_EQ(f.level().level, 8 + k);
        // Moving on resets the level's own progress and empties the field, but the score carries
        // over into the next level.
        EXPECT_EQ(f.level().number, 0);
        EXPECT_TRUE(f.gen().listItemDisPlay.empty());
        EXPECT_EQ(f.gm().score, lastScore);
    }
    EXPECT_EQ(engine::Prefs::GetInt("Level"), 10);
}

TEST(Session, MovingOnClearsLeftoverCoinsLabelsAndEffects) {
    PlayField f;
    StartGame(f);
    ClearLevel(f);
    // Taken from the pools after the clear, so it is GameContinue that has to put them away. The
    // references are still read afterwards: pooled objects are switched off, not destroyed.
    auto& coin = f.pools().GetPooledObject(PoolIndex::COIN, {2, 0, 0});
    auto& label = f.pools().GetPooledObject(PoolIndex::COIN_LABEL, {0, 0, 0});
    auto& fx = f.pools().GetPooledObject(PoolIndex::BURST_EFFECT, {0, 0, 0});
    f.gm().GameContinue();
    EXPECT_FALSE(coin.activeSelf());
    EXPECT_FALSE(label.activeSelf());
    EXPECT_FALSE(fx.activeSelf());
}

// A cleared level and a lost game share one counter, indexShowAds. Moves 1 and 3 show an ad and
// move 2 does not, although move 2 is of the other kind.
TEST(Session, InterstitialAtEveryOtherMoveOnCountingBothKinds) {
    PlayFieldOptions o;
    // A stored Hand of 1 means the upgrade hint has been seen. Without it ContinueGame_Over would
    // not leave the game-over panel.
    o.storedInts = {{"Hand", 1}};
    PlayField f(o);
    StartGame(f);
    ClearLevel(f);
    f.gm().GameContinue();
    EXPECT_EQ(f.ads().showInterstitialCalls, 1);  // the first one shows
    // With the flag off the loss skips the continue offer and goes straight to the game-over
    // panel.
    f.gm().checkShowGameOver2 = false;
    LoseRound(f);
    f.gm().ContinueGame_Over();
    EXPECT_EQ(f.ads().showInterstitialCalls, 1);  // the second does not
    f.gm().StarGame();
    ClearLevel(f);
    f.gm().GameContinue();
    EXPECT_EQ(f.ads().showInterstitialCalls, 2);  // the third does
    EXPECT_EQ(f.gm().indexShowAds, 3);
}

TEST(Session, ContinueOfferCountsDownTwoHundredFiftyOneFramesThenGameOver) {
    PlayFieldOptions o;
    o.storedInts = {{"Hand", 1}};
    PlayField f(o);
    StartGame(f);
    LoseRound(f);
    EXPECT_TRUE(Shown(f.gm().panelGameOver2));
    EXPECT_EQ(f.Label(f.gm().textDelayGameOver2), "5");
    // The offer stops game time, so its countdown has to advance by frames; one driven by scaled
    // time would never end.
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    // The label falls from 5 to 0 over these 250 frames, yet the offer stays open at 0. The next
    // frame closes it and runs the game over.
    f.Frames(250);
    EXPECT_TRUE(Shown(f.gm().panelGameOver2));
    EXPECT_EQ(f.Label(f.gm().textDelayGameOver2), "0");
    f.Frames(1);
    EXPECT_FALSE(Shown(f.gm().panelGameOver2));
    EXPECT_TRUE(Shown(f.gm().panelGameOver));
    // The ring is filled again on closing, ready for the next offer.
    EXPECT_FLOAT_EQ(f.gm().imageDelayGameOver2->fillAmount, 1);
    EXPECT_EQ(f.gm().numberGameOver, 1);
    EXPECT_EQ(f.Label(f.gm().textPercentScoreOver), "0%");
    EXPECT_TRUE(engine::Prefs::HasKey("BestScore"));
    // Back to the menu: fresh field, time running, the offer available again.
    f.gm().ContinueGame_Over();
    EXPECT_EQ(engine::Time::TimeScale(), 1);
    EXPECT_TRUE(Shown(f.gm().panelGameMenu));
    EXPECT_FALSE(Shown(f.gm().panelGameOver) || Shown(f.gm().sliderGameLevel));
    EXPECT_TRUE(f.gm().checkShowGameOver2);
    EXPECT_EQ(f.gm().score, 0);
}

// The continue offer is made once per game. The first death uses it up through the video, so the
// second one opens the game-over panel directly and does not stop time.
TEST(Session, SecondDeathInAGameGoesStraightToGameOverWithTimeRunning) {
    PlayFieldOptions o;
    o.storedInts = {{"Hand", 1}};
    PlayField f(o);
    StartGame(f);
    LoseRound(f);
    f.gm().OnStartBasedVideo(CONTINUE_GAME);  // the video starts: time runs, countdown frozen
    EXPECT_EQ(engine::Time::TimeScale(), 1);
    // More than the 251 frames the countdown would need, so the offer still being open shows that
    // the video froze it.
    f.Frames(300);
    EXPECT_TRUE(Shown(f.gm().panelGameOver2));
    f.gm().OnRewardBasedVideo(CONTINUE_GAME);
    EXPECT_EQ(f.gm().gameState, GameState::Play);
    EXPECT_FALSE(Shown(f.gm().panelGameOver2));
    f.gm().GameOver2();
    EXPECT_TRUE(Shown(f.gm().panelGameOver));
    EXPECT_FALSE(Shown(f.gm().panelGameOver2));
    EXPECT_EQ(engine::Time::TimeScale(), 1);
}

// Game over can be reached by closing the offer or by its countdown running out. After a close by
// hand the count is read five frames later, so a second run within those frames would show as 2.
TEST(Session, ClosingTheOfferByHandRunsGameOverOnce) {
    PlayField f;
    StartGame(f);
    f.gm().GameOver2();
    f.Frames(3);
    f.gm().HideGameOver2();
    f.Frames(5);
    EXPECT_EQ(f.gm().numberGameOver, 1);
}

// No Hand key is stored, so the game-over panel comes with the hint, and the return to the menu is
// ignored until an upgrade button is pressed. That press hides the hint and stores Hand, which
// lets the second ContinueGame_Over through.
TEST(Session, ReturnToMenuWaitsForTheFirstUpgradeHint) {
    PlayField f;
    StartGame(f);
    f.gm().checkShowGameOver2 = false;
    f.gm().GameOver2();
    EXPECT_TRUE(Shown(f.gm().panelHand));
    f.gm().ContinueGame_Over();
    EXPECT_TRUE(Shown(f.gm().panelGameOver));
    f.gm().ClickButtonImageUpgradeSpeed();
    EXPECT_FALSE(Shown(f.gm().panelHand));
    EXPECT_EQ(engine::Prefs::GetInt("Hand"), 1);
    f.gm().ContinueGame_Over();
    EXPECT_FALSE(Shown(f.gm().panelGameOver));
    EXPECT_TRUE(Shown(f.gm().panelGameMenu));
    EXPECT_FALSE(Shown(f.gm().imageUpgradeSpeed));  // the detail opened by the hint is closed
}

TEST(Session, UpgradesSpendCoinsAndReachTheGun) {
    PlayFieldOptions o;
    o.storedInts = {{"Coin", 10}};
    PlayField f(o);
    f.Frames(1);
    f.gm().UpgradeDamage();
    f.gm().UpgradeDamage();
    // The refused purchase must change nothing: the coins stay at 4, the damage at 100 + 2 * 10 =
    // 120 and the price at 6.
    f.gm().UpgradeDamage();  // 2 + 4 spent; 6 is more than the 4 left
    EXPECT_EQ(f.gm().coin, 4);
    EXPECT_EQ(f.gm().paramDamage, 120);
    EXPECT_EQ(f.gm().coinUpgradeDamage, 6);
    EXPECT_EQ(engine::Prefs::GetInt("ParamDamage"), 120);
    EXPECT_EQ(f.gun()->percentDamage, 20);
    // Speed has its own price, still 2, so the 4 coins left are enough although damage has become
    // too dear.
    f.gm().UpgradeSpeed();
    EXPECT_EQ(f.gm().paramSpeed, 3);
    EXPECT_EQ(f.Label(f.gm().textParamUpgradeSpeed), "3 bps");
    EXPECT_FLOAT_EQ(f.gun()->delayFiring, 1.0f / 3);
}

TEST(Session, CoinVideoRewardNeverLowersTheBalance) {
    PlayFieldOptions o;
    o.storedInts = {{"Coin", 50}};
    PlayField f(o);
    StartGame(f);
    f.gm().OnCoin(30);
    f.gm().OnRewardBasedVideo(XCOIN);
    // The balance ends at the starting 50 plus three times the 30 earned in the round: 50 + 90 =
    // 140.
    EXPECT_EQ(f.gm().coin, 140);
    EXPECT_EQ(engine::Prefs::GetInt("Coin"), 140);
    EXPECT_TRUE(f.gm().checkVideoReward_DonateCoin_Over);
    // Now the balance is below the starting 50. Tripling that difference would give 50 - 120 =
    // -70, so the reward has to leave the 10 coins alone.
    f.gm().coin = 10;  // spent on upgrades before the reward came
    f.gm().OnRewardBasedVideo(XCOIN);
    EXPECT_EQ(f.gm().coin, 10);
}

TEST(Session, PauseFreezesPlayAndResumeRestoresItWithoutStoringAnything) {
    PlayField f;
    f.Frames(1);
    // Pause reports whether it took effect. It refuses on the menu, when already paused and during
    // the continue offer.
    EXPECT_FALSE(f.gm().Pause());  // not on the menu
    f.gm().StarGame();
    f.TouchDown({0, -2});
    f.Frames(5);
    ASSERT_TRUE(f.gun()->isFiring);
    // Snapshot of the store taken before pausing; a key added by pausing or resuming would raise
    // the count compared at the end.
    auto before = f.prefs().All();
    ASSERT_TRUE(f.gm().Pause());
    EXPECT_FALSE(f.gm().Pause());
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    EXPECT_TRUE(Shown(f.gm().panelPause));
    // Pausing stops the shooting even though the finger is still down.
    EXPECT_FALSE(f.gun()->isFiring);
    size_t balls = f.gen().listItemDisPlay.size();
    // Relies on a ball being on the field after the first five frames, since front() on an empty
    // list is undefined.
    engine::Vec3 ballAt = f.gen().listItemDisPlay.front()->transform().Position();
    // The finger is lifted and put down again so that a new touch begins during the pause, not
    // just an old one being held.
    f.TouchUp();
    f.Frames(2);
    f.TouchDown({1, -2});  // touches while paused steer nothing
    f.Frames(60);
    EXPECT_FALSE(f.gun()->isFiring);
    EXPECT_EQ(f.gen().listItemDisPlay.size(), balls);
    EXPECT_EQ(f.gen().listItemDisPlay.front()->transform().Position(), ballAt);
    f.gm().Resume();
    EXPECT_EQ(engine::Time::TimeScale(), 1);
    EXPECT_FALSE(Shown(f.gm().panelPause));
    EXPECT_EQ(f.gm().gameState, GameState::Play);
    EXPECT_EQ(f.prefs().All().size(), before.size());
    // Never over the continue offer.
    LoseRound(f);
    // The offer has already stopped time for its own countdown. A pause on top would let Resume
    // start time again underneath the open offer.
    EXPECT_FALSE(f.gm().Pause());
    EXPECT_EQ(engine::Time::TimeScale(), 0);
}

TEST(Session, DumpsTheFieldsAutomationReads) {
    PlayField f;
    StartGame(f);
    f.Frames(2);
    // Each dump call fills the object passed to it, so the parts are checked separately.
    nlohmann::json gm, lc, gen, labels;
    f.gm().DumpState(gm);
    f.level().DumpState(lc);
    f.gen().DumpState(gen);
    f.gm().DumpLabels(labels);
    for (const char* k : {"gameState", "score", "coin", "bestScore", "paramSpeed", "paramDamage"})
        EXPECT_TRUE(gm.contains(k)) << k;
    // The state is written as its name, not as a number, so scripts can compare it as text.
    EXPECT_EQ(gm["gameState"], "Play");
    for (const char* k : {"level", "number", "numberMax", "numberItemDisplayMax"})
        EXPECT_TRUE(lc.contains(k)) << k;
    for (const char* k :
         {"indexItemPool", "isBlockItem", "isItemDisplayEnd", "listIndexScaleItemEnd"})
        EXPECT_TRUE(gen.contains(k)) << k;
    // Stops the case here if the list is empty, as the loop below reads its first element.
    ASSERT_EQ(gen["listItemDisPlay"].size(), 1u);
    for (const char* k : {"index", "indexDefault", "indexScale", "indexItemLevel"})
        EXPECT_TRUE(gen["listItemDisPlay"][0].contains(k)) << k;
    EXPECT_EQ(labels["textBestScoreMenu"], "Best Score: 0");
    // Automation finds the session's fields in the dump under this name, so a changed name would
    // break scripts that read it.
    EXPECT_EQ(f.gm().TypeName(), "GameManager");
}

}  // namespace

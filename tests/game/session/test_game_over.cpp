// Game over and the continue offer on the headless field: deaths come from a ball touching the
// car, videos from the ad stand-in answered as a script answers them.
#include <gtest/gtest.h>

#include <map>

#include "engine/prefs/Prefs.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "game/ads/AdsManager.h"
#include "game/device/Config.h"
#include "game/device/GameHelper.h"
#include "game/field/ItemController.h"
#include "game/field/LevelController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/ObjectPools.h"
#include "game/session/GameManager.h"
#include "tests/support/PlayField.h"
#include "tests/support/SessionSteps.h"

namespace {

using SessionSteps::ClearLevel;
using SessionSteps::Die;
using SessionSteps::LoseAndReturn;
using SessionSteps::Shown;

// Stores "Hand" as 1, the mark that the upgrade hint is done. Without it ContinueGame_Over
// restores the time scale but stays on the game over panel, so tests that go back to the menu
// between games start from these options.
PlayFieldOptions Returning() {
    PlayFieldOptions o;
    o.storedInts = {{"Hand", 1}};
    return o;
}

// At 60 Hz the count falls by 0.02 a frame from 5 and the label cuts it to a whole number. Frame 1
// gives 4.98 and shows "4", frames 201 to 250 show "0", and frame 251 closes the offer. Since the
// time scale is 0 throughout, the count can't depend on scaled time.
TEST(GameOver, OfferCountsUnscaledTimeAndClosesInThe251stFrame) {
    PlayField f(Returning());
    f.Frames(1);
    f.gm().StarGame();
    Die(f);
    GameManager& gm = f.gm();
    ASSERT_TRUE(Shown(gm.panelGameOver2));
    EXPECT_EQ(f.Label(gm.textDelayGameOver2), "5");
    EXPECT_FLOAT_EQ(gm.imageDelayGameOver2->fillAmount, 1);
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    // Remembered so that the end of the test can prove the field did not move during the
    // countdown, not merely that the time scale still reads 0.
    engine::Vec3 ballAt = f.gen().listItemDisPlay.front()->transform().Position();
    // The "5" was read before the loop ran a frame, so it is entered by hand. After the first step
    // the label already shows "4".
    std::map<std::string, int> shown{{"5", 1}};
    int closedAt = 0;
    // The limit of 300 ends the loop if the offer never closes; closedAt then stays 0 and the
    // check for 251 fails instead of the test hanging.
    for (int frame = 1; frame <= 300 && !closedAt; ++frame) {
        f.Frames(1);
        if (Shown(gm.panelGameOver2))
            ++shown[f.Label(gm.textDelayGameOver2)];
        else
            closedAt = frame;
    }
    EXPECT_EQ(closedAt, 251);
    std::map<std::string, int> expected{{"5", 1},  {"4", 50}, {"3", 50},
                                        {"2", 50}, {"1", 50}, {"0", 50}};
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(Shown(gm.panelGameOver));
    // A game over is counted when the offer gives way to the final panel, not when the car is hit.
    // The tests of the video offer below find 0 here while the offer is still open.
    EXPECT_EQ(gm.numberGameOver, 1);
    EXPECT_EQ(engine::Time::TimeScale(), 0);  // the field stays frozen behind the panel
    EXPECT_EQ(f.gen().listItemDisPlay.front()->transform().Position(), ballAt);
}

// The count used to fall per frame: 2.1 s on a 120 Hz display, 8.4 s at 30 Hz.
TEST(GameOver, OfferLastsAsLongOnEveryDisplayRate) {
    // The offer has to last 250/60 s, about 4.17 s, whatever the frame length. That is 125 frames
    // at 30 Hz and 600 at 144 Hz, and it closes in the frame after.
    for (int hz : {30, 60, 120, 144}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        PlayField f(Returning());
        f.Frames(1);
        f.gm().StarGame();
        Die(f);
        GameManager& gm = f.gm();
        ASSERT_TRUE(Shown(gm.panelGameOver2));
        const double frame = 1.0 / hz;
        int frames = 0;
        std::string lastShown;
        // The limit of 2000 is well above the 601 frames that the fastest rate needs, so it is
        // reached only when the offer fails to close.
        while (Shown(gm.panelGameOver2) && frames < 2000) {
            // Read before the frame runs, so that after the loop it holds the last text the player
            // saw while the offer was open.
            lastShown = f.Label(gm.textDelayGameOver2);
            f.engine().Frame(frame);
            ++frames;
        }
        // It closes in the first frame after 250 steps of 1/60 s: the 251st at 60 Hz.
        EXPECT_GT(frames * frame, 250.0 / 60);
        // At most one display frame late. At 144 Hz the 601st frame lands exactly on this bound,
        // so the 1e-9 absorbs the rounding of the division.
        EXPECT_LE(frames * frame, 250.0 / 60 + frame + 1e-9);
        EXPECT_EQ(lastShown, "0");
        EXPECT_TRUE(Shown(gm.panelGameOver));
    }
}

// Taking the offer uses it up for the whole game, and clearing a level does not renew it. Going
// back to the menu and starting a new game does.
TEST(GameOver, OneOfferPerGameAcrossLevelsAndAgainAfterTheMenu) {
    PlayFieldOptions o = Returning();
    o.adsTestFill = true;
    PlayField f(o);
    f.Frames(1);
    f.gm().StarGame();
    Die(f);
    f.gm().ShowRewardVideoPlayOver();
    ASSERT_TRUE(f.AnswerAd(engine::AdAnswer::Finish));
    ASSERT_EQ(f.gm().gameState, GameState::Play);
    ClearLevel(f);
    ASSERT_EQ(f.gm().gameState, GameState::GameComplete);
    f.gm().GameContinue();
    f.Frames(1);
    Die(f);  // the next level, the same game: straight to game over, time running
    EXPECT_FALSE(Shown(f.gm().panelGameOver2));
    EXPECT_TRUE(Shown(f.gm().panelGameOver));
    EXPECT_EQ(engine::Time::TimeScale(), 1);
    // This reaches the menu because Returning() has stored the hint as done; on a fresh install
    // the next StarGame would not follow a return.
    f.gm().ContinueGame_Over();
    f.gm().StarGame();
    Die(f);
    EXPECT_TRUE(Shown(f.gm().panelGameOver2));
}

// Continuing removes the balls on the field and credits their units to the level, as if they had
// been destroyed: 2 + 1 for the placed balls and 1 for the one that hit the car, 4 in all. The
// score is not touched by this.
TEST(GameOver, ContinueByVideoEmptiesTheFieldIntoTheLevelsProgress) {
    PlayFieldOptions o = Returning();
    o.adsTestFill = true;
    PlayField f(o);
    f.Frames(1);
    f.gm().StarGame();
    f.gm().OnScore();
    f.gm().OnScore();
    f.PlaceBall({-2, 2, 0}, 2, 30);  // 2 units
    f.PlaceBall({2, 2, 0}, 3, 30);   // 1 unit
    // Taken after the two OnScore calls and before the death, so the difference measured later is
    // the emptied field alone.
    float before = f.level().number;
    Die(f);  // and the ball on the car: 1 unit
    f.gm().ShowRewardVideoPlayOver();
    EXPECT_EQ(engine::Time::TimeScale(), 1);  // the video started: the countdown waits
    // 400 frames are more than the 251 in which the offer would close by itself. The label still
    // at "5" shows that the countdown stops while a video is on screen, even though the time scale
    // is back at 1.
    f.Frames(400);
    EXPECT_TRUE(Shown(f.gm().panelGameOver2));
    EXPECT_EQ(f.Label(f.gm().textDelayGameOver2), "5");
    ASSERT_TRUE(f.AnswerAd(engine::AdAnswer::Finish));
    EXPECT_EQ(f.gm().gameState, GameState::Play);
    EXPECT_FALSE(Shown(f.gm().panelGameOver2));
    EXPECT_TRUE(f.gen().listItemDisPlay.empty());
    EXPECT_FLOAT_EQ(f.level().number, before + 4);
    EXPECT_EQ(f.gm().score, 2);
    // A death that is continued does not count as a game over.
    EXPECT_EQ(f.gm().numberGameOver, 0);
    // The request, the video's start and reward, and the answer in between.
    std::vector<nlohmann::json> told;
    // Other "ad" events may lie between these, so just the ones with a request, an answer or a
    // callback are kept, in the order they were recorded.
    for (auto& e : f.EventsOf("ad"))
        if (e.contains("request") || e.contains("answer") || e.contains("callback"))
            told.push_back(e);
    // An ASSERT, because the lines below index into the list and must not run on a shorter one.
    ASSERT_EQ(told.size(), 5u);
    EXPECT_EQ(told[0]["request"], "rewarded");
    EXPECT_EQ(told[0]["type"], CONTINUE_GAME);
    EXPECT_EQ(told[1]["callback"], "OnStartBasedVideo");
    EXPECT_EQ(told[2]["answer"], "finish");
    EXPECT_EQ(told[3]["callback"], "OnRewardBasedVideo");
    EXPECT_EQ(told[4]["callback"], "OnCloseBasedVideo");
}

// Without a reward the game neither resumes nor ends: the offer stays with its count stopped, and
// it takes HideGameOver2 to move on to the final panel.
TEST(GameOver, VideoClosedOrSkippedLeavesTheOfferFrozenUntilItIsClosed) {
    for (auto answer : {engine::AdAnswer::Close, engine::AdAnswer::Skip}) {
        PlayFieldOptions o = Returning();
        o.adsTestFill = true;
        PlayField f(o);
        f.Frames(1);
        f.gm().StarGame();
        Die(f);
        // 60 frames bring the count to 5 - 60 * 0.02 = 3.8, shown as "3". Stopping part way tells
        // a frozen count from one that was reset to "5".
        f.Frames(60);
        std::string frozen = f.Label(f.gm().textDelayGameOver2);
        f.gm().ShowRewardVideoPlayOver();
        ASSERT_TRUE(f.AnswerAd(answer));
        f.Frames(400);
        EXPECT_EQ(f.gm().gameState, GameState::GameOver);
        EXPECT_TRUE(Shown(f.gm().panelGameOver2));
        EXPECT_EQ(f.Label(f.gm().textDelayGameOver2), frozen);
        EXPECT_EQ(f.gm().numberGameOver, 0);
        f.gm().HideGameOver2();
        // Longer than a full countdown, so a count still running behind the panel would end here
        // and raise numberGameOver to 2.
        f.Frames(300);
        EXPECT_EQ(f.gm().numberGameOver, 1);
        EXPECT_TRUE(Shown(f.gm().panelGameOver));
        // A reward arriving after the offer gave way resumes nothing.
        f.gm().OnRewardBasedVideo(CONTINUE_GAME);
        EXPECT_EQ(f.gm().gameState, GameState::GameOver);
        EXPECT_TRUE(Shown(f.gm().panelGameOver));
    }
}

TEST(GameOver, NewBestIsCelebratedFromTheSecondGameOverAfterInstallingAndAlwaysSubmitted) {
    PlayField f(Returning());
    f.Frames(1);
    // Plays one game to its final panel with the given score and leaves that panel open for
    // inspection. The caller returns to the menu before the next call.
    auto play = [&](int score) {
        f.gm().StarGame();
        for (int i = 0; i < score; ++i) f.gm().OnScore();
        // With the flag cleared the death skips the continue offer and goes directly to the final
        // panel, where the best score is handled.
        f.gm().checkShowGameOver2 = false;
        Die(f);
    };
    play(5);
    EXPECT_FALSE(Shown(f.gm().panelBestScore));
    EXPECT_EQ(f.Sounds("BestScore"), 0);
    // Not celebrated, but on the leaderboard: it said "No scores yet" after this game.
    auto first = GameHelper::CallsOf("SubmitScore");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].args, nlohmann::json::array({5, Config::LEADER_ID()}));
    EXPECT_EQ(engine::Prefs::GetInt("BestScore"), 5);
    EXPECT_EQ(f.Label(f.gm().textBestScoreOver), "BestScore: 5");
    f.gm().ContinueGame_Over();
    play(5);  // equal to the best: nothing to celebrate
    EXPECT_FALSE(Shown(f.gm().panelBestScore));
    f.gm().ContinueGame_Over();
    play(9);
    EXPECT_TRUE(Shown(f.gm().panelBestScore));
    // The upgrade bar makes way for the celebration and comes back when HidePanelBestScore closes
    // it.
    EXPECT_FALSE(Shown(f.gm().Upgrade));
    EXPECT_EQ(f.Label(f.gm().textBestScore_BestScore), "9");
    EXPECT_EQ(f.Sounds("BestScore"), 1);
    EXPECT_EQ(f.ActiveInPool(PoolIndex::BEST_SCORE_EFFECT), 1);
    // The equal score was not submitted again; the new best once.
    auto submitted = GameHelper::CallsOf("SubmitScore");
    ASSERT_EQ(submitted.size(), 2u);
    EXPECT_EQ(submitted[1].args, nlohmann::json::array({9, Config::LEADER_ID()}));
    EXPECT_EQ(f.EventsOf("native").back()["method"], "SubmitScore");
    f.gm().HidePanelBestScore();
    EXPECT_FALSE(Shown(f.gm().panelBestScore));
    EXPECT_TRUE(Shown(f.gm().Upgrade));
}

// Four game overs in one launch on `day`; returns whether the fourth showed the prompt.
bool FourthGameOverPrompts(int day, std::optional<float> storedDay) {
    PlayFieldOptions o = Returning();
    // The month is fixed and just the day varies, because the stored value is a day of the month
    // without month or year.
    o.clock = engine::LocalDateTime{2025, 4, day, 12, 0, 0};
    if (storedDay)
        o.storedEntries.push_back({"DATERATE", engine::PrefKind::Float, 0, *storedDay, ""});
    PlayField f(o);
    f.Frames(1);
    // Three game overs that must not prompt, each returned to the menu, so that the next one is
    // the fourth of this launch.
    for (int k = 0; k < 3; ++k) {
        f.gm().StarGame();
        LoseAndReturn(f);
        EXPECT_FALSE(Shown(f.gm().panelRate)) << "game over " << k + 1;
    }
    f.gm().StarGame();
    // Die and not LoseAndReturn, because the prompt has to be examined while the final panel is
    // still up.
    SessionSteps::Die(f);
    // If the continue offer opened, it is dismissed first; the prompt belongs to the game over
    // that follows it.
    if (Shown(f.gm().panelGameOver2)) f.gm().HideGameOver2();
    bool prompted = Shown(f.gm().panelRate);
    if (prompted) {
        EXPECT_EQ(f.Label(f.gm().textRate), GameManager::RATE_MESSAGE);
        // Showing the prompt stores the day, which is what suppresses it for the rest of that day.
        EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("DATERATE"), static_cast<float>(day));
        f.gm().CancelRate_GameOver();
    }
    f.gm().ContinueGame_Over();
    f.gm().StarGame();
    LoseAndReturn(f);  // the fifth: never
    EXPECT_FALSE(Shown(f.gm().panelRate));
    return prompted;
}

TEST(GameOver, RatePromptOnTheFourthGameOverUnlessAlreadyShownOnThatDayOfTheMonth) {
    EXPECT_TRUE(FourthGameOverPrompts(5, std::nullopt));
    // The stored 5 matches the clock's day 5 although the month may differ, so there is no prompt.
    // With day 6 against the stored 5 there is one.
    EXPECT_FALSE(FourthGameOverPrompts(5, 5.0f));  // 5 March, then 5 April
    EXPECT_TRUE(FourthGameOverPrompts(6, 5.0f));
}

// On the fourth game over both the prompt and the celebration are due. The prompt wins the screen,
// while the new best of 10 is still stored, shown and submitted.
TEST(GameOver, RatePromptTakesTheNewBestsCelebrationButNotItsSubmission) {
    PlayFieldOptions o = Returning();
    o.storedInts.push_back({"BestScore", 3});
    PlayField f(o);
    f.Frames(1);
    for (int k = 0; k < 3; ++k) {
        f.gm().StarGame();
        // These games end with a score of 0, below the stored best of 3, so none of them submits
        // and the single submission found later is the fourth game's.
        LoseAndReturn(f);
    }
    f.gm().StarGame();
    for (int i = 0; i < 10; ++i) f.gm().OnScore();
    f.gm().checkShowGameOver2 = false;
    Die(f);
    EXPECT_TRUE(Shown(f.gm().panelRate));
    EXPECT_FALSE(Shown(f.gm().panelBestScore));
    EXPECT_EQ(f.Sounds("BestScore"), 0);
    auto submitted = GameHelper::CallsOf("SubmitScore");
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted[0].args, nlohmann::json::array({10, Config::LEADER_ID()}));
    EXPECT_EQ(engine::Prefs::GetInt("BestScore"), 10);
    EXPECT_EQ(f.Label(f.gm().textBestScoreOver), "BestScore: 10");
}

// The percentage is cut and not rounded: 999 of 1000 is 99.9 and shows "99%", so "100%" appears
// just for a level that is really complete.
TEST(GameOver, LevelProgressIsShownTruncatedToAWholePercent) {
    struct Case {
        float number, numberMax;
        const char* shown;
    };
    for (Case c :
         {Case{999, 1000, "99%"}, Case{0, 8, "0%"}, Case{1, 3, "33%"}, Case{8, 8, "100%"}}) {
        PlayField f(Returning());
        f.Frames(1);
        f.gm().StarGame();
        // Overwritten once the game has started and before the death, so the final panel computes
        // its label from these two numbers.
        f.level().number = c.number;
        f.level().numberMax = c.numberMax;
        f.gm().checkShowGameOver2 = false;
        Die(f);
        EXPECT_EQ(f.Label(f.gm().textPercentScoreOver), c.shown) << c.number << "/" << c.numberMax;
    }
}

TEST(GameOver, ReturnOnAFreshInstallOnlyRestoresTimeUntilTheHintIsDone) {
    PlayField f;
    f.Frames(1);
    f.gm().StarGame();
    Die(f);
    // The full length of the offer in frames at 60 Hz, as the first test establishes.
    f.Frames(251);  // the offer runs out: frozen field, the hand points at the upgrade
    ASSERT_TRUE(Shown(f.gm().panelGameOver));
    EXPECT_TRUE(Shown(f.gm().panelHand));
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    int clicks = f.Sounds("ClickButton");
    // While the hint is open the return does one thing: it sets the time scale back to 1. No panel
    // changes, no sound plays and no interstitial is requested.
    f.gm().ContinueGame_Over();
    EXPECT_EQ(engine::Time::TimeScale(), 1);
    EXPECT_TRUE(Shown(f.gm().panelGameOver));
    EXPECT_EQ(f.ads().showInterstitialCalls, 0);
    EXPECT_EQ(f.Sounds("ClickButton"), clicks);
    f.gm().ClickButtonImageUpgradeDamage();  // not the hint
    f.gm().ContinueGame_Over();
    EXPECT_TRUE(Shown(f.gm().panelGameOver));
    // The speed button is the one the hint asks for. Once it is clicked, the same call that did
    // nothing visible before leads to the menu.
    f.gm().ClickButtonImageUpgradeSpeed();
    f.gm().ContinueGame_Over();
    EXPECT_TRUE(Shown(f.gm().panelGameMenu));
    EXPECT_EQ(f.ads().showInterstitialCalls, 1);  // the first return after launch
    EXPECT_TRUE(f.ads().isShowBanner);
}

// The coins of the game are paid when they are gained, so the video adds twice the gain: 50 + 30 =
// 80, then 2 * 30 more makes 140.
TEST(GameOver, CoinVideoTriplesTheGamesGainOnce) {
    PlayFieldOptions o = Returning();
    o.storedInts.push_back({"Coin", 50});
    o.adsTestFill = true;
    PlayField f(o);
    f.Frames(1);
    f.gm().StarGame();
    f.gm().OnCoin(30);
    f.gm().checkShowGameOver2 = false;
    Die(f);
    f.gm().ShowRewardBasedVideo_Over();
    ASSERT_TRUE(f.AnswerAd(engine::AdAnswer::Finish));
    EXPECT_EQ(f.gm().coin, 140);
    EXPECT_EQ(engine::Prefs::GetInt("Coin"), 140);
    EXPECT_EQ(f.Label(f.gm().textCoin), "140");
    // Counted before the second attempt. Neither number may rise, which shows that the call is
    // refused before the click sound and before an ad is requested.
    int clicks = f.Sounds("ClickButton");
    int requests = f.ads().showRewardedCalls;
    f.gm().ShowRewardBasedVideo_Over();
    EXPECT_EQ(f.Sounds("ClickButton"), clicks);
    EXPECT_EQ(f.ads().showRewardedCalls, requests);
    f.gm().OnRewardBasedVideo(XCOIN);  // a second reward in the same game pays nothing
    EXPECT_EQ(f.gm().coin, 140);
    // The next game may use it again.
    f.gm().ContinueGame_Over();
    // Returning to the menu clears the mark that blocked the second video.
    EXPECT_FALSE(f.gm().checkVideoReward_DonateCoin_Over);
}

TEST(GameOver, StateDumpCarriesTheOfferAndGameOverFields) {
    PlayField f(Returning());
    f.Frames(1);
    f.gm().StarGame();
    Die(f);
    f.Frames(10);
    nlohmann::json dump;
    f.gm().DumpState(dump);
    // Already false while the offer is open: the flag is spent when the offer appears, not when it
    // is answered.
    EXPECT_EQ(dump["checkShowGameOver2"], false);
    // The count shown in the tenth frame after the offer opened.
    EXPECT_NEAR(dump["timeDelayGameOver"].get<float>(), 5 - 0.02f * 10, 1e-4);
    // The keys repeat the field names letter for letter, "coinUpgraeSpeed" included. A script
    // reading the dump depends on this spelling.
    for (const char* k :
         {"numberGameOver", "numberCoinLevel", "checkVideoReward_DonateCoin_Over", "indexShowAds",
          "coinUpgraeSpeed", "coinUpgradeDamage", "mTimeStart", "isReward"})
        EXPECT_TRUE(dump.contains(k)) << k;
}

}  // namespace

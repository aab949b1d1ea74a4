// The timed gift, flying coins, the menu video, the shop notice and the prompts' helper calls,
// on the headless field with the local clock started at a fixed moment.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/automation/Events.h"
#include "engine/prefs/Prefs.h"
#include "engine/time/Clock.h"
#include "engine/time/Time.h"
#include "game/ads/AdsManager.h"
#include "game/core/StoredTicks.h"
#include "game/device/Config.h"
#include "game/device/GameHelper.h"
#include "game/session/GameManager.h"
#include "game/session/ImageCoin.h"
#include "game/session/Scrollview.h"
#include "tests/support/PlayField.h"
#include "tests/support/SessionSteps.h"

namespace {

using SessionSteps::Shown;

// The clock's start in most gift tests. Their due times are computed from its ticks, and the
// restart test uses a moment ten minutes after it.
const engine::LocalDateTime MORNING{2025, 3, 5, 9, 30, 0};

PlayFieldOptions AtMorning() {
    PlayFieldOptions o;
    o.clock = MORNING;
    return o;
}

std::string Countdown(PlayField& f) {
    return f.Label(f.gm().textTimeReward);
}

// Taking the gift stores the moment the next one is due, not the moment it was taken. The
// countdown is that stored time minus the clock, cut to whole seconds.
TEST(Gift, WaitsThirtyMinutesWithAMinutesAndSecondsCountdown) {
    PlayField f(AtMorning());
    f.Frames(1);
    GameManager& gm = f.gm();
    EXPECT_TRUE(Shown(gm.buttonReward));
    EXPECT_FALSE(Shown(gm.imageRewardHide));
    EXPECT_FALSE(gm.isReward);
    // The first frame of a run leaves the clock at its start value, so the due time can be checked
    // to the exact tick: 1800 s at 10,000,000 ticks a second is 18,000,000,000.
    ASSERT_TRUE(engine::Controls::Tap("Reward").clicked);  // at exactly 09:30:00
    EXPECT_EQ(engine::Prefs::GetString("TimeStartReward"),
              std::to_string(MORNING.Ticks() + 18'000'000'000));
    EXPECT_EQ(gm.mTimeStart, MORNING.Ticks() + GameManager::GIFT_WAIT_TICKS);
    // One frame later 1799.98 s are left, which is cut to "29:59".
    f.Frames(1);
    EXPECT_EQ(Countdown(f), "29:59");
    EXPECT_TRUE(gm.isReward);
    EXPECT_TRUE(Shown(gm.imageRewardHide));
    EXPECT_FALSE(Shown(gm.buttonReward));
    int clicks = f.Sounds("ClickButton");
    gm.Reward();  // waiting: nothing, not even a sound
    EXPECT_EQ(f.Sounds("ClickButton"), clicks);
    EXPECT_EQ(gm.mTimeStart, MORNING.Ticks() + GameManager::GIFT_WAIT_TICKS);
    // Skips 1798 s without running frames. With the two frames around it about 1.97 s remain,
    // shown as "00:01".
    engine::Clock::Shift(29 * 60 + 58);
    f.Frames(1);
    EXPECT_EQ(Countdown(f), "00:01");
    // The last second shows 00:00 (whole seconds are cut); the button is back in the first
    // frame whose clock has reached the stored time.
    ASSERT_TRUE(f.RunUntil([&] { return Countdown(f) == "00:00"; }, 120));
    // Holds the clock of the last frame in which the button was still hidden. Together with the
    // clock after the loop it encloses the due time.
    int64_t lastWaiting = 0;
    ASSERT_TRUE(f.RunUntil(
        [&] {
            if (Shown(gm.buttonReward)) return true;
            lastWaiting = engine::Clock::Now().Ticks();
            return false;
        },
        120));
    EXPECT_LT(lastWaiting, gm.mTimeStart);
    EXPECT_GE(engine::Clock::Now().Ticks(), gm.mTimeStart);
    // The button may be late by one frame at most. A frame is 166,666.67 ticks and the integer
    // division cuts that, so 1 is added back.
    EXPECT_LE(engine::Clock::Now().Ticks() - gm.mTimeStart, StoredTicks::TICKS_PER_SECOND / 60 + 1);
    EXPECT_FALSE(Shown(gm.imageRewardHide));
    EXPECT_FALSE(gm.isReward);
    EXPECT_EQ(Countdown(f), "00:00");  // kept while available
}

// The gift of 50 travels as five icons worth 10 each, released 0.2 s apart. The counter's events
// therefore run 10, 20, 30, 40, 50 with about 12 frames between them.
TEST(Gift, PaysItsIconsOneByOneAsTheyReachTheCounter) {
    PlayField f(AtMorning());
    f.Frames(1);
    f.gm().Reward();
    int released = static_cast<int>(engine::Time::FrameCount());
    f.Seconds(3);
    auto coins = f.EventsOf("coin");
    ASSERT_EQ(coins.size(), 5u);
    for (size_t i = 0; i < coins.size(); ++i) {
        EXPECT_EQ(coins[i]["gain"], 10);
        EXPECT_EQ(coins[i]["coin"], 10 * static_cast<int>(i + 1));
        if (i > 0) {
            // One frame of tolerance, since the icons leave and arrive on whole frames and the
            // gaps need not be exactly 12.
            EXPECT_NEAR(coins[i]["frame"].get<int>() - coins[i - 1]["frame"].get<int>(), 12, 1);
        }
    }
    EXPECT_GT(coins[0]["frame"].get<int>(), released + 12);  // the first leaves after 0.2 s
    EXPECT_EQ(f.Sounds("Coin"), 5);
    EXPECT_EQ(engine::Prefs::GetInt("Coin"), 50);
    std::vector<ImageCoin*> left;
    f.engine().world().FindComponents(left, true);
    // Each icon is removed after it has paid; one left in the world would mean a gift that never
    // finishes.
    EXPECT_TRUE(left.empty());
}

TEST(Gift, IconsWaitWhileTimeIsFrozen) {
    PlayField f(AtMorning());
    f.Frames(1);
    f.gm().Reward();
    // Past the 0.2 s at which the first icon leaves, so the freeze catches one icon in flight and
    // the others still waiting to leave.
    f.Seconds(0.25);  // the first icon is on its way
    engine::Time::SetTimeScale(0);
    // The same three seconds that are enough for all five icons when time runs, so the "0" below
    // is due to the freeze and not to a short wait.
    f.Seconds(3);
    // The coins are the player's at once; only the counter waits for the icons.
    EXPECT_EQ(f.gm().coin, 50);
    EXPECT_EQ(f.Label(f.gm().textCoin), "0");
    engine::Time::SetTimeScale(1);
    f.Seconds(3);
    EXPECT_EQ(f.gm().coin, 50);
    EXPECT_EQ(f.Label(f.gm().textCoin), "50");
}

TEST(Gift, RestartTenMinutesLaterShowsTwentyMinutesLeft) {
    std::vector<engine::PrefEntry> stored;
    {
        // The inner block ends the first run before the second begins. What passes between them is
        // the copied list of stored entries and nothing else.
        PlayField f(AtMorning());
        f.Frames(1);
        f.gm().Reward();
        f.Seconds(3);
        stored = f.prefs().All();
    }
    PlayFieldOptions o;
    o.clock = engine::LocalDateTime{2025, 3, 5, 9, 40, 0};
    o.storedEntries = stored;
    PlayField f(o);
    f.Frames(1);
    // Due at 10:00:00 with the clock at 9:40:00. The first frame has not moved the clock yet, so
    // the full "20:00" is seen.
    EXPECT_EQ(Countdown(f), "20:00");
    EXPECT_TRUE(f.gm().isReward);
    EXPECT_FALSE(Shown(f.gm().buttonReward));
    EXPECT_EQ(f.gm().coin, 50);
}

// A wait further off than one gift period (the clock set far back, a corrupt value) locked the
// gift for years behind an mm:ss countdown; it is one gift period from when it is noticed.
TEST(Gift, ClockSetBackWaitsAtMostOneGiftPeriod) {
    // Taken at 9:30, the gift is due at 10:00. With the clock back at 7:30 that is two and a half
    // hours away, more than one period, so the due time is replaced by the present plus 30
    // minutes.
    PlayField f(AtMorning());
    f.Frames(1);
    f.gm().Reward();
    engine::Clock::Shift(int64_t{-2} * 3600);
    f.Frames(1);
    EXPECT_EQ(Countdown(f), "30:00");
    // The clock moves with frames or a shift, so reading it here gives the same moment that the
    // last frame used for the new due time.
    const int64_t due = engine::Clock::Now().Ticks() + GameManager::GIFT_WAIT_TICKS;
    EXPECT_EQ(f.gm().mTimeStart, due);
    // The shortened wait is also written back to the preferences, otherwise a restart would read
    // the distant time again.
    EXPECT_EQ(engine::Prefs::GetString("TimeStartReward"), std::to_string(due));
    // Leaves just under 2 s of the new period, so the button must still be hidden; the shift of 2
    // s that follows takes the clock past the due time.
    engine::Clock::Shift(29 * 60 + 58);
    f.Frames(1);
    EXPECT_FALSE(Shown(f.gm().buttonReward));
    engine::Clock::Shift(2);
    f.Frames(1);
    EXPECT_TRUE(Shown(f.gm().buttonReward));
    // Set forward instead, the wait simply ends.
    f.gm().Reward();
    engine::Clock::Shift(3600);
    f.Frames(1);
    EXPECT_TRUE(Shown(f.gm().buttonReward));
}

// A stored time more than a period ahead is pulled back to one period from now. A gift taken in
// the calendar's last second can't be given 30 more minutes, so its due time stops at MAX_TICKS.
TEST(Gift, StoredTimesBeyondOnePeriodOrTheCalendarHoldAtTheirLimits) {
    struct Case {
        const char* stored;  // nullptr: the gift is taken in the run
        engine::LocalDateTime clock;
        int64_t due;
    };
    const engine::LocalDateTime lastSecond{9999, 12, 31, 23, 59, 59};
    for (Case c :
         {Case{"9223372036854775807", MORNING, MORNING.Ticks() + GameManager::GIFT_WAIT_TICKS},
          Case{"3155378975999999999", MORNING, MORNING.Ticks() + GameManager::GIFT_WAIT_TICKS},
          Case{nullptr, lastSecond, engine::LocalDateTime::MAX_TICKS}}) {
        SCOPED_TRACE(c.stored ? c.stored : "taken at the last second");
        PlayFieldOptions o;
        o.clock = c.clock;
        if (c.stored)
            o.storedEntries.push_back(
                {"TimeStartReward", engine::PrefKind::String, 0, 0, c.stored});
        PlayField f(o);
        f.Frames(1);
        if (!c.stored) f.gm().Reward();
        // The stored cases were already corrected in the first frame, at MORNING exactly. This
        // second frame shows that the due time then stays put and is not pushed ahead with the
        // clock.
        f.Frames(1);
        EXPECT_EQ(f.gm().mTimeStart, c.due);
        EXPECT_EQ(engine::Prefs::GetString("TimeStartReward"), std::to_string(c.due));
        EXPECT_TRUE(f.gm().isReward);
    }
}

TEST(Gift, StoredTimeThatDoesNotParseLeavesTheGiftAvailable) {
    for (const char* text :
         {"", "abc", "12x", "+5", "99999999999999999999999", "-9223372036854775808"}) {
        PlayFieldOptions o = AtMorning();
        o.storedEntries.push_back({"TimeStartReward", engine::PrefKind::String, 0, 0, text});
        PlayField f(o);
        f.Frames(1);
        EXPECT_TRUE(Shown(f.gm().buttonReward)) << text;
        EXPECT_FALSE(f.gm().isReward) << text;
    }
    // The largest time there is: waiting (without overflow), the gift comes back never.
    PlayFieldOptions o = AtMorning();
    o.storedEntries.push_back(
        {"TimeStartReward", engine::PrefKind::String, 0, 0, "9223372036854775807"});
    PlayField f(o);
    f.Frames(1);
    EXPECT_TRUE(f.gm().isReward);
    // Five characters are an mm:ss text; a longer one would mean that the far stored time had
    // reached the label.
    EXPECT_EQ(Countdown(f).size(), 5u);
}

// Unlike the coin video on the game over panel, this one has no limit: each finished video pays
// 30, so two rounds give 60.
TEST(MenuVideo, EveryWatchedVideoReleasesABurst) {
    PlayFieldOptions o = AtMorning();
    o.adsTestFill = true;
    PlayField f(o);
    f.Frames(1);
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(engine::Controls::Tap("ShowRewardBasedVideo").clicked);
        ASSERT_TRUE(f.AnswerAd(engine::AdAnswer::Finish));
        f.Seconds(2);
        EXPECT_EQ(f.gm().coin, 30 * round);
    }
    f.gm().ShowRewardBasedVideo();
    ASSERT_TRUE(f.AnswerAd(engine::AdAnswer::Close));  // closed early: nothing
    f.Seconds(2);
    EXPECT_EQ(f.gm().coin, 60);
    auto ads = f.EventsOf("ad");
    ASSERT_FALSE(ads.empty());
    EXPECT_EQ(ads.front()["type"], COIN_MENU);
    // AnswerAd returns false when there is no video to answer, which shows that the closed one did
    // not leave a video pending.
    EXPECT_FALSE(f.AnswerAd(engine::AdAnswer::Finish));  // no video on screen
}

// The notice is the first child of the shop button. Its own active flag is read, so the result
// does not depend on whether the button's parents are visible.
bool NoticeShown(PlayField& f) {
    return f.gm().buttonShop->children().front()->activeSelf();
}

// A balance equal to the price is enough: 30 coins show the notice for a car of 30, and 29 do not.
// A car counts as owned here as soon as its key exists, even with the value 0.
TEST(Notice, ShownAtStartAndReturnWhileAnUnownedCarIsAffordable) {
    struct Case {
        int coin;
        std::vector<std::pair<std::string, int>> stored;
        bool shown;
    };
    for (const Case& c :
         {Case{30, {}, true}, Case{29, {}, false}, Case{30, {{"ImageCar2", 0}}, false}}) {
        PlayFieldOptions o;
        o.carPrices = {0, 30};
        o.storedInts = c.stored;
        o.storedInts.push_back({"Coin", c.coin});
        PlayField f(o);
        f.Frames(1);
        EXPECT_EQ(NoticeShown(f), c.shown) << c.coin;  // only the key's presence counts
    }
    PlayFieldOptions o;
    o.carPrices = {0, 30};
    o.storedInts = {{"Coin", 30}};
    PlayField f(o);
    f.Frames(1);
    f.gm().ShowShop();
    f.Frames(5);
    f.scrollview()->GoToButton(1);
    // Gives the strip time to settle on card 1. BuyCoin acts on the selected card, so buying
    // earlier could address the first car.
    f.Frames(60);
    f.gm().BuyCoin();
    ASSERT_EQ(f.gm().coin, 0);
    EXPECT_TRUE(NoticeShown(f));  // not refreshed by the purchase
    // The notice is worked out again on the way back to the menu. With 0 coins left and the car
    // owned it goes away.
    f.gm().ContinueGame();
    EXPECT_FALSE(NoticeShown(f));
    auto screens = f.EventsOf("screen");
    EXPECT_TRUE(std::any_of(screens.begin(), screens.end(), [](const nlohmann::json& e) {
        return e["object"] == "notice" && e["shown"] == false;
    }));
}

TEST(Prompts, RateShareAndLeaderboardGoThroughTheHelper) {
    PlayField f;
    f.Frames(1);
    GameManager& gm = f.gm();
    // Opened by hand, which spares the test the four game overs that normally lead to the prompt.
    gm.panelRate->SetActive(true);
    gm.Rate_GameOver();
    EXPECT_FALSE(Shown(gm.panelRate));
    EXPECT_EQ(engine::Prefs::GetInt("RATED"), 1);
    gm.RateApp();
    gm.ShareBtnPress();
    gm.Leadboard();
    gm.panelRate->SetActive(true);
    gm.CancelRate_GameOver();
    EXPECT_FALSE(Shown(gm.panelRate));
    auto opened = GameHelper::CallsOf("OpenUrl");
    // One from Rate_GameOver and one from RateApp; both open the same link.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].args, nlohmann::json::array({Config::LINK_APP()}));
    EXPECT_EQ(GameHelper::CallsOf("ShareText").at(0).args,
              nlohmann::json::array({Config::LINK_APP()}));
    EXPECT_EQ(GameHelper::CallsOf("ShowLeaderboard").at(0).args, nlohmann::json::array());
    // Opened links are recorded as "open-url" and not as "native". That is why the three native
    // events below are the sign-in, the text share and the leaderboard.
    EXPECT_EQ(f.EventsOf("open-url").size(), 2u);
    // Besides the leaderboard sign-in at start.
    EXPECT_EQ(f.EventsOf("native").size(), 3u);
    EXPECT_EQ(f.EventsOf("native").front()["method"], "authenLeaderboard");
    // One click each for Rate_GameOver, RateApp, ShareBtnPress, Leadboard and CancelRate_GameOver.
    EXPECT_EQ(f.Sounds("ClickButton"), 5);  // "clickButton" is the same clip
}

// ShareFacebook only asks for a picture. The file is written and the helper called when the frame
// has been drawn, so a caller can't expect the share to have happened on return.
TEST(Prompts, ScreenshotShareWaitsForTheDrawnFrameAndSendsTheFile) {
    PlayField f;
    f.Frames(1);
    f.gm().ShareFacebook();
    EXPECT_TRUE(GameHelper::CallsOf("ShareFBImage").empty());  // not before the frame is drawn
    f.Frames(1);
    f.gm().ShareFacebook();
    f.Frames(1);
    auto shares = GameHelper::CallsOf("ShareFBImage");
    ASSERT_EQ(shares.size(), 2u);
    std::string path = (f.dataDir() / "screenshot.jpg").string();
    EXPECT_EQ(shares[0].args,
              nlohmann::json::array({path, Config::LINK_APP(), Config::NAME_APP()}));
    // Both shares name the same file, so a later screenshot takes the place of the earlier one.
    EXPECT_EQ(shares[1].args, shares[0].args);
    std::ifstream in(path, std::ios::binary);
    // Starts as zeros, so a missing or empty file fails the two checks below instead of leaving
    // them to chance.
    char magic[2] = {};
    in.read(magic, 2);
    EXPECT_EQ(static_cast<unsigned char>(magic[0]), 0xFF);  // a JPEG
    EXPECT_EQ(static_cast<unsigned char>(magic[1]), 0xD8);
}

}  // namespace

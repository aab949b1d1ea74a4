// The build constants and the recording native helper.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/automation/Events.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Clipboard.h"
#include "engine/scene/World.h"
#include "game/device/Config.h"
#include "game/device/GameHelper.h"
#include "sdk/native/DesktopHelper.h"
#include "sdk/native/Leaderboard.h"
#include "sdk/native/NativeOverlay.h"
#include "tests/support/PlayField.h"
#include "tests/support/ScopedEnv.h"

namespace {

// Replaces the whole settings JSON while it lives. The destructor installs an empty object and
// does not put back what was there before, so after a scope ends every key reads as unset.
struct SettingsScope {
    explicit SettingsScope(nlohmann::json s) { engine::Settings::SetJson(std::move(s)); }
    ~SettingsScope() { engine::Settings::SetJson(nlohmann::json::object()); }
};

// Looks the component up in the field's world on each call, so a check reads the overlay as it is
// at that moment.
sdk::native::NativeOverlay& Overlay(PlayField& f) {
    auto* o = f.engine().world().FindComponent<sdk::native::NativeOverlay>();
    EXPECT_NE(o, nullptr);
    return *o;
}

TEST(Config, BuiltInValuesUnlessTheSettingsSayOtherwise) {
    SettingsScope none(nlohmann::json::object());
    EXPECT_EQ(Config::STRBANNER(), "BOTTOM");
    EXPECT_EQ(Config::MODE_TEST(), 0);
    EXPECT_EQ(Config::FB_REWARD(), "");
    EXPECT_EQ(Config::NAME_APP(), "Vormix");
    EXPECT_EQ(Config::DAY_RW_END(), 262);
    EXPECT_EQ(Config::VERSION(), 103);
    EXPECT_EQ(Config::PLATFORM(), "ANDROID");
    EXPECT_FALSE(Config::LINK_APP().empty());
    EXPECT_FALSE(Config::LEADER_ID().empty());
    // Installed while the first scope still lives: it replaces the whole object, so only these
    // three keys are set now. At the end of the test both destructors leave an empty object,
    // whichever runs first.
    SettingsScope set(
        {{"LINK_APP", "https://example.test/app"}, {"MODE_TEST", 1}, {"LEADER_ID", "board"}});
    EXPECT_EQ(Config::LINK_APP(), "https://example.test/app");
    EXPECT_EQ(Config::MODE_TEST(), 1);
    EXPECT_EQ(Config::LEADER_ID(), "board");
}

TEST(Config, SettingOfTheWrongTypeFallsBackWithOneLogLine) {
    engine::LogCapture log;
    // Three kinds of mismatch: a text where a number is expected, a number where a text is
    // expected, and a number far beyond the range of a 32-bit int.
    SettingsScope bad({{"VERSION", "104"}, {"NAME_APP", 7}, {"DAY_RW_END", 1e12}});
    EXPECT_EQ(Config::VERSION(), 103);
    // The repeated read matters: four reads of three bad keys must give three log lines, so a key
    // that was already reported stays quiet.
    EXPECT_EQ(Config::VERSION(), 103);
    EXPECT_EQ(Config::NAME_APP(), "Vormix");
    EXPECT_EQ(Config::DAY_RW_END(), 262);
    EXPECT_EQ(log.Count(), 3);
    EXPECT_TRUE(log.Contains("VERSION"));
}

TEST(GameHelper, LanguageIsVietnameseOrEnglish) {
    testsupport::ScopedEnv messages("LC_MESSAGES", nullptr);
    // An English LANG means that the VI results below can come only from LC_ALL, which by POSIX
    // rules outranks LC_MESSAGES and LANG.
    testsupport::ScopedEnv lang("LANG", "en_US.UTF-8");
    struct Case {
        const char* all;
        const char* expected;
    };
    // Both the full locale name and the bare "vi" count as Vietnamese. Everything else tried, even
    // French and the plain C locale, falls back to English.
    for (Case c : {Case{"vi_VN.UTF-8", "VI"}, Case{"vi", "VI"}, Case{"en_GB.UTF-8", "EN"},
                   Case{"fr_FR", "EN"}, Case{"C", "EN"}}) {
        testsupport::ScopedEnv all("LC_ALL", c.all);
        EXPECT_EQ(GameHelper::GetLanguage(), c.expected) << c.all;
    }
    testsupport::ScopedEnv all("LC_ALL", nullptr);
    EXPECT_EQ(GameHelper::GetLanguage(), "EN");
}

TEST(GameHelper, NativeCallsReachTheDesktopHelperInTheirNativeNames) {
    PlayField f;
    f.Frames(1);
    // The call record is static and outlives a field, so calls made earlier, including during
    // start-up, must go before the exact list is compared.
    GameHelper::ClearCalls();
    // The event list is not cleared. Its present length marks where this test's own events begin.
    size_t mark = f.events().size();
    GameHelper::authenLeaderboard("board");
    GameHelper::SumitScore(42, "board");
    GameHelper::ShareApp("https://example.test/app");
    EXPECT_EQ(engine::Clipboard::Get(), "https://example.test/app");
    EXPECT_EQ(Overlay(f).toast(), "Link copied to the clipboard");
    f.Seconds(2.1);
    EXPECT_EQ(Overlay(f).toast(), "");  // gone after two seconds
    GameHelper::GetLeardBoard();
    EXPECT_TRUE(Overlay(f).leaderboardShown());
    EXPECT_EQ(GameHelper::GetDeviceTestAdmob(), "");
    EXPECT_EQ(GameHelper::GetDeviceTestFb(), "");
    const auto& calls = GameHelper::Calls();
    std::vector<std::string> methods;
    methods.reserve(calls.size());
    for (const auto& c : calls) methods.push_back(c.method);
    // The record holds the native names in call order: SumitScore arrives as SubmitScore, ShareApp
    // as ShareText and GetLeardBoard as ShowLeaderboard. Comparing the whole list also shows that
    // the 2.1 seconds in between added no call.
    EXPECT_EQ(methods, std::vector<std::string>({"authenLeaderboard", "SubmitScore", "ShareText",
                                                 "ShowLeaderboard", "GetDeviceTestAdmob",
                                                 "GetDeviceTestFb"}));
    EXPECT_EQ(calls[1].args, nlohmann::json::array({42, "board"}));
    // The same six calls must also appear as events. Filtering by kind is needed because the
    // frames run in between may add other events.
    std::vector<nlohmann::json> native;
    for (size_t i = mark; i < f.events().size(); ++i)
        if (f.events()[i]["event"] == "native") native.push_back(f.events()[i]);
    ASSERT_EQ(native.size(), 6u);
    EXPECT_EQ(native[1]["method"], "SubmitScore");
    EXPECT_EQ(native[1]["args"], nlohmann::json::array({42, "board"}));
    GameHelper::ClearCalls();
}

TEST(GameHelper, LeaderboardKeepsTheTopTenWithTheirDatesInThePreferenceFile) {
    PlayFieldOptions o;
    o.clock = engine::LocalDateTime{2026, 3, 5, 9, 30, 0};
    PlayField f(o);
    f.Frames(1);
    auto file = f.dataDir() / "prefs.sqlite";
    {
        // The inner block destroys this board before the next one opens the file, so what is read
        // later cannot come from this object.
        sdk::native::Leaderboard board(file);
        // Twelve scores for ten places, so 2 and 1 drop out. The two 40s each keep a place, since
        // equal scores are not merged.
        for (int s : {5, 40, 12, 40, 7, 1, 90, 3, 8, 60, 2, 11})
            board.Submit("board", s, "2026-03-05");
        // Higher than every score above: it would head the list if the two boards were mixed.
        board.Submit("other", 1000, "2026-03-04");
    }
    // A fresh connection, as after a restart, reads the same table of the same file.
    sdk::native::Leaderboard again(file);
    std::vector<int> top;
    for (const auto& e : again.Top("board", 10)) top.push_back(e.score);
    EXPECT_EQ(top, std::vector<int>({90, 60, 40, 40, 12, 11, 8, 7, 5, 3}));
    EXPECT_EQ(again.Top("board", 1).at(0).date, "2026-03-05");
    // The desktop helper dates a submission by the game's clock.
    sdk::native::DesktopHelper helper;
    // An empty path is accepted too, and the board still reports a successful submission.
    sdk::native::Leaderboard memory({});
    EXPECT_TRUE(memory.Submit("b", 1, "x"));
    helper.authenLeaderboard("solo");
    helper.SubmitScore(77, "solo");
    helper.ShowLeaderboard();
    EXPECT_TRUE(Overlay(f).leaderboardShown());
}

TEST(GameHelper, TestIdsComeFromTheSettingsAndOnlyWebLinksAreOpened) {
    PlayFieldOptions o;
    o.settings = {{"DEVICE_TEST_ADMOB", "admob-device"}, {"DEVICE_TEST_FB", "fb-device"}};
    PlayField f(o);
    EXPECT_EQ(GameHelper::GetDeviceTestAdmob(), "admob-device");
    EXPECT_EQ(GameHelper::GetDeviceTestFb(), "fb-device");
    // Captured only after the field is built, so its start-up lines do not disturb the count of
    // seven, one for each refused link.
    engine::LogCapture log;
    GameHelper::ClearCalls();
    // Refused are other schemes, a text that looks like a command option, a space or line break
    // inside the link, and a scheme with no host after it.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "-h", "http://x y",
                            "https://a.test/\n--help", "ftp://a.test", "http://"})
        GameHelper::OpenUrl(bad);
    EXPECT_EQ(log.Count(), 7);
    EXPECT_TRUE(GameHelper::CallsOf("OpenUrl").empty());
    // Query characters are allowed, and the scheme is matched without regard to case.
    for (const char* good : {"https://a.test/x?y=1&z=2", "HTTP://A.TEST"}) {
        EXPECT_TRUE(engine::IsWebUrl(good));
        GameHelper::OpenUrl(good);  // headless: reported, nothing started
    }
    // Accepted links are recorded, so the empty record above does mean that the bad ones were
    // refused.
    EXPECT_EQ(GameHelper::CallsOf("OpenUrl").size(), 2u);
    GameHelper::ClearCalls();
}

}  // namespace

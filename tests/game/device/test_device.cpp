// The build constants and the recording native helper.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/automation/Events.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "game/device/Config.h"
#include "game/device/GameHelper.h"

namespace {

struct SettingsScope {
    explicit SettingsScope(nlohmann::json s) { engine::Settings::SetJson(std::move(s)); }
    ~SettingsScope() { engine::Settings::SetJson(nlohmann::json::object()); }
};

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
    SettingsScope set(
        {{"LINK_APP", "https://example.test/app"}, {"MODE_TEST", 1}, {"LEADER_ID", "board"}});
    EXPECT_EQ(Config::LINK_APP(), "https://example.test/app");
    EXPECT_EQ(Config::MODE_TEST(), 1);
    EXPECT_EQ(Config::LEADER_ID(), "board");
}

TEST(Config, SettingOfTheWrongTypeFallsBackWithOneLogLine) {
    engine::LogCapture log;
    SettingsScope bad({{"VERSION", "104"}, {"NAME_APP", 7}, {"DAY_RW_END", 1e12}});
    EXPECT_EQ(Config::VERSION(), 103);
    EXPECT_EQ(Config::VERSION(), 103);
    EXPECT_EQ(Config::NAME_APP(), "Vormix");
    EXPECT_EQ(Config::DAY_RW_END(), 262);
    EXPECT_EQ(log.Count(), 3);
    EXPECT_TRUE(log.Contains("VERSION"));
}

class Env {
  public:
    Env(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Env() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(GameHelper, LanguageIsVietnameseOrEnglish) {
    Env messages("LC_MESSAGES", nullptr);
    Env lang("LANG", "en_US.UTF-8");
    struct Case {
        const char* all;
        const char* expected;
    };
    for (Case c : {Case{"vi_VN.UTF-8", "VI"}, Case{"vi", "VI"}, Case{"en_GB.UTF-8", "EN"},
                   Case{"fr_FR", "EN"}, Case{"C", "EN"}}) {
        Env all("LC_ALL", c.all);
        EXPECT_EQ(GameHelper::GetLanguage(), c.expected) << c.all;
    }
    Env all("LC_ALL", nullptr);
    EXPECT_EQ(GameHelper::GetLanguage(), "EN");
}

TEST(GameHelper, NativeCallsAreRecordedAndReportedInTheirNativeNames) {
    std::vector<nlohmann::json> events;
    engine::Events::SetSink([&](const nlohmann::json& e) { events.push_back(e); });
    GameHelper::ClearCalls();
    GameHelper::authenLeaderboard("board");
    GameHelper::SumitScore(42, "board");
    GameHelper::GetLeardBoard();
    GameHelper::ShareApp("https://example.test/app");
    GameHelper::OpenUrl("https://example.test/other");
    EXPECT_EQ(GameHelper::GetDeviceTestAdmob(), "");
    EXPECT_EQ(GameHelper::GetDeviceTestFb(), "");
    engine::Events::SetSink(nullptr);
    const auto& calls = GameHelper::Calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].method, "authenLeaderboard");
    EXPECT_EQ(calls[1].method, "SubmitScore");
    EXPECT_EQ(calls[1].args, nlohmann::json::array({42, "board"}));
    EXPECT_EQ(calls[2].method, "ShowLeaderboard");
    EXPECT_EQ(calls[3].method, "ShareText");
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[1]["event"], "native");
    EXPECT_EQ(events[1]["method"], "SubmitScore");
    EXPECT_EQ(events[1]["args"], nlohmann::json::array({42, "board"}));
    EXPECT_EQ(events[4]["event"], "open-url");
    EXPECT_EQ(events[4]["url"], "https://example.test/other");
    GameHelper::ClearCalls();
}

}  // namespace

// The program's own path for the free coins: --config turns the ad stand-in's fill on, the
// script's "ad" steps answer the videos and its "clock" steps move the local clock.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Settings.h"
#include "tests/game/scenes/SceneFixture.h"

namespace {

namespace fs = std::filesystem;

TEST(ScriptedRewards, GiftAndMenuVideoPayThroughTheScriptAndTheClockMovesTheCountdown) {
    fs::path dir = FreshTempFolder("vormix_rewards_");
    std::ofstream(dir / "config.json") << R"({"adsTestFill": true})";
    std::ofstream(dir / "script.json") << R"({"steps": [
        {"frame": 40, "tap": "Reward"},
        {"frame": 400, "tap": "ShowRewardBasedVideo"},
        {"frame": 410, "ad": "finish"},
        {"frame": 420, "tap": "ShowRewardBasedVideo"},
        {"frame": 425, "ad": "close"},
        {"frame": 700, "clock": "+00:20:00"}
    ]})";
    ASSERT_NO_FATAL_FAILURE(
        RunGameApp(dir, {"--frames", "720", "--clock", "2025-03-05T09:30:00", "--config",
                         (dir / "config.json").string(), "--script", (dir / "script.json").string(),
                         "--dump-state", (dir / "dump.json").string()}));
    // The run's settings (its --config) went with it: a later case in this process starts from
    // its own (the web suites run every case in one process; these ads would fill there).
    EXPECT_TRUE(engine::Settings::Json().empty()) << engine::Settings::Json().dump();
    std::ifstream in(dir / "dump.json");
    nlohmann::json dump = nlohmann::json::parse(in);
    const nlohmann::json& gm = dump.at("GameManager");
    int gift = gm.at("numberCoinHopQua"), video = gm.at("numberCoinBaseVideo");
    EXPECT_EQ(gm.at("coin"), 10 * (gift + video));  // the closed video paid nothing
    EXPECT_EQ(dump.at("prefs").at("Coin"), 10 * (gift + video));
    EXPECT_TRUE(gm.at("isReward").get<bool>());
    // Taken at 09:30:00 and 39 frames; 680 frames later the clock jumped 20 minutes.
    EXPECT_EQ(dump.at("labels").at("GameManager").at("textTimeReward"), "09:48");
    EXPECT_EQ(dump.at("AdsManager").at("showRewardedCalls"), 2);
    EXPECT_TRUE(dump.at("AdNetworks").at("shown").is_null());
    fs::remove_all(dir);
}

}  // namespace

// A settings file (assets/config.json or --config): parsed, installed, then read through every
// build constant and each ad network's settings, as the game does at start.
#include "engine/core/Json.h"
#include "engine/core/Settings.h"
#include "game/device/Config.h"
#include "sdk/ads/AdSettings.h"
#include "tests/fuzz/FuzzSupport.h"

// Has no checks of its own: a run fails only when a getter crashes, throws or trips a sanitizer on
// JSON of unexpected shape. The settings are installed globally, so each parsed input replaces the
// one before.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    nlohmann::json settings = engine::ParseJson(fuzz::Text(data, size));
    if (settings.is_discarded()) return 0;
    engine::Settings::SetJson(std::move(settings));
    std::string all = Config::STRBANNER() + Config::ADMOB_ID_APP() + Config::ADMOB_BANNER() +
                      Config::ADMOB_FULL() + Config::ADMOB_REWARD() + Config::FB_BANNER() +
                      Config::FB_FULL() + Config::FB_REWARD() + Config::VIDEO_ID_APP() +
                      Config::FIREBASE_URL() + Config::LINK_APP() + Config::NAME_APP() +
                      Config::GAMEID() + Config::PLATFORM() + Config::LEADER_ID() +
                      Config::PAYMENT_HOST() + Config::MINIGAME_HOST();
    // The first value is widened to long, so the whole sum is done in long; large numbers from the
    // input could overflow an int sum.
    long numbers = long{Config::MODE_TEST()} + Config::DAY_RW_END() + Config::VERSION() +
                   Config::SERVICE_PORT();
    for (const char* network : {"admob", "facebook", "video"})
        for (auto kind :
             {sdk::ads::AdKind::Banner, sdk::ads::AdKind::Interstitial, sdk::ads::AdKind::Rewarded})
            (void)sdk::ads::ReadKindSettings(network, kind);
    // Uses both results, so the reads are not idle, yet the mask makes the return value 0, which
    // libFuzzer expects.
    return static_cast<int>(all.size() + static_cast<size_t>(numbers)) & 0;
}

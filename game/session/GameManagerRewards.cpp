// GameManager: the timed gift, coin videos, flying coins and the rate, share and leaderboard
// prompts.
#include "game/session/GameManager.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Saturate.h"
#include "engine/prefs/Prefs.h"
#include "engine/time/Clock.h"
#include "engine/time/Time.h"
#include "engine/ui/UI.h"
#include "game/ads/AdsManager.h"
#include "game/audio/Sounds.h"
#include "game/core/PrefKeys.h"
#include "game/core/Screens.h"
#include "game/core/StoredTicks.h"
#include "game/device/Config.h"
#include "game/device/GameHelper.h"
#include "game/session/ImageCoin.h"

namespace {

AdsManager* Ads() {
    return AdsManager::Instance();
}

// mm:ss of a positive wait: the minutes and whole seconds components, hours and days dropped.
std::string CountdownText(int64_t ticks) {
    constexpr int64_t TICKS_PER_SECOND = StoredTicks::TICKS_PER_SECOND;
    int minutes = static_cast<int>(ticks / (60 * TICKS_PER_SECOND) % 60);
    int seconds = static_cast<int>(ticks / TICKS_PER_SECOND % 60);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, seconds);
    return buf;
}

// a − b without overflow (a stored time can hold any 64-bit value).
int64_t SaturatingSub(int64_t a, int64_t b) {
    int64_t r = 0;
    if (__builtin_sub_overflow(a, b, &r)) return a < 0 ? INT64_MIN : INT64_MAX;
    return r;
}

int64_t NowTicks() {
    return engine::Clock::Now().Ticks();
}

// One gift period after `now`, held at the last representable instant.
int64_t GiftDueFrom(int64_t now) {
    return std::min(now, engine::LocalDateTime::MAX_TICKS - GameManager::GIFT_WAIT_TICKS) +
           GameManager::GIFT_WAIT_TICKS;
}

}  // namespace

// ---- Rewards and prompts ----

void GameManager::Update() {
    SettleImageCoins();
    const int64_t now = NowTicks();
    int64_t r = SaturatingSub(mTimeStart, now);
    if (r > GIFT_WAIT_TICKS) {
        // Further off than one gift period (a corrupt value, or the clock set far back): it
        // would lock the gift for years behind an mm:ss countdown. One period from now.
        mTimeStart = GiftDueFrom(now);
        PrefKeys::Set(PrefKeys::TimeStartReward, StoredTicks::Format(mTimeStart));
        r = SaturatingSub(mTimeStart, now);
    }
    if (r <= 0) {
        isReward = false;
        UpdateScreen(imageRewardHide, false);
        UpdateScreen(buttonReward, true);
        return;
    }
    SetLabel(textTimeReward, CountdownText(r));
    isReward = true;
    UpdateScreen(imageRewardHide, true);
    UpdateScreen(buttonReward, false);
}

void GameManager::Reward() {
    if (isReward) return;
    PlaySound("ClickButton");
    // Waiting from now on, so a second tap before the next display refresh pays nothing.
    isReward = true;
    ShowScreen(imageRewardHide, true);
    ShowScreen(buttonReward, false);
    mTimeStart = GiftDueFrom(NowTicks());
    {
        // The wait and the coins land together: the icons only show the coins arriving.
        engine::PrefGroup gift;
        PrefKeys::Set(PrefKeys::TimeStartReward, StoredTicks::Format(mTimeStart));
        PrepayImageCoins(numberCoinHopQua);
    }
    StartTask("GeneratorImageCoin",
              GeneratorImageCoin(numberCoinHopQua, positionGeneratorCoinHopQua));
}

void GameManager::ShowRewardBasedVideo() {
    PlaySound("ClickButton");
    if (auto* ads = Ads()) ads->ShowRewardedVideo(COIN_MENU);
}

engine::Task GameManager::GeneratorImageCoin(int n, engine::Ref<engine::GameObject> theTranform) {
    for (int i = 0; i < n; ++i) {
        co_await engine::WaitSeconds{IMAGE_COIN_INTERVAL};
        ReleaseImageCoin(theTranform);
    }
}

void GameManager::ReleaseImageCoin(const engine::Ref<engine::GameObject>& theTranform) {
    engine::GameObject* at = theTranform.Get();
    ImageCoin* icon = nullptr;
    if (at && objectCoin.build)
        icon = engine::UI::Instantiate(objectCoin, *at).GetComponent<ImageCoin>();
    if (!icon) {
        // Nothing to fly: the coins were paid when the burst began; the counter catches up.
        engine::Log("GameManager: no flying coin icon to release; shown at once");
        OnImageCoin(ImageCoin::INDEX_COIN_DEFAULT);
        return;
    }
    icon->target = imageCoin;
}

void GameManager::Rate_GameOver() {
    PlaySound("clickButton");
    GameHelper::OpenUrl(Config::LINK_APP());
    ShowScreen(panelRate, false);
    engine::Prefs::SetInt(Rated, 1);
}

void GameManager::CancelRate_GameOver() {
    PlaySound("ClickButton");
    ShowScreen(panelRate, false);
}

void GameManager::RateApp() {
    PlaySound("ClickButton");
    GameHelper::OpenUrl(Config::LINK_APP());
}

void GameManager::ShareFacebook() {
    PlaySound("ClickButton");
    StartTask("ShareFacebook", ShareScreenshot());
}

engine::Task GameManager::ShareScreenshot() {
    // The capture reads what has been drawn, so it waits for the end of this frame.
    co_await engine::EndOfFrame{};
    GameHelper::ShareFBImage(Config::LINK_APP(), Config::NAME_APP());
}

void GameManager::ShareBtnPress() {
    PlaySound("ClickButton");
    GameHelper::ShareApp(Config::LINK_APP());
}

void GameManager::Leadboard() {
    PlaySound("ClickButton");
    GameHelper::GetLeardBoard();
}

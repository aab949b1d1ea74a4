/*
 * Counts and reports ad requests, and with the test fill on plays a rewarded video as a two-step
 * exchange. ShowRewardedVideo opens it and raises the start; AnswerRewarded, reached through the
 * answerer that Awake installs, ends it and raises the outcome. rewardedOnScreen_ links the two,
 * so one shown video takes one answer. Each report is made before the callbacks run, so requests
 * made inside a callback are reported after their cause.
 */
#include "game/core/AdsManager.h"

#include <nlohmann/json.hpp>

#include "engine/automation/AdAutomation.h"
#include "engine/automation/Events.h"
#include "engine/core/Settings.h"

namespace {

constexpr const char* TEST_FILL_SETTING = "adsTestFill";

const char* AnswerName(engine::AdAnswer a) {
    switch (a) {
        case engine::AdAnswer::Finish:
            return "finish";
        case engine::AdAnswer::Close:
            return "close";
        case engine::AdAnswer::Skip:
            return "skip";
    }
    return "?";
}

// Copies the slot first: a callback may reassign the slot while it runs.
void Raise(const DelegateRewardBasedVideo& slot, int32_t type) {
    DelegateRewardBasedVideo callback = slot;
    if (callback) callback(type);
}

void Report(nlohmann::json fields) {
    if (engine::Events::Enabled()) engine::Events::Emit("ad", std::move(fields));
}

}  // namespace

void AdsManager::Awake() {
    const nlohmann::json& settings = engine::Settings::Json();
    auto it = settings.find(TEST_FILL_SETTING);
    // Only a JSON true turns the fill on; a missing key, 1 or "true" leaves it off.
    adsTestFill = it != settings.end() && it->is_boolean() && it->get<bool>();
    // The answerer holds a Ref instead of this, so an answer that finds no manager returns false.
    engine::Ref<AdsManager> self(this);
    engine::AdAutomation::SetAnswerer([self](engine::AdAnswer answer) {
        AdsManager* ads = self.Get();
        return ads && ads->AnswerRewarded(answer);
    });
    answererInstalled_ = true;
}

void AdsManager::OnDestroy() {
    // The flag keeps an object whose Awake never ran from clearing an answerer it did not install.
    if (answererInstalled_) engine::AdAutomation::SetAnswerer(nullptr);
}

void AdsManager::RequestAdsFirst() {
    ++requestAdsFirstCalls;
}

void AdsManager::ShowInterstitialAds() {
    ++showInterstitialCalls;
    Report({{"request", "interstitial"}, {"shown", adsTestFill}});
}

void AdsManager::ShowRewardedVideo(int32_t type) {
    typeReward = type;
    ++showRewardedCalls;
    // A request made while a video is on screen is still counted and reported, with shown false,
    // but raises nothing.
    bool shown = adsTestFill && !rewardedOnScreen_;
    Report({{"request", "rewarded"}, {"type", type}, {"shown", shown}});
    if (!shown) return;
    // Set before the start is raised, so a start callback that requests another video is refused.
    rewardedOnScreen_ = true;
    // As the video-only network does: the start is raised right after the show call.
    Raise(OnStartBasedVideo, typeReward);
}

bool AdsManager::AnswerRewarded(engine::AdAnswer a) {
    if (!rewardedOnScreen_) return false;
    // Cleared before the callbacks, so a close callback may request the next video and have it
    // shown.
    rewardedOnScreen_ = false;
    Report({{"answer", AnswerName(a)}, {"type", typeReward}});
    if (a == engine::AdAnswer::Finish) Raise(OnRewardBasedVideo, typeReward);
    Raise(OnCloseBasedVideo, typeReward);
    return true;
}

void AdsManager::ShowBanner() {
    isShowBanner = true;
    RequestBannerAds();
}

void AdsManager::HideBanner() {
    isShowBanner = false;
}

void AdsManager::RequestBannerAds() {}

void AdsManager::DumpState(nlohmann::json& out) const {
    out["isShowBanner"] = isShowBanner;
    out["typeReward"] = typeReward;
    out["adsTestFill"] = adsTestFill;
    out["rewardedOnScreen"] = rewardedOnScreen_;
    out["requestAdsFirstCalls"] = requestAdsFirstCalls;
    out["showInterstitialCalls"] = showInterstitialCalls;
    out["showRewardedCalls"] = showRewardedCalls;
}

#include "game/core/AdsManager.h"

#include <nlohmann/json.hpp>

void AdsManager::RequestAdsFirst() {
    ++requestAdsFirstCalls;
}

void AdsManager::ShowInterstitialAds() {
    ++showInterstitialCalls;
}

void AdsManager::ShowRewardedVideo(int32_t type) {
    typeReward = type;
    ++showRewardedCalls;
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
    out["requestAdsFirstCalls"] = requestAdsFirstCalls;
    out["showInterstitialCalls"] = showInterstitialCalls;
    out["showRewardedCalls"] = showRewardedCalls;
}

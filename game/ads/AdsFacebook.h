#pragma once
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "sdk/ads/SecondNetwork.h"

class AdsManager;
class AdsAdMob;

/// Adapter of the second ad network: banner, interstitial, and a rewarded ad that is a second
/// full-screen ad with its own placement (none while Config::FB_REWARD is empty). Its SDK
/// delivers callbacks through the mediation's scene object, on the main thread. A failed banner
/// hands over to the first network's banner at the same position. Main thread only.
class AdsFacebook {
  public:
    AdsFacebook(AdsManager& manager, AdsAdMob& admob);
    ~AdsFacebook();
    AdsFacebook(const AdsFacebook&) = delete;
    AdsFacebook& operator=(const AdsFacebook&) = delete;

    /// Sets the position from "TOP" / "BOTTOM" and, unless a view is held, creates and loads
    /// one; on load it shows when the banner is wanted, else waits off screen.
    void RequestBanner(const std::string& strBanner);
    /// Shows the banner view at its position; false when none is held.
    bool ShowBanner();
    /// Moves the banner view off screen if one is held.
    void HideBanner();
    /// Creates and loads an interstitial unless one is held.
    void RequestInterstitial();
    /// Shows the loaded interstitial (true), or requests one and returns false.
    bool ShowInterstitial();
    /// Creates and loads the rewarded ad unless one is held or Config::FB_REWARD is empty.
    void RequestRewardAD();
    /// Shows the loaded rewarded ad and raises the start (true), or requests one (false).
    bool ShowRewardAD();

    /// The adapter's state for the state dump.
    void DumpState(nlohmann::json& out) const;

  private:
    void TestDevice(const char* line);

    std::unique_ptr<sdk::ads::second::AdView> adView;
    sdk::ads::second::AdPosition currentAdViewPosition = sdk::ads::second::AdPosition::BOTTOM;
    std::unique_ptr<sdk::ads::second::InterstitialAd> interstitialAd;
    std::unique_ptr<sdk::ads::second::InterstitialAd> rewardAd;
    bool isLoadedFull = false;
    bool isLoadedReward = false;

    AdsManager& manager_;
    AdsAdMob& admob_;
};

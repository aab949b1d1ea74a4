#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "sdk/ads/FirstNetwork.h"

class AdsManager;

/// Adapter of the first ad network: banner, interstitial and rewarded video. Its SDK raises
/// events on its own thread; each handler only queues the event, and DrainEvents (called by the
/// mediation every frame) acts on them on the main thread, in order. Every other operation is
/// main thread only.
class AdsAdMob {
  public:
    explicit AdsAdMob(AdsManager& manager);
    ~AdsAdMob();
    AdsAdMob(const AdsAdMob&) = delete;
    AdsAdMob& operator=(const AdsAdMob&) = delete;

    /// Initialises the network with Config::ADMOB_ID_APP.
    void Init();
    /// Sets the position from "TOP" / "BOTTOM" (anything else keeps it) and, unless a banner
    /// is held, creates and loads one there.
    void RequestBanner(const std::string& strBanner);
    /// Shows the banner; false when none is held.
    bool ShowBanner();
    /// Hides the banner if one is held.
    void HideBanner();
    /// Creates and loads an interstitial unless one is held.
    void RequestInterstitial();
    /// Shows the loaded interstitial (true), or requests one and returns false.
    bool ShowInterstitial();
    /// Attaches to the SDK's rewarded video and loads one, unless already attached.
    void RequestRewardBasedVideo();
    /// Shows the loaded rewarded video (true), or requests one and returns false.
    bool ShowRewardBasedVideo();
    /// Acts on the events the SDK raised since the last call (main thread, once per frame).
    void DrainEvents();

    /// Whether a banner object is held.
    bool HasBanner() const { return bannerView != nullptr; }
    /// The adapter's state for the state dump.
    void DumpState(nlohmann::json& out) const;

  private:
    sdk::ads::first::AdRequest CreateAdRequest();
    void HandleAdLoaded();
    void HandleAdFailedToLoad();
    void HandleInterstitialFailedToLoad();
    void HandleInterstitialClosed();
    void HandleRewardBasedVideoFailedToLoad();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoRewarded();
    void HandleRewardBasedVideoClosed();
    void AttachRewarded();
    void DetachRewarded();
    /// Queues `event` for the main thread (any thread).
    void HandOver(std::function<void()> event);

    std::unique_ptr<sdk::ads::first::BannerView> bannerView;
    std::unique_ptr<sdk::ads::first::InterstitialAd> interstitial;
    sdk::ads::first::RewardBasedVideoAd* rewardBasedVideo = nullptr;
    sdk::ads::first::AdPosition currentPositionBanner = sdk::ads::first::AdPosition::Top;

    AdsManager& manager_;
    int tokens_[7] = {};
    std::weak_ptr<int> rewardedLife_;  // the SDK's object may go first when the world closes
    // Which object an event belongs to: one left in the queue from a replaced object is dropped.
    int bannerSerial_ = 0;
    int interstitialSerial_ = 0;
    std::mutex queueMutex_;
    std::deque<std::function<void()>> queue_;
};

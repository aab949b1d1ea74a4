#pragma once
#include <memory>

class AdsManager;

/// Adapter of the third, video-only ad network: one placement, "rewardedVideo", used both as
/// interstitial and as rewarded video. Its SDK loads by itself and reports results on the main
/// thread; the adapter keeps no state. Main thread only.
class AdsVideo {
  public:
    explicit AdsVideo(AdsManager& manager) : manager_(manager) {}

    /// Initialises the network with Config::VIDEO_ID_APP (test flag off) where it is supported.
    void Init();
    /// Shows the placement as an interstitial; false when it is not ready.
    bool ShowFullAD();
    /// Shows the placement as a rewarded video and raises the start; false when not ready.
    bool ShowRewardedAd();

  private:
    void HandleShowResultFull(int result);
    void HandleShowResult(int result);

    AdsManager& manager_;
    // A result that arrives after the adapter is gone is dropped.
    std::shared_ptr<int> life_ = std::make_shared<int>();
};

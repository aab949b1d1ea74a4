#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/automation/AdAutomation.h"
#include "game/core/Singleton.h"

/// Why a rewarded video is shown; sent with the request and handed back with its callbacks.
enum AdsType : int32_t {
    CONTINUE_GAME = 0,
    XCOIN = 1,
    COIN_MENU = 2,
};

/// A rewarded-video callback: takes the AdsType of the request being served.
using DelegateRewardBasedVideo = std::function<void(int32_t)>;

/// The game's door to advertising. For now a stand-in for the mediation: requests are counted
/// and reported to automation as "ad" events. Its networks never have an ad ready, unless
/// `adsTestFill` is on (the build setting "adsTestFill": true, for automation): then a rewarded
/// video "shows" at once, raising OnStartBasedVideo, and stays on screen until it is answered
/// through engine::AdAutomation (the script's "ad" steps): finish raises OnRewardBasedVideo
/// then OnCloseBasedVideo, close and skip raise OnCloseBasedVideo only. Interstitials with the
/// fill on count as shown and closed at once. The mediation replaces the bodies, not the
/// interface. Main thread only.
class AdsManager : public Singleton<AdsManager> {
  public:
    /// Whether the game currently wants the banner on screen.
    bool isShowBanner = false;
    /// The reason (AdsType) of the latest rewarded-video request.
    int32_t typeReward = 0;
    /// Ads are ready for every request (read from the build settings at creation).
    bool adsTestFill = false;

    /// Raised when a rewarded video begins. Each slot holds one callback; assignment replaces it.
    static inline DelegateRewardBasedVideo OnStartBasedVideo;
    /// Raised when a rewarded video has earned its reward.
    static inline DelegateRewardBasedVideo OnRewardBasedVideo;
    /// Raised when a rewarded video has been closed, rewarded or not.
    static inline DelegateRewardBasedVideo OnCloseBasedVideo;

    /// Preloads the ads the end of a game will want.
    void RequestAdsFirst();
    /// Shows a full-screen ad when a network has one ready.
    void ShowInterstitialAds();
    /// Shows a rewarded video for `type` when one is ready; none starts while one is on screen.
    void ShowRewardedVideo(int32_t type);
    /// Puts the banner up.
    void ShowBanner();
    /// Takes the banner down.
    void HideBanner();
    /// Asks for a banner.
    void RequestBannerAds();

    /// True while a rewarded video is on screen, waiting for its answer.
    bool rewardedOnScreen() const { return rewardedOnScreen_; }

    /// Calls so far, by operation (the stand-in's record).
    int requestAdsFirstCalls = 0;
    int showInterstitialCalls = 0;
    int showRewardedCalls = 0;

    void Awake() override;
    void OnDestroy() override;
    std::string_view TypeName() const override { return "AdsManager"; }
    void DumpState(nlohmann::json& out) const override;

  private:
    bool AnswerRewarded(engine::AdAnswer answer);
    bool rewardedOnScreen_ = false;
    bool answererInstalled_ = false;
};

#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "game/core/Singleton.h"

/// Why a rewarded video is shown; sent with the request and handed back with its callbacks.
enum AdsType : int32_t {
    CONTINUE_GAME = 0,
    XCOIN = 1,
    COIN_MENU = 2,
};

/// A rewarded-video callback: takes the AdsType of the request being served.
using DelegateRewardBasedVideo = std::function<void(int32_t)>;

/// The game's door to advertising. For now a stand-in whose networks never have an ad ready:
/// requests are counted (for tests and the state dump) and nothing is shown, so no reward
/// callback is ever raised. The mediation replaces the bodies, not the interface.
class AdsManager : public Singleton<AdsManager> {
  public:
    /// Whether the game currently wants the banner on screen.
    bool isShowBanner = false;
    /// The reason (AdsType) of the latest rewarded-video request.
    int32_t typeReward = 0;

    /// Raised when a rewarded video begins. Each slot holds one callback; assignment replaces it.
    static inline DelegateRewardBasedVideo OnStartBasedVideo;
    /// Raised when a rewarded video has earned its reward.
    static inline DelegateRewardBasedVideo OnRewardBasedVideo;
    /// Raised when a rewarded video has been closed, rewarded or not.
    static inline DelegateRewardBasedVideo OnCloseBasedVideo;

    /// Preloads the ads the end of a game will want.
    void RequestAdsFirst();
    /// Shows a full-screen ad when a network has one ready (none has, for now).
    void ShowInterstitialAds();
    /// Shows a rewarded video for `type` when one is ready (none is, for now).
    void ShowRewardedVideo(int32_t type);
    /// Puts the banner up.
    void ShowBanner();
    /// Takes the banner down.
    void HideBanner();
    /// Asks for a banner.
    void RequestBannerAds();

    /// Calls so far, by operation (the stand-in's record).
    int requestAdsFirstCalls = 0;
    int showInterstitialCalls = 0;
    int showRewardedCalls = 0;

    std::string_view TypeName() const override { return "AdsManager"; }
    void DumpState(nlohmann::json& out) const override;
};

#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/Singleton.h"

class AdsAdMob;
class AdsFacebook;
class AdsVideo;

/// Why a rewarded video is shown; sent with the request and handed back with its callbacks.
enum AdsType : int32_t {
    CONTINUE_GAME = 0,
    XCOIN = 1,
    COIN_MENU = 2,
};

/// A rewarded-video callback: takes the AdsType of the request being served.
using DelegateRewardBasedVideo = std::function<void(int32_t)>;

/// The game's one door to advertising: preload, interstitial, rewarded video, banner. Each
/// full-screen request walks an order list of network slots ("0" AdsAdMob, "1" AdsFacebook,
/// "2" AdsVideo; anything else names no network) from a position that moves one step per
/// request, takes the first network with an ad ready, gives the first network a last chance,
/// and asks the network at the new position to load. The lists come from FirebaseManager
/// (built-in {"1", "0"} and {"2", "0"} when it is absent or its list is empty); a request
/// reads a list once and keeps that array. A counter left past the end of a list that was
/// replaced by a shorter one is reduced modulo the new length. Rewarded-video outcomes reach
/// the game only through the three static slots. Every request and outcome is an "ad" event.
/// Main thread only.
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
    /// Raised when a rewarded video has been closed (first and third networks).
    static inline DelegateRewardBasedVideo OnCloseBasedVideo;

    /// Raises `slot` (named `name` in the "ad" event) with `type`; an empty slot does nothing.
    static void Raise(std::string_view name, const DelegateRewardBasedVideo& slot, int32_t type);

    /// Preloads: the first network's interstitial and rewarded video, the second's interstitial.
    void RequestAdsFirst();
    /// Shows an interstitial from the first network in the order that has one ready.
    void ShowInterstitialAds();
    /// Shows a rewarded video for `type` from the first network in the order that has one.
    void ShowRewardedVideo(int32_t type);
    /// Wants the banner: shows the one held, or requests one that shows itself on load.
    void ShowBanner();
    /// Does not want the banner: hides what is held.
    void HideBanner();
    /// Requests the second network's banner at Config::STRBANNER.
    void RequestBannerAds();

    /// Calls so far, by operation (for tests and the state dump).
    int requestAdsFirstCalls = 0;
    int showInterstitialCalls = 0;
    int showRewardedCalls = 0;

    AdsAdMob* admob() const { return theAdsAdmob.get(); }
    AdsFacebook* facebook() const { return theAdsFacebook.get(); }

    AdsManager();
    ~AdsManager() override;
    void Start() override;
    void Update() override;
    std::string_view TypeName() const override { return "AdsManager"; }
    void DumpState(nlohmann::json& out) const override;

  private:
    using List = std::shared_ptr<const std::vector<std::string>>;
    List InterstitialList() const;
    List RewardedList() const;
    /// The walk shared by both kinds: returns the slot that showed, or nullptr.
    const std::string* Walk(const List& list, int32_t& counter, bool rewarded);
    void CallAfterSecond();
    /// What one slot of an order list ("0" to "2") does for one kind of ad: shows one when the
    /// network holds it, and requests the next (a network that loads by itself has no request).
    struct Slot {
        std::string_view number;
        bool (*show)(AdsManager&);
        void (*request)(AdsManager&);
    };
    /// The slots of one kind of ad, one table each; nullptr for a number of no slot.
    static const Slot* FindSlot(std::string_view number, bool rewarded);
    /// Shows the kind's ad of the slot `number`; false when it holds none (or no such slot).
    bool ShowFrom(std::string_view number, bool rewarded);
    /// Requests the kind's next ad of the slot `number`.
    void RequestFrom(std::string_view number, bool rewarded);

    int32_t countInitialization = 0;
    int32_t countRewardBasedVideo = 0;
    std::unique_ptr<AdsAdMob> theAdsAdmob;
    std::unique_ptr<AdsVideo> theAdsVideo;
    std::unique_ptr<AdsFacebook> theAdsFacebook;
};

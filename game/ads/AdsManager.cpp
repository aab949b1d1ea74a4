/*
 * Chooses which network serves each ad request and passes the outcomes to the game. Start builds
 * the three adapters and brings up the networks and the banner; before that, the show and preload
 * calls only update counters and flags. A full-screen request takes an order list, and Walk tries
 * its entries through the slot tables, then moves that kind's counter on and preloads the next
 * entry. Update drains the first network's queued events, so without it that network's callbacks
 * would not be acted on.
 */
#include "game/ads/AdsManager.h"

#include <span>

#include <nlohmann/json.hpp>

#include "engine/automation/Events.h"
#include "engine/scene/Fields.h"
#include "game/ads/AdsAdMob.h"
#include "game/ads/AdsFacebook.h"
#include "game/ads/AdsVideo.h"
#include "game/ads/FirebaseManager.h"
#include "game/device/Config.h"
#include "game/device/GameHelper.h"
#include "sdk/social/Social.h"

namespace {

void Report(nlohmann::json fields) {
    if (engine::Events::Enabled()) engine::Events::Emit("ad", std::move(fields));
}

const char* KindOf(bool rewarded) {
    return rewarded ? "rewarded" : "interstitial";
}

}  // namespace

AdsManager::AdsManager() = default;
// Defined here, where the adapters are complete types, as their unique_ptr members need. Members
// go in reverse order of declaration, so AdsFacebook is destroyed before the AdsAdMob it refers
// to.
AdsManager::~AdsManager() = default;

void AdsManager::Raise(std::string_view name, const DelegateRewardBasedVideo& slot, int32_t type) {
    // Reported before the callback runs, and also for an empty slot, so the event precedes
    // whatever the callback triggers.
    Report({{"callback", name}, {"type", type}});
    // A copy: the callback may reassign the slot while it runs.
    DelegateRewardBasedVideo callback = slot;
    if (callback) callback(type);
}

void AdsManager::Start() {
    theAdsAdmob = std::make_unique<AdsAdMob>(*this);
    // Takes a reference to the first adapter for the banner hand-over, so that adapter has to
    // exist already.
    theAdsFacebook = std::make_unique<AdsFacebook>(*this, *theAdsAdmob);
    theAdsVideo = std::make_unique<AdsVideo>(*this);
    CallAfterSecond();
}

void AdsManager::CallAfterSecond() {
    theAdsAdmob->Init();
    theAdsVideo->Init();
    RequestBannerAds();
    // Normally finds the view just requested, still loading; its main effect is to set
    // isShowBanner, which makes the view appear once loaded.
    ShowBanner();
    using sdk::social::Social;
    if (Social::IsInitialized())
        Social::ActivateApp();
    else
        Social::Init([] { Social::ActivateApp(); });
    GameHelper::authenLeaderboard(Config::LEADER_ID());
}

void AdsManager::Update() {
    if (theAdsAdmob) theAdsAdmob->DrainEvents();
}

// ---- Order lists ----

AdsManager::List AdsManager::InterstitialList() const {
    if (auto* fm = FirebaseManager::Instance())
        if (List l = fm->arrStringFull.load(); l && !l->empty()) return l;
    // Both ways out give a non-empty list, which Walk relies on when it takes the counter modulo
    // the size.
    return std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"1", "0"});
}

AdsManager::List AdsManager::RewardedList() const {
    if (auto* fm = FirebaseManager::Instance())
        if (List l = fm->arrStringReward.load(); l && !l->empty()) return l;
    return std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"2", "0"});
}

// With {"1", "0"} and counter 0 it tries "1", then "0", sets the counter to 1 and preloads "0".
// The next call starts at "0", wraps to "1" (k = 1 + 1 - 2 = 0) and sets the counter back to 0.
// The result points into the list or to a static string, so it is valid only while the caller
// holds the list.
const std::string* AdsManager::Walk(const List& list, int32_t& counter, bool rewarded) {
    const auto& order = *list;
    const int32_t n = static_cast<int32_t>(order.size());
    // A shorter list may have replaced the one the counter walked.
    int32_t c = counter % n;
    Report({{"request", KindOf(rewarded)}, {"order", order}, {"start", c}, {"type", typeReward}});
    const std::string* served = nullptr;
    for (int32_t i = 0; i < n && !served; ++i) {
        int32_t k = c + i;
        if (k >= n) k = c + i - n;
        bool shown = ShowFrom(order[k], rewarded);
        Report({{"try", order[k]}, {"kind", KindOf(rewarded)}, {"shown", shown}});
        if (shown) served = &order[k];
    }
    if (!served) {
        // The first network's last chance; with nothing ready it starts a load.
        static const std::string first = "0";
        // For a list without "0", such as {"1"}, this is the only time the first network is asked
        // to show.
        bool shown = ShowFrom(first, rewarded);
        Report({{"try", first}, {"kind", KindOf(rewarded)}, {"shown", shown}, {"last", true}});
        if (shown) served = &first;
    }
    // Moves one step from the start position, whichever network served and even if none did.
    counter = c + 1;
    if (counter == n) counter = 0;
    Report({{"load", order[counter]}, {"kind", KindOf(rewarded)}});
    RequestFrom(order[counter], rewarded);
    return served;
}

// ---- Requests ----

void AdsManager::RequestAdsFirst() {
    ++requestAdsFirstCalls;
    // Start creates the three adapters together, so this one pointer stands for all of them.
    if (!theAdsAdmob) return;
    theAdsAdmob->RequestInterstitial();
    theAdsAdmob->RequestRewardBasedVideo();
    theAdsFacebook->RequestInterstitial();
}

void AdsManager::ShowInterstitialAds() {
    ++showInterstitialCalls;
    if (!theAdsAdmob) return;
    List list = InterstitialList();
    Walk(list, countInitialization, false);
}

void AdsManager::ShowRewardedVideo(int32_t type) {
    // Set before the walk, because the walk reports it and an adapter that shows its ad may raise
    // the start callback with it at once.
    typeReward = type;
    ++showRewardedCalls;
    if (!theAdsAdmob) return;
    List list = RewardedList();
    Walk(list, countRewardBasedVideo, true);
}

// Numbers are compared as exact text, so "3" or " 0" with a space matches no slot. Such an entry
// counts as not shown and the walk goes on.
const AdsManager::Slot* AdsManager::FindSlot(std::string_view number, bool rewarded) {
    static constexpr Slot INTERSTITIAL[] = {
        {"0", [](AdsManager& m) { return m.theAdsAdmob->ShowInterstitial(); },
         [](AdsManager& m) { m.theAdsAdmob->RequestInterstitial(); }},
        {"1", [](AdsManager& m) { return m.theAdsFacebook->ShowInterstitial(); },
         [](AdsManager& m) { m.theAdsFacebook->RequestInterstitial(); }},
        {"2", [](AdsManager& m) { return m.theAdsVideo->ShowFullAD(); }, nullptr},
    };
    static constexpr Slot REWARDED[] = {
        {"0", [](AdsManager& m) { return m.theAdsAdmob->ShowRewardBasedVideo(); },
         [](AdsManager& m) { m.theAdsAdmob->RequestRewardBasedVideo(); }},
        {"1", [](AdsManager& m) { return m.theAdsFacebook->ShowRewardAD(); },
         [](AdsManager& m) { m.theAdsFacebook->RequestRewardAD(); }},
        {"2", [](AdsManager& m) { return m.theAdsVideo->ShowRewardedAd(); }, nullptr},
    };
    for (const Slot& slot : rewarded ? std::span<const Slot>(REWARDED) : INTERSTITIAL)
        if (slot.number == number) return &slot;
    return nullptr;
}

bool AdsManager::ShowFrom(std::string_view number, bool rewarded) {
    const Slot* slot = FindSlot(number, rewarded);
    return slot && slot->show(*this);
}

void AdsManager::RequestFrom(std::string_view number, bool rewarded) {
    if (const Slot* slot = FindSlot(number, rewarded); slot && slot->request) slot->request(*this);
}

// ---- Banner ----

void AdsManager::RequestBannerAds() {
    // Asks only the second network; the first gets a banner request when this one fails to load.
    if (theAdsFacebook) theAdsFacebook->RequestBanner(Config::STRBANNER());
}

void AdsManager::ShowBanner() {
    // Set before anything is requested, since the second network's load callback reads it to
    // decide whether to show the view.
    isShowBanner = true;
    if (!theAdsFacebook) return;
    if (theAdsFacebook->ShowBanner()) return;
    if (theAdsAdmob->ShowBanner()) return;
    RequestBannerAds();
}

void AdsManager::HideBanner() {
    isShowBanner = false;
    if (!theAdsFacebook) return;
    // Both are hidden, as both can hold a banner: the first network keeps the one handed over
    // while a later request creates another here.
    theAdsFacebook->HideBanner();
    theAdsAdmob->HideBanner();
}

void AdsManager::DumpState(nlohmann::json& out) const {
    engine::DumpFields(
        out, *this,
        VX_FIELDS(AdsManager, countInitialization, countRewardBasedVideo, isShowBanner, typeReward,
                  requestAdsFirstCalls, showInterstitialCalls, showRewardedCalls));
    if (theAdsAdmob) theAdsAdmob->DumpState(out["theAdsAdmob"]);
    if (theAdsFacebook) theAdsFacebook->DumpState(out["theAdsFacebook"]);
}

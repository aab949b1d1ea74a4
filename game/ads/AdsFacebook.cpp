/*
 * Holds at most one banner view, one interstitial and one rewarded ad of the second network, and
 * turns their callbacks into flags, reloads and game events. A request creates an object, wires
 * its callbacks and only then loads it; while an object is held, a further request loads nothing,
 * so the failure or close callback must release it first. The loaded flags are separate from
 * holding: an ad object exists while it loads and while it is on screen, but is offered for
 * showing only when its flag is set.
 */
#include "game/ads/AdsFacebook.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/Fields.h"
#include "game/ads/AdsAdMob.h"
#include "game/ads/AdsManager.h"
#include "game/device/Config.h"
#include "game/device/GameHelper.h"

using namespace sdk::ads::second;

namespace {
// A vertical offset below any screen: the banner is out of sight but stays loaded.
constexpr double OFF_SCREEN = 10000;
}  // namespace

AdsFacebook::AdsFacebook(AdsManager& manager, AdsAdMob& admob) : manager_(manager), admob_(admob) {}

AdsFacebook::~AdsFacebook() = default;

// Does nothing outside test mode or without a device id. The requests call it first, so the id is
// registered before their LoadAd.
void AdsFacebook::TestDevice(const char* line) {
    if (Config::MODE_TEST() != 1) return;
    std::string id = GameHelper::GetDeviceTestFb();
    if (id.empty()) return;
    engine::Log(line + id);
    AdSettings::AddTestDevice(id);
}

// ---- Banner ----

void AdsFacebook::RequestBanner(const std::string& strBanner) {
    TestDevice("=====IdTest FacebookBanner: ");
    if (strBanner == "TOP") currentAdViewPosition = AdPosition::TOP;
    if (strBanner == "BOTTOM") currentAdViewPosition = AdPosition::BOTTOM;
    // The position is already updated at this point, so a view that is held takes the new one at
    // its next ShowBanner.
    if (adView) return;
    adView = std::make_unique<AdView>(Config::FB_BANNER(), AdSize::BANNER_HEIGHT_50);
    adView->Register(manager_.gameObject());
    AdView* view = adView.get();
    // The flag is read when the load ends, not when it was requested: a HideBanner made during the
    // load sends the view off screen instead of to its position.
    adView->AdViewDidLoad = [this, view] {
        if (manager_.isShowBanner)
            view->Show(currentAdViewPosition);
        else
            view->Show(OFF_SCREEN);
    };
    // The position string of this request, for the hand-over.
    adView->AdViewDidFailWithError = [this, strBanner](std::string error) {
        if (Config::MODE_TEST() == 1) engine::Log("=====FBBanner Loi: " + error);
        // Comes before the release because strBanner lives in the callback stored in the view.
        // Once adView is null, ShowBanner returns false and the manager turns to the first
        // network's banner.
        admob_.RequestBanner(strBanner);
        if (adView) adView->Dispose();
        adView.reset();
    };
    adView->AdViewWillLogImpression = [] {};
    adView->AdViewDidClick = [] {};
    adView->LoadAd();
}

// True means that a view is held, even one still loading; the load callback then shows it if the
// banner is still wanted.
bool AdsFacebook::ShowBanner() {
    if (!adView) return false;
    adView->Show(currentAdViewPosition);
    return true;
}

void AdsFacebook::HideBanner() {
    if (adView) adView->Show(OFF_SCREEN);
}

// ---- Interstitial ----

void AdsFacebook::RequestInterstitial() {
    TestDevice("=====IdTest Facebook Full: ");
    if (interstitialAd) return;
    interstitialAd = std::make_unique<InterstitialAd>(Config::FB_FULL());
    interstitialAd->Register(manager_.gameObject());
    interstitialAd->InterstitialAdDidLoad = [this] { isLoadedFull = true; };
    interstitialAd->InterstitialAdDidFailWithError = [this](std::string error) {
        if (Config::MODE_TEST() == 1) engine::Log("=====FBFull Loi: " + error);
        if (interstitialAd) interstitialAd->Dispose();
        interstitialAd.reset();
        isLoadedFull = false;
    };
    // The old object must be released before the new request, which would otherwise find it held
    // and return without loading.
    interstitialAd->InterstitialAdDidClose = [this] {
        if (interstitialAd) interstitialAd->Dispose();
        interstitialAd.reset();
        RequestInterstitial();
    };
    interstitialAd->InterstitialAdWillLogImpression = [] {};
    interstitialAd->InterstitialAdDidClick = [] {};
    interstitialAd->LoadAd();
}

bool AdsFacebook::ShowInterstitial() {
    if (!isLoadedFull || !interstitialAd) {
        // Loads only when nothing is held; during a running load the held object makes this
        // request a no-op.
        RequestInterstitial();
        return false;
    }
    // The network will not put a second full-screen ad over one already up.
    if (!interstitialAd->Show()) return false;
    // Cleared only after a successful Show, so a refused ad stays ready for a later try. The
    // object itself stays held until it is closed.
    isLoadedFull = false;
    return true;
}

// ---- Rewarded ad ----

void AdsFacebook::RequestRewardAD() {
    TestDevice("=====IdTest FacebookReward: ");
    // With no placement rewardAd stays null, so ShowRewardAD keeps returning false and the
    // manager's walk moves on to the next slot.
    if (rewardAd || Config::FB_REWARD().empty()) return;
    rewardAd = std::make_unique<InterstitialAd>(Config::FB_REWARD());
    rewardAd->Register(manager_.gameObject());
    rewardAd->InterstitialAdDidLoad = [this] { isLoadedReward = true; };
    rewardAd->InterstitialAdDidFailWithError = [this](std::string) {
        if (rewardAd) rewardAd->Dispose();
        rewardAd.reset();
        isLoadedReward = false;
    };
    rewardAd->InterstitialAdDidClose = [this] {
        // This network pays when its ad is closed, however long it was watched.
        AdsManager::Raise("OnRewardBasedVideo", AdsManager::OnRewardBasedVideo,
                          manager_.typeReward);
        // Released after the reward is raised: a rewarded request made inside that callback finds
        // this ad held and not loaded, so this network answers false and starts no second load.
        if (rewardAd) rewardAd->Dispose();
        rewardAd.reset();
        RequestRewardAD();
    };
    rewardAd->InterstitialAdWillLogImpression = [] {};
    rewardAd->InterstitialAdDidClick = [] {};
    rewardAd->LoadAd();
}

bool AdsFacebook::ShowRewardAD() {
    if (!isLoadedReward || !rewardAd) {
        RequestRewardAD();
        return false;
    }
    if (!rewardAd->Show()) return false;
    isLoadedReward = false;
    AdsManager::Raise("OnStartBasedVideo", AdsManager::OnStartBasedVideo, manager_.typeReward);
    return true;
}

void AdsFacebook::DumpState(nlohmann::json& out) const {
    engine::DumpFields(out, *this, VX_FIELDS(AdsFacebook, adView, interstitialAd, rewardAd),
                       [](const auto& ad) { return ad != nullptr; });
    engine::DumpFields(out, *this, VX_FIELDS(AdsFacebook, currentAdViewPosition),
                       [](AdPosition p) { return p == AdPosition::TOP ? "TOP" : "BOTTOM"; });
    engine::DumpFields(out, *this, VX_FIELDS(AdsFacebook, isLoadedFull, isLoadedReward));
}

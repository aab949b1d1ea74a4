/*
 * Turns the outcomes of AdHost loads and full-screen ads into the events of the first network's
 * API. An ad object keeps the id of its load under way and a shared life token; the completion
 * clears the id, records whether an ad came, and then raises the event. Raising goes through the
 * event thread held in the per-world state and blocks until the handler has run. Destroying an
 * object drops its token, which silences events still to come.
 */
#include "sdk/ads/FirstNetwork.h"

#include "sdk/ads/AdHost.h"
#include "sdk/ads/EventThread.h"

namespace sdk::ads::first {
namespace {

constexpr const char* NETWORK = "admob";

struct Sdk {
    // Declared first and so destroyed last: the rewarded object below goes while the thread still
    // exists.
    EventThread thread;
    std::string appId;
    std::unique_ptr<RewardBasedVideoAd> rewarded;
};

Sdk& State() {
    return AdHost::Get().State<Sdk>(NETWORK, [] { return std::make_shared<Sdk>(); });
}

// Raises an event of the object behind `life` on the event thread, unless it is gone by then.
void Raise(const std::shared_ptr<int>& life, std::function<void()> event) {
    // Holds the token weakly, so delivering an event never keeps a destroyed object's token alive.
    // An already reset `life` gives an empty pointer, and the event is dropped.
    std::weak_ptr<int> alive = life;
    State().thread.Deliver([alive, event = std::move(event)] {
        if (alive.lock()) event();
    });
}

}  // namespace

void MobileAds::SetiOSAppPauseOnBackground(bool) {}

void MobileAds::Initialize(const std::string& appId) {
    State().appId = appId;
}

std::string MobileAds::AppId() {
    return State().appId;
}

// ---- Banner ----

BannerView::BannerView(std::string adUnitId, AdSize, AdPosition position)
    : unit_(std::move(adUnitId)), position_(position) {
    strip_ = AdHost::Get().CreateBanner(NETWORK);
}

BannerView::~BannerView() {
    Destroy();
}

void BannerView::LoadAd(const AdRequest& request) {
    for (const std::string& id : request.testDevices) AdHost::Get().AddTestDevice(NETWORK, id);
    // Drops the load still under way, so its completion cannot overwrite the state of the new one.
    AdHost::Release(load_);
    load_ = AdHost::Get().StartLoad(
        NETWORK, AdKind::Banner, [this](bool filled, const std::string& error) {
            load_ = 0;
            loaded_ = filled;
            // Runs before the event, so a handler finds the strip already in place. A failed
            // reload also takes a strip that was showing off the screen.
            Place();
            if (filled)
                Raise(life_, [this] { CallHandler(OnAdLoaded); });
            else
                Raise(life_, [this, error] { CallHandler(OnAdFailedToLoad, error); });
        });
}

void BannerView::Place() {
    if (!strip_) return;
    // A bottom banner hidden before its load finishes stays Hidden when the ad arrives, and moves
    // to Bottom on Show.
    BannerPlace place = !loaded_ || !visible_          ? BannerPlace::Hidden
                        : position_ == AdPosition::Top ? BannerPlace::Top
                                                       : BannerPlace::Bottom;
    AdHost::Get().PlaceBanner(strip_, place);
}

void BannerView::Show() {
    visible_ = true;
    Place();
}

void BannerView::Hide() {
    visible_ = false;
    Place();
}

void BannerView::Destroy() {
    // The token doubles as the destroyed flag, so the destructor after an explicit Destroy does
    // nothing.
    if (!life_) return;
    life_.reset();
    AdHost::Release(load_, &strip_);
}

// ---- Interstitial ----

InterstitialAd::InterstitialAd(std::string adUnitId) : unit_(std::move(adUnitId)) {}

InterstitialAd::~InterstitialAd() {
    Destroy();
}

void InterstitialAd::LoadAd(const AdRequest& request) {
    if (destroyed_) return;
    for (const std::string& id : request.testDevices) AdHost::Get().AddTestDevice(NETWORK, id);
    AdHost::Release(load_);
    load_ = AdHost::Get().StartLoad(
        NETWORK, AdKind::Interstitial, [this](bool filled, const std::string& error) {
            load_ = 0;
            loaded_ = filled;
            if (filled)
                Raise(life_, [this] { CallHandler(OnAdLoaded); });
            else
                Raise(life_, [this, error] { CallHandler(OnAdFailedToLoad, error); });
        });
}

bool InterstitialAd::IsLoaded() const {
    // Find rather than Get, so that asking does not create a host. A loaded ad also reports false
    // while another full-screen ad is up.
    AdHost* host = AdHost::Find();
    return loaded_ && host && !host->FullScreenShown();
}

void InterstitialAd::Show() {
    if (!IsLoaded()) return;
    // The host keeps the completion until the ad leaves the screen, by which time this object may
    // be gone; the token is tested before anything is reached through `this`.
    std::weak_ptr<int> alive = life_;
    bool shown =
        AdHost::Get().ShowFullScreen(NETWORK, AdKind::Interstitial, [this, alive](ShowEnd) {
            if (!alive.lock()) return;
            Raise(life_, [this] { CallHandler(OnAdClosed); });
        });
    if (!shown) return;
    // A shown ad is used up: the next Show needs a new load.
    loaded_ = false;
    Raise(life_, [this] { CallHandler(OnAdOpening); });
}

void InterstitialAd::Destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    loaded_ = false;
    life_.reset();
    // Ends only a load. An ad already on screen stays up, and its completion then finds the token
    // expired.
    AdHost::Release(load_);
}

// ---- Rewarded video ----

RewardBasedVideoAd& RewardBasedVideoAd::Instance() {
    Sdk& s = State();
    if (!s.rewarded) s.rewarded.reset(new RewardBasedVideoAd());
    return *s.rewarded;
}

RewardBasedVideoAd::~RewardBasedVideoAd() {
    life_.reset();
}

void RewardBasedVideoAd::LoadAd(const AdRequest& request, const std::string&) {
    // Unlike the other ad kinds, a second request does not replace the first. After a failure both
    // are clear again, and since Show clears `loaded_`, the next video can load while one is
    // playing.
    if (load_ || loaded_) return;
    for (const std::string& id : request.testDevices) AdHost::Get().AddTestDevice(NETWORK, id);
    load_ = AdHost::Get().StartLoad(
        NETWORK, AdKind::Rewarded, [this](bool filled, const std::string& error) {
            load_ = 0;
            loaded_ = filled;
            if (filled)
                Raise(life_, [this] { OnAdLoaded.Raise(); });
            else
                Raise(life_, [this, error] { OnAdFailedToLoad.Raise(error); });
        });
}

void RewardBasedVideoAd::Show() {
    if (!loaded_) return;
    bool shown = AdHost::Get().ShowFullScreen(NETWORK, AdKind::Rewarded, [this](ShowEnd end) {
        // The object lives as long as the host that runs this.
        if (end == ShowEnd::Finished)
            Raise(life_, [this] { OnAdRewarded.Raise(Reward{"coins", 1}); });
        // Raised for every ending: a finished video gives OnAdRewarded and then OnAdClosed, a
        // closed or skipped one OnAdClosed alone.
        Raise(life_, [this] { OnAdClosed.Raise(); });
    });
    if (!shown) return;
    loaded_ = false;
    Raise(life_, [this] { OnAdOpening.Raise(); });
    Raise(life_, [this] { OnAdStarted.Raise(); });
}

}  // namespace sdk::ads::first

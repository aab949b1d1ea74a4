/*
 * Turns AdHost outcomes into callbacks that run in the frame hook of the game object an ad is
 * registered with. A completion updates the ad's state at once but only queues the handler, on a
 * component added to that object when first needed. Queued calls carry a weak life token, so
 * disposing of an ad silences those still waiting. Without a living registered object the callback
 * is dropped, though the load still counts.
 */
#include "sdk/ads/SecondNetwork.h"

#include <deque>

#include "engine/scene/Component.h"
#include "sdk/ads/AdHost.h"

namespace sdk::ads::second {
namespace {

constexpr const char* NETWORK = "facebook";
// An offset this far down is below any phone screen.
constexpr double OFF_SCREEN = 2000;

// Added to an ad's host object: the callbacks queued for it run in its frame hook.
class HostCallbacks : public engine::Component {
  public:
    void Post(std::weak_ptr<int> alive, std::function<void()> call) {
        queue_.push_back({std::move(alive), std::move(call)});
    }
    void Update() override {
        // An empty deque still allocates, so nothing is built on the frames without callbacks.
        if (queue_.empty()) return;
        // Takes the whole queue first: a handler may post again, for example by showing another
        // ad, and that call waits for a later Update instead of changing the list being walked.
        // The token is tested just before each call, so a handler that disposes of an ad also
        // silences that ad's later entries in this batch.
        std::deque<Pending> now;
        now.swap(queue_);
        for (Pending& p : now)
            if (p.alive.lock()) p.call();
    }

  private:
    struct Pending {
        std::weak_ptr<int> alive;
        std::function<void()> call;
    };
    std::deque<Pending> queue_;
};

void Post(const engine::Ref<engine::GameObject>& host, const std::shared_ptr<int>& life,
          std::function<void()> call) {
    engine::GameObject* o = host.Get();
    if (!o || !life) return;
    // Ads registered with the same object share one queue, so their callbacks run in the order
    // posted.
    auto* callbacks = o->GetComponent<HostCallbacks>();
    if (!callbacks) callbacks = &o->AddComponent<HostCallbacks>();
    callbacks->Post(life, std::move(call));
}

}  // namespace

void AdSettings::AddTestDevice(const std::string& deviceId) {
    AdHost::Get().AddTestDevice(NETWORK, deviceId);
}

// ---- Banner view ----

AdView::AdView(std::string placementId, AdSize) : placement_(std::move(placementId)) {
    strip_ = AdHost::Get().CreateBanner(NETWORK);
}

AdView::~AdView() {
    Dispose();
}

void AdView::Register(engine::GameObject& host) {
    // Read when a callback is posted, not when the load starts, so registering after LoadAd still
    // works if it happens before the load finishes.
    host_ = &host;
}

void AdView::LoadAd() {
    if (!life_) return;
    // Only the newest load may report; the id of the earlier one is cleared here.
    AdHost::Release(load_);
    load_ = AdHost::Get().StartLoad(
        NETWORK, AdKind::Banner, [this](bool filled, const std::string& error) {
            load_ = 0;
            loaded_ = filled;
            if (filled)
                Post(host_, life_, [this] { CallHandler(AdViewDidLoad); });
            else
                Post(host_, life_, [this, error] { CallHandler(AdViewDidFailWithError, error); });
        });
}

bool AdView::Show(AdPosition position) {
    // A loaded banner stays off screen until a Show call places it; before a filled load, or after
    // Dispose, nothing moves.
    if (!loaded_ || !life_) return false;
    AdHost::Get().PlaceBanner(strip_,
                              position == AdPosition::TOP ? BannerPlace::Top : BannerPlace::Bottom);
    return true;
}

bool AdView::Show(double y) {
    if (!loaded_ || !life_) return false;
    // The offset only chooses between two places: 100 puts the strip at the top edge, 2000 or more
    // hides it. Hiding this way needs a loaded ad too.
    AdHost::Get().PlaceBanner(strip_, y >= OFF_SCREEN ? BannerPlace::Hidden : BannerPlace::Top);
    return true;
}

void AdView::Dispose() {
    if (!life_) return;
    // Expires the callbacks already queued, and makes a second Dispose, such as the destructor's,
    // return early.
    life_.reset();
    loaded_ = false;
    AdHost::Release(load_, &strip_);
}

// ---- Full-screen ad ----

InterstitialAd::InterstitialAd(std::string placementId) : placement_(std::move(placementId)) {}

InterstitialAd::~InterstitialAd() {
    Dispose();
}

void InterstitialAd::Register(engine::GameObject& host) {
    host_ = &host;
}

void InterstitialAd::LoadAd() {
    if (!life_) return;
    AdHost::Release(load_);
    load_ = AdHost::Get().StartLoad(
        NETWORK, AdKind::Interstitial, [this](bool filled, const std::string& error) {
            load_ = 0;
            loaded_ = filled;
            if (filled)
                Post(host_, life_, [this] { CallHandler(InterstitialAdDidLoad); });
            else
                Post(host_, life_,
                     [this, error] { CallHandler(InterstitialAdDidFailWithError, error); });
        });
}

bool InterstitialAd::IsValid() const {
    return loaded_ && life_;
}

bool InterstitialAd::Show() {
    if (!IsValid()) return false;
    // Dispose does not take a shown ad off the screen, so the completion can outlive this object
    // and must test the token before it touches `host_` or `life_`.
    std::weak_ptr<int> alive = life_;
    bool shown =
        AdHost::Get().ShowFullScreen(NETWORK, AdKind::Interstitial, [this, alive](ShowEnd) {
            if (alive.lock()) Post(host_, life_, [this] { CallHandler(InterstitialAdDidClose); });
        });
    // When another ad holds the screen, this one stays loaded and can be shown later.
    if (shown) loaded_ = false;
    return shown;
}

void InterstitialAd::Dispose() {
    if (!life_) return;
    life_.reset();
    loaded_ = false;
    AdHost::Release(load_);
}

}  // namespace sdk::ads::second

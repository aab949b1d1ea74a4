/*
 * Simulates ad networks inside the game: timers complete loads, a full-screen layer plays
 * interstitial and rewarded ads, and plain strips serve as banners. Get finds or creates the
 * single host, while Find only looks. StartLoad queues a request that Update completes once due.
 * ShowFullScreen freezes game time until the timer, the Close button or an automation answer ends
 * the ad through EndFullScreen. Deadlines use unscaled time, so they keep running during that
 * freeze.
 */
#include "sdk/ads/AdHost.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/automation/Events.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"

namespace sdk::ads {
namespace {

// Over every game canvas.
constexpr int LAYER_ORDER = 1000;
// A standard phone banner, 50 of 360 device-independent points, on the 720-wide canvas.
constexpr float BANNER_HEIGHT = 100;
constexpr engine::Color LAYER_COLOR = engine::Color::Bytes(0x1B, 0x1E, 0x2E);
constexpr engine::Color BANNER_COLOR = engine::Color::Bytes(0xF4, 0xF1, 0xE6);
constexpr engine::Color BANNER_INK = engine::Color::Bytes(0x2B, 0x2D, 0x42);
constexpr engine::Color ACCENT = engine::Color::Bytes(0xFF, 0xC9, 0x3C);

// A handle rather than a pointer, so it reads as absent once the host has been destroyed.
engine::Ref<AdHost>& Cached() {
    static engine::Ref<AdHost> host;
    return host;
}

// A stable seed per network, so a run's fill decisions do not depend on the game's draws.
uint64_t SeedOf(const std::string& network) {
    uint64_t h = 1469598103934665603ull;
    // Each byte is mixed in by xor and multiply, with overflow wrapping as unsigned arithmetic
    // defines. Reading unsigned char keeps bytes above 127 from being sign-extended, so the seed
    // does not depend on the platform's char type.
    for (unsigned char c : network) h = (h ^ c) * 1099511628211ull;
    return h;
}

const char* KindTitle(AdKind kind) {
    switch (kind) {
        case AdKind::Banner:
            return "Banner";
        case AdKind::Interstitial:
            return "Interstitial";
        case AdKind::Rewarded:
            return "Rewarded video";
    }
    return "";
}

}  // namespace

std::string DisplayName(const std::string& network) {
    // By slot in the mediation's order lists: a simulated network shows no maker's name.
    if (network == "admob") return "network 1";
    if (network == "facebook") return "network 2";
    if (network == "video") return "network 3";
    // A network outside the list shows under its own name.
    return network;
}

AdHost* AdHost::Find() {
    return Cached().Get();
}

// Uses Find so that cleaning up does not create a host. Zero means nothing is held, and both ids
// are zeroed even when the host is already gone, which makes a second call harmless; strip may be
// null for callers without a banner.
void AdHost::Release(int& load, int* strip) {
    if (AdHost* host = Find()) {
        if (load) host->CancelLoad(load);
        if (strip && *strip) host->DestroyBanner(*strip);
    }
    load = 0;
    if (strip) *strip = 0;
}

AdHost& AdHost::Get() {
    if (AdHost* host = Cached().Get()) return *host;
    engine::World& world = engine::World::Current();
    // Adopts a host already in the world before making one, so the cache being empty does not lead
    // to a second host.
    AdHost* found = world.FindComponent<AdHost>();
    if (!found) {
        engine::GameObject& o = world.CreateObject("AdNetworks");
        // Pending loads and banners belong to the host, so it has to outlive scene changes.
        world.DontDestroyOnLoad(o);
        found = &o.AddComponent<AdHost>();
    }
    Cached() = engine::Ref<AdHost>(found);
    return *found;
}

void AdHost::Awake() {
    engine::Ref<AdHost> self(this);
    // The answerer sits in a global slot; through the handle it returns false once the host is
    // gone.
    engine::AdAutomation::SetAnswerer([self](engine::AdAnswer answer) {
        AdHost* host = self.Get();
        return host && host->Answer(answer);
    });
    answererInstalled_ = true;
}

void AdHost::OnDestroy() {
    if (answererInstalled_) engine::AdAutomation::SetAnswerer(nullptr);
    // Clears the cache only if it points here, so destroying a different host leaves the current
    // one in place.
    if (Cached().Get() == this) Cached() = nullptr;
}

int AdHost::StartLoad(const std::string& network, AdKind kind, LoadDone done) {
    KindSettings s = ReadKindSettings(network, kind);
    int id = nextId_++;
    // The settings read here fix only the delay; whether the load fills is decided when it falls
    // due.
    loads_[id] = {network, kind, engine::Time::UnscaledTime() + s.loadSeconds, std::move(done)};
    return id;
}

void AdHost::CancelLoad(int id) {
    // Erasing a queued load drops its callback uncalled; an id that is not queued is ignored.
    loads_.erase(id);
}

bool AdHost::Fills(const std::string& network, const KindSettings& s) {
    // Counts every decided load for this key, failed ones included. With failFirst = 2, the first
    // two loads fail and the third goes on to the fill rate.
    int seen = loadsSeen_[network]++;
    if (seen < s.failFirst) return false;
    if (s.fillRate >= 1) return true;
    if (s.fillRate <= 0) return false;
    // The generator is created once per key and then continues its sequence, so the same order of
    // loads repeats the same outcomes. With a fill rate of 0.3, a draw of 0.25 fills and 0.3 does
    // not.
    auto [it, fresh] = draws_.try_emplace(network, SeedOf(network));
    std::uniform_real_distribution<double> draw(0.0, 1.0);
    return draw(it->second) < s.fillRate;
}

void AdHost::FinishDueLoads(double now) {
    // A completion may start or cancel loads; take the due ones out first.
    std::vector<Load> due;
    for (auto it = loads_.begin(); it != loads_.end();) {
        if (it->second.due <= now) {
            due.push_back(std::move(it->second));
            it = loads_.erase(it);
        } else {
            ++it;
        }
    }
    for (Load& l : due) {
        // Read again on completion, so settings changed while the load was waiting take effect.
        KindSettings s = ReadKindSettings(l.network, l.kind);
        // The key joins network and kind, giving each pair its own failure count and its own
        // draws.
        bool filled = Fills(l.network + "/" + KindName(l.kind), s);
        l.done(filled, filled ? std::string() : s.error);
    }
}

void AdHost::Update() {
    double now = engine::Time::UnscaledTime();
    // Runs before the check for a shown ad, so loads also complete while one covers the game.
    FinishDueLoads(now);
    if (!shown_) return;
    // A negative end time marks an ad without a timer, which stays until it is answered or closed.
    if (shown_->ends >= 0 && now >= shown_->ends) {
        EndFullScreen(ShowEnd::Finished);
        return;
    }
    RefreshCountdown(now);
}

bool AdHost::ShowFullScreen(const std::string& network, AdKind kind, ShowDone done) {
    // Only one ad is shown at a time; a refused call returns false and never runs its callback.
    if (shown_) return false;
    KindSettings s = ReadKindSettings(network, kind);
    double now = engine::Time::UnscaledTime();
    shown_ = Shown{network, kind, s.showSeconds < 0 ? -1 : now + s.showSeconds, std::move(done)};
    // The app is covered, as a phone's would be by the ad's own screen: the game stands still.
    frozenFrom_ = engine::Time::TimeScale();
    engine::Time::SetTimeScale(0);
    ShowLayer(*shown_);
    RefreshCountdown(now);
    return true;
}

bool AdHost::EndFullScreen(ShowEnd end) {
    if (!shown_) return false;
    // The ad is moved out and shown_ cleared before the callback runs, so the callback can show
    // the next ad. The time scale is also restored first; otherwise that next ad would record 0 as
    // the scale to return to.
    Shown ad = std::move(*shown_);
    shown_.reset();
    if (auto* layer = layer_.Get()) layer->SetActive(false);
    // Unless the game set a time scale of its own meanwhile.
    if (engine::Time::TimeScale() == 0) engine::Time::SetTimeScale(frozenFrom_);
    if (ad.done) ad.done(end);
    return true;
}

bool AdHost::Answer(engine::AdAnswer answer) {
    if (!shown_) return false;
    // Indexed by the answer's numeric value, so the order must match AdAnswer. The event is
    // emitted before the ad ends because shown_ still holds the network's name.
    const char* names[] = {"finish", "close", "skip"};
    if (engine::Events::Enabled())
        engine::Events::Emit(
            "ad", {{"answer", names[static_cast<int>(answer)]}, {"network", shown_->network}});
    switch (answer) {
        case engine::AdAnswer::Finish:
            return EndFullScreen(ShowEnd::Finished);
        case engine::AdAnswer::Close:
            return EndFullScreen(ShowEnd::Closed);
        case engine::AdAnswer::Skip:
            return EndFullScreen(ShowEnd::Skipped);
    }
    return false;
}

void AdHost::DumpState(nlohmann::json& out) const {
    out["shown"] =
        shown_ ? nlohmann::json{{"network", shown_->network}, {"kind", KindName(shown_->kind)}}
               : nlohmann::json(nullptr);
    out["loads"] = loads_.size();
    // Indexed by BannerPlace, so the order must follow that enumeration.
    const char* places[] = {"top", "bottom", "hidden"};
    nlohmann::json& banners = out["banners"] = nlohmann::json::array();
    for (auto& [id, b] : banners_)
        banners.push_back({{"network", b.network}, {"place", places[static_cast<int>(b.place)]}});
}

void AdHost::BuildLayer() {
    // Built on first use and then kept; later ads and banners reuse the same objects.
    if (canvas_) return;
    engine::World& world = gameObject().world();
    engine::Canvas& canvas = engine::UI::CreateCanvas(world, "AdLayer", 720, LAYER_ORDER);
    world.DontDestroyOnLoad(canvas.gameObject());
    canvas_ = &canvas.gameObject();
    engine::GameObject& root = canvas.gameObject();
    // Banners stand at the screen's very edge (over a phone's home bar), not above the game's
    // safe area, where they would cover the car; a shown ad covers the whole screen.
    engine::GameObject& edges = engine::UI::CreateObject(root, "Banners");
    edges.GetComponent<engine::RectTransform>()->Stretch();
    edges.GetComponent<engine::RectTransform>()->bleed = true;
    bannerArea_ = &edges;
    engine::Image& panel = engine::UI::CreatePanel(root, "TestAd", LAYER_COLOR, true);
    panel.gameObject().GetComponent<engine::RectTransform>()->bleed = true;
    engine::GameObject& layer = panel.gameObject();
    layer_ = &layer;
    title_ =
        &engine::UI::CreateText(layer, "Network", "", 72, {{0.5f, 0.5f}, {0, 220}, {680, 130}});
    kind_ = &engine::UI::CreateText(layer, "Kind", "", 48, {{0.5f, 0.5f}, {0, 110}, {660, 70}});
    countdown_ = &engine::UI::CreateText(layer, "Countdown", "", 160,
                                         {{0.5f, 0.5f}, {0, -80}, {400, 200}}, ACCENT);
    hint_ = &engine::UI::CreateText(layer, "Hint", "", 36, {{0.5f, 0.5f}, {0, -230}, {660, 60}});
    hint_->wrap = true;
    engine::Button& close = engine::UI::CreateButton(layer, "Close", "CloseAd", nullptr,
                                                     {{1, 1}, {-30, -40}, {200, 80}}, "Close", 40);
    close.gameObject().GetComponent<engine::Image>()->color =
        engine::Color::Bytes(0x3A, 0x3F, 0x78);
    engine::Ref<AdHost> self(this);
    close.onClick.AddListener([self] {
        if (AdHost* host = self.Get()) host->EndFullScreen(ShowEnd::Closed);
    });
    // The layer starts hidden, because a banner alone also triggers this build.
    layer.SetActive(false);
}

void AdHost::ShowLayer(const Shown& ad) {
    BuildLayer();
    title_->text = "Test ad · " + DisplayName(ad.network);
    kind_->text = KindTitle(ad.kind);
    layer_->SetActive(true);
    engine::UI::BringToFront(*layer_);
}

void AdHost::RefreshCountdown(double now) {
    if (!shown_ || !countdown_) return;
    bool rewarded = shown_->kind == AdKind::Rewarded;
    if (shown_->ends < 0) {
        countdown_->text = "";
        hint_->text = rewarded ? "Waiting for an answer: watch to the end to earn the reward"
                               : "Waiting for an answer";
        return;
    }
    // Rounded up, so 4.2 s left reads 5 and the display reaches 0 only when the time is up. The
    // max keeps a late frame from showing a negative number.
    int left = static_cast<int>(std::ceil(std::max(0.0, shown_->ends - now)));
    countdown_->text = std::to_string(left);
    hint_->text = rewarded ? "Reward in " + std::to_string(left) + " s. Close now and you get none"
                           : "Closes in " + std::to_string(left) + " s";
}

int AdHost::CreateBanner(const std::string& network) {
    // The banner's parent, bannerArea_, exists only after this call.
    BuildLayer();
    // Loads and banners draw from the same counter, so their ids do not overlap.
    int id = nextId_++;
    Banner& b = banners_[id];
    b.network = network;
    engine::Image& strip = engine::UI::CreateImage(
        *bannerArea_, "Banner", nullptr, {{0.5f, 0}, {0, 0}, {720, BANNER_HEIGHT}}, BANNER_COLOR);
    engine::Image& badge = engine::UI::CreateImage(strip.gameObject(), "Badge", nullptr,
                                                   {{0, 0.5f}, {24, 0}, {64, 40}}, ACCENT);
    badge.raycastTarget = false;
    engine::UI::CreateText(badge.gameObject(), "Text", "AD", 26, {{0.5f, 0.5f}, {0, 0}, {64, 40}},
                           BANNER_INK);
    engine::UI::CreateText(strip.gameObject(), "Text", "Test banner · " + DisplayName(network), 40,
                           {{0.5f, 0.5f}, {20, 0}, {600, BANNER_HEIGHT}}, BANNER_INK);
    b.strip = &strip.gameObject();
    LayoutBanner(b);
    // Banners lie under the full-screen layer.
    if (auto* layer = layer_.Get()) engine::UI::BringToFront(*layer);
    return id;
}

void AdHost::LayoutBanner(Banner& b) {
    engine::GameObject* strip = b.strip.Get();
    if (!strip) return;
    // The strip object is kept while hidden, so the banner can return without being rebuilt.
    strip->SetActive(b.place != BannerPlace::Hidden);
    // The value is the vertical anchor: 1 for the top edge, 0 for the bottom. A hidden banner also
    // gets 0, which has no visible effect while it is inactive.
    float y = b.place == BannerPlace::Top ? 1.0f : 0.0f;
    strip->GetComponent<engine::RectTransform>()->Place({0.5f, y}, {0, 0}, {720, BANNER_HEIGHT});
}

void AdHost::PlaceBanner(int id, BannerPlace place) {
    auto it = banners_.find(id);
    if (it == banners_.end()) return;
    it->second.place = place;
    LayoutBanner(it->second);
}

void AdHost::DestroyBanner(int id) {
    auto it = banners_.find(id);
    if (it == banners_.end()) return;
    // The strip may already be gone; the record is erased either way, after which the id reads as
    // Hidden.
    if (auto* strip = it->second.strip.Get()) gameObject().world().Destroy(*strip);
    banners_.erase(it);
}

BannerPlace AdHost::BannerAt(int id) const {
    auto it = banners_.find(id);
    return it == banners_.end() ? BannerPlace::Hidden : it->second.place;
}

void AdHost::AddTestDevice(const std::string& network, const std::string& id) {
    // The first id for a network creates its list; repeated ids are kept as separate entries.
    testDevices_[network].push_back(id);
}

std::vector<std::string> AdHost::TestDevices(const std::string& network) const {
    // Looks up with find because indexing would add an empty entry; the caller receives a copy.
    auto it = testDevices_.find(network);
    return it == testDevices_.end() ? std::vector<std::string>{} : it->second;
}

}  // namespace sdk::ads

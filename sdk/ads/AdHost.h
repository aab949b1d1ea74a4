#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/automation/AdAutomation.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "sdk/ads/AdSettings.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace sdk::ads {

/// How a full-screen ad left the screen: its countdown ran out (a rewarded ad has earned its
/// reward), or the viewer closed or skipped it first.
enum class ShowEnd { Finished, Closed, Skipped };

/// Where a banner strip is: at the top or bottom edge of the screen, or off it.
enum class BannerPlace { Top, Bottom, Hidden };

/// The machinery behind the three simulated ad networks, one per world (created on first use on
/// a root object that survives scene loads). It keeps time with the unscaled clock, so loads
/// finish and countdowns run while the time scale is 0, and decides every load's outcome from
/// the network's KindSettings and its own seeded draw, so headless runs repeat exactly.
///
/// It draws what a phone would: a shown ad is a full-screen test-ad layer (the network by its slot,
/// kind, a countdown and a close control) over the game that takes its input, and freezes the
/// game's time scale while it is up; a banner is a strip at the top or bottom edge. Headless,
/// script "ad" steps answer the ad on screen (engine::AdAutomation): finish, close or skip.
///
/// Completions run on the main thread inside this component's frame hook; the network
/// front-ends (FirstNetwork.h, SecondNetwork.h, ThirdNetwork.h) pass them on as their SDKs do.
class AdHost : public engine::Component {
  public:
    using LoadDone = std::function<void(bool filled, const std::string& error)>;
    using ShowDone = std::function<void(ShowEnd end)>;

    /// The host of the current world, created when missing.
    static AdHost& Get();
    /// The host of the current world, or nullptr when there is none yet (never creates one;
    /// for clean-up paths).
    static AdHost* Find();

    /// Starts a load of `kind` at `network`; `done` runs when it finishes. Returns its id.
    int StartLoad(const std::string& network, AdKind kind, LoadDone done);
    /// Forgets a load; its completion never runs. Unknown ids are ignored.
    void CancelLoad(int id);

    /// Loads under way.
    int loads() const { return static_cast<int>(loads_.size()); }
    /// True while a full-screen ad is on screen.
    bool FullScreenShown() const { return shown_.has_value(); }
    /// Puts a full-screen ad of `kind` from `network` on screen; false (and `done` dropped)
    /// when one is already up. `done` runs when it leaves.
    bool ShowFullScreen(const std::string& network, AdKind kind, ShowDone done);
    /// Ends the ad on screen as `end`; false when none is up (automation and the close control).
    bool EndFullScreen(ShowEnd end);

    /// A new banner strip of `network`, hidden. Returns its id.
    int CreateBanner(const std::string& network);
    /// Moves banner `id` to `place`.
    void PlaceBanner(int id, BannerPlace place);
    /// Removes banner `id`.
    void DestroyBanner(int id);
    /// What a network's ad object leaves at the current host when it is disposed of: its load
    /// under way `load` (whose completion then never runs) and, with `strip`, its banner strip.
    /// Both ids are cleared; with no host left (the world went first) there is nothing to end.
    static void Release(int& load, int* strip = nullptr);
    /// Where banner `id` is; Hidden for an unknown id.
    BannerPlace BannerAt(int id) const;

    /// Records a test device registered with `network` (kept for the run).
    void AddTestDevice(const std::string& network, const std::string& id);
    /// The test devices registered with `network`, oldest first.
    std::vector<std::string> TestDevices(const std::string& network) const;

    /// Per-world state of one network's SDK, kept as long as the host (made by `make` when
    /// missing).
    template <class T, class Make>
    T& State(const char* name, Make make) {
        std::shared_ptr<void>& slot = states_[name];
        if (!slot) slot = make();
        return *static_cast<T*>(slot.get());
    }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    std::string_view TypeName() const override { return "AdNetworks"; }
    /// `shown`: the network and kind of the ad on screen, or null; `loads`: loads under way.
    void DumpState(nlohmann::json& out) const override;

  private:
    struct Load {
        std::string network;
        AdKind kind;
        double due;
        LoadDone done;
    };
    struct Shown {
        std::string network;
        AdKind kind;
        double ends;  // unscaled time; below 0: until answered
        ShowDone done;
    };
    struct Banner {
        std::string network;
        BannerPlace place = BannerPlace::Hidden;
        engine::Ref<engine::GameObject> strip;
    };

    bool Fills(const std::string& network, const KindSettings& s);
    void FinishDueLoads(double now);
    void BuildLayer();
    void ShowLayer(const Shown& ad);
    void RefreshCountdown(double now);
    void LayoutBanner(Banner& b);
    bool Answer(engine::AdAnswer answer);

    int nextId_ = 1;
    std::map<int, Load> loads_;
    std::optional<Shown> shown_;
    std::map<int, Banner> banners_;
    std::map<std::string, int> loadsSeen_;  // per network and kind: loads finished so far
    std::map<std::string, std::mt19937_64> draws_;
    std::map<std::string, std::vector<std::string>> testDevices_;
    float frozenFrom_ = 1;  // the time scale before the ad froze the game
    engine::Ref<engine::GameObject> canvas_;
    engine::Ref<engine::GameObject> bannerArea_;  // the screen's whole area, for the banners
    engine::Ref<engine::GameObject> layer_;
    engine::Ref<engine::Text> title_;
    engine::Ref<engine::Text> kind_;
    engine::Ref<engine::Text> countdown_;
    engine::Ref<engine::Text> hint_;
    bool answererInstalled_ = false;
    std::map<std::string, std::shared_ptr<void>> states_;
};

/// How a network's test ads and banners name it: by its slot in the order lists ("network 2").
std::string DisplayName(const std::string& network);

/// Runs an ad object's event handler through a copy of it, since the handler may dispose of
/// its ad (and of itself with it); an empty handler does nothing.
template <class F, class... Args>
void CallHandler(F handler, Args&&... args) {
    if (handler) handler(std::forward<Args>(args)...);
}

}  // namespace sdk::ads

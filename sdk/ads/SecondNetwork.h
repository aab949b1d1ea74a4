#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/GameObject.h"

/// The second ad network's SDK (banner views and full-screen ads), simulated over AdHost as
/// network "facebook". Calls come from the main thread; callbacks are delivered through the
/// host scene object an ad is registered with (one frame hook later, on the main thread), so an
/// ad without a live host raises none. A disposed ad raises nothing more.
namespace sdk::ads::second {

/// Process-wide settings.
class AdSettings {
  public:
    /// Registers a device that gets test ads.
    static void AddTestDevice(const std::string& deviceId);
};

enum class AdSize { BANNER_HEIGHT_50 };
enum class AdPosition { TOP, BOTTOM };

/// A banner view. Loaded, it stays off screen until shown.
class AdView {
  public:
    AdView(std::string placementId, AdSize size);
    ~AdView();
    AdView(const AdView&) = delete;
    AdView& operator=(const AdView&) = delete;

    /// Binds the view to the scene object through which its callbacks arrive.
    void Register(engine::GameObject& host);
    void LoadAd();
    /// Shows the loaded view at the top or bottom edge; false when it has not loaded.
    bool Show(AdPosition position);
    /// Shows the loaded view `y` points below the top edge; an offset past the screen puts it
    /// out of sight. False when it has not loaded.
    bool Show(double y);
    void Dispose();

    std::function<void()> AdViewDidLoad;
    std::function<void(std::string error)> AdViewDidFailWithError;
    std::function<void()> AdViewWillLogImpression;
    std::function<void()> AdViewDidClick;

    const std::string& placementId() const { return placement_; }

  private:
    std::string placement_;
    engine::Ref<engine::GameObject> host_;
    int strip_ = 0;
    int load_ = 0;
    bool loaded_ = false;
    std::shared_ptr<int> life_ = std::make_shared<int>();
};

/// A full-screen ad.
class InterstitialAd {
  public:
    explicit InterstitialAd(std::string placementId);
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    void Register(engine::GameObject& host);
    void LoadAd();
    /// True when loaded and not yet shown.
    bool IsValid() const;
    /// Shows the loaded ad; false when it cannot.
    bool Show();
    void Dispose();

    std::function<void()> InterstitialAdDidLoad;
    std::function<void(std::string error)> InterstitialAdDidFailWithError;
    std::function<void()> InterstitialAdDidClose;
    std::function<void()> InterstitialAdWillLogImpression;
    std::function<void()> InterstitialAdDidClick;

    const std::string& placementId() const { return placement_; }

  private:
    std::string placement_;
    engine::Ref<engine::GameObject> host_;
    int load_ = 0;
    bool loaded_ = false;
    std::shared_ptr<int> life_ = std::make_shared<int>();
};

}  // namespace sdk::ads::second

#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

/// The first ad network's SDK (banner, interstitial, rewarded video), simulated over AdHost as
/// network "admob". Calls come from the main thread; every event is raised on the SDK's own
/// event thread, never the main thread, so a listener must hand it over before acting on it.
/// An event of an object that has been destroyed is not raised.
namespace sdk::ads::first {

/// A list of handlers that can be attached and detached, raised in the order attached.
template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;
    /// Attaches `h`; returns the token that detaches it.
    int Add(Handler h) {
        handlers_[next_] = std::move(h);
        return next_++;
    }
    /// Detaches the handler of `token` (unknown tokens are ignored).
    void Remove(int token) { handlers_.erase(token); }
    /// Number of attached handlers.
    size_t Count() const { return handlers_.size(); }
    /// Calls every attached handler (SDK side).
    void Raise(Args... args) {
        auto copy = handlers_;
        for (auto& [token, h] : copy) h(args...);
    }

  private:
    std::map<int, Handler> handlers_;
    int next_ = 1;
};

/// Process-wide switches.
class MobileAds {
  public:
    /// Pause the app while it is in the background; has an effect only on iOS.
    static void SetiOSAppPauseOnBackground(bool pause);
    /// Initialises the SDK with the application id.
    static void Initialize(const std::string& appId);
    /// The application id given to Initialize; empty before it.
    static std::string AppId();
};

/// What a load asks for; a named test device gets test ads.
struct AdRequest {
    std::vector<std::string> testDevices;
};

/// Builds an AdRequest.
class AdRequestBuilder {
  public:
    AdRequestBuilder& AddTestDevice(std::string id) {
        request_.testDevices.push_back(std::move(id));
        return *this;
    }
    AdRequest Build() const { return request_; }

  private:
    AdRequest request_;
};

enum class AdPosition { Top, Bottom };

/// A banner size in device-independent points.
struct AdSize {
    int width = 320;
    int height = 50;
    /// The standard banner, 320 × 50.
    static AdSize Banner() { return {}; }
};

/// The reward a rewarded video reports.
struct Reward {
    std::string type;
    double amount = 0;
};

/// A banner at the top or bottom of the screen. It shows itself when loaded unless hidden.
class BannerView {
  public:
    BannerView(std::string adUnitId, AdSize size, AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    /// Removes the banner; its events stop.
    void Destroy();

    std::function<void()> OnAdLoaded;
    std::function<void(std::string error)> OnAdFailedToLoad;
    std::function<void()> OnAdOpening;
    std::function<void()> OnAdClosed;
    std::function<void()> OnAdLeavingApplication;

    const std::string& adUnitId() const { return unit_; }
    AdPosition position() const { return position_; }

  private:
    void Place();
    std::string unit_;
    AdPosition position_;
    int strip_ = 0;
    int load_ = 0;
    bool loaded_ = false;
    bool visible_ = true;
    std::shared_ptr<int> life_ = std::make_shared<int>();
};

/// A full-screen interstitial.
class InterstitialAd {
  public:
    explicit InterstitialAd(std::string adUnitId);
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const;
    void Show();
    void Destroy();

    std::function<void()> OnAdLoaded;
    std::function<void(std::string error)> OnAdFailedToLoad;
    std::function<void()> OnAdOpening;
    std::function<void()> OnAdClosed;
    std::function<void()> OnAdLeavingApplication;

  private:
    std::string unit_;
    int load_ = 0;
    bool loaded_ = false;
    bool destroyed_ = false;
    std::shared_ptr<int> life_ = std::make_shared<int>();
};

/// The one rewarded-video object of the process (of the world, here): handlers are attached
/// and detached, a load names its ad unit.
class RewardBasedVideoAd {
  public:
    static RewardBasedVideoAd& Instance();

    /// Loads a video; does nothing while one is loading or loaded.
    void LoadAd(const AdRequest& request, const std::string& adUnitId);
    bool IsLoaded() const { return loaded_; }
    /// Expires when the object is gone (with its world).
    std::weak_ptr<int> lifetime() const { return life_; }
    /// Shows the loaded video (nothing when none is loaded).
    void Show();

    Event<> OnAdLoaded;
    Event<std::string> OnAdFailedToLoad;
    Event<> OnAdOpening;
    Event<> OnAdStarted;
    Event<Reward> OnAdRewarded;
    Event<> OnAdClosed;
    Event<> OnAdLeavingApplication;

    ~RewardBasedVideoAd();

  private:
    int load_ = 0;
    bool loaded_ = false;
    std::shared_ptr<int> life_ = std::make_shared<int>();
};

}  // namespace sdk::ads::first

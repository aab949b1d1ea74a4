#pragma once
#include <functional>
#include <string>

/// The third, video-only ad network's SDK, simulated over AdHost as network "video". Once
/// initialised it loads its placements by itself and loads each again after it is shown or
/// after a failed load; the app only asks whether a placement is ready and shows it. Result
/// callbacks run on the main thread. `"adNetworks": {"video": {"supported": false}}` in the
/// settings plays a platform the SDK does not support.
namespace sdk::ads::third {

enum class ShowResult { Finished, Skipped, Failed };

struct ShowOptions {
    std::function<void(ShowResult result)> resultCallback;
};

class Advertisement {
  public:
    /// The placement set up for this game at the network.
    static constexpr const char* PLACEMENT = "rewardedVideo";

    /// Whether the SDK runs on this platform.
    static bool isSupported();
    /// Whether Initialize has run.
    static bool isInitialized();
    /// Starts the SDK for `gameId`; test mode asks for test ads. Starts loading the placements.
    static void Initialize(const std::string& gameId, bool testMode);
    /// Whether `placementId` has a video ready (never while another ad is on screen).
    static bool IsReady(const std::string& placementId);
    /// Shows `placementId`; the result callback says how it ended (Failed at once when the
    /// placement is not ready).
    static void Show(const std::string& placementId, ShowOptions options);
};

}  // namespace sdk::ads::third

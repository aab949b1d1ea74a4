#pragma once
#include <string>
#include <string_view>

namespace sdk::ads {

/// The kinds of ad a simulated network serves.
enum class AdKind { Banner, Interstitial, Rewarded };

/// How one simulated network behaves for one kind of ad. Read from the build settings:
///
///     "adNetworks": {"admob": {"interstitial": {"loadSeconds": 2, "fillRate": 0.5}}, ...}
///
/// with networks "admob", "facebook", "video" and kinds "banner", "interstitial", "rewarded".
/// `"adsTestFill": true` changes the defaults for every network: loads finish at once, a
/// rewarded ad stays on screen until it is answered and an interstitial closes at once.
struct KindSettings {
    double loadSeconds = 1;         ///< unscaled seconds from a load to its outcome
    double fillRate = 1;            ///< share of loads that get an ad, 0 to 1
    int failFirst = 0;              ///< this many first loads fail whatever the fill rate
    double showSeconds = 5;         ///< countdown of a shown ad; below 0: until it is answered
    std::string error = "No fill";  ///< the error text of a failed load
};

/// The settings of `kind` at `network`, from engine::Settings (a malformed member keeps its
/// default and logs one line). Main thread only.
KindSettings ReadKindSettings(std::string_view network, AdKind kind);

/// The settings' name of `kind`: "banner", "interstitial", "rewarded".
const char* KindName(AdKind kind);

}  // namespace sdk::ads

/*
 * Keeps rewarded-video placements filled without the app asking for loads. Initialize starts the
 * first load, a finished load marks the placement ready or starts another, and the end of a show
 * loads again. The state is held by AdHost under the network's name and is fetched through State()
 * at each use, also inside the callbacks.
 */
#include "sdk/ads/ThirdNetwork.h"

#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/Settings.h"
#include "sdk/ads/AdHost.h"

namespace sdk::ads::third {
namespace {

constexpr const char* NETWORK = "video";

// A nonzero load is one in progress; ready means a video is waiting. Load starts nothing while
// either is set.
struct Placement {
    int load = 0;
    bool ready = false;
};

struct Sdk {
    bool initialized = false;
    bool testMode = false;
    std::string gameId;
    std::map<std::string, Placement> placements;
};

Sdk& State() {
    return AdHost::Get().State<Sdk>(NETWORK, [] { return std::make_shared<Sdk>(); });
}

void Load(const std::string& placement) {
    Placement& p = State().placements[placement];
    if (p.load || p.ready) return;
    p.load = AdHost::Get().StartLoad(NETWORK, AdKind::Rewarded,
                                     [placement](bool filled, const std::string&) {
                                         // The entry is looked up again by name, so the callback
                                         // keeps no reference into the state.
                                         Placement& q = State().placements[placement];
                                         // This must be zeroed before the retry below, or the
                                         // guard at the top of Load would end it.
                                         q.load = 0;
                                         q.ready = filled;
                                         // The SDK keeps trying until it has a video.
                                         if (!filled) Load(placement);
                                     });
}

}  // namespace

bool Advertisement::isSupported() {
    const nlohmann::json& all = engine::Settings::Json();
    const nlohmann::json* flag = nullptr;
    if (auto n = all.find("adNetworks"); n != all.end() && n->is_object())
        if (auto v = n->find(NETWORK); v != n->end() && v->is_object())
            if (auto s = v->find("supported"); s != v->end()) flag = &*s;
    // Just a boolean false switches the network off; an absent flag or a value of another type,
    // such as 0, counts as supported.
    return !flag || !flag->is_boolean() || flag->get<bool>();
}

bool Advertisement::isInitialized() {
    return State().initialized;
}

void Advertisement::Initialize(const std::string& gameId, bool testMode) {
    Sdk& s = State();
    // A repeated call keeps the first game id and mode. On an unsupported platform initialized
    // stays false, and so does IsReady.
    if (s.initialized || !isSupported()) return;
    s.initialized = true;
    s.gameId = gameId;
    s.testMode = testMode;
    Load(PLACEMENT);
}

bool Advertisement::IsReady(const std::string& placementId) {
    Sdk& s = State();
    // find, unlike operator[], adds no entry for an unknown placement.
    auto it = s.placements.find(placementId);
    return s.initialized && it != s.placements.end() && it->second.ready &&
           !AdHost::Get().FullScreenShown();
}

void Advertisement::Show(const std::string& placementId, ShowOptions options) {
    auto result = options.resultCallback;
    if (!IsReady(placementId)) {
        if (result) result(ShowResult::Failed);
        return;
    }
    // Cleared before the show, because Load in the end callback returns at once while ready is
    // set.
    State().placements[placementId].ready = false;
    AdHost::Get().ShowFullScreen(NETWORK, AdKind::Rewarded, [placementId, result](ShowEnd end) {
        Load(placementId);
        if (result) result(end == ShowEnd::Finished ? ShowResult::Finished : ShowResult::Skipped);
    });
}

}  // namespace sdk::ads::third

/*
 * Builds the settings of one network and kind in layers: the struct's defaults, then the test-fill
 * switch, then the members found under "adNetworks". It keeps no state, and a missing level
 * returns what the earlier layers gave.
 */
#include "sdk/ads/AdSettings.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace sdk::ads {
namespace {

using nlohmann::json;

// `out` comes in holding the fallback and is written only for a number within lo and hi, both
// included. A missing member is silent; a bad one is logged.
void Number(const json& from, const char* name, double& out, double lo, double hi) {
    auto it = from.find(name);
    if (it == from.end()) return;
    if (!it->is_number() || it->get<double>() < lo || it->get<double>() > hi) {
        engine::Log(std::string("ads: setting \"") + name + "\" is out of range; using " +
                    std::to_string(out));
        return;
    }
    out = it->get<double>();
}

}  // namespace

const char* KindName(AdKind kind) {
    switch (kind) {
        case AdKind::Banner:
            return "banner";
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::Rewarded:
            return "rewarded";
    }
    return "?";
}

KindSettings ReadKindSettings(std::string_view network, AdKind kind) {
    KindSettings s;
    const json& all = engine::Settings::Json();
    auto fill = all.find("adsTestFill");
    if (fill != all.end() && fill->is_boolean() && fill->get<bool>()) {
        // Set before the network's own members are read, so those still override it.
        s.loadSeconds = 0;
        s.showSeconds = kind == AdKind::Rewarded ? -1 : 0;
    }
    auto nets = all.find("adNetworks");
    if (nets == all.end() || !nets->is_object()) return s;
    auto net = nets->find(network);
    if (net == nets->end() || !net->is_object()) return s;
    auto k = net->find(KindName(kind));
    if (k == net->end() || !k->is_object()) return s;
    Number(*k, "loadSeconds", s.loadSeconds, 0, 1e6);
    Number(*k, "fillRate", s.fillRate, 0, 1);
    Number(*k, "showSeconds", s.showSeconds, -1, 1e6);
    // Number works on doubles, so the count passes through one: 2.7 becomes 2, and the upper bound
    // keeps the cast within int.
    double failFirst = s.failFirst;
    Number(*k, "failFirst", failFirst, 0, 1e6);
    s.failFirst = static_cast<int>(failFirst);
    auto err = k->find("error");
    if (err != k->end() && err->is_string()) s.error = err->get<std::string>();
    return s;
}

}  // namespace sdk::ads

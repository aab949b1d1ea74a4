/*
 * Gathers the state of a world into one JSON object. BuildStateDump gets one component per type
 * name from NamedComponents, lets each write its own state and labels, then adds the stored
 * preferences, converted by PrefValueJson.
 */
#include "app/automation/StateDump.h"

#include <map>
#include <string>

#include "engine/core/Numbers.h"
#include "engine/scene/World.h"

namespace app {
namespace {

// Picks the component dumped for each name: the first active one, else the first live one.
std::map<std::string, const engine::Component*, std::less<>> NamedComponents(
    const engine::World& world) {
    // The map copies the names but holds plain pointers, so use it only while the world's
    // components live.
    std::map<std::string, const engine::Component*, std::less<>> chosen;
    for (const engine::Component* c : world.components()) {
        if (c->gameObject().IsDestroying()) continue;
        std::string_view name = c->TypeName();
        if (name.empty()) continue;
        // With inactive A, then active B and C under one name, A is stored first, B replaces it,
        // and C changes nothing because B is active.
        auto it = chosen.find(name);
        if (it == chosen.end())
            chosen.emplace(std::string(name), c);
        else if (!it->second->gameObject().activeInHierarchy() &&
                 c->gameObject().activeInHierarchy())
            it->second = c;
    }
    return chosen;
}

}  // namespace

nlohmann::json PrefValueJson(const engine::PrefEntry& entry) {
    switch (entry.kind) {
        case engine::PrefKind::Int:
            return entry.intValue;
        case engine::PrefKind::Float: {
            // The shortest text that reads back as the same float, as a double: 0.1f → 0.1.
            double d = 0;
            // A plain cast of 0.1f would show up as 0.10000000149011612.
            engine::Numbers::ParseDouble(engine::Numbers::ShortestText(entry.floatValue), d);
            return d;
        }
        case engine::PrefKind::String:
            return entry.stringValue;
    }
    return nullptr;
}

nlohmann::json BuildStateDump(const engine::World& world, const engine::PrefStore* prefs) {
    nlohmann::json out = nlohmann::json::object();
    nlohmann::json labels = nlohmann::json::object();
    for (auto& [name, component] : NamedComponents(world)) {
        nlohmann::json state = nlohmann::json::object();
        component->DumpState(state);
        out[name] = std::move(state);
        nlohmann::json text = nlohmann::json::object();
        component->DumpLabels(text);
        if (!text.empty()) labels[name] = std::move(text);
    }
    // Set after the components, so "labels" and "prefs" would replace the state of a component
    // type with either name.
    out["labels"] = std::move(labels);
    nlohmann::json stored = nlohmann::json::object();
    if (prefs)
        for (const auto& entry : prefs->All()) stored[entry.key] = PrefValueJson(entry);
    out["prefs"] = std::move(stored);
    return out;
}

}  // namespace app

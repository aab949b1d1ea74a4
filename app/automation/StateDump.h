#pragma once
#include <nlohmann/json.hpp>

#include "engine/prefs/PrefStore.h"

namespace engine {
class World;
}

namespace app {

/// A stored preference's value as JSON: a number for ints and floats (a float in its shortest
/// decimal form, 0.1f as 0.1), a string for strings.
nlohmann::json PrefValueJson(const engine::PrefEntry& entry);

/// The `--dump-state` object: a member per named component class (every live component whose
/// TypeName() is non-empty, from its DumpState; when several share a name, the first active one,
/// else the first), "labels" with each such class's DumpLabels (classes with labels only), and
/// "prefs" with every stored key and its value (`prefs` may be nullptr: an empty object).
nlohmann::json BuildStateDump(const engine::World& world, const engine::PrefStore* prefs);

}  // namespace app

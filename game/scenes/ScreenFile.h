#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "game/scenes/SceneJson.h"

/// Building the screens' controls from "scene/screens.json": each item names its kind, its
/// place, its look and, for a button, the operation it calls (bound through ScreenOperations).
/// The code that builds a screen keeps the behaviour: it finds the items by name and wires
/// them. docs/scene-files.md describes the items.
namespace ScreenFile {

/// Numbers a screen's places may name, worked out by the code for the current screen ("rowCenter"
/// in `"at": [0, "rowCenter"]`, or "rowCenter+20" / "rowCenter-20").
using Values = std::vector<std::pair<std::string, float>>;

/// The object of screens.json that describes `screen` (an empty object when absent, logged).
SceneJson::Reader Screen(std::string_view screen);

/// A placement read from `anchor`, `at` and `size` (missing members keep engine::Placement's).
engine::Placement ReadPlacement(const SceneJson::Reader& r, const Values& values = {});

/// Builds every entry of the array `r[key]` under `parent`, in order (later ones drawn on top).
/// A button whose operation is in none of ScreenOperations' tables stays unbound and is logged,
/// unless its operation is one of `boundByCode` (the caller wires it).
void BuildItems(engine::GameObject& parent, const SceneJson::Reader& r, const Values& values = {},
                const std::vector<std::string_view>& boundByCode = {},
                std::string_view key = "items");

/// Logs that the object at `path` under `root` lacks `what`.
void Missing(const engine::GameObject& root, std::string_view path, std::string_view what);

/// The object at `path` under `root`. A file that lost it gets a hidden empty stand-in (logged),
/// so the session keeps working with a control that never shows.
engine::GameObject& Need(engine::GameObject& root, std::string_view path);

/// The component T of the object at `path` under `root`; a stand-in as above when absent.
template <class T>
T& Need(engine::GameObject& root, std::string_view path) {
    engine::GameObject& o = Need(root, path);
    if (T* c = o.GetComponent<T>()) return *c;
    Missing(root, path, "the component the screen needs");
    return o.AddComponent<T>();
}

}  // namespace ScreenFile

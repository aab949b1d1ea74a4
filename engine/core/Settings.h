#pragma once
#include <nlohmann/json.hpp>

namespace engine {

/// The build's settings as one JSON object: `assets/config.json` with the members of the
/// `--config` file laid over it, set by the app at start-up before any game code runs. The
/// game's build constants read their values from here. Main thread only.
class Settings {
  public:
    /// The merged settings object (an empty object until the app sets it).
    static const nlohmann::json& Json();
    /// Replaces the settings; anything but an object is stored as an empty object.
    static void SetJson(nlohmann::json settings);
    /// A number that changes with every SetJson, so a reader that reports a mistake once can
    /// report it again for new settings.
    static unsigned Generation();
};

}  // namespace engine

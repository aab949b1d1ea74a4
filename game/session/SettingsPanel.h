#pragma once
#include <string_view>

#include "engine/scene/GameObject.h"
#include "game/core/Singleton.h"

namespace engine {
class Slider;
}

/// The menu's small settings panel: a music and an effect volume slider bound to the audio
/// manager. Opened by the gear button (ShowSettings), closed by its close button and by the
/// back key (HideSettings).
class SettingsPanel : public Singleton<SettingsPanel> {
  public:
    /// The panel object that is shown and hidden.
    engine::Ref<engine::GameObject> panelSettings;
    /// Music volume, 0 to 1.
    engine::Ref<engine::Slider> sliderMusic;
    /// Effect volume, 0 to 1.
    engine::Ref<engine::Slider> sliderEffect;

    /// Shows the panel with the sliders at the audio manager's current volumes.
    void ShowSettings();
    /// Hides the panel.
    void HideSettings();
    /// True while the panel is shown.
    bool IsShown() const;

    void Start() override;
    std::string_view TypeName() const override { return "SettingsPanel"; }
    void DumpState(nlohmann::json& out) const override;

  private:
    void RefreshSliders();
};

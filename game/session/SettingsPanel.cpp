/*
 * Binds two volume sliders to the audio manager and shows or hides their panel. Slider changes go
 * straight to the manager, and RefreshSliders carries values the other way, at Start and before
 * each showing.
 */
#include "game/session/SettingsPanel.h"

#include <nlohmann/json.hpp>

#include "engine/scene/Fields.h"
#include "engine/ui/Slider.h"
#include "game/audio/AudioManager.h"
#include "game/audio/Sounds.h"
#include "game/core/Screens.h"

void SettingsPanel::Start() {
    // The manager outlives this scene, so the listeners look it up on each change.
    if (auto* s = sliderMusic.Get())
        s->onValueChanged.AddListener([](float v) {
            if (auto* am = AudioManager::Instance()) am->SetMusicVolume(v);
        });
    if (auto* s = sliderEffect.Get())
        s->onValueChanged.AddListener([](float v) {
            if (auto* am = AudioManager::Instance()) am->SetEffectVolume(v);
        });
    RefreshSliders();
}

void SettingsPanel::RefreshSliders() {
    auto* am = AudioManager::Instance();
    if (!am) return;
    // Set without notification, so displaying a volume does not send it back to the manager as a
    // change.
    if (auto* s = sliderMusic.Get()) s->SetValueWithoutNotify(am->GetMusicVolume());
    if (auto* s = sliderEffect.Get()) s->SetValueWithoutNotify(am->GetEffectVolume());
}

void SettingsPanel::ShowSettings() {
    PlaySound("ClickButton");
    // Refreshed before the panel appears, since the volumes may have changed since Start.
    RefreshSliders();
    ShowScreen(panelSettings, true);
}

void SettingsPanel::HideSettings() {
    // Closing a hidden panel makes no click sound.
    if (!IsShown()) return;
    PlaySound("ClickButton");
    ShowScreen(panelSettings, false);
}

bool SettingsPanel::IsShown() const {
    return panelSettings && panelSettings->activeInHierarchy();
}

void SettingsPanel::DumpState(nlohmann::json& out) const {
    out["shown"] = IsShown();
    engine::DumpFields(out, *this, VX_FIELDS(SettingsPanel, sliderMusic, sliderEffect),
                       SliderValue);
}

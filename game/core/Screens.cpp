/*
 * Helpers through which game code changes UI objects by handle. Each resolves its handle first;
 * when that yields nothing, setters do nothing and getters return an empty or zero value, so
 * callers need no checks of their own. Activation goes through ShowScreen, which also emits the
 * event, and UpdateScreen filters out repeated states before calling it.
 */
#include "game/core/Screens.h"

#include <nlohmann/json.hpp>

#include "engine/automation/Events.h"
#include "engine/core/Numbers.h"

#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

void ShowScreen(const engine::Ref<engine::GameObject>& screen, bool shown) {
    engine::GameObject* obj = screen.Get();
    if (!obj) return;
    obj->SetActive(shown);
    // The event's JSON is built only while automation listens.
    if (engine::Events::Enabled())
        engine::Events::Emit("screen", {{"object", obj->name()}, {"shown", shown}});
}

void UpdateScreen(const engine::Ref<engine::GameObject>& screen, bool shown) {
    engine::GameObject* obj = screen.Get();
    if (obj && obj->activeSelf() != shown) ShowScreen(screen, shown);
}

void SetLabel(const engine::Ref<engine::Text>& label, std::string text) {
    if (auto* t = label.Get()) t->text = std::move(text);
}
void SetLabelNumber(const engine::Ref<engine::Text>& label, long long value) {
    if (auto* t = label.Get()) engine::Numbers::AssignInteger(t->text, value);
}
std::string LabelText(const engine::Ref<engine::Text>& label) {
    auto* t = label.Get();
    return t ? t->text : std::string();
}
engine::Ref<engine::GameObject> LabelObject(const engine::Ref<engine::Text>& label) {
    auto* t = label.Get();
    // Points at the object owning the text component, so hiding it hides that whole object.
    return t ? engine::Ref<engine::GameObject>(&t->gameObject()) : nullptr;
}
void SetSliderValue(const engine::Ref<engine::Slider>& slider, float value) {
    if (auto* s = slider.Get()) s->SetValue(value);
}
float SliderValue(const engine::Ref<engine::Slider>& slider) {
    auto* s = slider.Get();
    return s ? s->value() : 0.0f;
}
void SetFillAmount(const engine::Ref<engine::Image>& image, float amount) {
    if (auto* i = image.Get()) i->fillAmount = amount;
}

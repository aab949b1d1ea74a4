/*
 * Keeps one pressed flag, set and cleared by the pointer handlers, and derives the look from it in
 * RefreshVisual. Update repeats that derivation, so outside changes to `interactable` or the
 * colours show without any notification.
 */
#include "engine/ui/Button.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"

namespace engine {

void Button::Start() {
    if (!targetGraphic) targetGraphic = gameObject().GetComponent<Graphic>();
    RefreshVisual();
}

void Button::Update() {
    RefreshVisual();
}

void Button::OnDisable() {
    pressed_ = false;
    RefreshVisual();
}

void Button::RefreshVisual() {
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    bool down = pressed_ && interactable;
    // Not interactable wins over pressed, so a button switched off mid-press shows the disabled
    // tint.
    g->SetStateTint(!interactable ? disabledColor : down ? pressedColor : normalColor);
    if (auto* image = dynamic_cast<Image*>(g))
        image->overrideSprite = down ? pressedSprite : nullptr;
}

void Button::OnPointerDown(const PointerEvent&) {
    pressed_ = true;
    RefreshVisual();
}

void Button::OnPointerUp(const PointerEvent&) {
    pressed_ = false;
    RefreshVisual();
}

void Button::OnPointerClick(const PointerEvent&) {
    Click();
}

void Button::Click() {
    if (interactable) onClick.Invoke();
}

}  // namespace engine

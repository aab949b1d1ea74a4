/*
 * Converts a value in a range to anchor positions, and a pointer position back to a value.
 * SetValueWithoutNotify is where the value is clamped, stored and shown; SetValue wraps it to
 * signal changes. Update repeats the visual step, so edits to the public limits show without a
 * call.
 */
#include "engine/ui/Slider.h"

namespace engine {

float Slider::normalizedValue() const {
    float range = maxValue - minValue;
    // Reversed limits work too: from 10 down to 0, value 4 gives (4 - 10) / -10 = 0.6.
    return range != 0 ? Clamp((value_ - minValue) / range, 0, 1) : 0;
}

void Slider::SetValueWithoutNotify(float v) {
    float lo = minValue < maxValue ? minValue : maxValue,
          hi = minValue < maxValue ? maxValue : minValue;
    value_ = Clamp(v, lo, hi);
    UpdateVisuals();
}

void Slider::SetValue(float v) {
    float before = value_;
    SetValueWithoutNotify(v);
    // Compares after clamping, so pushing past an end already reached fires nothing.
    if (value_ != before) onValueChanged.Invoke(value_);
}

void Slider::Start() {
    UpdateVisuals();
}
void Slider::Update() {
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    float t = normalizedValue();
    // Called every frame: only a changed value moves anything.
    if (RectTransform* fill = fillRect.Get()) {
        Vec2 lo{0, fill->anchorMin().y}, hi{t, fill->anchorMax().y};
        if (lo != fill->anchorMin() || hi != fill->anchorMax()) {
            fill->SetAnchors(lo, hi);
            fill->Apply();
        }
    }
    if (RectTransform* knob = handleRect.Get()) {
        Vec2 lo{t, knob->anchorMin().y}, hi{t, knob->anchorMax().y};
        if (lo != knob->anchorMin() || hi != knob->anchorMax()) {
            knob->SetAnchors(lo, hi);
            knob->Apply();
        }
    }
}

void Slider::SetFromPointer(Vec2 screen) {
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) return;
    UiRect r = rt->rect();
    // A bar without width would divide by zero below.
    if (r.width <= 0) return;
    float t = Clamp((rt->ScreenToLocal(screen).x - r.x) / r.width, 0, 1);
    SetValue(minValue + t * (maxValue - minValue));
}

void Slider::OnPointerDown(const PointerEvent& e) {
    SetFromPointer(e.position);
}
void Slider::OnDrag(const PointerEvent& e) {
    SetFromPointer(e.position);
}

}  // namespace engine

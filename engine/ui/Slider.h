#pragma once
#include "engine/scene/GameObject.h"
#include "engine/ui/PointerTarget.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Signal.h"

namespace engine {

/// A horizontal bar from `minValue` (left) to `maxValue` (right), 0..1 by default. The fill
/// rectangle's right anchor and the knob's anchors follow the value. When interactable, a press
/// or drag on it sets the value from the finger's position; onValueChanged fires on each change.
class Slider : public PointerTarget {
  public:
    Ref<RectTransform> fillRect;    ///< stretched from the left edge to the value
    Ref<RectTransform> handleRect;  ///< the knob, anchored at the value
    float minValue = 0;
    float maxValue = 1;
    bool interactable = true;
    Signal<float> onValueChanged;

    float value() const { return value_; }
    /// Sets the value (clamped) and fires onValueChanged when it changed.
    void SetValue(float v);
    /// Sets the value (clamped) without firing onValueChanged.
    void SetValueWithoutNotify(float v);
    /// The value as 0..1 of the range.
    float normalizedValue() const;

    bool HandlesPress() const override { return true; }
    bool HandlesDrag() const override { return true; }
    bool UsesDragThreshold() const override { return false; }
    bool IsInteractable() const override { return interactable; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void Start() override;
    void Update() override;

  private:
    void SetFromPointer(Vec2 screen);
    void UpdateVisuals();
    float value_ = 0;
};

}  // namespace engine

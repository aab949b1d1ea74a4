#pragma once
#include <memory>
#include <string>

#include "engine/render/Color.h"
#include "engine/render/Sprite.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerTarget.h"
#include "engine/ui/Signal.h"

namespace engine {

/// A control that clicks when a press that began on it is released over it. While pressed its
/// target graphic (the object's first Graphic unless set) is tinted `pressedColor` or shows
/// `pressedSprite`; when not interactable it is tinted `disabledColor` and ignores presses.
/// `operation` names the public game operation it is bound to, for automation taps.
class Button : public PointerTarget {
  public:
    std::string operation;
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    std::shared_ptr<Sprite> pressedSprite;  ///< shown while pressed, if the target is an Image
    Signal<> onClick;

    Button() = default;
    explicit Button(std::string op) : operation(std::move(op)) {}

    /// Fires the click as a release over the button would (automation taps use it).
    void Click();
    bool pressed() const { return pressed_; }

    bool HandlesPress() const override { return true; }
    bool IsInteractable() const override { return interactable; }
    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    void OnPointerClick(const PointerEvent&) override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

  private:
    void RefreshVisual();
    bool pressed_ = false;
};

}  // namespace engine

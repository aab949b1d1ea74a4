#pragma once
#include "engine/render/Color.h"
#include "engine/scene/Component.h"

namespace engine {

class RectTransform;
struct UiDrawState;

/// Something drawn on a canvas inside its object's RectTransform (added with the graphic when
/// missing). A shown graphic with `raycastTarget` set catches touches: the topmost one under a
/// finger gets the press (and the nearest control at or above it handles it).
class Graphic : public Component {
  public:
    Color color;
    bool raycastTarget = true;

    /// The object's RectTransform.
    RectTransform& rectTransform();
    /// The colour actually drawn: `color` times the tint a control puts on it.
    Color DrawColor() const { return color * stateTint_; }
    /// Set by controls (pressed, disabled); multiplies `color`.
    void SetStateTint(Color tint) { stateTint_ = tint; }
    /// True when the graphic is drawn and can be hit (active, enabled, not being destroyed).
    bool IsShown() const;

    void Awake() override;
    /// Draws the graphic (backend side).
    virtual void Draw(UiDrawState& state) = 0;

  private:
    RectTransform* rect_ = nullptr;
    Color stateTint_;
};

}  // namespace engine

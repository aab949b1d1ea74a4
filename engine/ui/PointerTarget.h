#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Math.h"

namespace engine {

/// One finger's event as the UI sees it; positions in screen pixels (origin bottom left).
struct PointerEvent {
    Vec2 position;
    Vec2 pressPosition;
    Vec2 delta;  ///< movement since the previous event of this press
    int fingerId = 0;
};

/// A UI component that handles the press or the drag of a finger. A press goes to the nearest
/// handler at or above the topmost raycast target under the finger; a drag, once the finger has
/// moved past a small threshold, to the nearest drag handler (which then takes the press away
/// from a button below it, so dragging a strip of buttons clicks none).
class PointerTarget : public Component {
  public:
    /// Receives OnPointerDown / Up / Click.
    virtual bool HandlesPress() const { return false; }
    /// Receives OnBeginDrag / OnDrag / OnEndDrag.
    virtual bool HandlesDrag() const { return false; }
    /// False: the drag starts at the first movement (sliders).
    virtual bool UsesDragThreshold() const { return true; }
    /// A handler that is not interactable is skipped (the press goes further up).
    virtual bool IsInteractable() const { return true; }

    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    /// Released over the control it was pressed on.
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}
};

}  // namespace engine

#pragma once
#include "engine/scene/GameObject.h"
#include "engine/ui/PointerTarget.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Signal.h"

namespace engine {

/// A strip dragged sideways (the car shop carousel). The finger's drag is caught anywhere on the
/// strip's area (its own raycast target or any child's); while dragging, `content` (when set
/// and `moveContent`) follows the finger horizontally. onBeginDrag and onEndDrag mark the drag;
/// onDrag gets the horizontal movement in the content's parent units (canvas units).
class DragStrip : public PointerTarget {
  public:
    Ref<RectTransform> content;
    bool moveContent = true;
    Signal<> onBeginDrag;
    Signal<float> onDrag;
    Signal<> onEndDrag;

    bool dragging() const { return dragging_; }

    bool HandlesDrag() const override { return true; }
    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;
    void OnDisable() override;

  private:
    bool dragging_ = false;
};

/// Clips the drawing (and the touches) of an object's children to its rectangle.
class RectMask : public Component {};

/// A clipped panel whose `content` child scrolls vertically or horizontally under the finger,
/// kept within bounds: content smaller than the panel rests at its start (top or left).
class ScrollPanel : public PointerTarget {
  public:
    Ref<RectTransform> content;
    bool vertical = true;
    Signal<Vec2> onScroll;  ///< the content's new anchored position

    bool HandlesDrag() const override { return true; }
    void Awake() override;
    void OnDrag(const PointerEvent& e) override;
    void Update() override;
    /// Puts the content back within bounds.
    void Clamp();
};

/// Stacks the active children of its object one after another (top to bottom, or left to
/// right), each keeping its own size; with `fitContent` the object's own size along the axis
/// grows to hold them (scroll panel contents).
/// The layout arranges them again when the object or a stacked child reports a change (shown,
/// hidden, resized, moved in or out); after changing a setting below once the object was laid
/// out, call MarkChanged on its RectTransform.
class LayoutGroup : public Component {
  public:
    bool vertical = true;
    float spacing = 10;
    float padding = 0;  ///< before the first and after the last child
    bool fitContent = true;

    /// Places the children now (the layout calls it when the group's object is laid out).
    void Arrange();
};

}  // namespace engine

#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Math.h"

namespace engine {

/// An axis-aligned rectangle in some local space (canvas units unless said otherwise).
struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;  ///< x, y: the lower left corner
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax(); }
};

/// The layout of a UI object inside its parent's rectangle, in canvas units (y up):
/// `anchorMin`/`anchorMax` (0..1 of the parent) pick a reference point or, when they differ, a
/// stretched area; `sizeDelta` is the size (added to the stretched area); the object's `pivot`
/// (0..1 of its own rect) sits `anchoredPosition` away from the reference point.
/// The layout writes the object's Transform local position (the canvas root is scaled to
/// pixels, so world positions of UI objects are screen pixels, origin bottom left). Moving the
/// Transform directly (or reparenting with the world position kept) is adopted back into
/// `anchoredPosition`.
///
/// The setters report a change: the object and what depends on it (its subtree; a parent that
/// stacks its children) are laid out again at the UI's next layout, and nothing else is. Moving
/// the object (SetAnchoredPosition) places it at once and changes nothing below it.
class RectTransform : public Component {
  public:
    ~RectTransform() override;

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    /// Both anchors at once.
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 v);
    void SetSizeDelta(Vec2 v);
    /// A backdrop (a dim, a full-screen ad): stretched over a parent that fills the screen's
    /// safe area, it reaches on past it to the screen's edges. The canvas keeps its size and
    /// offset at what the safe insets ask for.
    bool bleed = false;

    /// The pivot's offset from the anchor reference point (canvas units).
    Vec2 anchoredPosition();
    /// Moves the object (its Transform follows at once).
    void SetAnchoredPosition(Vec2 position);
    /// Sets both anchors to `anchor` with the pivot there too, at `position` from it, sized `size`.
    void Place(Vec2 anchor, Vec2 position, Vec2 size);
    /// Fills the parent, inset by `left`, `bottom`, `right`, `top` canvas units.
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

    /// The rectangle's size in its own local units.
    Vec2 Size();
    /// The rectangle in local units, relative to the pivot.
    UiRect rect();
    /// The RectTransform of the parent object, or nullptr at a root (a canvas).
    RectTransform* parentRect();

    /// Writes the Transform's local position from the layout (adopting a direct move first).
    void Apply();
    /// Apply for a caller that already knows the parent's rectangle (`parent`, nullptr when the
    /// parent has no RectTransform); returns this object's own rectangle, for its children.
    /// The canvas lays its tree out top down with it, so no level re-reads the levels above.
    UiRect ApplyIn(const UiRect* parent);
    /// Discards a direct move of the Transform and re-applies `anchoredPosition` (used after
    /// copying a template, whose copy is placed by world position).
    void ReapplyLayout();

    /// A subtree shown again (or a stacked child hidden) asks the UI for a fresh layout of it
    /// before its next hit test.
    void OnEnable() override;
    void OnDisable() override;
    void OnParentChanged() override;

    /// Asks for a layout of this object's subtree (and of a stacking parent) at the UI's next
    /// layout. The setters call it; a component whose own settings shape the layout does too.
    void MarkChanged();
    /// True while a layout of this object is pending.
    bool layoutPending() const { return pending_; }
    /// Lays out this object and its shown subtree now, when it is shown on a shown canvas (the
    /// canvas root: the whole canvas).
    void LayoutSubtree();
    /// Lays out the shown part of the tree under `o`, top down: `rect` is o's rectangle
    /// (nullptr when o has none). A hidden subtree keeps its last layout until shown again.
    static void LayoutChildren(GameObject& o, const UiRect* rect);

    /// The rectangle's corners in screen pixels (lower left, upper left, upper right, lower right).
    void GetWorldCorners(Vec2 out[4]);
    /// The rectangle's centre in screen pixels.
    Vec2 WorldCenter();
    /// Screen pixels → this rectangle's local units.
    Vec2 ScreenToLocal(Vec2 screen);
    /// True when the screen point lies inside the rectangle.
    bool ContainsScreenPoint(Vec2 screen);

  private:
    friend class UI;
    friend class Canvas;
    Vec2 ReferencePoint();
    Vec2 ReferencePointIn(const UiRect* parent) const;
    void ApplyAt(Vec2 ref);
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
    Vec2 anchoredPosition_{};
    Vec2 lastLocal_{};
    bool written_ = false;
    ObjectId parentId_{};
    RectTransform* parentRect_ = nullptr;
    bool pending_ = false;  // to be laid out at the UI's next layout
    bool queued_ = false;   // in the UI's list (a full canvas layout may have cleared pending_)
    void Queue();
};

}  // namespace engine

/*
 * Turns pointer drags into movement of UI content and lines up children in a row or column. Both
 * drag handlers divide the pointer's movement by the scale of the content's parent, so content
 * keeps up with the pointer on a scaled canvas. DragStrip moves freely and reports the drag to its
 * listeners, while ScrollPanel passes each move through Clamp, as it does every Update.
 * LayoutGroup works apart from them, when Arrange is called.
 */
#include "engine/ui/DragStrip.h"

#include <algorithm>

namespace engine {
namespace {
float ParentScale(RectTransform& rt, bool x) {
    GameObject* parent = rt.gameObject().parent();
    Vec3 s = parent ? parent->transform().LossyScale() : Vec3{1, 1, 1};
    float v = x ? s.x : s.y;
    // Callers divide by this, so a parent scaled to 0 counts as 1.
    return v != 0 ? v : 1;
}
}  // namespace

void DragStrip::OnBeginDrag(const PointerEvent&) {
    dragging_ = true;
    onBeginDrag.Invoke();
}

void DragStrip::OnDrag(const PointerEvent& e) {
    RectTransform* rt = content.Get();
    // With a parent scale of 2, a movement of 30 becomes 15. Without content the listeners get the
    // raw movement.
    float dx = rt ? e.delta.x / ParentScale(*rt, true) : e.delta.x;
    if (rt && moveContent) {
        Vec2 p = rt->anchoredPosition();
        rt->SetAnchoredPosition({p.x + dx, p.y});
    }
    onDrag.Invoke(dx);
}

void DragStrip::OnEndDrag(const PointerEvent&) {
    // Cleared before the listeners run, so one that disables the strip does not make OnDisable end
    // the drag a second time.
    dragging_ = false;
    onEndDrag.Invoke();
}

void DragStrip::OnDisable() {
    // A strip hidden mid-drag ends its drag so its listener is not left dragging.
    if (dragging_) {
        dragging_ = false;
        onEndDrag.Invoke();
    }
}

void ScrollPanel::Awake() {
    if (!gameObject().GetComponent<RectMask>()) gameObject().AddComponent<RectMask>();
}

void ScrollPanel::OnDrag(const PointerEvent& e) {
    RectTransform* rt = content.Get();
    if (!rt) return;
    Vec2 p = rt->anchoredPosition();
    if (vertical)
        p.y += e.delta.y / ParentScale(*rt, false);
    else
        p.x += e.delta.x / ParentScale(*rt, true);
    rt->SetAnchoredPosition(p);
    // Runs before the signal, so listeners receive the position after limiting.
    Clamp();
    onScroll.Invoke(rt->anchoredPosition());
}

void ScrollPanel::Update() {
    Clamp();
}

void ScrollPanel::Clamp() {
    RectTransform* rt = content.Get();
    auto* self = gameObject().GetComponent<RectTransform>();
    // The comparison needs a direct child: only then are the content's local position and the
    // panel's own rectangle in the same coordinates.
    if (!rt || !self || rt->gameObject().parent() != &gameObject()) return;
    UiRect view = self->rect();
    UiRect c = rt->rect();
    Vec3 lp = rt->transform().LocalPosition();
    Vec2 p = rt->anchoredPosition();
    if (vertical) {
        float top = lp.y + c.yMax(), bottom = lp.y + c.y;
        float shift = view.yMax() - top;  // rest at the top
        // Taller content may move only while it covers the view. For a view of 0 to 100 and
        // content from -220 to 80, the limits are 20 and 220, so it shifts up by 20. The height
        // test also keeps the lower limit below the upper one, as std::clamp requires.
        if (c.height > view.height) shift = std::clamp(0.0f, view.yMax() - top, view.y - bottom);
        p.y += shift;
    } else {
        float left = lp.x + c.x, right = lp.x + c.xMax();
        float shift = view.x - left;  // rest at the left
        if (c.width > view.width) shift = std::clamp(0.0f, view.xMax() - right, view.x - left);
        p.x += shift;
    }
    rt->SetAnchoredPosition(p);
}

void LayoutGroup::Arrange() {
    auto* self = gameObject().GetComponent<RectTransform>();
    if (!self) return;
    float at = padding;
    bool any = false;
    for (GameObject* child : gameObject().children()) {
        if (!child->activeSelf()) continue;
        auto* rt = child->GetComponent<RectTransform>();
        if (!rt) continue;
        Vec2 size = rt->sizeDelta();
        // Spacing goes only between placed children. With padding 10, spacing 5 and heights 40 and
        // 60, the tops lie at -10 and -55 and `at` ends at 125.
        if (any) at += spacing;
        any = true;
        if (vertical) {
            rt->SetAnchors({0.5f, 1}, {0.5f, 1});
            rt->SetPivot({0.5f, 1});
            rt->SetAnchoredPosition({0, -at});
            at += size.y;
        } else {
            rt->SetAnchors({0, 0.5f}, {0, 0.5f});
            rt->SetPivot({0, 0.5f});
            rt->SetAnchoredPosition({at, 0});
            at += size.x;
        }
    }
    at += padding;
    if (!fitContent) return;
    Vec2 size = self->sizeDelta();
    Vec2 stretch = self->anchorMax() - self->anchorMin();
    Vec2 parent = self->parentRect() ? self->parentRect()->Size() : Vec2{};
    // sizeDelta is added to the stretched share of the parent, so that share is taken off: 125 in
    // a fully stretched parent of 400 gives -275.
    if (vertical)
        size.y = at - stretch.y * parent.y;
    else
        size.x = at - stretch.x * parent.x;
    self->SetSizeDelta(size);
}

}  // namespace engine

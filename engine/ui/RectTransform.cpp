/*
 * Computes where a UI object sits in its parent and keeps that in step with its Transform. Setters
 * that alter the shape store the value and queue the object with the UI; SetAnchoredPosition
 * writes the Transform at once. A layout walks top down, handing each child its parent's rectangle
 * through ApplyIn. Both paths end in ApplyAt, which uses `written_` and `lastLocal_` to tell its
 * own last write from a direct move of the Transform.
 */
#include "engine/ui/RectTransform.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DragStrip.h"
#include "engine/ui/UI.h"

namespace engine {

// The UI's list was given this object itself, so an entry must not outlive it.
RectTransform::~RectTransform() {
    if (queued_) UI::ForgetPending(*this);
}

// ApplyIn clears `pending_` but leaves `queued_` set. A change after that only raises `pending_`
// again, so the object is not added to the list twice.
void RectTransform::Queue() {
    pending_ = true;
    if (queued_) return;
    queued_ = true;
    UI::AddPending(*this);
}

void RectTransform::SetAnchorMin(Vec2 v) {
    if (v == anchorMin_) return;
    anchorMin_ = v;
    MarkChanged();
}

void RectTransform::SetAnchorMax(Vec2 v) {
    if (v == anchorMax_) return;
    anchorMax_ = v;
    MarkChanged();
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    SetAnchorMin(min);
    SetAnchorMax(max);
}

void RectTransform::SetPivot(Vec2 v) {
    if (v == pivot_) return;
    pivot_ = v;
    MarkChanged();
}

void RectTransform::SetSizeDelta(Vec2 v) {
    if (v == sizeDelta_) return;
    sizeDelta_ = v;
    MarkChanged();
}

namespace {
// A parent that stacks its children places them by their sizes and shown state.
RectTransform* StackingParent(RectTransform& rt) {
    RectTransform* p = rt.parentRect();
    return p && p->gameObject().GetComponent<LayoutGroup>() ? p : nullptr;
}
}  // namespace

void RectTransform::MarkChanged() {
    Queue();
    if (RectTransform* p = StackingParent(*this)) p->Queue();
}

// The lookup is cached under the parent's id and repeated only when that id differs. Without a
// parent the cache is left as it was, still naming the previous one.
RectTransform* RectTransform::parentRect() {
    GameObject* parent = gameObject().parent();
    if (!parent) return nullptr;
    if (parent->id() != parentId_) {
        parentId_ = parent->id();
        parentRect_ = parent->GetComponent<RectTransform>();
    }
    return parentRect_;
}

// Recurses up to the root, whose size is its sizeDelta. In a parent 400 wide, anchors 0 and 1 with
// a sizeDelta of -20 give 380.
Vec2 RectTransform::Size() {
    RectTransform* p = parentRect();
    if (!p) return sizeDelta_;
    Vec2 ps = p->Size();
    return {sizeDelta_.x + (anchorMax_.x - anchorMin_.x) * ps.x,
            sizeDelta_.y + (anchorMax_.y - anchorMin_.y) * ps.y};
}

UiRect RectTransform::rect() {
    Vec2 s = Size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vec2 RectTransform::ReferencePoint() {
    RectTransform* p = parentRect();
    if (!p) return {};
    UiRect pr = p->rect();
    return ReferencePointIn(&pr);
}

// The pivot picks the point between the anchors. The result is relative to the parent's pivot: a
// parent 400 wide with pivot 0.5 starts at x -200, so an anchor of 0 gives -200.
Vec2 RectTransform::ReferencePointIn(const UiRect* parent) const {
    if (!parent) return {};
    Vec2 a{anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
           anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y};
    return {parent->x + a.x * parent->width, parent->y + a.y * parent->height};
}

// Reading can write: a Transform moved directly since the last Apply is adopted first. With the
// reference at -200, a move to local x -150 reads as 50.
Vec2 RectTransform::anchoredPosition() {
    Vec3 local = transform().LocalPosition();
    if (written_ && !(local.xy() == lastLocal_)) {
        anchoredPosition_ = local.xy() - ReferencePoint();
        Apply();
    }
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
    anchoredPosition_ = position;
    written_ = false;  // the caller's value wins over any direct move
    Apply();
}

void RectTransform::Place(Vec2 anchor, Vec2 position, Vec2 size) {
    SetAnchors(anchor, anchor);
    SetPivot(anchor);
    SetSizeDelta(size);
    // Comes last because it places the object at once, using the anchors and pivot set above.
    SetAnchoredPosition(position);
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
    SetAnchors({0, 0}, {1, 1});
    SetPivot({0.5f, 0.5f});
    SetSizeDelta({-(left + right), -(bottom + top)});
    // The centre shifts by half the difference of the insets. With left 10 and right 30 in a
    // parent 400 wide, the width is 360 and the offset -10, so the edges land at 10 and 370.
    SetAnchoredPosition({(left - right) * 0.5f, (bottom - top) * 0.5f});
}

void RectTransform::Apply() {
    ApplyAt(ReferencePoint());
}

UiRect RectTransform::ApplyIn(const UiRect* parent) {
    pending_ = false;  // laid out now (a change from here on asks again)
    ApplyAt(ReferencePointIn(parent));
    Vec2 s = parent ? Vec2{sizeDelta_.x + (anchorMax_.x - anchorMin_.x) * parent->width,
                           sizeDelta_.y + (anchorMax_.y - anchorMin_.y) * parent->height}
                    : sizeDelta_;
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

// An unmoved Transform still equals `lastLocal_`, so when the parent changes size the object keeps
// its offset and follows the new reference point. Before the first write the Transform's position
// is ignored. The local z is preserved.
void RectTransform::ApplyAt(Vec2 ref) {
    Vec3 local = transform().LocalPosition();
    if (written_ && !(local.xy() == lastLocal_)) anchoredPosition_ = local.xy() - ref;
    lastLocal_ = ref + anchoredPosition_;
    written_ = true;
    if (local.x != lastLocal_.x || local.y != lastLocal_.y)
        transform().SetLocalPosition({lastLocal_.x, lastLocal_.y, local.z});
}

void RectTransform::LayoutChildren(GameObject& o, const UiRect* rect) {
    for (GameObject* child : o.children()) {
        if (!child->activeInHierarchy()) continue;
        auto* rt = child->GetComponent<RectTransform>();
        UiRect own;
        if (rt) own = rt->ApplyIn(rect);
        if (auto* group = child->GetComponent<LayoutGroup>()) {
            group->Arrange();
            if (rt) own = rt->rect();  // the group may have resized its object
        }
        // Runs after Arrange, so grandchildren see the group's final size. A child without a
        // RectTransform passes nullptr, and those below it are then placed as if at a root.
        LayoutChildren(*child, rt ? &own : nullptr);
    }
}

void RectTransform::LayoutSubtree() {
    GameObject& o = gameObject();
    if (!o.activeInHierarchy() || o.IsDestroying()) return;
    // The nearest canvas at or above it lays its tree out (a nested one included).
    GameObject* root = &o;
    Canvas* canvas = nullptr;
    for (GameObject* at = &o; at && !canvas; at = at->parent()) {
        canvas = at->GetComponent<Canvas>();
        root = at;
    }
    if (!canvas || !canvas->isActiveAndEnabled() || root->IsDestroying()) return;
    // A backdrop's size comes from the canvas's safe insets: the canvas lays it out (backdrops
    // are few and change seldom: a dim shown, a banner made).
    if (root == &o || bleed) {
        canvas->Layout();
        return;
    }
    RectTransform* p = parentRect();
    UiRect parent;
    if (p) parent = p->rect();
    // Only this step reads the levels above; everything below gets its rectangle handed down.
    UiRect own = ApplyIn(p ? &parent : nullptr);
    if (auto* group = o.GetComponent<LayoutGroup>()) {
        group->Arrange();
        own = rect();
    }
    LayoutChildren(o, &own);
}

// LayoutChildren skips hidden objects, so the layout may be out of date by now.
void RectTransform::OnEnable() {
    MarkChanged();
}

void RectTransform::OnDisable() {
    // A stacking parent closes the gap; the object itself is laid out again when shown.
    if (RectTransform* p = StackingParent(*this)) p->Queue();
}

// The cached parent still names the one being left, so it must be used before MarkChanged
// refreshes it. The id is checked first because that parent may already be destroyed, which would
// leave the pointer dangling.
void RectTransform::OnParentChanged() {
    // The parent it left may stack its children: it closes the gap.
    if (parentRect_ && IsObjectAlive(parentId_) &&
        parentRect_->gameObject().GetComponent<LayoutGroup>())
        parentRect_->Queue();
    MarkChanged();
}

void RectTransform::ReapplyLayout() {
    // With this cleared, ApplyAt skips the adoption and the stored offset wins.
    written_ = false;
    Apply();
}

void RectTransform::GetWorldCorners(Vec2 out[4]) {
    UiRect r = rect();
    const Transform& t = transform();
    out[0] = t.TransformPoint({r.x, r.y, 0}).xy();
    out[1] = t.TransformPoint({r.x, r.yMax(), 0}).xy();
    out[2] = t.TransformPoint({r.xMax(), r.yMax(), 0}).xy();
    out[3] = t.TransformPoint({r.xMax(), r.y, 0}).xy();
}

Vec2 RectTransform::WorldCenter() {
    UiRect r = rect();
    Vec2 c = r.center();
    return transform().TransformPoint({c.x, c.y, 0}).xy();
}

Vec2 RectTransform::ScreenToLocal(Vec2 screen) {
    return transform().InverseTransformPoint({screen, 0}).xy();
}

// Testing in local units makes this hold for rotated and scaled objects too; points on the edges
// count as inside.
bool RectTransform::ContainsScreenPoint(Vec2 screen) {
    return rect().Contains(ScreenToLocal(screen));
}

}  // namespace engine

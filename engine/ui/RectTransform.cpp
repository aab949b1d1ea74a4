/*
 * Derives a rectangle's size and place from its anchors, pivot and offsets, and writes the result
 * to the transform's local position. The anchored position is the distance from a reference point
 * in the parent's rectangle to the pivot. The transform may also be moved directly, so the last
 * written position is remembered and a mismatch is read back as a new anchored position. ApplyAt
 * is where the position is written, whether the parent's rectangle is looked up or handed in by a
 * layout pass.
 */
#include "engine/ui/RectTransform.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"

namespace engine {

RectTransform* RectTransform::parentRect() {
    GameObject* parent = gameObject().parent();
    if (!parent) return nullptr;
    // The component lookup is repeated only when the parent's id changes, so reparenting is picked
    // up here.
    if (parent->id() != parentId_) {
        parentId_ = parent->id();
        parentRect_ = parent->GetComponent<RectTransform>();
    }
    return parentRect_;
}

Vec2 RectTransform::Size() {
    RectTransform* p = parentRect();
    if (!p) return sizeDelta;
    Vec2 ps = p->Size();
    return {sizeDelta.x + (anchorMax.x - anchorMin.x) * ps.x,
            sizeDelta.y + (anchorMax.y - anchorMin.y) * ps.y};
}

UiRect RectTransform::rect() {
    Vec2 s = Size();
    // The local origin is the pivot: a width of 100 with pivot 0.25 runs from -25 to 75.
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vec2 RectTransform::ReferencePoint() {
    RectTransform* p = parentRect();
    if (!p) return {};
    UiRect pr = p->rect();
    return ReferencePointIn(&pr);
}

Vec2 RectTransform::ReferencePointIn(const UiRect* parent) const {
    if (!parent) return {};
    Vec2 a{anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x,
           anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y};
    return {parent->x + a.x * parent->width, parent->y + a.y * parent->height};
}

Vec2 RectTransform::anchoredPosition() {
    Vec3 local = transform().LocalPosition();
    if (written_ && !(local.xy() == lastLocal_)) {
        anchoredPosition_ = local.xy() - ReferencePoint();
        // Records the moved position as the written one, so the next read does not convert it
        // again.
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
    anchorMin = anchorMax = pivot = anchor;
    sizeDelta = size;
    SetAnchoredPosition(position);
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    // Insets of 10 left and 30 right in a parent 200 wide give a sizeDelta.x of -40 and an offset
    // of -10: 160 wide, from 10 to 170.
    sizeDelta = {-(left + right), -(bottom + top)};
    SetAnchoredPosition({(left - right) * 0.5f, (bottom - top) * 0.5f});
}

void RectTransform::Apply() {
    ApplyAt(ReferencePoint());
}

// Uses the caller's rectangle, so a top-down layout need not climb the parents again for each
// object as Size() does.
UiRect RectTransform::ApplyIn(const UiRect* parent) {
    ApplyAt(ReferencePointIn(parent));
    Vec2 s = parent ? Vec2{sizeDelta.x + (anchorMax.x - anchorMin.x) * parent->width,
                           sizeDelta.y + (anchorMax.y - anchorMin.y) * parent->height}
                    : sizeDelta;
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

void RectTransform::ApplyAt(Vec2 ref) {
    Vec3 local = transform().LocalPosition();
    // This must come before lastLocal_ is replaced. With a reference of 30 and a last written x of
    // 50, a direct move to 70 makes the anchored x 40, so the object stays at 70 and does not snap
    // back.
    if (written_ && !(local.xy() == lastLocal_)) anchoredPosition_ = local.xy() - ref;
    lastLocal_ = ref + anchoredPosition_;
    written_ = true;
    if (local.x != lastLocal_.x || local.y != lastLocal_.y)
        transform().SetLocalPosition({lastLocal_.x, lastLocal_.y, local.z});
}

void RectTransform::OnEnable() {
    UI::MarkLayoutStale();
}

void RectTransform::ReapplyLayout() {
    // Forgetting the last write makes the stored anchored position win, so a direct move is
    // undone.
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

bool RectTransform::ContainsScreenPoint(Vec2 screen) {
    return rect().Contains(ScreenToLocal(screen));
}

}  // namespace engine

#include "engine/scene/Transform.h"

#include "engine/scene/GameObject.h"

namespace engine {
namespace {
Vec2 Rotate(Vec2 v, float degrees) {
    if (degrees == 0) return v;
    float r = degrees * kDeg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

Vec3 Transform::Pose::Apply(Vec3 local) const {
    Vec2 p = Rotate({local.x * scale.x, local.y * scale.y}, rotation);
    return {position.x + p.x, position.y + p.y, position.z + local.z * scale.z};
}

// Only this file places a transform; inline, the hot callers (a body's write-back after each
// physics step) save a call each.
inline void Transform::Place(const Pose* parent) const {
    if (!parent) {
        world_ = {localPosition_, localRotation_, localScale_};
    } else {
        const Pose& p = *parent;
        world_ = {
            p.Apply(localPosition_),
            p.rotation + localRotation_,
            {p.scale.x * localScale_.x, p.scale.y * localScale_.y, p.scale.z * localScale_.z}};
    }
    stale_ = false;
}

// One walk up the parent chain yields all three parts, and only up to the first ancestor whose
// placement is still known.
const Transform::Pose& Transform::Recompute() const {
    GameObject* parent = owner_.parent();
    Place(parent ? &parent->transform().WorldPose() : nullptr);
    return world_;
}

void Transform::Changed() {
    if (stale_) return;
    stale_ = true;
    ++version_;
    for (GameObject* child : owner_.children()) child->transform().Changed();
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    return WorldPose().Apply(local);
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    const Pose& w = WorldPose();
    Vec3 origin = w.position;
    Vec3 s = w.scale;
    Vec2 p = Rotate({world.x - origin.x, world.y - origin.y}, -w.rotation);
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {div(p.x, s.x), div(p.y, s.y), div(world.z - origin.z, s.z)};
}

void Transform::SetPosition(Vec3 world) {
    GameObject* parent = owner_.parent();
    if (!parent) {
        SetLocalPosition(world);
        Place(nullptr);
        return;
    }
    // Under a parent at the origin, unturned and unscaled (the pools), local is world: the same
    // numbers the inverse mapping gives, without its work.
    const Pose& p = parent->transform().WorldPose();
    bool identity = p.position == Vec3{} && p.rotation == 0 && p.scale == Vec3{1, 1, 1};
    SetLocalPosition(identity ? world : parent->transform().InverseTransformPoint(world));
    Place(&p);  // the parent's placement is known: this one's follows at once
}

bool Transform::MoveXY(Vec2 xy, Vec2& readBack) {
    const Pose& now = WorldPose();
    if (now.position.x == xy.x && now.position.y == xy.y) return false;
    SetPosition({xy.x, xy.y, now.position.z});
    readBack = world_.position.xy();
    return true;
}

void Transform::SetRotation(float degrees) {
    GameObject* parent = owner_.parent();
    SetLocalRotation(parent ? degrees - parent->transform().Rotation() : degrees);
}

}  // namespace engine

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

Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 s = LossyScale();
    Vec2 p = Rotate({local.x * s.x, local.y * s.y}, Rotation());
    Vec3 origin = Position();
    return {origin.x + p.x, origin.y + p.y, origin.z + local.z * s.z};
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 origin = Position();
    Vec3 s = LossyScale();
    Vec2 p = Rotate({world.x - origin.x, world.y - origin.y}, -Rotation());
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {div(p.x, s.x), div(p.y, s.y), div(world.z - origin.z, s.z)};
}

Vec3 Transform::Position() const {
    GameObject* parent = owner_.parent();
    if (!parent) return localPosition_;
    return parent->transform().TransformPoint(localPosition_);
}

void Transform::SetPosition(Vec3 world) {
    GameObject* parent = owner_.parent();
    localPosition_ = parent ? parent->transform().InverseTransformPoint(world) : world;
}

float Transform::Rotation() const {
    GameObject* parent = owner_.parent();
    return parent ? parent->transform().Rotation() + localRotation_ : localRotation_;
}

void Transform::SetRotation(float degrees) {
    GameObject* parent = owner_.parent();
    localRotation_ = parent ? degrees - parent->transform().Rotation() : degrees;
}

Vec3 Transform::LossyScale() const {
    GameObject* parent = owner_.parent();
    if (!parent) return localScale_;
    Vec3 p = parent->transform().LossyScale();
    return {p.x * localScale_.x, p.y * localScale_.y, p.z * localScale_.z};
}

}  // namespace engine

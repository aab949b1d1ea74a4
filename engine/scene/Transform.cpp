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

// The world placement of a transform: one walk up the parent chain yields all three parts
// (walking once per part and level made deep objects cost the square of their depth).
struct Transform::Pose {
    Vec3 position;
    float rotation;
    Vec3 scale;
    Vec3 Apply(Vec3 local) const {
        Vec2 p = Rotate({local.x * scale.x, local.y * scale.y}, rotation);
        return {position.x + p.x, position.y + p.y, position.z + local.z * scale.z};
    }
};

Transform::Pose Transform::WorldPose() const {
    GameObject* parent = owner_.parent();
    if (!parent) return {localPosition_, localRotation_, localScale_};
    Pose p = parent->transform().WorldPose();
    return {p.Apply(localPosition_),
            p.rotation + localRotation_,
            {p.scale.x * localScale_.x, p.scale.y * localScale_.y, p.scale.z * localScale_.z}};
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    return WorldPose().Apply(local);
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Pose w = WorldPose();
    Vec3 origin = w.position;
    Vec3 s = w.scale;
    Vec2 p = Rotate({world.x - origin.x, world.y - origin.y}, -w.rotation);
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

#pragma once
#include "engine/scene/Math.h"

namespace engine {

class GameObject;

/// Position, scale and rotation about z of a scene object, relative to its parent.
/// World-space accessors combine the parent chain (translation, rotation, scale).
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) { localPosition_ = p; }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) { localScale_ = s; }
    /// Rotation about z in degrees, relative to the parent.
    float LocalRotation() const { return localRotation_; }
    void SetLocalRotation(float degrees) { localRotation_ = degrees; }

    /// World position (z is the depth used for drawing order).
    Vec3 Position() const;
    void SetPosition(Vec3 world);
    /// World rotation about z in degrees.
    float Rotation() const;
    void SetRotation(float degrees);
    /// World scale: the product of the local scales up the parent chain (rotation ignored).
    Vec3 LossyScale() const;

    /// Maps a point from this transform's local space to world space.
    Vec3 TransformPoint(Vec3 local) const;
    /// Maps a world point into this transform's local space.
    Vec3 InverseTransformPoint(Vec3 world) const;

    GameObject& gameObject() const { return owner_; }

  private:
    struct Pose;
    Pose WorldPose() const;
    GameObject& owner_;
    Vec3 localPosition_{};
    Vec3 localScale_{1, 1, 1};
    float localRotation_ = 0;
};

}  // namespace engine

#pragma once
#include <cstdint>

#include "engine/scene/Math.h"

namespace engine {

class GameObject;

/// Position, scale and rotation about z of a scene object, relative to its parent.
/// World-space accessors combine the parent chain (translation, rotation, scale). The combined
/// placement is kept until this transform, an ancestor or the parent changes, so reading the
/// world position of an object that did not move costs no walk up the chain.
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) {
        localPosition_ = p;
        Changed();
    }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        Changed();
    }
    /// Rotation about z in degrees, relative to the parent.
    float LocalRotation() const { return localRotation_; }
    void SetLocalRotation(float degrees) {
        localRotation_ = degrees;
        Changed();
    }

    /// World position (z is the depth used for drawing order).
    Vec3 Position() const { return WorldPose().position; }
    void SetPosition(Vec3 world);
    /// Moves the world x and y to `xy` (z kept) as SetPosition does, unless they are already
    /// those (false: nothing changed). `readBack` gets the world x and y as they read afterwards:
    /// under a parent the round trip through local space may differ from `xy` in the last bit.
    bool MoveXY(Vec2 xy, Vec2& readBack);
    /// World rotation about z in degrees.
    float Rotation() const { return WorldPose().rotation; }
    void SetRotation(float degrees);
    /// World scale: the product of the local scales up the parent chain (rotation ignored).
    Vec3 LossyScale() const { return WorldPose().scale; }

    /// Maps a point from this transform's local space to world space.
    Vec3 TransformPoint(Vec3 local) const;
    /// Maps a world point into this transform's local space.
    Vec3 InverseTransformPoint(Vec3 world) const;

    GameObject& gameObject() const { return owner_; }

    /// A number that changes whenever this transform, an ancestor or the parent changes after
    /// a world read (Position, Rotation, LossyScale, ...): equal before and after, with a world
    /// read just before the first, means the world placement is still the same.
    uint32_t version() const { return version_; }

  private:
    friend class GameObject;  // reparenting
    friend class World;

    // The world placement: position, rotation about z (degrees) and scale.
    struct Pose {
        Vec3 position;
        float rotation = 0;
        Vec3 scale{1, 1, 1};
        Vec3 Apply(Vec3 local) const;
    };
    const Pose& WorldPose() const { return stale_ ? Recompute() : world_; }
    const Pose& Recompute() const;
    /// Sets the kept placement from the parent's (nullptr: at the top).
    void Place(const Pose* parent) const;
    /// Marks the kept placement of this transform and of every descendant as out of date.
    void Changed();

    GameObject& owner_;
    Vec3 localPosition_{};
    Vec3 localScale_{1, 1, 1};
    float localRotation_ = 0;
    // Out of date here means out of date in every descendant too, so marking stops at the
    // first transform already marked.
    mutable Pose world_;
    mutable bool stale_ = true;
    uint32_t version_ = 0;
};

}  // namespace engine

#pragma once
#include <cstdint>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Math.h"

class b2Body;
class b2Fixture;

namespace engine {

class Rigidbody2D;
struct PhysicsImpl;
struct ShapeBuffer;

/// A shape on its object: attached to the object's Rigidbody2D when it has one, else to a static
/// body of its own that follows the object's transform. Sizes are in the object's local units and
/// follow its lossy scale, also when the scale changes later.
class Collider2D : public Component {
  public:
    ~Collider2D() override;

    bool isTrigger() const { return trigger_; }
    /// Makes the collider a trigger (overlaps reported, no collision response) or solid. Takes
    /// effect at the next step; a pair already overlapping is reported anew as the new kind.
    void SetTrigger(bool trigger);
    /// The body this collider moves with; nullptr for a collider on a static body of its own.
    Rigidbody2D* attachedRigidbody() const { return rb_; }

    float friction() const { return friction_; }
    /// Friction coefficient (0.4 by default; Box2D mixes two as the square root of the product).
    void SetFriction(float friction);
    float bounciness() const { return bounciness_; }
    /// Restitution, 0 to 1 (0 by default: the game sets bounce velocities itself).
    void SetBounciness(float bounciness);
    float density() const { return density_; }
    /// Density in kg/m² used for the body's mass when no mass is set (1 by default).
    void SetDensity(float density);
    Vec2 offset() const { return offset_; }
    /// Centre of the shape relative to the object, in local units.
    void SetOffset(Vec2 offset);

  protected:
    Collider2D() = default;
    /// Rebuilds the shape after a size change of the subclass.
    void ShapeChanged();

  private:
    friend class Rigidbody2D;
    friend class PhysicsWorld;
    friend struct PhysicsImpl;

    /// Fills `out` with the shape at world scale `scale` (body-local, offset included).
    virtual void BuildShape(ShapeBuffer& out, Vec2 scale) const = 0;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void Release();
    void AttachStatic();
    void DetachStatic();
    void CreateFixture(b2Body& body);
    void DestroyFixture();
    void RebuildShapeInPlace(Vec2 scale);
    void SyncStatic();
    [[gnu::noinline]] void SyncStaticPlace();

    PhysicsImpl* world_ = nullptr;
    Rigidbody2D* rb_ = nullptr;
    b2Body* staticBody_ = nullptr;  // own static body when there is no rigidbody
    b2Fixture* fixture_ = nullptr;
    size_t registry_ = 0;  // index in the world's static list
    uint64_t serial_ = 0;  // new at each activation: tells stale events and pairs apart
    int layer_ = 0;        // layer the fixture was filtered with
    bool trigger_ = false;
    float friction_ = 0.4f;
    float bounciness_ = 0;
    float density_ = 1;
    Vec2 offset_;
    Vec2 scale_{1, 1};  // lossy scale the shape was built for
    // Static body placement as last synced from the transform, and the transform's version
    // then (equal at the next step: nothing moved, turned or scaled it since).
    Vec2 lastPos_;
    float lastRot_ = 0;
    static constexpr uint64_t NO_VERSION = ~uint64_t{0};
    uint64_t syncedVersion_ = NO_VERSION;
    // Trigger-query path: serials of the colliders this one overlapped after the last step.
    std::vector<uint64_t> overlaps_;
    std::vector<uint64_t> overlapsNext_;
};

/// A circle; the radius follows the larger of the object's |scale x| and |scale y|.
class CircleCollider2D : public Collider2D {
  public:
    explicit CircleCollider2D(float radius = 0.5f) : radius_(radius) {}
    float radius() const { return radius_; }
    /// Sets the radius in local units.
    void SetRadius(float radius);

  private:
    void BuildShape(ShapeBuffer& out, Vec2 scale) const override;
    float radius_;
};

/// An axis-aligned box in the object's frame (it turns with the object).
class BoxCollider2D : public Collider2D {
  public:
    explicit BoxCollider2D(Vec2 size = {1, 1}) : size_(size) {}
    Vec2 size() const { return size_; }
    /// Sets the full width and height in local units.
    void SetSize(Vec2 size);

  private:
    void BuildShape(ShapeBuffer& out, Vec2 scale) const override;
    Vec2 size_;
};

}  // namespace engine

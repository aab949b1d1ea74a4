#pragma once
#include <cstddef>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Math.h"

class b2Body;

namespace engine {

class Collider2D;
struct PhysicsImpl;

enum class BodyType { Dynamic, Kinematic, Static };

/// A Box2D body driven by its object. The body is made at Awake from the object's world position
/// and rotation, leaves the Box2D world while the object is inactive (keeping its velocity, and
/// made again at the transform's position when the object becomes active again), and goes with
/// the component. After each step a moving
/// body writes its world position (x, y; z is kept) into the transform; a transform moved by game
/// code is picked up before the next step, so pools can place objects by their transform.
///
/// A kinematic body whose colliders are all triggers takes a cheaper path: it is kept out of
/// Box2D's broadphase and tested against it once per step at its new position. It behaves the
/// same for the game, except that it also meets static and kinematic colliders (Box2D pairs
/// two bodies only when one of them is dynamic, so other kinematic bodies never meet those).
class Rigidbody2D : public Component {
  public:
    explicit Rigidbody2D(BodyType type = BodyType::Dynamic) : type_(type) {}
    ~Rigidbody2D() override;

    BodyType bodyType() const { return type_; }
    /// Changes the body type (dynamic, kinematic or static) at once.
    void SetBodyType(BodyType type);

    /// World position of the body (metres); a pending transform move counts already.
    Vec2 position() const;
    /// World rotation of the body in degrees.
    float rotation() const;
    /// Linear velocity (m/s).
    Vec2 velocity() const;
    /// Sets the linear velocity (m/s); ignored for a static body.
    void SetVelocity(Vec2 velocity);
    float gravityScale() const { return gravityScale_; }
    /// Scales the world gravity for this body (0: no fall).
    void SetGravityScale(float scale);

    /// Adds a force (newtons) acting at the centre during the next step only: the velocity
    /// changes by force × step ÷ mass once. Ignored unless the body is dynamic and awake.
    void AddForce(Vec2 force);
    /// Moves the body to `target` (world, metres) during the next step. A kinematic body is given
    /// the velocity that brings it there (so it pushes what it meets) and gets its own velocity
    /// back after the step; a dynamic body is placed there before the step.
    void MovePosition(Vec2 target) {
        hasMove_ = true;
        moveTarget_ = target;
    }

    /// Mass in kg: the set mass, else density × area of the colliders; 0 when not dynamic.
    float mass() const;
    /// Sets the mass in kg (> 0), kept through collider and scale changes.
    void SetMass(float kg);
    /// Goes back to the mass from the colliders' density and area.
    void UseAutoMass();

    bool freezeRotation() const { return freezeRotation_; }
    /// Keeps the body from rotating (on by default).
    void SetFreezeRotation(bool freeze);

    /// True while the body takes the kept-out-of-the-broadphase trigger path (diagnostics, tests).
    bool usesTriggerQuery() const { return query_; }
    /// How far (metres) the body is drawn from its current place when drawn `alpha` (0..1) of
    /// the way from its place before the last step to its place after it; zero for a static,
    /// inactive or just-teleported body, or one moved by game code since the step.
    Vec2 InterpolationOffset(float alpha) const;

    /// The colliders attached to this body (same object), in attach order.
    const std::vector<Collider2D*>& colliders() const { return colliders_; }

  private:
    friend class Collider2D;
    friend class PhysicsWorld;
    friend struct PhysicsImpl;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void EnsureBody();
    void Retire();
    void CreateBody(Vec2 pos, float angleRad, Vec2 vel);
    void Release(bool rehomeColliders);
    void Attach(Collider2D& c);
    void Detach(Collider2D& c);
    bool WantsQuery() const;
    void RefreshMode();
    void ApplyMass();
    void Teleport(Vec2 pos, float degrees);
    void SyncFromTransform();
    // The uncommon parts of the step's hooks, out of line so that the common case (nothing
    // moved the object, no move asked for) saves and restores no registers for them.
    [[gnu::noinline]] void SyncMoved();
    [[gnu::noinline]] static void SyncLayer(Collider2D& c, int layer);
    [[gnu::noinline]] void StartMove(float dt);
    [[gnu::noinline]] void EndMove();
    void BeforeStep(float dt);
    void AfterStep(float dt);
    void WriteBack(Vec2 pos, float degrees);
    [[gnu::noinline]] void WriteRotation(float degrees);
    Vec2 BodyPosition() const;

    PhysicsImpl* world_ = nullptr;
    b2Body* body_ = nullptr;  // null while on the query path or retired
    std::vector<Collider2D*> colliders_;
    size_t registry_ = 0;  // index in the world's body list
    BodyType type_;
    float gravityScale_ = 1;
    float explicitMass_ = 0;  // 0: from density
    bool freezeRotation_ = true;
    bool live_ = false;   // enabled and its object active
    bool query_ = false;  // on the trigger-query path
    bool hasMove_ = false;
    bool restoreVelocity_ = false;
    Vec2 moveTarget_;
    Vec2 savedVelocity_;
    // Query-path and retired state (the body itself is not in Box2D then).
    Vec2 queryPos_;
    float queryAngle_ = 0;  // radians
    Vec2 queryVelocity_;
    float keptSpin_ = 0;  // angular velocity of a retired body, rad/s
    float keptMass_ = 0;
    // What the transform read when the body last wrote or read it: a difference means game
    // code moved the object.
    Vec2 lastPos_;
    float lastRot_ = 0;
    // The transform's version when the body last compared itself with it; a match skips the
    // comparison (NO_VERSION forces it).
    static constexpr uint64_t NO_VERSION = ~uint64_t{0};
    uint64_t seenVersion_ = NO_VERSION;
    // The body's place before and after the last step, for drawing between steps; a teleport
    // sets both so the body is never drawn sliding from where it was.
    Vec2 stepFrom_;
    Vec2 stepTo_;
};

}  // namespace engine

#pragma once
#include <memory>

#include "engine/scene/Math.h"

class b2World;

namespace engine {

struct PhysicsImpl;

/// The physics world of the engine (Box2D 2.4; units are metres, seconds, kilograms). The loop
/// calls Step once per fixed step and then DispatchContacts. Box2D's contact listener only
/// records events during the step; DispatchContacts then calls, on every enabled component of
/// both objects involved:
/// - OnCollisionEnter2D when two solid colliders start touching,
/// - OnCollisionStay2D on each later step while they still touch (not in the step of the enter),
/// - OnTriggerEnter2D once when an overlap involving a trigger begins.
/// The order is: enters as Box2D reported them, then the enters of the trigger-query bodies,
/// then the stays. An object retired (set inactive), disabled or destroyed during the dispatch
/// gets no more callbacks in that step, and pending ones that involve it are dropped; the same
/// holds when it is retired and taken again within the dispatch. Hooks may change the world
/// freely during the dispatch (Box2D is not stepping then).
class PhysicsWorld {
  public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The engine's physics world; asserts when there is none.
    static PhysicsWorld& Current();
    static bool HasCurrent();

    /// Advances the world by `seconds`: picks up transforms moved by game code, steps Box2D,
    /// writes positions back and runs the trigger queries. No game hook runs inside.
    void Step(float seconds);
    /// Calls the collision and trigger hooks for the contacts of the last step.
    void DispatchContacts();

    /// World gravity in m/s² ((0, -9.81) by default).
    Vec2 gravity() const;
    void SetGravity(Vec2 gravity);
    /// Makes layers `a` and `b` (0 to 31) pass through each other (or meet again); existing
    /// contacts between them are filtered at the next step.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    /// True when layers `a` and `b` ignore each other.
    bool GetIgnoreLayerCollision(int a, int b) const;

    /// Off by default. When on, an object retired during the dispatch still gets the remaining
    /// callbacks of that step (never once it is destroyed or taken again); some game rules were
    /// written against engines that behave this way.
    void SetDeliverToRetiredObjects(bool on);

    /// The Box2D world, for debug drawing and diagnostics. Bodies belong to the components:
    /// never create or destroy bodies or fixtures through it.
    b2World& native();

  private:
    friend class Rigidbody2D;
    friend class Collider2D;
    std::unique_ptr<PhysicsImpl> impl_;
};

/// Shortcuts to the current physics world's settings, for game code.
struct Physics2D {
    /// Makes layers `a` and `b` pass through each other (or meet again).
    static void IgnoreLayerCollision(int a, int b, bool ignore = true) {
        PhysicsWorld::Current().IgnoreLayerCollision(a, b, ignore);
    }
    static bool GetIgnoreLayerCollision(int a, int b) {
        return PhysicsWorld::Current().GetIgnoreLayerCollision(a, b);
    }
    static Vec2 gravity() { return PhysicsWorld::Current().gravity(); }
    static void SetGravity(Vec2 g) { PhysicsWorld::Current().SetGravity(g); }
};

}  // namespace engine

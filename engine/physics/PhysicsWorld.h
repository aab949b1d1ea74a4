#pragma once

namespace engine {

/// The physics world of the engine (Box2D binding). The loop calls Step once per fixed step and
/// then DispatchContacts, which delivers the contact hooks buffered during the step.
class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static PhysicsWorld& Current();

    /// Advances the world by `seconds`.
    void Step(float seconds);
    /// Calls the collision and trigger hooks for the contacts of the last step.
    void DispatchContacts();
};

}  // namespace engine

#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Assert.h"

namespace engine {
namespace {
PhysicsWorld* current = nullptr;
}

PhysicsWorld::PhysicsWorld() { current = this; }
PhysicsWorld::~PhysicsWorld() { current = nullptr; }
PhysicsWorld& PhysicsWorld::Current() {
    VX_ASSERT(current);
    return *current;
}
void PhysicsWorld::Step(float) {}
void PhysicsWorld::DispatchContacts() {}

}  // namespace engine

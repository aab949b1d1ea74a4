#pragma once
#include "engine/core/Assert.h"
#include "engine/scene/Math.h"

namespace engine {

class GameObject;
class Collider2D;
class Rigidbody2D;

/// One point of a solid contact, in world space.
struct ContactPoint2D {
    Vec2 point;        ///< world position of the contact point (metres)
    Vec2 normal;       ///< unit normal, pointing from the other collider towards the receiver
    float separation;  ///< signed distance between the shapes at this point; negative = overlap
};

/// A solid contact as seen by the receiving object (the one whose hook is called). "Other" is the
/// object it touched; `otherCollider` is the receiver's own collider.
struct Collision2D {
    GameObject* gameObject = nullptr;     ///< the other object
    Collider2D* collider = nullptr;       ///< the other object's collider
    Collider2D* otherCollider = nullptr;  ///< the receiver's own collider in this contact
    Rigidbody2D* rigidbody = nullptr;     ///< the other collider's body; nullptr for a static one
    Vec2 relativeVelocity;                ///< other body's velocity minus the receiver's (m/s)
    int contactCount = 0;                 ///< 0 to 2 valid entries in `contacts`
    ContactPoint2D contacts[2]{};

    /// Contact point `i` (0 <= i < contactCount); asserts on a bad index.
    const ContactPoint2D& GetContact(int i) const {
        VX_ASSERT(i >= 0 && i < contactCount);
        return contacts[i];
    }
};

}  // namespace engine

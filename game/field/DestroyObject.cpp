/*
 * Solid and trigger contacts share one helper, which deactivates objects tagged Bullet through the
 * pools instead of destroying them, and does nothing for a null object or without pools.
 */
#include "game/field/DestroyObject.h"

#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/scene/GameObject.h"
#include "game/field/ObjectPools.h"

namespace {
void RetireBullet(engine::GameObject* obj) {
    if (obj && obj->CompareTag("Bullet"))
        if (auto* pools = ObjectPools::Instance()) pools->Deactivate(obj);
}
}  // namespace

void DestroyObject::OnCollisionEnter2D(const engine::Collision2D& collision) {
    RetireBullet(collision.gameObject);
}

void DestroyObject::OnTriggerEnter2D(engine::Collider2D& other) {
    RetireBullet(&other.gameObject());
}

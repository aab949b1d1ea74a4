/*
 * Moves a bullet by physics steps: GetPositionChange turns the sideways shift into an x range, and
 * FixedUpdate climbs while drifting inside it.
 */
#include "game/field/Bullet.h"

#include "engine/core/Assert.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

void Bullet::Awake() {
    rb_ = gameObject().GetComponent<engine::Rigidbody2D>();
    sr_ = gameObject().GetComponent<engine::SpriteRenderer>();
    VX_ASSERT(rb_ != nullptr);
}

void Bullet::Start() {
    GetPositionChange();
}

void Bullet::GetPositionChange() {
    engine::Vec3 p = transform().Position();
    startX = p.x;
    positionChange = {startX + pointChangeX.x, p.y, p.z};
    // Keeps Xmin below Xmax for either sign, as the clamp needs: start 2 with shift -0.2 gives 1.8
    // to 2. A zero shift leaves the old range, which FixedUpdate then ignores.
    if (pointChangeX.x > 0) {
        Xmin = startX;
        Xmax = positionChange.x;
    } else if (pointChangeX.x < 0) {
        Xmin = positionChange.x;
        Xmax = startX;
    }
}

void Bullet::ResetParam() {
    pointChangeX = {};
}

void Bullet::FixedUpdate() {
    float dt = engine::Time::FixedDeltaTime();
    engine::Vec2 at = rb_->position();
    float x = at.x;
    if (pointChangeX.x != 0) {
        float sign = pointChangeX.x > 0 ? 1.0f : -1.0f;
        x = engine::Clamp(at.x + sign * dt, Xmin, Xmax);
    }
    rb_->MovePosition({x, at.y + speed * dt});
}

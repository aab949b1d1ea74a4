/*
 * Ties a collider component to a Box2D fixture, and keeps shape, place, layer and material in step
 * with the object. Awake chooses the owner: the object's Rigidbody2D if there is one, else a
 * static body made here. For a static body, SyncStatic carries transform and layer changes over to
 * Box2D. Setters store their value first and touch Box2D only if a fixture exists, so values set
 * earlier are used when CreateFixture runs. A null world_ means not attached, before Awake or
 * after Release.
 */
#include "engine/physics/Collider2D.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {
Vec2 LossyXY(const Transform& t) {
    Vec3 s = t.LossyScale();
    return {s.x, s.y};
}

// Mixed friction and restitution are fixed when a contact is made; refresh them on a change.
template <class F>
void ForContactsOf(b2Fixture* f, F&& fn) {
    // The contact list belongs to the body, which may carry several fixtures, so contacts of its
    // other fixtures are skipped.
    for (b2ContactEdge* e = f->GetBody()->GetContactList(); e; e = e->next)
        if (e->contact->GetFixtureA() == f || e->contact->GetFixtureB() == f) fn(*e->contact);
}
}  // namespace

Collider2D::~Collider2D() {
    Release();
}

// The world must be set before attaching, because AttachStatic creates its body in it.
void Collider2D::Awake() {
    world_ = PhysicsWorld::Current().impl_.get();
    serial_ = world_->NewSerial();
    layer_ = gameObject().layer();
    scale_ = LossyXY(transform());
    if (auto* rb = gameObject().GetComponent<Rigidbody2D>())
        rb->Attach(*this);
    else
        AttachStatic();
}

void Collider2D::OnEnable() {
    if (!world_) return;
    serial_ = world_->NewSerial();  // a new life: stale events and pairs no longer match
    overlaps_.clear();
    if (rb_) {
        rb_->RefreshMode();
    } else if (staticBody_) {
        // The object may have moved while disabled, so the body is placed before it is enabled and
        // re-enters the broadphase at the right spot. A changed scale is left to SyncStaticPlace.
        lastPos_ = transform().Position().xy();
        lastRot_ = transform().Rotation();
        staticBody_->SetTransform(ToB2(lastPos_), lastRot_ * kDeg2Rad);
        staticBody_->SetEnabled(true);
    }
}

void Collider2D::OnDisable() {
    if (!world_) return;
    overlaps_.clear();
    // On a rigidbody, an inactive object's body is disabled as a whole; a collider disabled on
    // its own loses its fixture.
    if (rb_)
        rb_->RefreshMode();
    else if (staticBody_)
        staticBody_->SetEnabled(false);
}

void Collider2D::OnDestroy() {
    Release();
}

// Both OnDestroy and the destructor come here; clearing world_ at the end turns the second call
// into a no-op.
void Collider2D::Release() {
    if (!world_) return;
    if (rb_)
        rb_->Detach(*this);
    else if (staticBody_)
        DetachStatic();
    world_ = nullptr;
}

void Collider2D::AttachStatic() {
    b2BodyDef def;
    def.type = b2_staticBody;
    // No synced version yet, so the first SyncStatic compares place and scale in full.
    syncedVersion_ = NO_VERSION;
    lastPos_ = transform().Position().xy();
    lastRot_ = transform().Rotation();
    def.position = ToB2(lastPos_);
    def.angle = lastRot_ * kDeg2Rad;
    def.enabled = isActiveAndEnabled();
    staticBody_ = world_->world.CreateBody(&def);
    CreateFixture(*staticBody_);
    world_->Register(*this);
}

void Collider2D::DetachStatic() {
    // DestroyBody frees the body's fixtures too, so the pointer is only cleared here, not
    // destroyed separately.
    fixture_ = nullptr;
    world_->world.DestroyBody(staticBody_);
    staticBody_ = nullptr;
    world_->Unregister(*this);
}

void Collider2D::CreateFixture(b2Body& body) {
    scale_ = LossyXY(transform());
    ShapeBuffer buf;
    BuildShape(buf, scale_);
    b2FixtureDef fd;
    // Box2D clones the shape, so the local buffer may go out of scope after CreateFixture.
    fd.shape = &buf.shape();
    fd.density = density_;
    fd.friction = friction_;
    fd.restitution = bounciness_;
    fd.isSensor = trigger_;
    // PhysicsImpl::ColliderOf turns this integer back into the collider.
    fd.userData.pointer = reinterpret_cast<uintptr_t>(this);
    fixture_ = body.CreateFixture(&fd);
}

void Collider2D::DestroyFixture() {
    if (!fixture_) return;
    fixture_->GetBody()->DestroyFixture(fixture_);
    fixture_ = nullptr;
}

// The broadphase still holds the old box after this, so callers follow it with SetTransform on the
// body. The casts hold because a subclass builds the same kind of shape each time.
void Collider2D::RebuildShapeInPlace(Vec2 scale) {
    scale_ = scale;
    if (!fixture_) return;  // the query path builds its shape at each query
    ShapeBuffer buf;
    BuildShape(buf, scale);
    // Edited in place so that contacts in progress go on (no new enter for a resize).
    b2Shape* s = fixture_->GetShape();
    if (s->GetType() == b2Shape::e_circle)
        *static_cast<b2CircleShape*>(s) = buf.circle;
    else
        *static_cast<b2PolygonShape*>(s) = buf.polygon;
}

void Collider2D::ShapeChanged() {
    if (!fixture_) return;
    RebuildShapeInPlace(scale_);
    b2Body* body = fixture_->GetBody();
    body->SetTransform(body->GetPosition(), body->GetAngle());  // refits the proxy
    // Mass can depend on the shape's area, so a resize has to update it.
    if (rb_) rb_->ApplyMass();
}

void Collider2D::SyncStatic() {
    // Equal versions mean that nothing moved, so an idle static collider costs one comparison. The
    // layer is compared separately below.
    if (transform().version() != syncedVersion_) SyncStaticPlace();
    int layer = gameObject().layer();
    if (layer != layer_) {
        layer_ = layer;
        if (fixture_) fixture_->Refilter();
    }
}

void Collider2D::SyncStaticPlace() {
    const Transform& t = transform();
    Vec2 p = t.Position().xy();
    float r = t.Rotation();
    Vec2 s = LossyXY(t);
    bool moved = p != lastPos_ || r != lastRot_;
    if (s != scale_) {
        RebuildShapeInPlace(s);
        // A scale change alone must also reach SetTransform: going from (1, 1) to (2, 1) on the
        // spot leaves position and angle equal, yet the proxy needs refitting.
        moved = true;
    }
    if (moved) {
        lastPos_ = p;
        lastRot_ = r;
        staticBody_->SetTransform(ToB2(p), r * kDeg2Rad);
    }
    syncedVersion_ = t.version();  // after the world reads above, so later changes count
}

void Collider2D::SetTrigger(bool trigger) {
    // Setting the same value again keeps the fixture, so overlapping pairs are not reported anew.
    if (trigger == trigger_) return;
    trigger_ = trigger;
    if (!world_) return;
    // A new fixture, so that a pair already overlapping is reported again as the new kind.
    DestroyFixture();
    if (rb_)
        rb_->RefreshMode();
    else if (staticBody_)
        CreateFixture(*staticBody_);
}

void Collider2D::SetFriction(float friction) {
    friction_ = friction;
    if (!fixture_) return;
    fixture_->SetFriction(friction);
    ForContactsOf(fixture_, [](b2Contact& c) { c.ResetFriction(); });
}

void Collider2D::SetBounciness(float bounciness) {
    bounciness_ = bounciness;
    if (!fixture_) return;
    fixture_->SetRestitution(bounciness);
    ForContactsOf(fixture_, [](b2Contact& c) { c.ResetRestitution(); });
}

void Collider2D::SetDensity(float density) {
    density_ = density;
    if (!fixture_) return;
    fixture_->SetDensity(density);
    // Box2D does not recompute a body's mass when a fixture's density changes.
    if (rb_) rb_->ApplyMass();
}

void Collider2D::SetOffset(Vec2 offset) {
    offset_ = offset;
    ShapeChanged();
}

void CircleCollider2D::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

// A circle cannot become an ellipse, so the larger scale wins: radius 0.5 at scale (-2, 1) gives
// 1. The offset keeps the sign, so (1, 0) becomes (-2, 0) and a mirrored object mirrors its
// shape's centre.
void CircleCollider2D::BuildShape(ShapeBuffer& out, Vec2 scale) const {
    out.kind = ShapeBuffer::Kind::Circle;
    out.circle.m_radius = radius_ * std::max(std::fabs(scale.x), std::fabs(scale.y));
    out.circle.m_p.Set(offset().x * scale.x, offset().y * scale.y);
}

void BoxCollider2D::SetSize(Vec2 size) {
    size_ = size;
    ShapeChanged();
}

// SetAsBox takes half sizes, which must be positive even under a mirrored scale: size (1, 1) at
// scale (-3, 0) gives hx 1.5 and hy b2_linearSlop. The angle is 0 because the body itself carries
// the rotation.
void BoxCollider2D::BuildShape(ShapeBuffer& out, Vec2 scale) const {
    out.kind = ShapeBuffer::Kind::Polygon;
    // Box2D rejects degenerate polygons; keep a sliver at the least.
    float hx = std::max(0.5f * size_.x * std::fabs(scale.x), b2_linearSlop);
    float hy = std::max(0.5f * size_.y * std::fabs(scale.y), b2_linearSlop);
    out.polygon.SetAsBox(hx, hy, b2Vec2(offset().x * scale.x, offset().y * scale.y), 0);
}

}  // namespace engine

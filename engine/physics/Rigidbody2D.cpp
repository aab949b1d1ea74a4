#include "engine/physics/Rigidbody2D.h"

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {
b2BodyType ToB2Type(BodyType t) {
    switch (t) {
        case BodyType::Dynamic:
            return b2_dynamicBody;
        case BodyType::Kinematic:
            return b2_kinematicBody;
        case BodyType::Static:
            break;
    }
    return b2_staticBody;
}
}  // namespace

Rigidbody2D::~Rigidbody2D() {
    Release(false);
}

void Rigidbody2D::Awake() {
    EnsureBody();
}

void Rigidbody2D::EnsureBody() {
    if (world_) return;
    world_ = PhysicsWorld::Current().impl_.get();
    world_->Register(*this);
    Vec3 p = transform().Position();
    lastPos_ = p.xy();
    lastRot_ = transform().Rotation();
    queryPos_ = lastPos_;
    queryAngle_ = lastRot_ * kDeg2Rad;
    stepFrom_ = stepTo_ = lastPos_;
    live_ = isActiveAndEnabled();
    world_->SetLive(*this, live_);
    CreateBody(lastPos_, queryAngle_, queryVelocity_);  // a velocity set before Awake counts
    // Colliders awoken before this component sit on static bodies of their own: take them over.
    for (auto& comp : gameObject().components()) {
        auto* c = dynamic_cast<Collider2D*>(comp.get());
        if (c && c->staticBody_) {
            c->DetachStatic();
            Attach(*c);
        }
    }
}

void Rigidbody2D::CreateBody(Vec2 pos, float angleRad, Vec2 vel) {
    b2BodyDef def;
    def.type = ToB2Type(type_);
    def.position = ToB2(pos);
    def.angle = angleRad;
    if (type_ != BodyType::Static) def.linearVelocity = ToB2(vel);
    def.gravityScale = gravityScale_;
    def.fixedRotation = freezeRotation_;
    def.enabled = live_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    body_ = world_->world.CreateBody(&def);
}

void Rigidbody2D::Release(bool rehomeColliders) {
    if (!world_) return;
    for (Collider2D* c : colliders_) {
        c->fixture_ = nullptr;  // they go with the body
        c->rb_ = nullptr;
    }
    if (body_) world_->world.DestroyBody(body_);
    body_ = nullptr;
    world_->Unregister(*this);
    if (rehomeColliders)
        for (Collider2D* c : colliders_)
            if (c->world_) c->AttachStatic();
    colliders_.clear();
    world_ = nullptr;
}

void Rigidbody2D::OnDestroy() {
    Release(!gameObject().IsDestroying());
}

void Rigidbody2D::OnEnable() {
    if (!world_) return;
    live_ = true;
    world_->SetLive(*this, true);
    seenVersion_ = NO_VERSION;
    Teleport(transform().Position().xy(), transform().Rotation());
    if (body_) {
        body_->SetEnabled(true);
    } else if (!query_) {
        CreateBody(queryPos_, queryAngle_, queryVelocity_);
        body_->SetAngularVelocity(keptSpin_);
    }
    RefreshMode();
    for (Collider2D* c : colliders_) c->overlaps_.clear();
}

void Rigidbody2D::OnDisable() {
    if (!world_) return;
    live_ = false;
    world_->SetLive(*this, false);
    hasMove_ = false;
    Retire();
    for (Collider2D* c : colliders_) c->overlaps_.clear();
}

// Box2D walks every body it holds in each step, enabled or not, and the pools keep far more
// retired objects than live ones: a retired body leaves the world, its state kept here, and is
// made again at its transform's place when the object is shown.
void Rigidbody2D::Retire() {
    if (!body_) return;
    queryPos_ = FromB2(body_->GetPosition());
    queryAngle_ = body_->GetAngle();
    queryVelocity_ = FromB2(body_->GetLinearVelocity());
    keptSpin_ = body_->GetAngularVelocity();
    keptMass_ = mass();
    for (Collider2D* c : colliders_) c->fixture_ = nullptr;  // they go with the body
    world_->world.DestroyBody(body_);
    body_ = nullptr;
}

void Rigidbody2D::Attach(Collider2D& c) {
    EnsureBody();
    c.rb_ = this;
    colliders_.push_back(&c);
    RefreshMode();
}

void Rigidbody2D::Detach(Collider2D& c) {
    c.DestroyFixture();
    c.rb_ = nullptr;
    std::erase(colliders_, &c);
    RefreshMode();
}

bool Rigidbody2D::WantsQuery() const {
    if (type_ != BodyType::Kinematic) return false;
    bool any = false;
    for (const Collider2D* c : colliders_) {
        if (!c->enabled()) continue;
        if (!c->trigger_) return false;
        any = true;
    }
    return any;
}

void Rigidbody2D::RefreshMode() {
    if (!world_) return;
    seenVersion_ = NO_VERSION;
    if (!body_ && !query_) return;  // retired: rebuilt as it is now when shown again
    bool want = WantsQuery();
    if (want && !query_) {
        queryPos_ = FromB2(body_->GetPosition());
        queryAngle_ = body_->GetAngle();
        queryVelocity_ = FromB2(body_->GetLinearVelocity());
        for (Collider2D* c : colliders_) {
            c->fixture_ = nullptr;
            // Room for a few overlaps at once, so steady stepping never grows them.
            c->overlaps_.reserve(8);
            c->overlapsNext_.reserve(8);
        }
        world_->world.DestroyBody(body_);
        body_ = nullptr;
        query_ = true;
    } else if (!want && query_) {
        query_ = false;
        CreateBody(queryPos_, queryAngle_, queryVelocity_);
        for (Collider2D* c : colliders_) c->overlaps_.clear();
    }
    if (query_) return;
    for (Collider2D* c : colliders_) {
        if (c->enabled() && !c->fixture_)
            c->CreateFixture(*body_);
        else if (!c->enabled() && c->fixture_)
            c->DestroyFixture();
    }
    ApplyMass();
}

void Rigidbody2D::ApplyMass() {
    if (!body_ || type_ != BodyType::Dynamic) return;
    body_->ResetMassData();
    if (explicitMass_ <= 0) return;
    b2MassData md;
    body_->GetMassData(&md);
    // Scale the inertia with the mass so a rotating body keeps its shape's distribution.
    float k = md.mass > 0 ? explicitMass_ / md.mass : 1;
    md.I *= k;
    md.mass = explicitMass_;
    body_->SetMassData(&md);
}

void Rigidbody2D::SetBodyType(BodyType type) {
    if (type == type_) return;
    type_ = type;
    if (!world_) return;
    if (body_) {
        body_->SetType(ToB2Type(type));
        if (type == BodyType::Static) body_->SetLinearVelocity({0, 0});
    }
    RefreshMode();
}

Vec2 Rigidbody2D::position() const {
    Vec2 t = transform().Position().xy();
    if (!world_ || t != lastPos_) return t;
    return body_ ? FromB2(body_->GetPosition()) : queryPos_;
}

float Rigidbody2D::rotation() const {
    float t = transform().Rotation();
    if (!world_ || t != lastRot_) return t;
    return (body_ ? body_->GetAngle() : queryAngle_) * kRad2Deg;
}

Vec2 Rigidbody2D::InterpolationOffset(float alpha) const {
    if (!world_ || !live_ || type_ == BodyType::Static) return {};
    if (transform().Position().xy() != lastPos_) return {};  // placed by game code after the step
    return (stepFrom_ - stepTo_) * (1 - alpha);
}

Vec2 Rigidbody2D::velocity() const {
    if (body_) return FromB2(body_->GetLinearVelocity());
    return queryVelocity_;
}

void Rigidbody2D::SetVelocity(Vec2 v) {
    if (type_ == BodyType::Static) return;
    if (body_)
        body_->SetLinearVelocity(ToB2(v));
    else
        queryVelocity_ = v;
}

void Rigidbody2D::SetGravityScale(float scale) {
    gravityScale_ = scale;
    if (body_) body_->SetGravityScale(scale);
}

void Rigidbody2D::AddForce(Vec2 force) {
    if (type_ != BodyType::Dynamic || !body_) return;
    // Box2D accumulates it for the next step and clears it after that step.
    body_->ApplyForceToCenter(ToB2(force), true);
}

float Rigidbody2D::mass() const {
    if (type_ != BodyType::Dynamic) return 0;
    return body_ ? body_->GetMass() : keptMass_;
}

void Rigidbody2D::SetMass(float kg) {
    VX_ASSERT(kg > 0);
    explicitMass_ = kg;
    ApplyMass();
}

void Rigidbody2D::UseAutoMass() {
    explicitMass_ = 0;
    ApplyMass();
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (!body_) return;
    body_->SetFixedRotation(freeze);  // resets the mass data
    ApplyMass();
}

void Rigidbody2D::Teleport(Vec2 pos, float degrees) {
    lastPos_ = pos;
    lastRot_ = degrees;
    queryPos_ = pos;
    queryAngle_ = degrees * kDeg2Rad;
    stepFrom_ = stepTo_ = pos;
    if (body_) body_->SetTransform(ToB2(pos), queryAngle_);
}

void Rigidbody2D::SyncMoved() {
    const Transform& t = transform();
    int layer = gameObject().layer();
    Vec2 p = t.Position().xy();
    float r = t.Rotation();
    if (p != lastPos_ || r != lastRot_) Teleport(p, r);
    Vec3 s3 = t.LossyScale();
    seenVersion_ = t.version();
    Vec2 s{s3.x, s3.y};
    bool reshaped = false;
    for (Collider2D* c : colliders_) {
        if (c->scale_ != s) {
            c->RebuildShapeInPlace(s);
            reshaped = true;
        }
        SyncLayer(*c, layer);
    }
    if (reshaped && body_) {
        body_->SetTransform(body_->GetPosition(), body_->GetAngle());  // refits the proxies
        ApplyMass();
    }
}

void Rigidbody2D::SyncLayer(Collider2D& c, int layer) {
    if (c.layer_ == layer) return;
    c.layer_ = layer;
    if (c.fixture_) c.fixture_->Refilter();
}

void Rigidbody2D::StartMove(float dt) {
    hasMove_ = false;
    if (type_ == BodyType::Kinematic) {
        // Arrive in one step by velocity, so contacts with what it passes are solved.
        savedVelocity_ = FromB2(body_->GetLinearVelocity());
        restoreVelocity_ = true;
        b2Vec2 d = ToB2(moveTarget_) - body_->GetPosition();
        body_->SetLinearVelocity((1.0f / dt) * d);
    } else {
        // A dynamic body jumps there: it is drawn from its new place, not sliding to it.
        body_->SetTransform(ToB2(moveTarget_), body_->GetAngle());
        stepFrom_ = moveTarget_;
    }
}

void Rigidbody2D::EndMove() {
    body_->SetLinearVelocity(ToB2(savedVelocity_));
    restoreVelocity_ = false;
    // Box2D caps a step's travel (b2_maxTranslation) and rounds: land exactly on the target.
    if (FromB2(body_->GetPosition()) != moveTarget_) {
        body_->SetTransform(ToB2(moveTarget_), body_->GetAngle());
        world_->leavesStale = true;  // its proxies may have moved in the tree
    }
}

void Rigidbody2D::WriteRotation(float degrees) {
    Transform& t = transform();
    t.SetRotation(degrees);
    lastRot_ = t.Rotation();
}

}  // namespace engine

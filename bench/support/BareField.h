#pragma once
// The bare Box2D program holding the game's field: what the field is made of, read from a built
// play scene, and the same field in a plain b2World stepped as the game steps it. Shared by
// bench/field.cpp (the heaviest field) and bench/physics_step.cpp (40 balls, 100 bullets).
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/field/Bullet.h"
#include "game/field/Gun.h"
#include "game/field/ItemController.h"
#include "game/field/ObjectPools.h"
#include "game/field/PlayerController.h"
#include "game/field/Templates.h"

namespace benchfield {

inline constexpr float FIELD_STEP = 1.0f / 60;
inline constexpr int STEPS_PER_SECOND = 60;

// The size classes of the field's own balls, in turn: the heaviest field's mix (its balls'
// size class averages 1 and its square 1.5 over the measured minute, every ball entering at a
// random class and splitting into smaller ones).
inline constexpr int FIELD_SIZES[] = {0, 1, 2, 1};
// The sideways speed a ball of the game floats in with and keeps once solid, units per second.
inline constexpr float ENTRY_DRIFT = 2.0f;

// What the game's field is made of, read from the built play scene: the static fixtures
// (ground, walls, bullet boundary) as they stand once the session has placed them, the layer
// pairs that meet, the ball, bullet and car shapes and the gun's cadence.
struct FieldShape {
    struct Static {
        b2PolygonShape shape;
        b2Vec2 position;
        float angle = 0;
        bool sensor = false;
        int layer = 0;
        bool ground = false;
        bool wall = false;
    };
    b2Vec2 gravity;
    std::vector<Static> statics;
    uint32_t meets[32] = {};  // bit j of meets[i]: layers i and j meet
    std::vector<ScaleItem> sizes;
    float ballRadius = 0, speedBound = 0, gravityScale = 1, ballMass = 1;
    float bulletRadius = 0, bulletSpeed = 0;
    b2Vec2 carHalf, carOffset;
    float carX = 0, carY = 0, muzzleY = 0;
    float volleyDelay = 0;
    std::vector<float> shifts;
};

inline FieldShape ReadField() {
    FieldShape s;
    b2World& world = engine::PhysicsWorld::Current().native();
    s.gravity = world.GetGravity();
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() != b2_staticBody || !b->IsEnabled()) continue;
        for (b2Fixture* fx = b->GetFixtureList(); fx; fx = fx->GetNext()) {
            if (fx->GetType() != b2Shape::e_polygon) continue;
            // The binding keeps its collider in the fixture's user data.
            // NOLINTNEXTLINE(performance-no-int-to-ptr)
            auto* c = reinterpret_cast<engine::Collider2D*>(fx->GetUserData().pointer);
            FieldShape::Static st;
            st.shape = *static_cast<b2PolygonShape*>(fx->GetShape());
            st.position = b->GetPosition();
            st.angle = b->GetAngle();
            st.sensor = fx->IsSensor();
            st.layer = c->gameObject().layer();
            st.ground = c->gameObject().CompareTag("BackGround");
            st.wall = c->gameObject().CompareTag("Quad");
            s.statics.push_back(st);
        }
    }
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j)
            if (!engine::Physics2D::GetIgnoreLayerCollision(i, j)) s.meets[i] |= 1u << j;
    ObjectPools& pools = *ObjectPools::Instance();
    engine::GameObject& ball = *pools.listPool[PoolIndex::BALL_FIRST].front();
    auto& item = *ball.GetComponent<ItemController>();
    s.sizes = item.scaleItem;
    s.speedBound = item.speedBound;
    s.ballRadius = ball.GetComponent<engine::CircleCollider2D>()->radius();
    s.gravityScale = ball.GetComponent<engine::Rigidbody2D>()->gravityScale();
    s.ballMass = ball.GetComponent<engine::Rigidbody2D>()->mass();
    engine::GameObject& shot = *pools.listPool[PoolIndex::BULLET].front();
    engine::Vec3 shotScale = shot.transform().LossyScale();
    s.bulletRadius = shot.GetComponent<engine::CircleCollider2D>()->radius() *
                     std::max(std::fabs(shotScale.x), std::fabs(shotScale.y));
    s.bulletSpeed = shot.GetComponent<Bullet>()->speed;
    engine::GameObject& car = PlayerController::Instance()->gameObject();
    auto& box = *car.GetComponent<engine::BoxCollider2D>();
    s.carHalf = {0.5f * box.size().x, 0.5f * box.size().y};
    s.carOffset = {box.offset().x, box.offset().y};
    s.carX = car.transform().Position().x;
    s.carY = car.transform().Position().y;
    Gun& gun = *PlayerController::Instance()->Gun.Get();
    s.muzzleY = gun.transform().Position().y - s.carY;
    s.volleyDelay = gun.delayFiring;
    float shifts[5];
    int n = Gun::Shifts(gun.numberBulletDefault, shifts);
    s.shifts.assign(shifts, shifts + n);
    return s;
}

// The field in a bare Box2D world, stepped as the game steps it (1/60 s, 8 velocity and 3
// position iterations, no sleeping): the ground, walls and bullet boundary as static boxes;
// the balls as dynamic circles that bounce the way the game's balls do (speedBound off the
// ground, mirrored off the walls, each scaled by the size's mag), in the sizes the game's
// heaviest field holds (FIELD_SIZES) and moving sideways as the game's come in
// (ENTRY_DRIFT); bullets fired in the gun's volleys from a car sweeping as the bench's finger
// does, a volley once more than the gun's delay has passed in whole steps (as the game's clock
// tells it), each bullet one broadphase query per step at its new place that finds every
// fixture it overlaps, as the game's trigger query does, gone when one of them is a ball or the
// boundary; and the car's trigger box one query per step. Filters follow the game's layers.
class BareField : public b2ContactListener {
  public:
    BareField(const FieldShape& s, int balls) : s_(s), world_(s.gravity) {
        world_.SetAllowSleeping(false);
        world_.SetContactListener(this);
        for (const auto& st : s.statics) {
            b2BodyDef bd;
            bd.position = st.position;
            bd.angle = st.angle;
            b2FixtureDef fd;
            fd.shape = &st.shape;
            fd.friction = 0;
            fd.isSensor = st.sensor;
            fd.filter = Filter(st.layer);
            fd.userData.pointer = st.ground ? GROUND : st.wall ? WALL : OTHER;
            if (st.layer == FieldLayers::BOUND) fd.userData.pointer = BOUND;
            world_.CreateBody(&bd)->CreateFixture(&fd);
        }
        for (int i = 0; i < balls; ++i)
            AddBall({-2.0f + 1.3f * static_cast<float>(i % 4), 1.0f + 0.6f * static_cast<float>(i)},
                    FIELD_SIZES[i % 4] % static_cast<int>(s.sizes.size()),
                    {i % 2 == 0 ? ENTRY_DRIFT : -ENTRY_DRIFT, 0});
        shots_.reserve(128);
        bounces_.reserve(16);
        carX_ = s.carX;
    }

    /// The car stands at its start and holds fire; bullets come only from Shoot().
    void HoldFire() { sweeping_ = false; }
    /// A ball of size class `size` at `at`, moving at `v` (at rest by default).
    void AddBall(b2Vec2 at, int size, b2Vec2 v = {0, 0}) {
        const ScaleItem& k = s_.sizes[static_cast<size_t>(size)];
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.position = at;
        bd.fixedRotation = true;
        bd.gravityScale = s_.gravityScale;
        b2Body* body = world_.CreateBody(&bd);
        b2CircleShape c;
        c.m_radius = s_.ballRadius * k.scale;
        b2FixtureDef fd;
        fd.shape = &c;
        fd.friction = 0;
        fd.filter = Filter(FieldLayers::BALL);
        fd.userData.pointer = BALL + balls_.size();
        body->CreateFixture(&fd);
        b2MassData md;
        body->GetMassData(&md);
        md.mass = s_.ballMass;
        body->SetMassData(&md);
        body->SetLinearVelocity(v);
        balls_.push_back({body, k.mag, {0, 0}, {0, 0}, 0, false});
    }
    /// A bullet at `at` climbing straight up at the game's bullet speed.
    void Shoot(b2Vec2 at) { shots_.push_back({at, 0, at.x, at.x}); }

    void Step() {
        ++step_;
        if (sweeping_) carX_ = 2.2f * std::sin(static_cast<float>(step_) * 0.02f);
        for (Shot& shot : shots_) {
            if (shot.drift != 0)
                shot.p.x = std::clamp(shot.p.x + shot.drift * FIELD_STEP, shot.xmin, shot.xmax);
            shot.p.y += s_.bulletSpeed * FIELD_STEP;
        }
        for (Ball& b : balls_) b.before = b.body->GetLinearVelocity();
        world_.Step(FIELD_STEP, 8, 3);
        // A ball that met the ground and a wall in one step leaves with the wall's bounce, as
        // the game's do: the ground's is taken first. (The other way round it would keep
        // running into the wall, held against it for good.)
        std::stable_partition(bounces_.begin(), bounces_.end(),
                              [](const Hit& h) { return h.ground; });
        for (const Hit& h : bounces_) Bounce(h);
        bounces_.clear();
        for (Ball& b : balls_) Stay(b);
        std::erase_if(shots_, [&](const Shot& shot) { return QueryShot(shot.p); });
        QueryCar();
        // The steps since the last volley as exact time: six steps are exactly the delay of
        // 0.1 s, not more, so the game's gun fires every seventh frame.
        if (sweeping_ &&
            static_cast<double>(step_ - lastVolley_) / STEPS_PER_SECOND > s_.volleyDelay)
            Volley();
    }

    int Bullets() const { return static_cast<int>(shots_.size()); }
    int Balls() const { return static_cast<int>(balls_.size()); }

    void BeginContact(b2Contact* c) override {
        b2Fixture* fa = c->GetFixtureA();
        b2Fixture* fb = c->GetFixtureB();
        if (fa->IsSensor() || fb->IsSensor()) return;
        auto kindA = fa->GetUserData().pointer, kindB = fb->GetUserData().pointer;
        b2Fixture* ball = kindA >= BALL ? fa : kindB >= BALL ? fb : nullptr;
        auto other = ball == fa ? kindB : kindA;
        if (!ball || (other != GROUND && other != WALL)) return;
        b2WorldManifold wm;
        c->GetWorldManifold(&wm);
        bounces_.push_back({ball->GetUserData().pointer - BALL, wm.normal, other == GROUND});
    }

  private:
    enum : uintptr_t { OTHER, GROUND, WALL, BOUND, BALL };
    struct Ball {
        b2Body* body;
        float mag;
        b2Vec2 before;
        b2Vec2 kick;  // the last ground bounce's velocity, before its mirroring
        float stay;   // time lying on the ground since the last kick
        bool landed;  // met the ground this step
    };
    struct Shot {
        b2Vec2 p;
        float drift, xmin, xmax;
    };
    struct Hit {
        uintptr_t ball;
        b2Vec2 normal;
        bool ground;
    };

    b2Filter Filter(int layer) const {
        b2Filter f;
        f.categoryBits = static_cast<uint16_t>(1u << layer);
        f.maskBits = static_cast<uint16_t>(s_.meets[layer]);
        return f;
    }

    // The game's bounce: v − 2 (N · v) N with N = mag × n.
    static b2Vec2 Reflect(b2Vec2 v, b2Vec2 n, float mag) {
        b2Vec2 N = mag * n;
        return v - (2.0f * b2Dot(N, v)) * N;
    }
    void Bounce(const Hit& h) {
        Ball& b = balls_[h.ball];
        b2Vec2 v = b.before;
        if (h.ground) {
            b2Vec2 dir = v;
            if (dir.Normalize() == 0) dir = {0, -1};
            v = s_.speedBound * dir;
            b.kick = v;
            b.stay = 0;
            b.landed = true;
        }
        b.body->SetLinearVelocity(Reflect(v, h.normal, b.mag));
    }
    // The game's rule for a ball still lying on the ground a step after it met it (a ground and
    // a wall met in one step leave only the wall's bounce): kicked up again with its last ground
    // bounce every other step.
    void Stay(Ball& b) {
        if (std::exchange(b.landed, false)) return;
        bool onGround = false;
        for (b2ContactEdge* e = b.body->GetContactList(); e && !onGround; e = e->next)
            onGround = e->contact->IsTouching() &&
                       (e->contact->GetFixtureA()->GetUserData().pointer == GROUND ||
                        e->contact->GetFixtureB()->GetUserData().pointer == GROUND);
        if (!onGround) return;
        b.stay += FIELD_STEP;
        if (b.stay <= FIELD_STEP) return;
        b.stay = 0;
        if (b.kick.x != 0 || b.kick.y != 0)
            b.body->SetLinearVelocity(Reflect(b.kick, {0, 1}, b.mag));
    }

    // Every fixture of layer `mask`'s partners that overlaps `shape` at `xf` (the game's trigger
    // query reports each one); `hit` says whether `meets` held for any of them.
    template <class Meets>
    class Query : public b2QueryCallback {
      public:
        Query(const b2Shape& shape, const b2Transform& xf, uint16_t mask, Meets meets)
            : shape_(shape), xf_(xf), mask_(mask), meets_(meets) {}
        bool ReportFixture(b2Fixture* f) override {
            if (!(f->GetFilterData().categoryBits & mask_)) return true;
            if (!b2TestOverlap(&shape_, 0, f->GetShape(), 0, xf_, f->GetBody()->GetTransform()))
                return true;
            hit = meets_(f->GetUserData().pointer) || hit;
            return true;
        }
        bool hit = false;

      private:
        const b2Shape& shape_;
        const b2Transform& xf_;
        uint16_t mask_;
        Meets meets_;
    };
    template <class Meets>
    bool Run(const b2Shape& shape, b2Vec2 at, int layer, Meets meets) {
        b2Transform xf(at, b2Rot(0));
        b2AABB box;
        shape.ComputeAABB(&box, xf, 0);
        Query<Meets> q(shape, xf, Filter(layer).maskBits, meets);
        world_.QueryAABB(&q, box);
        return q.hit;
    }
    bool QueryShot(b2Vec2 at) {
        b2CircleShape c;
        c.m_radius = s_.bulletRadius;
        return Run(c, at, FieldLayers::BULLET,
                   [](uintptr_t kind) { return kind == BOUND || kind >= BALL; });
    }
    void QueryCar() {
        b2PolygonShape box;
        box.SetAsBox(s_.carHalf.x, s_.carHalf.y, s_.carOffset, 0);
        Run(box, {carX_, s_.carY}, FieldLayers::CAR, [](uintptr_t) { return false; });
    }
    void Volley() {
        lastVolley_ = step_;
        float x = carX_;
        for (float shift : s_.shifts) {
            Shot shot{{x, s_.carY + s_.muzzleY}, 0, x, x};
            if (shift != 0) {
                shot.drift = shift > 0 ? 1.0f : -1.0f;
                shot.xmin = std::min(x, x + shift);
                shot.xmax = std::max(x, x + shift);
            }
            shots_.push_back(shot);
        }
    }

    const FieldShape& s_;
    b2World world_;
    std::vector<Ball> balls_;
    std::vector<Shot> shots_;
    std::vector<Hit> bounces_;
    int step_ = 0, lastVolley_ = 0;
    bool sweeping_ = true;
    float carX_ = 0;
};

}  // namespace benchfield

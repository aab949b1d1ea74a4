// One frame of the heaviest play field (the level 400 row, fire rate 200, damage 500, the field
// at its family limit, the car sweeping and firing) in the play scene as the game builds it,
// against the bare Box2D program holding the same field (BM_BareBox2DField); and the field's
// heap allocations per frame once its pools have grown (goal 0). One iteration of either is
// one physics step of 1/60 s, so their instructions per iteration compare per simulated second.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/core/GameManager.h"
#include "game/field/Bullet.h"
#include "game/field/Gun.h"
#include "game/field/ItemController.h"
#include "game/field/LevelController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/ObjectPools.h"
#include "game/field/PlayerController.h"
#include "game/field/Templates.h"

#include "bench/support/Callgrind.h"
#include "bench/support/HeapCounter.h"
#include "bench/support/HeavyField.h"

namespace {

constexpr float STEP = 1.0f / 60;
using benchfield::HeavyField;

void FieldFrames(benchmark::State& state, HeavyField& f, int warmSeconds = 60) {
    for (int i = 0; i < 60 * warmSeconds; ++i) f.Frame();  // the level is well under way
    uint64_t allocs = 0;
    int bullets = 0, balls = 0;
    {
        benchcg::CallgrindScope counted(state);
        for (auto _ : state) {
            // Only the frame's own: the benchmark loop may allocate when it ends.
            uint64_t before = benchheap::NewCalls();
            f.Frame();
            allocs += benchheap::NewCalls() - before;
            bullets += f.ActiveBullets();
            balls += static_cast<int>(ObjectGenerator::Instance()->listItemDisPlay.size());
        }
    }
    double n = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = VX_COUNT_HEAP ? static_cast<double>(allocs) / n : -1;
    state.counters["bullets"] = bullets / n;
    state.counters["balls"] = balls / n;
    state.counters["families"] = f.Families();
    state.counters["family_limit"] = LevelController::Instance()->NumberItemDisplayMax();
    state.counters["gm_state"] = static_cast<int>(GameManager::Instance()->gameState);
    // Bodies Box2D holds (pooled ones included, disabled while retired).
    state.counters["box2d_bodies"] = engine::PhysicsWorld::Current().native().GetBodyCount();
    // Simulated seconds per real second on one core (each frame covers 1/60 s).
    state.counters["times_real_time"] = benchmark::Counter(n / 60, benchmark::Counter::kIsRate);
}

void BM_HeaviestFieldFrame(benchmark::State& state) {
    engine::LogCapture quiet;
    HeavyField f;
    FieldFrames(state, f);
}
// A fixed minute of play after the warm-up, so runs under callgrind and natively measure the
// same frames (and the same field: see the balls and bullets counters).
BENCHMARK(BM_HeaviestFieldFrame)->Iterations(3600)->Unit(benchmark::kMicrosecond);

// A typical field: level 40 with about the upgrades the autopilot has bought by then (fire rate
// 16, damage 240; see tools/balance).
void BM_TypicalFieldFrame(benchmark::State& state) {
    engine::LogCapture quiet;
    HeavyField f(40, 16, 240);
    FieldFrames(state, f, 10);
}
// Level 40 is won within a minute or so: 10 s of warm-up (allocations count from there) and 20 s
// of play, so every measured frame is one of play (counter gm_state 1).
BENCHMARK(BM_TypicalFieldFrame)->Iterations(1200)->Unit(benchmark::kMicrosecond);

// ---- The bare Box2D program holding the same field ----
//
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
    float carY = 0, muzzleY = 0;
    float volleyDelay = 0;
    std::vector<float> shifts;
};

FieldShape ReadField() {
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
    s.carY = car.transform().Position().y;
    Gun& gun = *PlayerController::Instance()->Gun.Get();
    s.muzzleY = gun.transform().Position().y - s.carY;
    s.volleyDelay = gun.delayFiring;
    float shifts[5];
    int n = Gun::Shifts(gun.numberBulletDefault, shifts);
    s.shifts.assign(shifts, shifts + n);
    return s;
}

const FieldShape& TheField() {
    static const FieldShape shape = [] {
        engine::LogCapture quiet;
        HeavyField f;
        for (int i = 0; i < 60; ++i) f.Frame();  // the session has placed the walls
        return ReadField();
    }();
    return shape;
}

// The field in a bare Box2D world, stepped as the game steps it (1/60 s, 8 velocity and 3
// position iterations, no sleeping): the ground, walls and bullet boundary as static boxes;
// the balls as dynamic circles of the four sizes that bounce the way the game's balls do
// (speedBound off the ground, mirrored off the walls, each scaled by the size's mag); bullets
// fired in the gun's volleys from a car sweeping as the bench's finger does, each bullet one
// broadphase query per step at its new place, gone when it meets a ball or the boundary; and
// the car's trigger box one query per step. Filters follow the game's layers.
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
        for (int i = 0; i < balls; ++i) AddBall(i);
        shots_.reserve(128);
        bounces_.reserve(16);
    }

    void Step() {
        ++step_;
        time_ += STEP;
        carX_ = 2.2f * std::sin(static_cast<float>(step_) * 0.02f);
        for (Shot& shot : shots_) {
            if (shot.drift != 0)
                shot.p.x = std::clamp(shot.p.x + shot.drift * STEP, shot.xmin, shot.xmax);
            shot.p.y += s_.bulletSpeed * STEP;
        }
        for (Ball& b : balls_) b.before = b.body->GetLinearVelocity();
        world_.Step(STEP, 8, 3);
        for (const Hit& h : bounces_) Bounce(h);
        bounces_.clear();
        std::erase_if(shots_, [&](const Shot& shot) { return QueryShot(shot.p); });
        QueryCar();
        if (time_ - lastVolley_ > s_.volleyDelay) Volley();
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

    void AddBall(int i) {
        const ScaleItem& size = s_.sizes[static_cast<size_t>(i) % s_.sizes.size()];
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.position = {-2.0f + 1.3f * static_cast<float>(i % 4),
                       1.0f + 0.6f * static_cast<float>(i)};
        bd.fixedRotation = true;
        bd.gravityScale = s_.gravityScale;
        b2Body* body = world_.CreateBody(&bd);
        b2CircleShape c;
        c.m_radius = s_.ballRadius * size.scale;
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
        balls_.push_back({body, size.mag, {0, 0}});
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
        }
        b.body->SetLinearVelocity(Reflect(v, h.normal, b.mag));
    }

    // Fixtures of layer `mask`'s partners that overlap `shape` at `xf`; stops at the first one
    // for which `stop` says so.
    template <class Stop>
    class Query : public b2QueryCallback {
      public:
        Query(const b2Shape& shape, const b2Transform& xf, uint16_t mask, Stop stop)
            : shape_(shape), xf_(xf), mask_(mask), stop_(stop) {}
        bool ReportFixture(b2Fixture* f) override {
            if (!(f->GetFilterData().categoryBits & mask_)) return true;
            if (!b2TestOverlap(&shape_, 0, f->GetShape(), 0, xf_, f->GetBody()->GetTransform()))
                return true;
            hit = stop_(f->GetUserData().pointer);
            return !hit;
        }
        bool hit = false;

      private:
        const b2Shape& shape_;
        const b2Transform& xf_;
        uint16_t mask_;
        Stop stop_;
    };
    template <class Stop>
    bool Run(const b2Shape& shape, b2Vec2 at, int layer, Stop stop) {
        b2Transform xf(at, b2Rot(0));
        b2AABB box;
        shape.ComputeAABB(&box, xf, 0);
        Query<Stop> q(shape, xf, Filter(layer).maskBits, stop);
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
        lastVolley_ = time_;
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
    int step_ = 0;
    float time_ = 0, lastVolley_ = 0, carX_ = 0;
};

// One iteration is one physics step, 1/60 s of play, as one frame of the field benchmarks.
void BM_BareBox2DField(benchmark::State& state) {
    BareField field(TheField(), static_cast<int>(state.range(0)));
    for (int i = 0; i < 60 * 60; ++i) field.Step();
    int bullets = 0;
    {
        benchcg::CallgrindScope counted(state);
        for (auto _ : state) {
            field.Step();
            bullets += field.Bullets();
        }
    }
    state.counters["bullets"] = bullets / static_cast<double>(state.iterations());
    state.counters["balls"] = field.Balls();
}
// The heaviest field holds 4 balls (its family limit) on average; 8 for a field twice as full.
BENCHMARK(BM_BareBox2DField)->Arg(4)->Arg(7)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

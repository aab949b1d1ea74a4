// The binding's physics step against a bare Box2D world holding the same bodies: 40 balls
// bouncing between a ground and two walls, 100 trigger bullets moved by position every step
// (in the bare world: one broadphase query each per step, as the binding does it). Both step
// 1/60 s with 8 velocity and 3 position iterations, so per step is per 1/60 simulated second.
// Counters: contact events per step (to show both worlds see the same scene) and heap calls per
// step in steady state (operator new, and every malloc including Box2D's own).
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/time/Time.h"

#include "bench/support/Callgrind.h"
#include "bench/support/HeapCounter.h"

namespace {
std::atomic<uint64_t> mallocCalls{0};
}  // namespace

#if VX_COUNT_HEAP
#include <dlfcn.h>

namespace {
using MallocFn = void* (*)(size_t);
using FreeFn = void (*)(void*);
using CallocFn = void* (*)(size_t, size_t);
using ReallocFn = void* (*)(void*, size_t);
MallocFn realMalloc = nullptr;
FreeFn realFree = nullptr;
CallocFn realCalloc = nullptr;
ReallocFn realRealloc = nullptr;
bool resolving = false;
// dlsym itself may allocate before the real functions are known.
alignas(16) char bootstrap[8192];
size_t bootstrapUsed = 0;

template <class F>
F Lookup(const char* name) {
    void* p = dlsym(RTLD_NEXT, name);
    F f;
    std::memcpy(&f, &p, sizeof f);
    return f;
}
void Resolve() {
    if (realMalloc || resolving) return;
    resolving = true;
    realMalloc = Lookup<MallocFn>("malloc");
    realFree = Lookup<FreeFn>("free");
    realCalloc = Lookup<CallocFn>("calloc");
    realRealloc = Lookup<ReallocFn>("realloc");
    resolving = false;
}
void* Bootstrap(size_t n) {
    n = (n + 15) & ~size_t{15};
    if (bootstrapUsed + n > sizeof bootstrap) std::abort();
    void* p = bootstrap + bootstrapUsed;
    bootstrapUsed += n;
    return p;
}
bool FromBootstrap(const void* p) {
    auto* c = static_cast<const char*>(p);
    return c >= bootstrap && c < bootstrap + sizeof bootstrap;
}
}  // namespace

extern "C" {
void* malloc(size_t n) {
    Resolve();
    if (!realMalloc) return Bootstrap(n);
    mallocCalls.fetch_add(1, std::memory_order_relaxed);
    return realMalloc(n);
}
void free(void* p) {
    if (!p || FromBootstrap(p)) return;
    Resolve();
    realFree(p);
}
void* calloc(size_t a, size_t b) {
    Resolve();
    if (!realCalloc) return Bootstrap(a * b);  // static storage: already zero
    mallocCalls.fetch_add(1, std::memory_order_relaxed);
    return realCalloc(a, b);
}
void* realloc(void* p, size_t n) {
    Resolve();
    mallocCalls.fetch_add(1, std::memory_order_relaxed);
    if (FromBootstrap(p)) {
        void* q = realMalloc(n);
        size_t room = static_cast<size_t>(bootstrap + sizeof bootstrap - static_cast<char*>(p));
        std::memcpy(q, p, n < room ? n : room);
        return q;
    }
    return realRealloc(p, n);
}
}

#endif

namespace {
using namespace engine;

constexpr float DT = 1.0f / 60.0f;
constexpr int BALLS = 40;
constexpr int BULLETS = 100;
constexpr int WARMUP_STEPS = 240;
constexpr float TOP = 5, BOTTOM = -5, HALF_WIDTH = 3.5f;
constexpr int BALL_LAYER = 8, BULLET_LAYER = 9, WALL_LAYER = 10;
constexpr uint16_t BALL_BIT = 1, WALL_BIT = 2, BULLET_BIT = 4;

// The same seeded layout for both worlds.
struct Layout {
    struct Ball {
        b2Vec2 pos, vel;
        float radius;
    };
    struct Bullet {
        b2Vec2 pos;
        float perStep;
    };
    std::vector<Ball> balls;
    std::vector<Bullet> bullets;
    Layout() {
        uint32_t s = 12345;
        auto next = [&] {
            s = s * 1664525u + 1013904223u;
            return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
        };
        for (int i = 0; i < BALLS; ++i)
            balls.push_back({{-3 + 6 * next(), -3 + 7 * next()},
                             {6 * next() - 3, 4 * next() - 2},
                             0.25f + 0.25f * next()});
        for (int i = 0; i < BULLETS; ++i)
            bullets.push_back(
                {{-3.2f + 6.4f * next(), BOTTOM + 10 * next()}, 0.1f + 0.2f * next()});
    }
};
const Layout& TheLayout() {
    static const Layout layout;
    return layout;
}

float Wrap(float y) {
    return y > TOP ? y - (TOP - BOTTOM) : y;
}

// ---- Bare Box2D ----
struct CountingListener : b2ContactListener {
    uint64_t begins = 0;
    void BeginContact(b2Contact*) override { ++begins; }
};

// Bullets as the binding moves trigger-only kinematic bodies: kept out of the broadphase, each
// one broadphase query per step at its new place, an enter counted for a ball it did not
// overlap at its last place.
class BulletQuery : public b2QueryCallback {
  public:
    BulletQuery(const b2CircleShape& shape, const b2Transform& xf, std::vector<b2Fixture*>& now)
        : shape_(shape), xf_(xf), now_(now) {}
    bool ReportFixture(b2Fixture* f) override {
        if (!(f->GetFilterData().categoryBits & BALL_BIT)) return true;
        const auto& c = static_cast<const b2CircleShape&>(*f->GetShape());
        b2Vec2 d = b2Mul(f->GetBody()->GetTransform(), c.m_p) - xf_.p;
        float r = shape_.m_radius + c.m_radius;
        if (b2Dot(d, d) < r * r) now_.push_back(f);
        return true;
    }

  private:
    const b2CircleShape& shape_;
    const b2Transform& xf_;
    std::vector<b2Fixture*>& now_;
};

struct BareScene {
    struct Bullet {
        b2Vec2 pos;
        float perStep;
        std::vector<b2Fixture*> overlaps;
    };
    b2World world{b2Vec2(0, -9.81f)};
    CountingListener listener;
    std::vector<Bullet> bullets;
    std::vector<b2Fixture*> now;

    BareScene() {
        world.SetContactListener(&listener);
        world.SetAllowSleeping(false);
        Wall({0, BOTTOM - 0.5f}, {HALF_WIDTH + 1, 0.5f});
        Wall({-HALF_WIDTH - 0.5f, 0}, {0.5f, 8});
        Wall({HALF_WIDTH + 0.5f, 0}, {0.5f, 8});
        for (const auto& b : TheLayout().balls) {
            b2BodyDef bd;
            bd.type = b2_dynamicBody;
            bd.position = b.pos;
            bd.linearVelocity = b.vel;
            bd.fixedRotation = true;
            b2CircleShape shape;
            shape.m_radius = b.radius;
            b2FixtureDef fd;
            fd.shape = &shape;
            fd.density = 1;
            fd.friction = 0;
            fd.restitution = 1;
            fd.filter.categoryBits = BALL_BIT;
            fd.filter.maskBits = WALL_BIT | BULLET_BIT;
            world.CreateBody(&bd)->CreateFixture(&fd);
        }
        for (const auto& b : TheLayout().bullets) {
            bullets.push_back({b.pos, b.perStep, {}});
            bullets.back().overlaps.reserve(8);
        }
        now.reserve(8);
    }
    void Wall(b2Vec2 c, b2Vec2 half) {
        b2BodyDef bd;
        bd.position = c;
        b2PolygonShape shape;
        shape.SetAsBox(half.x, half.y);
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.friction = 0;
        fd.filter.categoryBits = WALL_BIT;
        fd.filter.maskBits = BALL_BIT;
        world.CreateBody(&bd)->CreateFixture(&fd);
    }
    void Step() {
        for (Bullet& b : bullets) b.pos.y = Wrap(b.pos.y + b.perStep);
        world.Step(DT, 8, 3);
        b2CircleShape shape;
        shape.m_radius = 0.1f;
        for (Bullet& b : bullets) {
            b2Transform xf(b.pos, b2Rot(0));
            b2AABB box;
            shape.ComputeAABB(&box, xf, 0);
            BulletQuery q(shape, xf, now);
            world.QueryAABB(&q, box);
            for (b2Fixture* f : now)
                if (std::find(b.overlaps.begin(), b.overlaps.end(), f) == b.overlaps.end())
                    ++listener.begins;
            std::swap(b.overlaps, now);
            now.clear();
        }
    }
};

// ---- The binding, driven by components as the game drives it ----
struct ContactCount {
    uint64_t events = 0;
};

struct BallHits : Component {
    ContactCount* count;
    explicit BallHits(ContactCount& c) : count(&c) {}
    void OnCollisionEnter2D(const Collision2D&) override { ++count->events; }
    void OnTriggerEnter2D(Collider2D&) override { ++count->events; }
};

struct BulletFlight : Component {
    float perStep;
    Rigidbody2D* rb = nullptr;
    explicit BulletFlight(float s) : perStep(s) {}
    void Awake() override { rb = gameObject().GetComponent<Rigidbody2D>(); }
    void FixedUpdate() override {
        Vec2 p = rb->position();
        rb->MovePosition({p.x, Wrap(p.y + perStep)});
    }
};

struct BindingScene {
    Engine engine;
    ContactCount count;

    BindingScene() {
        World& world = engine.world();
        Physics2D::IgnoreLayerCollision(BALL_LAYER, BALL_LAYER);
        Physics2D::IgnoreLayerCollision(BULLET_LAYER, BULLET_LAYER);
        Physics2D::IgnoreLayerCollision(BULLET_LAYER, WALL_LAYER);
        Wall({0, BOTTOM - 0.5f}, {2 * HALF_WIDTH + 2, 1});
        Wall({-HALF_WIDTH - 0.5f, 0}, {1, 16});
        Wall({HALF_WIDTH + 0.5f, 0}, {1, 16});
        auto& pool = world.CreateObject("pool");  // field objects live under a pool, as in the game
        for (const auto& b : TheLayout().balls) {
            auto& o = world.CreateObject("ball", &pool);
            o.SetLayer(BALL_LAYER);
            o.transform().SetPosition({b.pos.x, b.pos.y, 0});
            auto& rb = o.AddComponent<Rigidbody2D>();
            rb.SetVelocity({b.vel.x, b.vel.y});
            auto& c = o.AddComponent<CircleCollider2D>(b.radius);
            c.SetFriction(0);
            c.SetBounciness(1);
            o.AddComponent<BallHits>(count);
        }
        for (const auto& b : TheLayout().bullets) {
            auto& o = world.CreateObject("bullet", &pool);
            o.SetLayer(BULLET_LAYER);
            o.transform().SetPosition({b.pos.x, b.pos.y, 0});
            o.AddComponent<Rigidbody2D>(BodyType::Kinematic);
            o.AddComponent<CircleCollider2D>(0.1f).SetTrigger(true);
            o.AddComponent<BulletFlight>(b.perStep);
        }
    }
    void Wall(Vec2 c, Vec2 size) {
        auto& o = engine.world().CreateObject("wall");
        o.SetLayer(WALL_LAYER);
        o.transform().SetPosition({c.x, c.y, 0});
        o.AddComponent<BoxCollider2D>(size).SetFriction(0);
    }
    // One physics step exactly as the frame loop runs it.
    void Step() {
        Time::SetInPhysicsStep(true);
        engine.world().ForEachActive(World::Hook::FixedUpdate,
                                     [](Component& c) { c.FixedUpdate(); });
        engine.physics().Step(DT);
        engine.physics().DispatchContacts();
        Time::SetInPhysicsStep(false);
    }
};

struct HeapMark {
    uint64_t news = benchheap::NewCalls(), mallocs = mallocCalls.load();
    void Report(benchmark::State& state) const {
        double n = static_cast<double>(state.iterations());
        if (!VX_COUNT_HEAP) {
            state.counters["new_per_iter"] = -1;  // not counted under sanitizers
            return;
        }
        state.counters["new_per_iter"] = static_cast<double>(benchheap::NewCalls() - news) / n;
        state.counters["malloc_per_iter"] = static_cast<double>(mallocCalls.load() - mallocs) / n;
    }
};

void BM_BareBox2DStep(benchmark::State& state) {
    BareScene scene;
    for (int i = 0; i < WARMUP_STEPS; ++i) scene.Step();
    uint64_t begins = scene.listener.begins;
    HeapMark heap;
    {
        benchcg::CallgrindScope counted(state);
        for (auto _ : state) scene.Step();
    }
    heap.Report(state);
    double n = static_cast<double>(state.iterations());
    state.counters["begins_per_step"] = static_cast<double>(scene.listener.begins - begins) / n;
}
BENCHMARK(BM_BareBox2DStep)->Unit(benchmark::kMicrosecond);

void BM_BindingStep(benchmark::State& state) {
    BindingScene scene;
    scene.engine.Frame(DT);  // starts the components
    for (int i = 0; i < WARMUP_STEPS; ++i) scene.Step();
    uint64_t events = scene.count.events;
    HeapMark heap;
    for (auto _ : state) scene.Step();
    heap.Report(state);
    double n = static_cast<double>(state.iterations());
    state.counters["ball_events_per_step"] = static_cast<double>(scene.count.events - events) / n;
}
BENCHMARK(BM_BindingStep)->Unit(benchmark::kMicrosecond);

// A whole headless frame of the same scene (one physics step per frame).
void BM_BindingFrame(benchmark::State& state) {
    BindingScene scene;
    for (int i = 0; i < WARMUP_STEPS; ++i) scene.engine.Frame(DT);
    HeapMark heap;
    {
        benchcg::CallgrindScope counted(state);
        for (auto _ : state) scene.engine.Frame(DT);
    }
    heap.Report(state);
}
BENCHMARK(BM_BindingFrame)->Unit(benchmark::kMicrosecond);

// Both worlds stepped alternately in one loop, timed separately: the ratio on the same machine
// state, free of run-to-run drift.
void BM_BindingOverBare(benchmark::State& state) {
    BareScene bare;
    BindingScene binding;
    binding.engine.Frame(DT);
    for (int i = 0; i < WARMUP_STEPS; ++i) {
        bare.Step();
        binding.Step();
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration bareTime{}, bindingTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        bare.Step();
        auto t1 = Clock::now();
        binding.Step();
        auto t2 = Clock::now();
        bareTime += t1 - t0;
        bindingTime += t2 - t1;
    }
    double n = static_cast<double>(state.iterations());
    using Micros = std::chrono::duration<double, std::micro>;
    state.counters["bare_us"] = Micros(bareTime).count() / n;
    state.counters["binding_us"] = Micros(bindingTime).count() / n;
    state.counters["ratio"] = std::chrono::duration<double>(bindingTime).count() /
                              std::chrono::duration<double>(bareTime).count();
}
BENCHMARK(BM_BindingOverBare)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

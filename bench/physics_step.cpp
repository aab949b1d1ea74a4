// The game's own field holding 40 balls and 100 bullets, through the real engine loop, against
// the bare Box2D program holding the same field (bullets as one broadphase query each, as the
// binding does it). Both step 1/60 s with 8 velocity and 3 position iterations, so per
// iteration is per 1/60 simulated second. Counters: balls and bullets held, bullets launched
// again per step (gone into a ball or the boundary: both programs see the same field), and heap
// calls per step in steady state (operator new, and every malloc including Box2D's own).
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "game/field/Bullet.h"
#include "game/field/ItemController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/ObjectPools.h"
#include "game/session/GameManager.h"

#include "bench/support/BareField.h"
#include "bench/support/Callgrind.h"
#include "bench/support/HeapCounter.h"
#include "bench/support/HeavyField.h"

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
using benchfield::BareField;
using benchfield::FieldShape;
using benchfield::HeavyField;

constexpr int BALLS = 40;
constexpr int BULLETS = 100;
constexpr int WARMUP_STEPS = 240;
// Far more than the bullets of any run can take off: the balls never burst.
constexpr int BALL_NUMBER = 1'000'000'000;

// Where the balls and bullets go, from the field's own geometry and one seeded source, the
// same for both programs: balls of the four size classes in turn at rest over the ground;
// bullets spread over the height between the muzzle and the boundary, and launched again from
// the muzzle's height once they are gone.
class Layout {
  public:
    struct Ball {
        b2Vec2 at;
        int size;
    };
    std::vector<Ball> balls;
    std::vector<b2Vec2> bullets;

    explicit Layout(const FieldShape& s) : launchY_(s.carY + s.muzzleY) {
        float groundTop = 0, boundBottom = 0;
        halfWidth_ = 1e9f;
        for (const auto& st : s.statics) {
            float lo = 1e9f, hi = -1e9f, left = 1e9f, right = -1e9f;
            for (int i = 0; i < st.shape.m_count; ++i) {
                b2Vec2 v = st.position + st.shape.m_vertices[i];
                lo = std::min(lo, v.y), hi = std::max(hi, v.y);
                left = std::min(left, v.x), right = std::max(right, v.x);
            }
            if (st.ground) groundTop = hi;
            if (st.wall) halfWidth_ = std::min(halfWidth_, st.position.x < 0 ? -right : left);
            if (st.layer == FieldLayers::BOUND) boundBottom = lo;
        }
        for (int i = 0; i < BALLS; ++i) {
            int size = i % static_cast<int>(s.sizes.size());
            float r = s.ballRadius * s.sizes[static_cast<size_t>(size)].scale;
            float room = halfWidth_ - r;
            b2Vec2 at{-room + 2 * room * Next(), groundTop + r + 0.5f + 4 * Next()};
            balls.push_back({at, size});
        }
        for (int i = 0; i < BULLETS; ++i)
            bullets.push_back({LaunchX(), launchY_ + (boundBottom - launchY_) * Next()});
    }
    /// Where the next bullet is launched from.
    b2Vec2 Launch() { return {LaunchX(), launchY_}; }

  private:
    float Next() {
        seed_ = seed_ * 1664525u + 1013904223u;
        return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24);
    }
    float LaunchX() { return -halfWidth_ + 0.1f + (2 * halfWidth_ - 0.2f) * Next(); }

    uint32_t seed_ = 12345;
    float halfWidth_ = 0, launchY_ = 0;
};

// ---- The game's field ----
//
// The play scene as the game builds it (benchfield::HeavyField: the game's ground, walls,
// bullet boundary, pools of ball and bullet templates, session and layers), with the spawner
// held off and the car standing with its gun silent, holding 40 of the game's balls
// (ItemController, numbered so high they never burst) and 100 of its bullets (Bullet), taken
// from the game's pools at the layout's places; a bullet gone (into a ball or the boundary) is
// taken again from the pool at the launch height, so 100 fly in every frame.
struct GameField {
    engine::LogCapture quiet;
    HeavyField field{1, 2, 100};
    std::vector<engine::GameObject*> bullets;
    uint64_t launched = 0;

    GameField() {
        engine::Input::FingerUp(0, HeavyField::ScreenX(0));
        ObjectGenerator& gen = *ObjectGenerator::Instance();
        gen.isItemDisplayEnd = true;
        for (int i = 0; i < 2; ++i) field.engine->Frame(benchfield::FRAME);
        ObjectPools::Instance()->ResetObjectPools();  // the touch's volley, if any
        gen.listItemDisPlay.clear();
        Layout layout(benchfield::ReadField());
        for (const Layout::Ball& b : layout.balls) PlaceBall(b.at, b.size);
        for (b2Vec2 at : layout.bullets) bullets.push_back(&Shoot(at));
        layout_.emplace(std::move(layout));
        launched = 0;
    }

    void Frame() {
        field.engine->Frame(benchfield::FRAME);
        Refill();
    }
    int Balls() const {
        return static_cast<int>(ObjectGenerator::Instance()->listItemDisPlay.size());
    }
    int Bullets() { return field.ActiveBullets(); }
    /// Points the bullets have taken off the balls: one per hit.
    int64_t Taken() const {
        int64_t n = 0;
        for (const ItemController* b : ObjectGenerator::Instance()->listItemDisPlay)
            n += b->indexDefault - b->index;
        return n;
    }

  private:
    void Refill() {
        std::erase_if(bullets, [](engine::GameObject* o) { return !o->activeSelf(); });
        while (bullets.size() < BULLETS) bullets.push_back(&Shoot(layout_->Launch()));
    }
    // As the spawner takes a ball: listed on the field, a family of its own, in play.
    void PlaceBall(b2Vec2 at, int size) {
        ObjectGenerator& gen = *ObjectGenerator::Instance();
        engine::GameObject& o =
            ObjectPools::Instance()->GetPooledObject(PoolIndex::BALL_FIRST, {at.x, at.y, 0});
        auto& ball = *o.GetComponent<ItemController>();
        gen.listItemDisPlay.push_back(&ball);
        ball.isCollisionBullet_WhenDeactivate = false;
        ball.indexItemLevel = ++gen.indexItemLevel;
        ball.getScaleItem(size);
        ball.index = ball.indexDefault = BALL_NUMBER;
        ball.GetTextIndex();
        ball.itemState = ItemState::Play;
        ball.body()->SetGravityScale(ball.gravityScaleDefault);
        ball.circle()->SetTrigger(false);
    }
    // As the gun takes a bullet, without the sideways shift.
    engine::GameObject& Shoot(b2Vec2 at) {
        ++launched;
        engine::GameObject& o =
            ObjectPools::Instance()->GetPooledObject(PoolIndex::BULLET, {at.x, at.y, 0});
        auto& b = *o.GetComponent<Bullet>();
        b.pointChangeX = {};
        b.GetPositionChange();
        b.damage = 1;
        return o;
    }

    std::optional<Layout> layout_;
};

// What the game's field is made of, read once from a built one.
const FieldShape& TheField() {
    static const FieldShape shape = [] {
        GameField f;
        return benchfield::ReadField();
    }();
    return shape;
}

// ---- The bare Box2D program holding the same field ----
//
// benchfield::BareField with the car holding fire: the same statics, shapes, filters, bounces,
// step and iterations; the 40 balls and 100 bullets at the same places, each bullet one
// broadphase query per step, launched again from the same height when gone.
struct BareScene {
    Layout layout{TheField()};
    BareField field{TheField(), 0};
    uint64_t launched = 0;

    BareScene() {
        field.HoldFire();
        for (const Layout::Ball& b : layout.balls) field.AddBall(b.at, b.size);
        for (b2Vec2 at : layout.bullets) field.Shoot(at);
    }
    void Step() {
        field.Step();
        while (field.Bullets() < BULLETS) {
            field.Shoot(layout.Launch());
            ++launched;
        }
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
    uint64_t launched = scene.launched;
    HeapMark heap;
    {
        benchcg::CallgrindScope counted(state);
        for ([[maybe_unused]] auto _ : state) scene.Step();
    }
    heap.Report(state);
    double n = static_cast<double>(state.iterations());
    state.counters["relaunched_per_step"] = static_cast<double>(scene.launched - launched) / n;
    state.counters["balls"] = scene.field.Balls();
    state.counters["bullets"] = scene.field.Bullets();
}
// Ten simulated seconds after the warm-up, for both programs, so runs under callgrind and
// natively measure the same steps of the same field.
BENCHMARK(BM_BareBox2DStep)->Iterations(600)->Unit(benchmark::kMicrosecond);

void FieldCounters(benchmark::State& state, GameField& scene, uint64_t launched) {
    double n = static_cast<double>(state.iterations());
    state.counters["relaunched_per_step"] = static_cast<double>(scene.launched - launched) / n;
    state.counters["balls"] = scene.Balls();
    state.counters["bullets"] = scene.Bullets();
    state.counters["gm_state"] = static_cast<int>(GameManager::Instance()->gameState);
    // Copies the hit effects' pool has grown to (each hit takes one for 0.15 s).
    state.counters["hit_effect_copies"] = ObjectPools::Instance()->PoolSize(PoolIndex::HIT_EFFECT);
}

// A whole headless frame of the game's field (one physics step per frame).
void BM_BindingFrame(benchmark::State& state) {
    GameField scene;
    for (int i = 0; i < WARMUP_STEPS; ++i) scene.Frame();
    uint64_t launched = scene.launched;
    int64_t taken = scene.Taken();
    HeapMark heap;
    {
        benchcg::CallgrindScope counted(state);
        for ([[maybe_unused]] auto _ : state) scene.Frame();
    }
    heap.Report(state);
    FieldCounters(state, scene, launched);
    state.counters["hits_per_step"] =
        static_cast<double>(scene.Taken() - taken) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BindingFrame)->Iterations(600)->Unit(benchmark::kMicrosecond);

// Both programs run alternately in one loop, a bare step against a whole frame of the game,
// timed separately: the ratio on the same machine state, free of run-to-run drift.
void BM_BindingOverBare(benchmark::State& state) {
    BareScene bare;
    GameField binding;
    for (int i = 0; i < WARMUP_STEPS; ++i) {
        bare.Step();
        binding.Frame();
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration bareTime{}, bindingTime{};
    for ([[maybe_unused]] auto _ : state) {
        auto t0 = Clock::now();
        bare.Step();
        auto t1 = Clock::now();
        binding.Frame();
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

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
#include "game/field/Bullet.h"
#include "game/field/Gun.h"
#include "game/field/ItemController.h"
#include "game/field/LevelController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/ObjectPools.h"
#include "game/field/PlayerController.h"
#include "game/field/Templates.h"
#include "game/session/GameManager.h"

#include "bench/support/BareField.h"
#include "bench/support/Callgrind.h"
#include "bench/support/HeapCounter.h"
#include "bench/support/HeavyField.h"

namespace {

using benchfield::BareField;
using benchfield::FieldShape;
using benchfield::HeavyField;

void FieldFrames(benchmark::State& state, HeavyField& f, int warmSeconds = 60) {
    for (int i = 0; i < 60 * warmSeconds; ++i) f.Frame();  // the level is well under way
    uint64_t allocs = 0;
    int bullets = 0, balls = 0;
    {
        benchcg::CallgrindScope counted(state);
        for ([[maybe_unused]] auto _ : state) {
            // Only the frame's own: the benchmark loop may allocate when it ends.
            uint64_t before = benchheap::NewCalls();
            f.Frame();
            allocs += benchheap::NewCalls() - before;
            benchcg::Uncounted bookkeeping;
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

// The same minute with Box2D's continuous collision off: what leaving out the time-of-impact
// work would save. The balls never meet each other, only the walls, the ground and the car;
// the game keeps it on (it changes where a fast ball ends up after an impact).
void BM_HeaviestFieldFrameDiscrete(benchmark::State& state) {
    engine::LogCapture quiet;
    HeavyField f;
    engine::PhysicsWorld::Current().native().SetContinuousPhysics(false);
    FieldFrames(state, f);
}
BENCHMARK(BM_HeaviestFieldFrameDiscrete)->Iterations(3600)->Unit(benchmark::kMicrosecond);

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

// What the heaviest field is made of, for the bare program.
const FieldShape& TheField() {
    static const FieldShape shape = [] {
        engine::LogCapture quiet;
        HeavyField f;
        for (int i = 0; i < 60; ++i) f.Frame();  // the session has placed the walls
        return benchfield::ReadField();
    }();
    return shape;
}

// One iteration is one physics step, 1/60 s of play, as one frame of the field benchmarks.
void BM_BareBox2DField(benchmark::State& state) {
    BareField field(TheField(), static_cast<int>(state.range(0)));
    for (int i = 0; i < 60 * 60; ++i) field.Step();
    int bullets = 0;
    {
        benchcg::CallgrindScope counted(state);
        for ([[maybe_unused]] auto _ : state) {
            field.Step();
            benchcg::Uncounted bookkeeping;
            bullets += field.Bullets();
        }
    }
    state.counters["bullets"] = bullets / static_cast<double>(state.iterations());
    state.counters["balls"] = field.Balls();
}
// The heaviest field holds 4 balls (its family limit) on average; 8 for a field twice as full.
// A fixed minute after a minute's warm-up, as the heaviest field's benchmark: what the field
// holds over a stretch of it depends on the stretch, so callgrind and a native run measure the
// same steps.
BENCHMARK(BM_BareBox2DField)
    ->Arg(4)
    ->Arg(7)
    ->Arg(8)
    ->Iterations(3600)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// A headless frame (no platform) with 1,000 active objects whose components have empty
// per-frame and physics-step hooks: the cost of the loop itself, and its heap allocations per
// frame in steady state (goal: none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "engine/loop/Engine.h"

#include "bench/support/HeapCounter.h"

namespace {
using namespace engine;

constexpr double FRAME = 1.0 / 60;
constexpr int OBJECTS = 1000;

struct Idle : Component {
    void FixedUpdate() override { benchmark::ClobberMemory(); }
    void Update() override { benchmark::ClobberMemory(); }
};

void BM_HeadlessFrame(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < OBJECTS; ++i) engine.world().CreateObject("object").AddComponent<Idle>();
    for (int i = 0; i < 60; ++i) engine.Frame(FRAME);
    uint64_t before = benchheap::NewCalls();
    for ([[maybe_unused]] auto _ : state) engine.Frame(FRAME);
    state.counters["allocs_per_frame"] = VX_COUNT_HEAP
                                             ? static_cast<double>(benchheap::NewCalls() - before) /
                                                   static_cast<double>(state.iterations())
                                             : -1;
    state.counters["objects"] = OBJECTS;
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// A headless frame (no platform) with 1,000 active objects whose components have empty
// per-frame and physics-step hooks: the cost of the loop itself, and its heap allocations per
// frame in steady state (goal: none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "engine/core/Engine.h"

// Counts every global operator new (off under sanitizers, which own the allocator).
#if defined(__SANITIZE_ADDRESS__)
#define VX_COUNT_HEAP 0
#else
#define VX_COUNT_HEAP 1
#endif

namespace {
std::atomic<uint64_t> newCalls{0};
}

#if VX_COUNT_HEAP
[[gnu::noinline]] void* operator new(size_t n) {
    newCalls.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
// Out of line: inlined into a new-expression, GCC would flag free() as a mismatched delete.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, size_t) noexcept { std::free(p); }
#endif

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
    uint64_t before = newCalls.load();
    for (auto _ : state) engine.Frame(FRAME);
    state.counters["allocs_per_frame"] =
        VX_COUNT_HEAP ? static_cast<double>(newCalls.load() - before) /
                            static_cast<double>(state.iterations())
                      : -1;
    state.counters["objects"] = OBJECTS;
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

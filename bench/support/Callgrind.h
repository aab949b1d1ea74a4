#pragma once
// Instruction counts: run a benchmark under
//   valgrind --tool=callgrind --collect-atstart=no BENCH --benchmark_filter=NAME
// and only the timed loops wrapped in a CallgrindScope are counted. The benchmark reports how
// many iterations ran inside the scopes ("collected_iterations", summed over the repeated runs
// Google Benchmark makes), so instructions per iteration = callgrind's "Collected" / that.
// Outside valgrind the scope costs nothing. bench/instructions does the division.
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <cstdint>

namespace benchcg {

class CallgrindScope {
  public:
    explicit CallgrindScope(benchmark::State& state) : state_(state) { CALLGRIND_TOGGLE_COLLECT; }
    ~CallgrindScope() {
        CALLGRIND_TOGGLE_COLLECT;
        Total() += static_cast<uint64_t>(state_.iterations());
        state_.counters["collected_iterations"] = static_cast<double>(Total());
    }
    CallgrindScope(const CallgrindScope&) = delete;
    CallgrindScope& operator=(const CallgrindScope&) = delete;

  private:
    static uint64_t& Total() {
        static uint64_t total = 0;
        return total;
    }
    benchmark::State& state_;
};

/// Inside a CallgrindScope: leaves the harness's own bookkeeping (counters read off the field)
/// out of the count.
class Uncounted {
  public:
    Uncounted() { CALLGRIND_TOGGLE_COLLECT; }
    ~Uncounted() { CALLGRIND_TOGGLE_COLLECT; }
    Uncounted(const Uncounted&) = delete;
    Uncounted& operator=(const Uncounted&) = delete;
};

}  // namespace benchcg

// Times frames of the heaviest play field (bench/support/HeavyField.h) without Google
// Benchmark, so that the same source runs natively and compiled to WebAssembly in a browser
// (bench/web/run compares the two). After the minute of frames bench/field.cpp also runs
// first (the pools grow to what the field uses), it times ROUNDS rounds of FRAMES frames and
// prints each round's milliseconds per frame and their median:
//
//   field: round 1: 0.0213 ms per frame
//   ...
//   field: median 0.0211 ms per frame over 5 rounds of 3600 frames
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/support/HeavyField.h"
#include "engine/core/Log.h"

namespace {

constexpr int WARM_UP = 60 * 60;
constexpr int ROUNDS = 5;
constexpr int FRAMES = 60 * 60;

double RoundMilliseconds(benchfield::HeavyField& f) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < FRAMES; ++i) f.Frame();
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return took.count() / FRAMES;
}

}  // namespace

int main() {
    engine::LogCapture quiet;
    benchfield::HeavyField f;
    for (int i = 0; i < WARM_UP; ++i) f.Frame();
    std::vector<double> rounds;
    for (int r = 0; r < ROUNDS; ++r) {
        rounds.push_back(RoundMilliseconds(f));
        std::printf("field: round %d: %.4f ms per frame\n", r + 1, rounds.back());
    }
    std::sort(rounds.begin(), rounds.end());
    std::printf("field: median %.4f ms per frame over %d rounds of %d frames\n", rounds[ROUNDS / 2],
                ROUNDS, FRAMES);
    return 0;
}

#include "engine/core/Random.h"

#include <algorithm>

namespace engine {
namespace {

struct State {
    uint64_t s[4];
};

uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

State MakeState(uint64_t seed) {
    // splitmix64 never yields four zero words in a row, so the xoshiro state is never all zero.
    State st{};
    for (uint64_t& word : st.s) word = SplitMix64(seed);
    return st;
}

State& Current() {
    static State st = MakeState(0);
    return st;
}

uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

constexpr uint32_t FLOAT_STEPS = (1u << 24) - 1;

}  // namespace

void Random::Seed(uint64_t seed) {
    Current() = MakeState(seed);
}

uint64_t Random::NextU64() {
    uint64_t* s = Current().s;
    const uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - static_cast<int64_t>(a));
    // Draws below 2^64 mod span would make the low results more likely; drop them.
    const uint64_t threshold = (0 - span) % span;
    uint64_t r = NextU64();
    while (r < threshold) r = NextU64();
    return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(r % span));
}

float Random::Range(float a, float b) {
    // The top 24 bits give 2^24 evenly spaced steps from 0 to 1 with both ends reachable.
    const uint32_t step = static_cast<uint32_t>(NextU64() >> 40);
    if (step == 0) return a;
    if (step == FLOAT_STEPS) return b;
    const double t = static_cast<double>(step) / FLOAT_STEPS;
    const double r = static_cast<double>(a) + t * (static_cast<double>(b) - static_cast<double>(a));
    return std::clamp(static_cast<float>(r), std::min(a, b), std::max(a, b));
}

void Random::InsideUnitCircle(float& x, float& y) {
    // Rejection from the square keeps the result uniform and free of platform trigonometry.
    do {
        x = Range(-1.0f, 1.0f);
        y = Range(-1.0f, 1.0f);
    } while (x * x + y * y > 1.0f);
}

}  // namespace engine

#pragma once
#include <cstdint>

namespace engine {

/// The game's one seeded random source: xoshiro256** seeded through splitmix64, with every
/// draw built from whole-number arithmetic so a seed gives the same run on every platform.
/// Main thread only. Until Seed is called it behaves as if seeded with 0.
class Random {
  public:
    /// Restarts the sequence from `seed`; the same seed always gives the same draws.
    static void Seed(uint64_t seed);
    /// The next raw 64-bit draw.
    static uint64_t NextU64();
    /// A whole number drawn uniformly from a to b - 1 (b excluded). Returns a when b <= a.
    static int Range(int a, int b);
    /// A real number drawn uniformly from a to b, both included (24-bit resolution). The ends
    /// may be given in either order.
    static float Range(float a, float b);
    /// A point drawn uniformly inside the unit circle (its edge included), written to x and y.
    static void InsideUnitCircle(float& x, float& y);
};

}  // namespace engine

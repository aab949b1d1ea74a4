#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace engine {
namespace {

// Recorded runs and state hashes depend on these exact numbers; they were computed with an
// independent implementation of splitmix64 + xoshiro256**.
TEST(Random, SeedGivesTheRecordedSequence) {
    Random::Seed(42);
    EXPECT_EQ(Random::NextU64(), 0x15780b2e0c2ec716ull);
    EXPECT_EQ(Random::NextU64(), 0x6104d9866d113a7eull);
    EXPECT_EQ(Random::NextU64(), 0xae17533239e499a1ull);
    EXPECT_EQ(Random::NextU64(), 0xecb8ad4703b360a1ull);

    Random::Seed(7);
    const std::vector<int> ints = {1, 1, 5, 1, 1, -2, 3, 3};
    for (int expected : ints) EXPECT_EQ(Random::Range(-3, 7), expected);

    // The real draw is the top 24 bits scaled by 1 / (2^24 - 1).
    Random::Seed(7);
    for (float step : {11753722.0f, 4676669.0f, 14086611.0f, 16460088.0f})
        EXPECT_EQ(Random::Range(0.0f, 16777215.0f), step);
}

TEST(Random, ReseedingRepeatsTheSequence) {
    Random::Seed(123456789);
    std::vector<uint64_t> first;
    first.reserve(64);
    for (int i = 0; i < 64; ++i) first.push_back(Random::NextU64());
    Random::Seed(123456789);
    for (uint64_t v : first) EXPECT_EQ(Random::NextU64(), v);
    Random::Seed(123456790);
    EXPECT_NE(Random::NextU64(), first[0]);
}

TEST(Random, WholeNumberRangeExcludesTheUpperEnd) {
    struct Case {
        int a, b;
    };
    for (Case c : {Case{0, 1}, Case{0, 2}, Case{-3, 4}, Case{5, 12}}) {
        Random::Seed(1);
        std::vector<int> hits(static_cast<size_t>(c.b - c.a), 0);
        for (int i = 0; i < 2000; ++i) {
            const int v = Random::Range(c.a, c.b);
            ASSERT_GE(v, c.a);
            ASSERT_LT(v, c.b);
            ++hits[static_cast<size_t>(v - c.a)];
        }
        for (int h : hits) EXPECT_GT(h, 0) << c.a << ".." << c.b;
    }
}

TEST(Random, EmptyOrReversedWholeRangeGivesTheLowerArgument) {
    Random::Seed(3);
    EXPECT_EQ(Random::Range(4, 4), 4);
    EXPECT_EQ(Random::Range(-9, -9), -9);
    EXPECT_EQ(Random::Range(7, 2), 7);
}

TEST(Random, ExtremeWholeRangeDoesNotOverflow) {
    Random::Seed(11);
    bool sawNegative = false, sawPositive = false;
    for (int i = 0; i < 200; ++i) {
        const int v = Random::Range(INT32_MIN, INT32_MAX);
        ASSERT_LT(v, INT32_MAX);
        sawNegative |= v < 0;
        sawPositive |= v > 0;
    }
    EXPECT_TRUE(sawNegative && sawPositive);
}

TEST(Random, WholeRangeIsUniform) {
    // Each of six values within 5% of its share: catches a mapping that favours some values.
    Random::Seed(99);
    constexpr int N = 60000;
    constexpr double SHARE = N / 6.0;
    std::vector<int> hits(6, 0);
    for (int i = 0; i < N; ++i) ++hits[static_cast<size_t>(Random::Range(0, 6))];
    for (int h : hits) EXPECT_NEAR(h, SHARE, SHARE * 0.05);
}

TEST(Random, RealRangeIncludesBothEnds) {
    Random::Seed(5);
    constexpr int N = 200000;
    double sum = 0;
    for (int i = 0; i < N; ++i) {
        const float v = Random::Range(0.0f, 1.0f);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sum += v;
    }
    EXPECT_NEAR(sum / N, 0.5, 0.005);

    // A range so narrow that the float grid has only a few values: both ends must come up.
    const float lo = 1.0f, hi = std::nextafter(std::nextafter(1.0f, 2.0f), 2.0f);
    bool sawLo = false, sawHi = false;
    for (int i = 0; i < 1000; ++i) {
        const float v = Random::Range(lo, hi);
        ASSERT_GE(v, lo);
        ASSERT_LE(v, hi);
        sawLo |= v == lo;
        sawHi |= v == hi;
    }
    EXPECT_TRUE(sawLo);
    EXPECT_TRUE(sawHi);
}

TEST(Random, RealRangeAcceptsEitherOrderAndEqualEnds) {
    Random::Seed(8);
    EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
    for (int i = 0; i < 1000; ++i) {
        const float v = Random::Range(3.0f, -1.0f);
        ASSERT_GE(v, -1.0f);
        ASSERT_LE(v, 3.0f);
    }
}

TEST(Random, InsideUnitCircleIsUniformOverTheDisc) {
    Random::Seed(17);
    constexpr int N = 40000;
    int inner = 0;
    double sx = 0, sy = 0;
    for (int i = 0; i < N; ++i) {
        float x, y;
        Random::InsideUnitCircle(x, y);
        const float r2 = x * x + y * y;
        ASSERT_LE(r2, 1.0f);
        inner += r2 <= 0.25f;
        sx += x;
        sy += y;
    }
    // The disc of radius 1/2 holds a quarter of the area; a polar draw without sqrt would put
    // half the points there.
    EXPECT_NEAR(static_cast<double>(inner) / N, 0.25, 0.01);
    EXPECT_NEAR(sx / N, 0.0, 0.01);
    EXPECT_NEAR(sy / N, 0.0, 0.01);
}

}  // namespace
}  // namespace engine

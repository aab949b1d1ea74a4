/*
 * Checks conversions between numbers and text: the shortest and the fixed form of a float, the
 * strict parser, and writing an integer into an existing string. Tables pin exact spellings, then
 * random bit patterns go out through both float forms and back through ParseDouble. Outside
 * Emscripten builds, std::to_chars serves as a second reference.
 */
#include "engine/core/Numbers.h"

#include <gtest/gtest.h>

#include <climits>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#if !defined(__EMSCRIPTEN__)
#include <charconv>
#endif

namespace {
using engine::Numbers::AssignInteger;
using engine::Numbers::FixedText;
using engine::Numbers::ParseDouble;
using engine::Numbers::ShortestText;

// Copying the bytes is the defined way to reinterpret them; a pointer cast would break the
// aliasing rules. Any pattern is accepted, so the result may be an infinity or NaN, which callers
// have to filter out.
float FloatFromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

TEST(NumbersTest, WritesTheShortestTextThatReadsBack) {
    struct Case {
        float value;
        const char* shortest;
        const char* fixed;
    };
    // The shortest form takes the exponent spelling when that has fewer characters, and the plain
    // one on a tie: 100000 becomes 1e+05 (5 against 6), while 1500000 stays plain because 1.5e+06
    // is also 7 long.
    const Case cases[] = {
        {0.0f, "0", "0"},
        {-0.0f, "-0", "-0"},
        {0.1f, "0.1", "0.1"},
        {150.0f, "150", "150"},
        {-2.5f, "-2.5", "-2.5"},
        {100000.0f, "1e+05", "100000"},
        {123456.0f, "123456", "123456"},
        {1e-05f, "1e-05", "0.00001"},
        {0.0001f, "1e-04", "0.0001"},
        {0.00015f, "0.00015", "0.00015"},
        {1500000.0f, "1500000", "1500000"},
        {3.4028235e38f, "3.4028235e+38", "340282346638528859811704183484516925440"},
        {1.0e-45f, "1e-45", "0.000000000000000000000000000000000000000000001"},
        {16777216.0f, "16777216", "16777216"},
        {0.3f, "0.3", "0.3"},
        {1.0f / 3.0f, "0.33333334", "0.33333334"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShortestText(c.value), c.shortest) << c.value;
        EXPECT_EQ(FixedText(c.value), c.fixed) << c.value;
    }
    EXPECT_EQ(ShortestText(std::numeric_limits<float>::infinity()), "inf");
    EXPECT_EQ(FixedText(-std::numeric_limits<float>::infinity()), "-inf");
    EXPECT_EQ(ShortestText(std::numeric_limits<float>::quiet_NaN()), "nan");
}

// Every text reads back as the float it came from, over a spread of bit patterns.
TEST(NumbersTest, TextsReadBackExactly) {
    std::mt19937 random(7);
    for (int i = 0; i < 8000; ++i) {
        float v = FloatFromBits(static_cast<uint32_t>(random()));
        if (!std::isfinite(v)) continue;
        double back = 0;
        ASSERT_TRUE(ParseDouble(ShortestText(v), back)) << ShortestText(v);
        // The text is only precise enough to pick out one float, so the double is narrowed before
        // comparing: 0.1 as a double is not equal to 0.1f.
        EXPECT_EQ(static_cast<float>(back), v) << ShortestText(v);
        ASSERT_TRUE(ParseDouble(FixedText(v), back)) << FixedText(v);
        EXPECT_EQ(static_cast<float>(back), v) << FixedText(v);
    }
}

#if !defined(__EMSCRIPTEN__)
// Where the standard library has the floating-point forms, the texts are exactly theirs.
TEST(NumbersTest, MatchesStdToChars) {
    std::mt19937 random(11);
    auto std_text = [](float v, bool fixed) {
        // Room to spare, since a finite float in fixed form takes fewer than 50 characters.
        // to_chars writes no terminator, so the string is built up to r.ptr.
        char buf[128];
        auto r = fixed ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                       : std::to_chars(buf, buf + sizeof buf, v);
        return std::string(buf, r.ptr);
    };
    for (int i = 0; i < 8000; ++i) {
        float v = FloatFromBits(static_cast<uint32_t>(random()));
        if (!std::isfinite(v)) continue;
        ASSERT_EQ(ShortestText(v), std_text(v, false));
        ASSERT_EQ(FixedText(v), std_text(v, true));
    }
    // Quarter steps such as 1.75, 3.5 and 5.25 add everyday magnitudes that random bit patterns
    // seldom land on.
    for (int whole = 0; whole < 5000; whole += 7) {
        float v = static_cast<float>(whole) / 4;
        ASSERT_EQ(ShortestText(v), std_text(v, false));
        ASSERT_EQ(FixedText(v), std_text(v, true));
    }
}
#endif

TEST(NumbersTest, ParsesOnlyWholePlainNumbers) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // 1e999 is well formed but beyond the range of a double, and is refused instead of becoming
    // infinity.
    const Case cases[] = {
        {"60", true, 60},   {"-1.5", true, -1.5}, {"2.5e3", true, 2500}, {"0.000001", true, 1e-6},
        {"", false, 0},     {"+1", false, 0},     {" 1", false, 0},      {"1 ", false, 0},
        {"0x10", false, 0}, {"-0x10", false, 0},  {"1e999", false, 0},   {"abc", false, 0},
        {"-", false, 0},    {"1.5.2", false, 0},
    };
    for (const auto& c : cases) {
        // Preset to a value no row expects, so a parser that reports success without storing
        // anything is caught.
        double v = -99;
        EXPECT_EQ(ParseDouble(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(NumbersTest, IntegersWrittenInPlaceMatchToStringWhateverTheTextHeld) {
    // One text through a run of numbers whose digit count grows, shrinks and keeps: each write
    // leaves exactly the number's digits, nothing of the longer text before it.
    const long long values[] = {0,       7,      10,      -3, 123456789012LL, 42,        41,
                                99999,   100000, -100000, 9,  LLONG_MAX,      LLONG_MIN, INT_MAX,
                                INT_MIN, 1};
    std::string text = "left over";
    for (long long v : values) {
        AssignInteger(text, v);
        // LLONG_MIN is the awkward value: its magnitude does not fit in a long long, so negating
        // it before writing the digits would overflow.
        EXPECT_EQ(text, std::to_string(v));
    }
}

}  // namespace

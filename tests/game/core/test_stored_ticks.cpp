/*
 * Checks that 64-bit tick counts survive formatting to text and back, and that malformed text is
 * refused by the optional parse and read as zero by the other.
 */
#include <gtest/gtest.h>

#include <limits>

#include "game/core/StoredTicks.h"

namespace {

TEST(StoredTicks, RoundTripAndUnparsableTextReadsAsZero) {
    const int64_t values[] = {0, 638400000000000000, -5, std::numeric_limits<int64_t>::max(),
                              std::numeric_limits<int64_t>::min()};
    for (int64_t v : values) EXPECT_EQ(StoredTicks::ParseOrZero(StoredTicks::Format(v)), v);
    EXPECT_EQ(StoredTicks::Format(-42), "-42");

    // 9223372036854775808 is one past the int64_t maximum.
    const char* bad[] = {"", "abc", "12x", " 12", "+12", "1.5", "9223372036854775808", "-"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(StoredTicks::TryParse(text).has_value());
        EXPECT_EQ(StoredTicks::ParseOrZero(text), 0);
    }
}

}  // namespace

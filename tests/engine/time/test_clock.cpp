/*
 * Checks calendar arithmetic, date parsing and the game's clock in its two modes: live local time,
 * and a fixed start that advances with the engine's unscaled time. Dates are compared as ticks of
 * 100 nanoseconds. The clock is static state, so the tests that change it call Reset to return to
 * live time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <optional>

#include "engine/loop/Engine.h"
#include "engine/time/Clock.h"
#include "engine/time/Time.h"

namespace {

using engine::Clock;
using engine::LocalDateTime;

// Ticks checked against an independent calendar implementation.
TEST(Clock, TicksCountHundredNanosecondsFromYearOne) {
    struct Case {
        LocalDateTime at;
        int64_t ticks;
    };
    for (const Case& c :
         {Case{{1, 1, 1, 0, 0, 0}, 0}, Case{{1970, 1, 1, 0, 0, 0}, 621'355'968'000'000'000},
          Case{{2000, 2, 29, 12, 34, 56}, 630'874'244'960'000'000},
          Case{{2024, 3, 1, 0, 0, 0}, 638'448'480'000'000'000},
          Case{{2026, 12, 23, 0, 0, 0}, 639'335'808'000'000'000},
          Case{{9999, 12, 31, 23, 59, 59, 9'999'999}, LocalDateTime::MAX_TICKS}}) {
        SCOPED_TRACE(c.at.ToString());
        EXPECT_EQ(c.at.Ticks(), c.ticks);
        // Each pair is checked in both directions, so an error in one conversion cannot be hidden
        // by its opposite in the other.
        EXPECT_EQ(LocalDateTime::FromTicks(c.ticks), c.at);
    }
    // Out of range ends clamp instead of producing a date that does not exist.
    EXPECT_EQ(LocalDateTime::FromTicks(-5), (LocalDateTime{1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(LocalDateTime::FromTicks(INT64_MAX).year, 9999);
}

TEST(Clock, ParsesOnlyRealDatesInTheExactShape) {
    EXPECT_EQ(LocalDateTime::Parse("2026-12-23T07:08:09"), (LocalDateTime{2026, 12, 23, 7, 8, 9}));
    EXPECT_TRUE(LocalDateTime::Parse("2024-02-29T00:00:00"));
    EXPECT_TRUE(LocalDateTime::Parse("2000-02-29T23:59:59"));
    // 1900 is not a leap year though 2000 is, since a century must divide by 400. The entry with a
    // one-digit month is still 19 characters long, so a length check alone would let it through.
    for (const char* bad : {"2026-02-29T00:00:00", "1900-02-29T00:00:00", "2026-13-01T00:00:00",
                            "2026-04-31T00:00:00", "2026-12-23T24:00:00", "2026-12-23T00:60:00",
                            "0000-01-01T00:00:00", "2026-12-23 00:00:00", "2026-12-23T00:00",
                            " 2026-12-23T00:00:00", "2026-1-23T00:00:000", "+026-12-23T00:00:00"})
        EXPECT_FALSE(LocalDateTime::Parse(bad)) << bad;
}

// The system's local time in ticks, cut to whole seconds. tm counts years from 1900 and months
// from 0, hence the additions.
int64_t SystemTicks() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                         tm.tm_hour,        tm.tm_min,     tm.tm_sec}
        .Ticks();
}

TEST(Clock, LiveClockIsLocalTimeAndShiftsBothWays) {
    Clock::Reset();
    const int64_t second = LocalDateTime::TICKS_PER_SECOND;
    // Two seconds of tolerance cover the dropped fraction and a second that turns between the two
    // readings.
    EXPECT_NEAR(static_cast<double>(Clock::Now().Ticks() - SystemTicks()), 0.0, 2.0 * second);
    Clock::Shift(-86'400);  // the user set the device clock back a day
    EXPECT_NEAR(static_cast<double>(Clock::Now().Ticks() - SystemTicks()), -86'400.0 * second,
                2.0 * second);
    Clock::Reset();
    EXPECT_NEAR(static_cast<double>(Clock::Now().Ticks() - SystemTicks()), 0.0, 2.0 * second);
}

TEST(Clock, FixedStartFollowsUnscaledTimeAndClampsAtYearOne) {
    engine::Engine engine;
    // The date is tied to unscaled time 0.5; until the engine gets there the clock stands at the
    // start.
    Clock::SetStart({2026, 12, 23, 23, 59, 59}, 0.5);
    EXPECT_EQ(Clock::Now(), (LocalDateTime{2026, 12, 23, 23, 59, 59}));  // before the anchor
    engine.Frame(0.5);
    EXPECT_EQ(Clock::Now(), (LocalDateTime{2026, 12, 23, 23, 59, 59}));
    engine::Time::SetTimeScale(0);  // a paused game still sees the wall clock move
    engine.Frame(1.25);
    // 1.25 seconds after 23:59:59 is a quarter of a second into the next day, or 2,500,000 ticks.
    EXPECT_EQ(Clock::Now(), (LocalDateTime{2026, 12, 24, 0, 0, 0, 2'500'000}));
    // About 95,000 years back. In ticks this is 3e19, beyond the range of int64_t, so the clamp
    // must hold even where a plain multiplication would overflow.
    Clock::Shift(-3'000'000'000'000);
    EXPECT_EQ(Clock::Now().Ticks(), 0);
    Clock::Reset();
}

}  // namespace

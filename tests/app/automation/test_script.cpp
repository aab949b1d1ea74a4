// The automation script's own texts: the clock step's offsets.
#include <gtest/gtest.h>

#include "app/automation/Script.h"

namespace {

TEST(Clock, ScriptOffsetsParseBothDirections) {
    EXPECT_EQ(app::ParseClockOffset("+01:00:00"), 3600);
    EXPECT_EQ(app::ParseClockOffset("-00:00:30"), -30);
    // Hours may pass two digits: 100 * 3600 + 2 * 60 + 3 = 360123.
    EXPECT_EQ(app::ParseClockOffset("+100:02:03"), 360'123);
    EXPECT_EQ(app::ParseClockOffset("+1:00:00"), 3600);
    // Rejected in turn: no sign, minutes of 60, seconds of 60, a missing field, letters, empty
    // hours, a trailing space, dashes for colons.
    for (const char* bad : {"01:00:00", "+01:60:00", "+01:00:60", "+01:00", "+aa:00:00", "+:00:00",
                            "+01:00:00 ", "-01-00-00"})
        EXPECT_FALSE(app::ParseClockOffset(bad)) << bad;
}

}  // namespace

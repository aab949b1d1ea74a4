#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// A local calendar date and time in the proleptic Gregorian calendar, years 1 to 9999.
struct LocalDateTime {
    int year = 1;
    int month = 1;         ///< 1 .. 12
    int day = 1;           ///< 1 .. days in the month
    int hour = 0;          ///< 0 .. 23
    int minute = 0;        ///< 0 .. 59
    int second = 0;        ///< 0 .. 59
    int64_t fraction = 0;  ///< 100-ns ticks past `second`, 0 .. 9'999'999

    static constexpr int64_t TICKS_PER_SECOND = 10'000'000;
    static constexpr int64_t TICKS_PER_DAY = 86'400 * TICKS_PER_SECOND;
    /// Ticks of 9999-12-31T23:59:59.9999999, the last representable instant.
    static constexpr int64_t MAX_TICKS = 3'155'378'975'999'999'999;

    /// 100-ns ticks since 0001-01-01T00:00:00 (the common date-time tick count).
    int64_t Ticks() const;
    /// The date and time `ticks` after 0001-01-01T00:00:00; clamped to 0 .. MAX_TICKS.
    static LocalDateTime FromTicks(int64_t ticks);
    /// True when every field is in range (the day exists in its month and year).
    bool IsValid() const;
    /// Parses exactly "YYYY-MM-DDTHH:MM:SS"; nullopt for another shape or a date that does not
    /// exist.
    static std::optional<LocalDateTime> Parse(std::string_view text);
    /// "YYYY-MM-DDTHH:MM:SS" (the fraction is not shown).
    std::string ToString() const;

    bool operator==(const LocalDateTime&) const = default;
};

/// The device's local wall clock, as the game reads it (the timed gift, dates in prompts).
/// Live runs read the system's local time. Automation can start it at a fixed date and time,
/// after which it advances with the run's unscaled time (so runs reproduce), and a script can
/// move it forward or back. Main thread only.
class Clock {
  public:
    /// The current local date and time (system time, or the automation start plus the unscaled
    /// time run since), plus every Shift so far; clamped to years 1 .. 9999.
    static LocalDateTime Now();
    /// Automation: from now on Now() reads `start` until Time::UnscaledTime() passes
    /// `atUnscaledSeconds`, then advances with the unscaled time. Clears earlier shifts.
    static void SetStart(const LocalDateTime& start, double atUnscaledSeconds = 0);
    /// Moves the clock by `seconds` (negative: back, as when the user sets the device clock back).
    static void Shift(int64_t seconds);
    /// Back to the system's local time with no shift.
    static void Reset();
};

}  // namespace engine

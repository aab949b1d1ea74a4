/*
 * Converts between calendar dates and 100-ns tick counts, and answers what the local time is. A
 * date becomes a day number through the civil-day helpers and then ticks; FromTicks takes the same
 * way back. Clock::Now takes its base time from the system or, after SetStart, from a fixed start
 * plus unscaled run time, and adds the shift. SetStart, Shift and Reset act on Now only through
 * the one shared `state`.
 */
#include "engine/time/Clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/time/Time.h"

namespace engine {
namespace {

// Days from 0001-01-01 to 1970-01-01, which the civil-day arithmetic below counts from.
constexpr int64_t DAYS_TO_UNIX_EPOCH = 719'162;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil-day algorithm: years
// start in March so the leap day is the last day of the year).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // January and February belong to the year before: 2024-02-29 is counted as the last day of the
    // year that began in March 2023.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are moved down by 399 first to land in the
    // right 400-year block.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    // Counts from 1 March as day 0. Five months from March have 153 days, which gives the month
    // starts without a table: 1 April is (153 + 2) / 5 = 31, and 29 February is 337 + 28 = 365.
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146'097 + doe - 719'468;
}

// Inverse of DaysFromCivil. For z = 0 the block is 4 and doe 135'080, which gives yoe 369, doy 306
// and mp 10: 1 January, and 1600 + 369 + 1 = 1970.
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719'468;
    int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
    int64_t doe = z - era * 146'097;
    // Takes out the leap days gathered so far, so that dividing by 365 gives whole years.
    int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(era * 400 + yoe + (month <= 2));
}

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
    static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // `m` must be 1 to 12, as it indexes the table; IsValid tests the month before it calls this.
    return m == 2 && IsLeap(y) ? 29 : DAYS[m - 1];
}

// Reads exactly `width` decimal digits at `pos`.
bool Digits(std::string_view s, size_t pos, size_t width, int& out) {
    out = 0;
    for (size_t i = pos; i < pos + width; ++i) {
        // Signs and blanks fail too. `out` then holds a partial number, so callers have to check
        // the result.
        if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// The default values mean system time with no shift. `startTicks` and `anchor` matter only while
// `fixed` is set; `shiftTicks` applies in both modes.
struct ClockState {
    bool fixed = false;
    int64_t startTicks = 0;
    double anchor = 0;
    int64_t shiftTicks = 0;
};
ClockState state;

LocalDateTime SystemNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    // The local calendar time of the last second asked for: callers ask every frame, and the
    // conversion (time zone rules) costs far more than the rest. A zone change shows from the
    // next second on.
    static thread_local std::time_t lastT = -1;
    static thread_local std::tm lastTm{};
    if (t != lastT) {
        lastTm = std::tm{};
        localtime_r(&t, &lastTm);
        lastT = t;
    }
    const std::tm& tm = lastTm;
    auto sub = duration_cast<nanoseconds>(now - system_clock::from_time_t(t)).count();
    // std::tm counts years from 1900 and months from 0, and may report second 60 for a leap
    // second, which IsValid would reject. The clamp keeps the fraction in range if the conversion
    // to time_t rounded up.
    LocalDateTime d{tm.tm_year + 1900,
                    tm.tm_mon + 1,
                    tm.tm_mday,
                    tm.tm_hour,
                    tm.tm_min,
                    std::min(tm.tm_sec, 59),
                    std::clamp<int64_t>(sub / 100, 0, 9'999'999)};
    return d;
}

}  // namespace

int64_t LocalDateTime::Ticks() const {
    int64_t days = DaysFromCivil(year, month, day) + DAYS_TO_UNIX_EPOCH;
    int64_t seconds = int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
    return days * TICKS_PER_DAY + seconds * TICKS_PER_SECOND + fraction;
}

LocalDateTime LocalDateTime::FromTicks(int64_t ticks) {
    // Clamping first keeps the quotients and remainders below non-negative and the year within 1
    // to 9999.
    ticks = std::clamp<int64_t>(ticks, 0, MAX_TICKS);
    LocalDateTime d;
    CivilFromDays(ticks / TICKS_PER_DAY - DAYS_TO_UNIX_EPOCH, d.year, d.month, d.day);
    int64_t inDay = ticks % TICKS_PER_DAY;
    int64_t seconds = inDay / TICKS_PER_SECOND;
    d.fraction = inDay % TICKS_PER_SECOND;
    d.hour = static_cast<int>(seconds / 3600);
    d.minute = static_cast<int>(seconds / 60 % 60);
    d.second = static_cast<int>(seconds % 60);
    return d;
}

bool LocalDateTime::IsValid() const {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month) && hour >= 0 && hour < 24 && minute >= 0 &&
           minute < 60 && second >= 0 && second < 60 && fraction >= 0 &&
           fraction < TICKS_PER_SECOND;
}

std::optional<LocalDateTime> LocalDateTime::Parse(std::string_view s) {
    LocalDateTime d;
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' ||
        s[16] != ':')
        return std::nullopt;
    if (!Digits(s, 0, 4, d.year) || !Digits(s, 5, 2, d.month) || !Digits(s, 8, 2, d.day) ||
        !Digits(s, 11, 2, d.hour) || !Digits(s, 14, 2, d.minute) || !Digits(s, 17, 2, d.second))
        return std::nullopt;
    // Digits alone would let 2024-02-30 or year 0000 through.
    if (!d.IsValid()) return std::nullopt;
    return d;
}

std::string LocalDateTime::ToString() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute,
                  second);
    return buf;
}

LocalDateTime Clock::Now() {
    int64_t ticks;
    if (state.fixed) {
        // Before the anchor is reached the elapsed time counts as 0, so the clock stands at the
        // start.
        double elapsed = std::max(0.0, Time::UnscaledTime() - state.anchor);
        ticks = state.startTicks + std::llround(elapsed * LocalDateTime::TICKS_PER_SECOND);
    } else {
        if (state.shiftTicks == 0) return SystemNow();
        ticks = SystemNow().Ticks();
    }
    return LocalDateTime::FromTicks(ticks + state.shiftTicks);
}

void Clock::SetStart(const LocalDateTime& start, double atUnscaledSeconds) {
    // Replaces the whole state, so a shift meant to apply to the fixed start has to follow this
    // call.
    state = ClockState{true, start.Ticks(), atUnscaledSeconds, 0};
}

void Clock::Shift(int64_t seconds) {
    // Keep the sum inside the representable range so repeated shifts cannot overflow.
    int64_t limit = LocalDateTime::MAX_TICKS / LocalDateTime::TICKS_PER_SECOND;
    seconds = std::clamp(seconds, -limit, limit);
    // Both terms lie within MAX_TICKS of zero, so their sum is at most about 6.3e18 and fits in
    // int64_t before it is clamped.
    state.shiftTicks = std::clamp(state.shiftTicks + seconds * LocalDateTime::TICKS_PER_SECOND,
                                  -LocalDateTime::MAX_TICKS, LocalDateTime::MAX_TICKS);
}

void Clock::Reset() {
    state = ClockState{};
}

}  // namespace engine

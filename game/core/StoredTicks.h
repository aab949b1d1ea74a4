#pragma once
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The stored form of a moment ("TimeStartReward"): a signed 64-bit count of 100-nanosecond
/// ticks since 0001-01-01 00:00 local time, in plain decimal digits with a leading '-' only
/// when negative.
namespace StoredTicks {

/// Ticks in one second.
inline constexpr int64_t TICKS_PER_SECOND = 10'000'000;

/// The stored text for `ticks`.
inline std::string Format(int64_t ticks) {
    return std::to_string(ticks);
}

/// The ticks in `text`, or nothing when it is not exactly an optional '-' and decimal digits
/// that fit in 64 bits.
inline std::optional<int64_t> TryParse(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

/// The ticks in `text`; 0 when it does not parse (the gift then counts as available).
inline int64_t ParseOrZero(std::string_view text) {
    return TryParse(text).value_or(0);
}

}  // namespace StoredTicks

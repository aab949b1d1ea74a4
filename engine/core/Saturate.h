#pragma once
#include <algorithm>
#include <cstdint>

namespace engine {

/// a + b held to the int32 range: for values that come from storage or settings, which may sit
/// at either limit, where plain int arithmetic would overflow (undefined behaviour).
inline int SaturatingAdd(int a, int64_t b) {
    // b beyond ±2^62 cannot move an int32 further than the clamp does, and keeps the sum exact.
    const int64_t step = std::clamp<int64_t>(b, -(int64_t{1} << 62), int64_t{1} << 62);
    return static_cast<int>(std::clamp<int64_t>(int64_t{a} + step, INT32_MIN, INT32_MAX));
}

}  // namespace engine

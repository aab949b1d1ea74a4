#pragma once
#include <cmath>
#include <cstdint>

namespace engine {

/// A colour with straight (not premultiplied) alpha, each channel 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr bool operator==(const Color&) const = default;
    /// The same colour with alpha `alpha`.
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    /// From 0..255 channels.
    static constexpr Color Bytes(int r, int g, int b, int a = 255) {
        return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f};
    }

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

/// A channel as a byte (0..255), clamped.
inline uint8_t ColorByte(float channel) {
    float c = channel < 0 ? 0 : (channel > 1 ? 1 : channel);
    // Round half up: c is never negative, so adding one half and cutting the fraction is the
    // rounding, without the float-to-long call lround would take.
    return static_cast<uint8_t>(std::floor(c * 255.0f + 0.5f));
}

}  // namespace engine

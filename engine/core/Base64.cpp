/*
 * Turns bytes into Base64 text by packing three bytes at a time into one 24-bit number and reading
 * it back as four 6-bit indexes.
 */
#include "engine/core/Base64.h"

#include <cstdint>

namespace engine {

std::string Base64(std::string_view bytes) {
    static constexpr char ABC[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 2]);
        out += ABC[(n >> 18) & 63];
        out += ABC[(n >> 12) & 63];
        // A byte the input lacks shows as '=': "M" alone makes n 0x4D0000 and the text "TQ==".
        out += i + 1 < bytes.size() ? ABC[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? ABC[n & 63] : '=';
    }
    return out;
}

}  // namespace engine

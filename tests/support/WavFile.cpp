/*
 * Builds the whole WAV in one pass, header sizes first, because the sample count is computed
 * before anything is written.
 */
#include "tests/support/WavFile.h"

#include <cmath>
#include <cstdint>
#include <fstream>

namespace testsupport {

void WriteWav(const std::filesystem::path& file, double seconds) {
    const uint32_t rate = 22050;
    const auto n = static_cast<uint32_t>(seconds * rate);
    std::ofstream out(file, std::ios::binary);
    // Copies the integer's in-memory bytes, so the little-endian fields RIFF needs rely on a
    // little-endian host.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    // Counts the bytes after this field: one second gives 36 + 44100 = 44136.
    u32(36 + n * 2);
    out << "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out << "data";
    u32(n * 2);
    // A step of 0.05 radians per sample gives about 175 Hz.
    for (uint32_t i = 0; i < n; ++i)
        u16(static_cast<uint16_t>(static_cast<int16_t>(800 * std::sin(i * 0.05))));
}

}  // namespace testsupport

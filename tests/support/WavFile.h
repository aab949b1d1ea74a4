#pragma once
#include <filesystem>

namespace testsupport {

/// Writes a mono 16-bit PCM WAV of a quiet tone lasting `seconds`.
void WriteWav(const std::filesystem::path& file, double seconds);

}  // namespace testsupport

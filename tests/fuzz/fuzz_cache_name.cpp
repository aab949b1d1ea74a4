// The picture cache's file names: any URL maps to one plain file name directly inside the
// folder, short enough for the file system, and the same URL always to the same name.
#include "engine/files/Files.h"
#include "game/promo/ImageLoader.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view url = fuzz::Text(data, size);
    if (url.empty()) return 0;  // no picture has an empty address: the callers skip it
    const std::string name = ImageLoader::CacheFileName(url);
    if (name.empty() || name.size() > ImageLoader::MAX_NAME || name == "." || name == ".." ||
        name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        __builtin_trap();
    if (!ImageLoader::IsCacheFileName(name) || ImageLoader::CacheFileName(url) != name)
        __builtin_trap();
    const std::string safe = engine::Files::SanitizeFileName(url);
    if (safe.empty() || safe.size() > engine::Files::MAX_FILE_NAME || safe[0] == '.' ||
        safe.find('/') != std::string::npos)
        __builtin_trap();
    (void)ImageLoader::IsCacheFileName(url);
    return 0;
}

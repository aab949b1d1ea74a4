// The sprite manifest (assets/sprites/manifest.json), read from a file as the game reads it,
// then every sprite it names looked up.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Json.h"
#include "engine/render/Sprite.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    // In a folder of its own with one real picture, which entries can name as "a.png".
    static const std::filesystem::path folder = [] {
        auto dir = std::filesystem::temp_directory_path() /
                   ("vormix-fuzz-manifest-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(
            std::filesystem::path(VORMIX_FUZZ_ASSETS) / "sprites" / "coins" / "coin_0.png",
            dir / "a.png", std::filesystem::copy_options::overwrite_existing);
        return dir;
    }();
    const std::filesystem::path file = folder / "manifest.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::Sprites::Clear();
    if (engine::Sprites::LoadManifest(file)) {
        nlohmann::json j = engine::ParseJson(fuzz::Text(data, size));
        if (j.is_object() && j.contains("sprites") && j["sprites"].is_object())
            for (auto& [name, value] : j["sprites"].items()) (void)engine::Sprites::Get(name);
    }
    return 0;
}

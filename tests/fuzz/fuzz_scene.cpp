// The scene files (assets/scene/*.json): the first byte picks which file the rest stands in
// for; the other files are the game's own. Read as the scenes read them when assembled.
#include <filesystem>

#include "engine/core/Json.h"
#include "engine/files/Files.h"
#include "engine/render/Sprite.h"
#include "game/scenes/GameContent.h"
#include "game/scenes/SceneSettings.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    static const bool ready = [] {
        engine::Files::SetFolders(VORMIX_FUZZ_ASSETS, std::filesystem::temp_directory_path());
        engine::Sprites::LoadManifest(engine::Files::AssetPath(GameContent::MANIFEST));
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    nlohmann::json file = engine::ParseJson(fuzz::Text(data + 1, size - 1));
    if (file.is_discarded()) return 0;
    const nlohmann::json& play = GameContent::SceneFile("play");
    const nlohmann::json& cars = GameContent::SceneFile("cars");
    const nlohmann::json& balls = GameContent::SceneFile("balls");
    const nlohmann::json rigs = nlohmann::json::object();
    switch (data[0] % 4) {
        case 0:
            (void)ReadLoadingSettings(file);
            break;
        case 1:
            (void)ReadPlaySettings(file, cars, balls, rigs);
            break;
        case 2:
            (void)ReadPlaySettings(play, file, balls, rigs);
            break;
        default:
            (void)ReadPlaySettings(play, cars, file, rigs);
            break;
    }
    (void)PlaySpriteGroups(file, cars, balls);
    return 0;
}

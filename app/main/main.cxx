/*
 * Hands app::Main the scene registration, the first scene and, where the build defines one, a
 * fallback asset path.
 */
#include <string>

#include "app/App.h"
#include "game/scenes/Scenes.h"

int main(int argc, char** argv) {
    app::AppSetup setup;
    setup.registerScenes = GameScenes::Register;
    setup.firstScene = std::string(GameScenes::SCENE_LOADING);
#ifdef VORMIX_SOURCE_ASSETS
    setup.fallbackAssets = VORMIX_SOURCE_ASSETS;
#endif
    return app::Main(argc, argv, std::move(setup));
}

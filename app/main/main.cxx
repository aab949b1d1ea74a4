#include <string>

#include "app/App.h"
#include "app/PlaceholderScene.h"

int main(int argc, char** argv) {
    app::AppSetup setup;
    setup.registerScenes = app::RegisterPlaceholderScene;
    setup.firstScene = std::string(app::PLACEHOLDER_SCENE);
    setup.fallbackAssets = VORMIX_SOURCE_ASSETS;
    return app::Main(argc, argv, std::move(setup));
}

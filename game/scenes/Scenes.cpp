/*
 * Registers both scenes by name; the loading scene passes nullptr where the play scene gives its
 * load steps.
 */
#include "game/scenes/Scenes.h"

#include <string>

#include "engine/scene/World.h"

namespace GameScenes {

void Register(engine::World& world) {
    world.RegisterScene(std::string(SCENE_LOADING), {nullptr, BuildLoadingScene});
    world.RegisterScene(std::string(SCENE_PLAY), {PlaySceneLoadSteps, BuildPlayScene});
}

}  // namespace GameScenes

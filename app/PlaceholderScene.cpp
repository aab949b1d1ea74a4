/*
 * Registers under a fixed name a scene whose callback adds nothing to the world.
 */
#include "app/PlaceholderScene.h"

#include <string>

#include "engine/scene/World.h"

namespace app {

void RegisterPlaceholderScene(engine::World& world) {
    world.RegisterScene(std::string(PLACEHOLDER_SCENE), {nullptr, [](engine::World&) {}});
}

}  // namespace app

#pragma once
#include <string_view>

namespace engine {
class World;
}

namespace app {

/// The name of the empty scene the program opens until the game registers its own.
inline constexpr std::string_view PLACEHOLDER_SCENE = "Placeholder";

/// Registers the empty placeholder scene.
void RegisterPlaceholderScene(engine::World& world);

}  // namespace app

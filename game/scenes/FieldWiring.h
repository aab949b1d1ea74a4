#pragma once
#include <functional>
#include <vector>

#include "engine/scene/GameObject.h"
#include "game/field/ObjectPools.h"
#include "game/field/Templates.h"
#include "game/scenes/PlayScreens.h"
#include "game/scenes/SceneSettings.h"

class GameManager;

namespace GameScenes {

/// Everything the play field is wired from: its settings, the pool table, the car templates in
/// shop order and the screens the session and the level controller write to.
struct FieldParts {
    PlaySceneSettings settings;
    std::vector<ObjectPrefabs> table;
    std::vector<CarPrefab> cars;
    PlayScreens ui;
    /// Called under the scene root after the ads manager and before the session are made, so
    /// what it adds wakes in that place (the other-games service, a stand-in audio manager).
    std::function<void(engine::GameObject& root)> beforeSession;
};

/// Builds the play field under `root`: camera, ground, walls, bullet boundary, the car's start
/// point, the pools, the spawner, the level controller, the ads manager and the session, with
/// the session's screen fields taken from `p.ui`. Call it inside the scene's template so every
/// component wakes once all references are set; returns the session.
GameManager& BuildField(engine::GameObject& root, const FieldParts& p);

}  // namespace GameScenes

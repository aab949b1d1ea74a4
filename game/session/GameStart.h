#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/tasks/Task.h"
#include "game/core/Singleton.h"

namespace engine {
class Slider;
}

/// The loading scene's component: fits the camera to the background, shows the loading
/// picture and loads the play scene behind a progress bar that shows the loader's own progress.
class GameStart : public Singleton<GameStart> {
  public:
    /// The scene the loading scene hands over to.
    static constexpr std::string_view SCENE_PLAY = "ScenePlay";

    /// The progress bar, 0 to 1 (a scene reference).
    engine::Ref<engine::Slider> loadingBar;
    /// The loading picture, shown at start (a scene reference).
    engine::Ref<engine::GameObject> loadingImage;
    /// The running load of the play scene; null until it starts (or when the scene is unknown).
    std::shared_ptr<const engine::SceneLoad> async;

    /// A stepwise task, one step per frame: starts loading `scene` (replacing this scene when it
    /// is ready) and sets the bar to the load's progress until the load is done.
    engine::Task LoadLevelWithBar(std::string scene);

    void Start() override;
    std::string_view TypeName() const override { return "GameStart"; }
    void DumpState(nlohmann::json& out) const override;
};

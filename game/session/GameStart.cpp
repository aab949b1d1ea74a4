#include "game/session/GameStart.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Slider.h"
#include "game/core/Screens.h"
#include "game/field/BackGround.h"

void GameStart::Start() {
    if (engine::Camera* cam = engine::Camera::main())
        if (BackGround* bg = BackGround::Instance()) cam->orthographicSize = bg->getSizeCamera();
    ShowScreen(loadingImage, true);
    StartTask("LoadLevelWithBar", LoadLevelWithBar(std::string(SCENE_PLAY)));
}

engine::Task GameStart::LoadLevelWithBar(std::string scene) {
    // The engine's loader has no priorities: it always runs one item of loading work per frame,
    // after the frame's hooks, which is what a low background priority asks for.
    async = gameObject().world().LoadSceneAsync(scene);
    if (!async) {
        engine::Log("GameStart: scene \"" + scene + "\" is not registered; nothing to load");
        co_return;
    }
    while (!async->isDone()) {
        if (auto* bar = loadingBar.Get()) bar->SetValue(async->progress());
        co_await engine::NextFrame{};
    }
}

void GameStart::DumpState(nlohmann::json& out) const {
    out["progress"] = async ? async->progress() : 0.0f;
    out["isDone"] = async ? async->isDone() : false;
    engine::DumpFields(out, *this, VX_FIELDS(GameStart, loadingBar), SliderValue);
}

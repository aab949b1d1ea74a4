#pragma once
// The heaviest play field (the level 400 row, fire rate 200, damage 500, the field at its family
// limit, the car sweeping and firing): the play scene as the game builds it (GameScenes::
// BuildPlayScene, so the field, its pools, the HUD and the audio manager are the game's own),
// with the shipped level table; shared by bench/field.cpp and the browser's frame timing
// (bench/web). The assets folder is VORMIX_BENCH_ASSETS.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/Random.h"
#include "engine/files/Files.h"
#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/ads/AdsManager.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/ObjectPools.h"
#include "game/field/Templates.h"
#include "game/scenes/Scenes.h"
#include "game/session/GameManager.h"

namespace benchfield {

inline constexpr double FRAME = 1.0 / 60;

/// The field and its engine; Frame() runs one frame of 1/60 s with the finger sweeping.
struct HeavyField {
    std::filesystem::path data;
    std::unique_ptr<engine::PrefStore> prefs;
    std::unique_ptr<engine::Engine> engine;
    int frame = 0;

    explicit HeavyField(int level = 400, int paramSpeed = 200, int paramDamage = 500) {
        data = std::filesystem::temp_directory_path() / "vormix_bench_field";
        std::filesystem::create_directories(data);
        engine::Files::SetFolders(VORMIX_BENCH_ASSETS, data);
        prefs = engine::PrefStore::OpenInMemory();
        engine::Prefs::SetCurrent(prefs.get());
        prefs->SetInt("Level", level);
        prefs->SetInt("ParamSpeed", paramSpeed);
        prefs->SetInt("ParamDamage", paramDamage);
        engine::Random::Seed(7);
        engine::Screen::SetSize(1080, 1920);
        // As a headless run of the game: no sound card, the plays only recorded.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        engine = std::make_unique<engine::Engine>();
        GameScenes::BuildPlayScene(engine->world());
        // The car must outlive the run: balls pass through it here.
        engine::Physics2D::IgnoreLayerCollision(FieldLayers::CAR, FieldLayers::BALL, true);
        engine->Frame(FRAME);
        GameManager::Instance()->StarGame();
        engine::Input::FingerDown(0, ScreenX(0));
    }
    ~HeavyField() {
        engine::Input::CancelAll();
        engine.reset();
        AdsManager::OnRewardBasedVideo = nullptr;
        AdsManager::OnStartBasedVideo = nullptr;
        engine::Prefs::SetCurrent(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }

    static engine::Vec2 ScreenX(float worldX) {
        return engine::Camera::main()->WorldToScreenPoint({worldX, -2, 0}).xy();
    }

    // The finger sweeps the car across the field, so the volleys meet every ball.
    void Frame() {
        float x = 2.2f * std::sin(static_cast<float>(frame++) * 0.02f);
        engine::Input::FingerMove(0, ScreenX(x));
        engine->Frame(FRAME);
    }

    int Families() {
        return ObjectGenerator::Instance()->NumberListItemDisPlayOtherIndexItemLevel();
    }
    int ActiveBullets() {
        int n = 0;
        for (auto* o : ObjectPools::Instance()->listPool[PoolIndex::BULLET])
            n += o->activeSelf() ? 1 : 0;
        return n;
    }
};

}  // namespace benchfield

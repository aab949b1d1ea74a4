#pragma once
// The heaviest play field (the level 400 row, fire rate 200, damage 500, the field at its family
// limit, the car sweeping and firing), built from the game's templates with the shipped level
// table; shared by bench/field.cpp and the browser's frame timing (bench/web). The assets folder
// is VORMIX_BENCH_ASSETS.
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/Random.h"
#include "engine/files/Files.h"
#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "game/ads/AdsManager.h"
#include "game/core/GameManager.h"
#include "game/field/CameraController.h"
#include "game/field/ItemController.h"
#include "game/field/LevelController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/ObjectPools.h"
#include "game/field/PlayerController.h"
#include "game/field/Templates.h"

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
        engine = std::make_unique<engine::Engine>();
        FieldLayers::Apply();
        // The car must outlive the run: balls pass through it here.
        engine::Physics2D::IgnoreLayerCollision(FieldLayers::CAR, FieldLayers::BALL, true);
        Build();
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

    void Build() {
        engine::World& w = engine->world();
        PoolSettings ps;
        // Start counts at what this field reaches at its peaks (effects: a ball sliding in a
        // corner bounces off the ground every few steps), so the timed frames never grow one.
        ps.bulletCount = 160;
        ps.ballCount = 16;
        ps.effectCount = 128;
        ps.coinCount = 32;
        FieldSettings fs;
        auto table = MakePoolTable(ps);
        std::vector<CarPrefab> cars{MakeCarTemplate(CarSettings{})};
        engine::Template scene{
            "Heavy", [&](engine::GameObject& root) {
                auto& cam = w.CreateObject("Main Camera", &root);
                cam.transform().SetPosition({0, 0, -10});
                cam.AddComponent<engine::Camera>();
                cam.AddComponent<CameraController>();
                MakeGround(w, fs, &root);
                auto& q1 = MakeWall(w, fs, "quad1", -5, &root);
                auto& q2 = MakeWall(w, fs, "quad2", 5, &root);
                MakeBulletBound(w, fs, &root);
                auto& start = w.CreateObject("pointCarStart", &root);
                start.transform().SetPosition({fs.carStart, 0});
                w.CreateObject("ObjectPools", &root).AddComponent<ObjectPools>().theObjectPrefabs =
                    table;
                w.CreateObject("ObjectGenerator", &root)
                    .AddComponent<ObjectGenerator>()
                    .delayGenerator = 0.3f;
                w.CreateObject("LevelController", &root).AddComponent<LevelController>();
                w.CreateObject("AdsManager", &root).AddComponent<AdsManager>();
                auto& gm = w.CreateObject("GameManager", &root).AddComponent<GameManager>();
                gm.carPrefabs = cars;
                gm.pointCarStart = &start;
                gm.quad1 = &q1;
                gm.quad2 = &q2;
            }};
        w.Instantiate(scene);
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

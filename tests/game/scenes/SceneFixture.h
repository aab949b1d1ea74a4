#pragma once
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/App.h"
#include "engine/automation/Events.h"
#include "engine/core/Random.h"
#include "engine/files/Files.h"
#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/AppEvents.h"
#include "engine/prefs/PrefStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Screen.h"
#include "engine/time/Time.h"
#include "game/ads/AdsManager.h"
#include "game/field/ItemController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/ObjectPools.h"
#include "game/scenes/Scenes.h"
#include "game/session/GameManager.h"

/// A shipped scene settings file (assets/scene/<name>.json), parsed.
inline nlohmann::json SceneFile(const char* name) {
    std::ifstream in(std::filesystem::path(VORMIX_TEST_ASSETS) / "scene" /
                     (std::string(name) + ".json"));
    std::stringstream s;
    s << in.rdbuf();
    return nlohmann::json::parse(s.str());
}

/// True when the object is set and shown in the hierarchy.
inline bool Shown(const engine::Ref<engine::GameObject>& o) {
    return o && o->activeInHierarchy();
}

/// The game's real scenes, headless, with the shipped assets, an in-memory preference store and
/// a fixed frame time of 1/60 s.
class SceneTest : public ::testing::Test {
  protected:
    static constexpr double FRAME = 1.0 / 60.0;
    std::filesystem::path data;
    std::unique_ptr<engine::PrefStore> prefs;
    std::unique_ptr<engine::Engine> engine;
    std::vector<nlohmann::json> events;
    /// The play scene's session, once OpenPlay has run.
    GameManager* gm = nullptr;

    /// Opens `scene` ("SceneLoading" or "ScenePlay") on a screen of `width` × `height`, with
    /// `stored` integers in the preference store.
    void Open(std::string_view scene, int width = 540, int height = 960,
              std::vector<std::pair<std::string, int>> stored = {}) {
        static std::atomic<int> counter{0};
        data = std::filesystem::temp_directory_path() /
               ("vormix_scenes_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        engine::Files::SetFolders(VORMIX_TEST_ASSETS, data);
        prefs = engine::PrefStore::OpenInMemory();
        engine::Prefs::SetCurrent(prefs.get());
        for (auto& [k, v] : stored) prefs->SetInt(k, v);
        engine::Random::Seed(7);
        engine::Screen::SetSize(width, height);
        engine::Events::SetSink([this](const nlohmann::json& line) { events.push_back(line); });
        engine = std::make_unique<engine::Engine>();
        GameScenes::Register(engine->world());
        engine->world().LoadScene(scene);
        engine->world().EndFrame();
    }

    /// Opens the play scene with `stored` integers, runs its first frame and finds the session.
    void OpenPlay(std::vector<std::pair<std::string, int>> stored = {}, int width = 540,
                  int height = 960) {
        Open(GameScenes::SCENE_PLAY, width, height, std::move(stored));
        Frames(1);
        gm = GameManager::Instance();
        ASSERT_NE(gm, nullptr);
    }

    void TearDown() override {
        engine::Input::CancelAll();
        engine.reset();
        engine::AppEvents::Reset();
        engine::Time::SetTimeScale(1);
        AdsManager::OnRewardBasedVideo = nullptr;
        AdsManager::OnStartBasedVideo = nullptr;
        engine::Controls::SetTapHandler(nullptr);
        engine::Events::SetSink(nullptr);
        engine::Prefs::SetCurrent(nullptr);
        prefs.reset();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame(FRAME);
    }
    engine::World& world() { return engine->world(); }
    /// Runs frames until the play scene is active; false after `maxFrames`.
    bool RunUntilPlayScene(int maxFrames = 300) {
        for (int i = 0; i < maxFrames && world().activeSceneName() != GameScenes::SCENE_PLAY; ++i)
            Frames(1);
        return world().activeSceneName() == GameScenes::SCENE_PLAY;
    }
    /// Clicks the shown control bound to `operation` as an automation tap does.
    engine::TapResult Tap(std::string_view operation, int index = 0) {
        return engine::Controls::Tap(operation, index);
    }
    /// A ball of size class `size` showing `number` from pool `pool`, placed at `at` (z is its
    /// depth) in play as the spawner would leave it, solid and with gravity scale `gravity`.
    ItemController& HoldBall(engine::Vec3 at, int size, int number, int pool, float gravity) {
        auto& obj = ObjectPools::Instance()->GetPooledObject(pool, at, 0);
        auto* b = obj.GetComponent<ItemController>();
        ObjectGenerator::Instance()->listItemDisPlay.push_back(b);
        b->isCollisionBullet_WhenDeactivate = false;
        b->getScaleItem(size);
        b->index = b->indexDefault = number;
        b->GetTextIndex();
        b->itemState = ItemState::Play;
        b->circle()->SetTrigger(false);
        b->body()->SetGravityScale(gravity);
        return *b;
    }
};

/// A fresh, empty folder named `prefix` and this process's id under the temp folder.
inline std::filesystem::path FreshTempFolder(const std::string& prefix) {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

/// Runs the program to its end as its main does: the game's scenes from the loading scene,
/// headless with the shipped assets, `dir`/data as the data folder, seed 4, then `extra`.
/// Wrap in ASSERT_NO_FATAL_FAILURE: a failed start ends the run with a fatal failure.
inline void RunGameApp(const std::filesystem::path& dir, std::vector<std::string> extra) {
    app::AppSetup setup;
    setup.registerScenes = GameScenes::Register;
    setup.firstScene = std::string(GameScenes::SCENE_LOADING);
    std::vector<std::string> args{
        "--headless", "--assets", VORMIX_TEST_ASSETS, "--data-dir", (dir / "data").string(),
        "--seed",     "4"};
    args.insert(args.end(), extra.begin(), extra.end());
    app::App a(std::move(setup));
    ASSERT_EQ(a.Init(args), app::App::CONTINUE);
    while (a.Iterate()) {
    }
    EXPECT_EQ(a.Quit(), 0);
}

// The real program's path: the scenes registered as the app registers them, drawn offscreen and
// driven by an automation script.
#include <fstream>
#include <set>
#include <sstream>

#include "app/App.h"
#include "engine/automation/Events.h"
#include "engine/image/Picture.h"
#include "engine/input/Input.h"
#include "engine/render/Offscreen.h"
#include "engine/ui/RectTransform.h"
#include "game/field/Gun.h"
#include "game/field/PlayerController.h"
#include "game/scenes/Scenes.h"
#include "game/session/GameManager.h"
#include "tests/game/scenes/SceneFixture.h"

namespace {

namespace fs = std::filesystem;

// Distinct colours among a grid of samples: a blank or single-colour frame has one.
size_t SampledColours(const engine::Picture& p) {
    std::set<uint32_t> colours;
    for (int y = 0; y < p.height(); y += p.height() / 40)
        for (int x = 0; x < p.width(); x += p.width() / 24) colours.insert(p.PixelAt(x, y));
    return colours.size();
}

void ExpectScreenshot(engine::World& world, int w, int h, const fs::path& file) {
    ASSERT_TRUE(engine::RenderOffscreenPng(world, w, h, file));
    engine::DecodeResult png = engine::LoadPicture(file);
    ASSERT_TRUE(png.ok()) << png.error;
    EXPECT_EQ(png.picture->width(), w);
    EXPECT_EQ(png.picture->height(), h);
    EXPECT_GT(SampledColours(*png.picture), 20u) << file;
}

using HeadlessRun = SceneTest;

TEST_F(HeadlessRun, LoadingSceneAndMenuScreenshotsAreFullFrames) {
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Open(GameScenes::SCENE_LOADING, w, h);
        Frames(3);
        ASSERT_EQ(world().activeSceneName(), GameScenes::SCENE_LOADING);
        ExpectScreenshot(world(), w, h, data / "loading.png");
        ASSERT_TRUE(RunUntilPlayScene());
        Frames(2);
        ExpectScreenshot(world(), w, h, data / "menu.png");
        TearDown();
    }
}

std::vector<nlohmann::json> ReadLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<nlohmann::json> out;
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST(ScriptedRun, TapsPlayAndTheCarFollowsAHeldFinger) {
    fs::path dir = FreshTempFolder("vormix_scripted_");
    std::ofstream(dir / "script.json") << R"({"steps": [
        {"frame": 40, "tap": "StarGame"},
        {"frame": 45, "touch": "began", "x": 0.5, "y": 0.85},
        {"frame": 60, "touch": "moved", "x": 0.25, "y": 0.85},
        {"frame": 150, "touch": "moved", "x": 0.75, "y": 0.85},
        {"frame": 200, "touch": "stationary"}
    ]})";
    ASSERT_NO_FATAL_FAILURE(RunGameApp(
        dir, {"--frames", "240", "--size", "540x960", "--script", (dir / "script.json").string(),
              "--events", (dir / "events.jsonl").string(), "--dump-state",
              (dir / "dump.json").string(), "--screenshot", "240:" + (dir / "play.png").string()}));
    std::ifstream dumpFile(dir / "dump.json");
    nlohmann::json dump = nlohmann::json::parse(dumpFile);
    auto events = ReadLines(dir / "events.jsonl");
    bool played = false;
    for (const auto& e : events) {
        EXPECT_NE(e.at("event"), "tap-ignored") << e.dump();
        if (e.at("event") == "state" && e.at("value") == "Play") played = true;
    }
    EXPECT_TRUE(played);
    EXPECT_EQ(dump.at("run").at("scene"), "ScenePlay");
    EXPECT_EQ(dump.at("GameManager").at("gameState"), "Play");
    // The finger went down over the car and moved to three quarters of the screen's width:
    // the car keeps its offset from the finger, so it stands at that point of the field.
    float halfWidth = 3;  // the background's half width on a 9:16 screen
    EXPECT_NEAR(dump.at("PlayerController").at("x").get<float>(), 0.5f * halfWidth, 0.05f);
    EXPECT_TRUE(dump.at("Gun").at("isFiring").get<bool>());
    EXPECT_GT(dump.at("GameManager").at("score").get<int>() +
                  dump.at("ObjectPools").at("listPool")[0].at("active").get<int>(),
              0);
    engine::DecodeResult png = engine::LoadPicture(dir / "play.png");
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.picture->width(), 540);
    EXPECT_EQ(png.picture->height(), 960);
    fs::remove_all(dir);
}

}  // namespace

namespace {

// A finger that goes down on the pause button presses it; it does not also steer or fire the car.
TEST_F(HeadlessRun, AFingerOnThePauseButtonDoesNotFireTheCar) {
    Open(GameScenes::SCENE_PLAY);
    Frames(2);
    ASSERT_TRUE(engine::Controls::Tap("StarGame").clicked);
    Frames(2);
    engine::GameObject* pause = world().FindObject("buttonPause");
    ASSERT_NE(pause, nullptr);
    engine::Vec2 at = pause->GetComponent<engine::RectTransform>()->WorldCenter();
    engine::Input::FingerDown(0, at);
    Frames(1);
    auto* car = PlayerController::Instance();
    ASSERT_NE(car, nullptr);
    EXPECT_FALSE(car->Gun->isFiring);
    engine::Input::FingerUp(0, at);
    Frames(2);
    EXPECT_TRUE(GameManager::Instance()->isPause);
    EXPECT_FALSE(car->Gun->isFiring);
}

}  // namespace

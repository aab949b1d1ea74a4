// Screenshots of the moments a new player sees, for looking at:
//   build/test/tools/shots/vormix_shots OUT_DIR
// writes <moment>_<width>x<height>.png at 540x960 and 1080x1920 (the ad moments at 768x1024 too)
// into OUT_DIR. Each moment is set up on the game's real scenes, headless, as the scene tests set
// theirs up (the same fixture); the MORE GAMES and dialog moments start the local services.
// It says which moment could not be reached and exits 1 then.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Offscreen.h"
#include "engine/render/SpriteRenderer.h"
#include "game/field/BallLook.h"
#include "game/field/Bullet.h"
#include "game/field/ItemController.h"
#include "game/field/LevelController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/ObjectPools.h"
#include "game/field/PlayerController.h"
#include "game/promo/DialogManager.h"
#include "game/promo/ImageLoader.h"
#include "game/promo/OtherApp.h"
#include "game/session/GameManager.h"
#include "tests/game/scenes/SceneFixture.h"
#include "tests/support/DevServer.h"

namespace {

std::filesystem::path& OutDir() {
    static std::filesystem::path dir;
    return dir;
}

class Shots : public SceneTest {
  protected:
    std::filesystem::path dir;
    int w = 540, h = 960;

    void SetUp() override { dir = OutDir(); }
    void OpenPlay(std::vector<std::pair<std::string, int>> stored) {
        SceneTest::OpenPlay(std::move(stored), w, h);
    }
    void Shot(const std::string& name) {
        auto file = dir / (name + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png");
        EXPECT_TRUE(engine::RenderOffscreenPng(world(), w, h, file)) << file;
    }
    // A ball held still in the air (or falling, with `falls`).
    ItemController& Ball(engine::Vec3 at, int size, int number, int pool = 5, bool falls = false) {
        ItemController& b = HoldBall(at, size, number, pool, 0);
        if (falls) b.body()->SetGravityScale(b.gravityScaleDefault);
        if (auto* sr = b.spriteRenderer()) sr->sprite = b.GetSpriteItem(b);
        return b;
    }
    void Bullet(engine::Vec3 at) {
        auto& obj = ObjectPools::Instance()->GetPooledObject(PoolIndex::BULLET, at, 0);
        auto* bl = obj.GetComponent<::Bullet>();
        bl->pointChangeX = {};
        bl->GetPositionChange();
        bl->damage = 1;
        if (auto* car = PlayerController::Instance(); car && bl->spriteRenderer())
            bl->spriteRenderer()->sprite = car->spriteBullet;
    }
    // A round in play with no spawner, a few balls about and the car firing under them.
    void Field() {
        ASSERT_TRUE(Tap("StarGame").clicked);
        ObjectGenerator::Instance()->isItemDisplayEnd = true;
        Ball({-1.6f, 2.6f, 0}, 1, 14, 6);
        Ball({1.7f, 0.4f, 0}, 2, 7, 7);
        Ball({1.2f, 2.2f, 0}, 3, 2, 9);
    }
    void Run() {
        // The local services, as scripts/play --services serves them.
        std::filesystem::path tools =
            std::filesystem::path(VORMIX_SOURCE_DIR) / "tools" / "devserver";
        std::ifstream in(tools / "state.json");
        std::stringstream text;
        text << in.rdbuf();
        DevServer server(nlohmann::json::parse(text.str()));
        ASSERT_TRUE(server.ok());
        std::filesystem::copy(tools / "pictures", server.folder() / "pictures");
        services = {{"PAYMENT_HOST", "127.0.0.1"},
                    {"MINIGAME_HOST", "127.0.0.1"},
                    {"SERVICE_PORT", server.port()}};
        for (auto [sw, sh] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
            w = sw;
            h = sh;
            Moments();
        }
        // A screen wider than 9:16, where the view moves up off the banner's room.
        w = 768;
        h = 1024;
        AdMoments();
    }
    // The local services' settings, for the moments that show what they serve.
    nlohmann::json services;
    void Moments();
    void AdMoments();
};

void Shots::AdMoments() {
    // The menu's coin video on the simulated ad layer, the banner under it: labelled by slot.
    OpenPlay({{"Hand", 1}, {"BestScore", 12}});
    Frames(61);  // the networks' first loads take a second
    ASSERT_TRUE(Tap("ShowRewardBasedVideo").clicked);
    Frames(2);
    Shot("test_ad");
    ASSERT_TRUE(engine::AdAutomation::Answer(engine::AdAnswer::Close));
    Frames(2);
    Shot("menu_banner");
    TearDown();
}

void Shots::Moments() {
    {  // The first round's hint.
        OpenPlay({});
        ASSERT_TRUE(Tap("StarGame").clicked);
        Frames(25);
        Shot("hint");
        TearDown();
    }
    {  // A hit: the big ball flashes and squashes, its number pops.
        OpenPlay({{"Hand", 1}, {"BestScore", 3}});
        Field();
        ItemController& big = Ball({0, 0.8f, 0}, 0, 36);
        for (int i = 0; i < 4; ++i)
            Bullet({0.1f * static_cast<float>(i % 2), -1.0f - 0.7f * static_cast<float>(i), 0});
        auto* look = big.gameObject().GetComponent<BallLook>();
        for (int i = 0; i < 60 && look->FlashAlpha() == 0; ++i) Frames(1);
        Shot("hit");
        TearDown();
    }
    {  // Bullets flying up past the coin counter and the score: under the HUD.
        OpenPlay({{"Hand", 1}, {"BestScore", 3}});
        Field();
        engine::Camera* cam = engine::Camera::main();
        for (float fx : {0.12f, 0.2f, 0.3f, 0.5f})
            for (float fy : {0.93f, 0.95f, 0.97f})
                Bullet(cam->ScreenToWorldPoint(
                    {fx * static_cast<float>(w), fy * static_cast<float>(h), 0}));
        Shot("bullets_under_hud");
        TearDown();
    }
    {  // Two balls of different depths passing through each other: both numbers on top.
        OpenPlay({{"Hand", 1}, {"BestScore", 3}});
        Field();
        Ball({-0.35f, 1.2f, 3}, 1, 23, 5);
        Ball({0.35f, 1.0f, 0}, 1, 18, 8);
        Frames(2);
        Shot("balls_crossing");
        TearDown();
    }
    {  // A burst: ring and droplets in the ball's colour, the two halves' numbers apart.
        OpenPlay({{"Hand", 1}, {"BestScore", 3}});
        Field();
        Ball({0, 1.0f, 0}, 1, 1, 8);
        Bullet({0, 0.2f, 0});
        Frames(6);
        Shot("burst");
        TearDown();
    }
    {  // A death: the ball that touched the car, marked over the dimmed offer.
        OpenPlay({{"Hand", 1}, {"BestScore", 3}});
        Field();
        engine::Vec3 car = PlayerController::Instance()->transform().Position();
        Ball(car + engine::Vec3{0.3f, 0.9f, 0}, 2, 5, 5, true);
        for (int i = 0; i < 120 && gm->gameState == GameState::Play; ++i) Frames(1);
        Frames(20);
        Shot("death");
        TearDown();
    }
    {  // NEW BEST, arriving and settled; then the panel, its coin video saying what it pays.
        OpenPlay({{"Hand", 1}, {"BestScore", 3}});
        Field();
        gm->score = 48;
        gm->OnCoin(6);
        gm->GameOver2();
        gm->SetGameState(GameState::GameOver);
        ASSERT_TRUE(Tap("HideGameOver2").clicked);
        Frames(5);
        Shot("newbest_arriving");
        Frames(40);
        Shot("newbest");
        ASSERT_TRUE(Tap("HidePanelBestScore").clicked);
        Frames(2);
        Shot("gameover");
        TearDown();
    }
    {  // The first game over with no coins: no coin video; MENU refused, the hand bounces, its
       // caption says what to tap and the fire-rate card glows; the card opens all the same.
        OpenPlay({});
        Field();
        gm->GameOver2();
        gm->SetGameState(GameState::GameOver);
        ASSERT_TRUE(Tap("HideGameOver2").clicked);
        Frames(2);
        ASSERT_TRUE(Tap("ContinueGame_Over").clicked);
        Frames(12);
        Shot("menu_refused");
        ASSERT_TRUE(Tap("ClickButtonImageUpgradeSpeed").clicked);
        Frames(2);
        Shot("gameover_detail");
        TearDown();
    }
    {  // Level clear, arriving and settled.
        OpenPlay({{"Hand", 1}, {"BestScore", 3}});
        Field();
        gm->score = 31;
        gm->GameComplete();
        gm->SetGameState(GameState::GameComplete);
        Frames(5);
        Shot("levelclear_arriving");
        Frames(40);
        Shot("levelclear");
        ASSERT_TRUE(Tap("ClickButtonImageUpgradeDamage").clicked);
        Frames(2);
        Shot("levelclear_detail");
        TearDown();
    }
    {  // The first game over with the MORE GAMES row of the local services: whole names, and
       // pictures there at once.
        engine::Settings::SetJson(services);
        OpenPlay({{"Hand", 1}, {"BestScore", 3}, {"_key_show_app", 1}});
        auto* apps = OtherApp::Instance();
        auto* loader = ImageLoader::Instance();
        auto idle = [&] {
            return !apps->isProcessing && loader->listImages.empty() && !loader->isLoading;
        };
        for (int i = 0; i < 600 && !idle(); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(apps->listApp.size(), 4u);
        ASSERT_TRUE(Tap("CancelPBM").clicked);  // the services' update dialog
        Field();
        gm->score = 2;
        gm->GameOver2();
        gm->SetGameState(GameState::GameOver);
        ASSERT_TRUE(Tap("HideGameOver2").clicked);
        Frames(2);
        Shot("gameover_more_games");
        TearDown();
        engine::Settings::SetJson(nlohmann::json::object());
    }
    {  // The services' update dialog waits while a round started before it is in play, and
       // opens once the round is over.
        engine::Settings::SetJson(services);
        OpenPlay({{"Hand", 1}, {"BestScore", 3}, {"_key_show_app", 1}});
        Field();
        auto* dm = DialogManager::Instance();
        for (int i = 0; i < 600 && !dm->Queued(dm->dialogPBM); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(dm->Queued(dm->dialogPBM));
        Shot("dialog_waits_in_play");
        gm->checkShowGameOver2 = false;
        gm->GameOver2();
        gm->SetGameState(GameState::GameOver);
        Frames(2);
        Shot("dialog_after_the_round");
        TearDown();
        engine::Settings::SetJson(nlohmann::json::object());
    }
    {  // The menu with a price the balance does not cover, its detail open, a refused buy.
        OpenPlay({{"Hand", 1}, {"BestScore", 12}, {"Coin", 1}});
        ASSERT_TRUE(Tap("ClickButtonImageUpgradeSpeed").clicked);
        Frames(2);
        Shot("menu_unaffordable");
        ASSERT_TRUE(Tap("UpgradeSpeed").clicked);
        Frames(3);
        Shot("menu_refused_buy");
        ASSERT_TRUE(Tap("ClickButtonImageUpgradeSpeed").clicked);
        ASSERT_TRUE(Tap("ClickButtonImageUpgradeDamage").clicked);
        Frames(2);
        Shot("menu_damage_detail");
        TearDown();
    }
    AdMoments();
    {  // The menu with coins enough for a car: prices lit, the shop's notice dot on.
        OpenPlay({{"Hand", 1}, {"BestScore", 12}, {"Coin", 500}});
        Frames(2);
        Shot("menu_rich");
        TearDown();
    }
    {  // The shop on a locked car the balance does not cover.
        OpenPlay({{"Hand", 1}, {"BestScore", 12}, {"Coin", 1}});
        ASSERT_TRUE(Tap("ShowShop").clicked);
        Frames(2);
        ASSERT_TRUE(Tap("GoToButton", 1).clicked);
        Frames(60);
        Shot("shop");
        TearDown();
    }
    {  // A ball meeting the car: the moment of contact, on the drawn body.
        OpenPlay({{"Hand", 1}, {"BestScore", 3}});
        Field();
        engine::Vec3 car = PlayerController::Instance()->transform().Position();
        Ball(car + engine::Vec3{0.45f, 1.2f, 0}, 2, 5, 5, true);
        for (int i = 0; i < 120 && gm->gameState == GameState::Play; ++i) Frames(1);
        Shot("contact");
        TearDown();
    }
    {  // The quota reached: a ball touching the car in the wait ends nothing; the level clears.
        OpenPlay({{"Hand", 1}, {"BestScore", 3}});
        Field();
        auto* level = LevelController::Instance();
        level->number = level->numberMax;
        level->CheckComplete();
        engine::Vec3 car = PlayerController::Instance()->transform().Position();
        Ball(car + engine::Vec3{0.3f, 0.9f, 0}, 2, 5, 5, true);
        Frames(26);  // the ball over the car, play going on
        Shot("cleared_touch");
        for (int i = 0; i < 150 && gm->gameState == GameState::Play; ++i) Frames(1);
        Frames(40);
        Shot("cleared_after_touch");
        TearDown();
    }
}

TEST_F(Shots, MomentsOfTheFirstMinute) {
    Run();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "%s: cannot make %s: %s\n", argv[0], argv[1], ec.message().c_str());
        return 1;
    }
    OutDir() = argv[1];
    return RUN_ALL_TESTS();
}

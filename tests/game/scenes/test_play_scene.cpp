/*
 * Opens the real play scene and checks it from assembly to play. The first tests compare the built
 * objects with the scene's JSON files and with the fitted background at several screen shapes. The
 * next ones send taps, back, pause and focus events and watch the session's state, the visible
 * panels and the time scale. Another reads sprite pixels to hold each car's collider to its drawn
 * outline, and the last taps play before the session is ready. Tests get a session from OpenPlay
 * first, and those that loop over screens tear the scene down after each pass.
 */
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioManager.h"
#include "game/core/Screens.h"
#include "game/field/BackGround.h"
#include "game/field/CameraController.h"
#include "game/field/Coin.h"
#include "game/field/Gun.h"
#include "game/field/ItemController.h"
#include "game/field/LevelController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/ObjectPools.h"
#include "game/field/PlayerController.h"
#include "game/session/GameManager.h"
#include "game/session/ScreenNavigator.h"
#include "game/session/SettingsPanel.h"
#include "tests/game/scenes/SceneFixture.h"

namespace {

// Adds nothing to the fixture; the type gives these tests a suite name of their own.
class PlayScene : public SceneTest {};

TEST_F(PlayScene, AssemblesFromTheSceneFilesWithEveryReferenceWired) {
    OpenPlay();
    // Expected values are read from the same files the scene is described in, so changing a price
    // or a pool size there needs no change here, while a value lost on the way into the objects is
    // caught.
    const nlohmann::json play = SceneFile("play"), cars = SceneFile("cars"),
                         balls = SceneFile("balls");
    for (bool present :
         {LevelController::Instance() != nullptr, ObjectGenerator::Instance() != nullptr,
          ObjectPools::Instance() != nullptr, PlayerController::Instance() != nullptr,
          Gun::Instance() != nullptr, CameraController::Instance() != nullptr,
          AdsManager::Instance() != nullptr, SettingsPanel::Instance() != nullptr,
          ScreenNavigator::Instance() != nullptr, BackGround::Instance() != nullptr,
          AudioManager::Instance() != nullptr})
        EXPECT_TRUE(present);

    // The session's scene references.
    for (const engine::Ref<engine::GameObject>* o :
         {&gm->panelGameMenu, &gm->imageButtonMenu, &gm->Upgrade, &gm->sliderGameLevel,
          &gm->imageCoin, &gm->buttonShop, &gm->panelComplete, &gm->panelGameOver2,
          &gm->panelGameOver, &gm->panelBestScore, &gm->panelHand, &gm->panelPause,
          &gm->imageUpgradeSpeed, &gm->imageUpgradeDamage, &gm->quad1, &gm->quad2,
          &gm->pointCarStart})
        EXPECT_TRUE(*o);
    // The lists hold pointers to the session's Ref members, so each check looks at the member
    // itself and an unset one fails in its own iteration.
    for (const engine::Ref<engine::Text>* t :
         {&gm->textScore, &gm->textBestScoreMenu, &gm->textCoin, &gm->textScoreComplete,
          &gm->textLevelComplete, &gm->textDelayGameOver2, &gm->textPercentScoreOver,
          &gm->textScoreOver, &gm->textBestScoreOver, &gm->textBestScore_BestScore,
          &gm->textParamUpgradeSpeed, &gm->textParamUpgradeDamage, &gm->textCoinUpgradeSpeed,
          &gm->textCoinUpgradeDamage})
        EXPECT_TRUE(*t);
    EXPECT_TRUE(gm->imageDelayGameOver2);
    // The notice has to stay the shop button's first child; another child put before it would
    // break this.
    EXPECT_EQ(gm->buttonShop->children().front()->name(), "Notice");
    // With nothing stored these are a new player's values: no best score, 2 balls per second, and
    // a first price of 2. The purchase in the button test below counts from the same start.
    EXPECT_EQ(LabelText(gm->textBestScoreMenu), "Best Score: 0");
    EXPECT_EQ(LabelText(gm->textParamUpgradeSpeed), "2 bps");
    EXPECT_EQ(LabelText(gm->textCoinUpgradeDamage), "2");
    LevelController* lc = LevelController::Instance();
    EXPECT_TRUE(lc->sliderLevel && lc->textLevel && lc->textNextLevel);
    EXPECT_EQ(LabelText(lc->textLevel), "1");

    // Cars and prices, in the files' order.
    const auto& carList = cars.at("cars");
    // The sizes are asserted, not just expected, because the loop below indexes both lists with
    // one counter.
    ASSERT_EQ(gm->carPrefabs.size(), carList.size());
    ASSERT_GE(gm->carPrefabs.size(), 4u);
    for (size_t i = 0; i < carList.size(); ++i)
        EXPECT_FLOAT_EQ(gm->carPrefabs[i].coinBuy, carList[i].at("coinBuy").get<float>());

    // Every pool at the start size the file gives; the ball pools carry the file's size classes.
    ObjectPools* pools = ObjectPools::Instance();
    const auto& sizes = play.at("poolSizes");
    ASSERT_EQ(pools->listPool.size(), sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i)
        EXPECT_EQ(pools->PoolSize(static_cast<int>(i)), sizes[i].get<int>()) << "pool " << i;
    // The ball pools form one unbroken range from BALL_FIRST to BALL_LAST. The first ball of each
    // pool stands for the rest, so an empty pool has to stop the test before front() is called.
    for (int p = PoolIndex::BALL_FIRST; p <= PoolIndex::BALL_LAST; ++p) {
        ASSERT_FALSE(pools->listPool[static_cast<size_t>(p)].empty());
        auto* ball =
            pools->listPool[static_cast<size_t>(p)].front()->GetComponent<ItemController>();
        ASSERT_NE(ball, nullptr);
        ASSERT_EQ(ball->scaleItem.size(), 4u);
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(ball->scaleItem[k].scale,
                            balls.at("scaleItem")[k].at("scale").get<float>());
            EXPECT_FLOAT_EQ(ball->scaleItem[k].mag,
                            balls.at("scaleItem")[k].at("mag").get<float>());
            EXPECT_GT(ball->scaleItem[k].mag, 0.7072f);
        }
        EXPECT_FLOAT_EQ(ball->speedBound, balls.at("speedBound").get<float>());
        ASSERT_EQ(ball->spriteItem.size(), 6u);
        // Looks are matched to pools by position: the pool at BALL_FIRST uses looks[0], the next
        // one looks[1]. Each look's six sprites are then named by appending "/0" to "/5", so
        // reordering either side shows up as a wrong name.
        std::string look =
            balls.at("looks")[static_cast<size_t>(p - PoolIndex::BALL_FIRST)].at("sprites");
        for (size_t k = 0; k < 6; ++k) {
            ASSERT_TRUE(ball->spriteItem[k]);
            EXPECT_EQ(ball->spriteItem[k]->name, look + "/" + std::to_string(k));
        }
    }
    auto* coin = pools->listPool[PoolIndex::COIN].front()->GetComponent<Coin>();
    ASSERT_NE(coin, nullptr);
    EXPECT_FLOAT_EQ(coin->timeDeactivateDefault,
                    play.at("coin").at("timeDeactivateDefault").get<float>());
    EXPECT_EQ(coin->spriteCoin.size(), 4u);
    EXPECT_FLOAT_EQ(ObjectGenerator::Instance()->delayGenerator,
                    play.at("generator").at("delayGenerator").get<float>());
}

// Runs the same checks on three aspect ratios, because walls, ground, car and bullet limit are all
// placed from the background after it was scaled to the screen.
TEST_F(PlayScene, TheFieldStandsOnTheFittedBackground) {
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1600}, std::pair{1080, 2400}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        OpenPlay({}, w, h);
        BackGround* bg = BackGround::Instance();
        float half = engine::Camera::main()->orthographicSize;
        // sizeBgX is half the picture's unscaled width, so multiplying by the scale gives the
        // distance from the centre to its drawn side.
        float bgHalfW = bg->sizeBgX * bg->transform().LocalScale().x;
        // The walls stand WALL_MARGIN outside the picture on both sides, mirrored around x = 0.
        EXPECT_NEAR(gm->quad1->transform().Position().x, -bgHalfW - GameManager::WALL_MARGIN,
                    1e-4f);
        EXPECT_NEAR(gm->quad2->transform().Position().x, bgHalfW + GameManager::WALL_MARGIN, 1e-4f);
        // The art's ground line, one picture unit above its bottom edge, stretched with it.
        float groundTop = (1 - bg->sizeBgY) * bg->transform().LocalScale().y;
        engine::GameObject* ground = world().FindObject("Ground");
        ASSERT_NE(ground, nullptr);
        // The ground's position is its centre and its top lies 1 unit higher, so it is the top
        // edge that must meet the painted line. The car is then placed 0.4 above that same line.
        EXPECT_NEAR(ground->transform().Position().y + 1, groundTop, 1e-4f);
        EXPECT_NEAR(PlayerController::Instance()->transform().Position().y, groundTop + 0.4f,
                    1e-4f);
        // Bullets are retired just above the view, never inside it.
        engine::GameObject* bound = world().FindObject("BulletBound");
        ASSERT_NE(bound, nullptr);
        // Subtracting 1 gives the bound's lower edge, which must lie less than 2 units above the
        // view. With a half height of 5.333, its centre has to be between 6.333 and 8.333.
        EXPECT_GT(bound->transform().Position().y - 1, half);
        EXPECT_LT(bound->transform().Position().y - 1, half + 2);
        TearDown();
    }
}

// A phone with a notch and a home bar: the menu and the HUD keep clear of both, the logo below
// the coin counter as on a phone without them, and the balls enter below the lowered HUD.
TEST_F(PlayScene, TheMenuKeepsToTheSafeArea) {
    // Index 0 holds the plain phone's entry height and index 1 the notched one's, for the
    // comparison after both scenes are gone.
    float entryTop[2] = {0, 0};
    for (int notched = 0; notched < 2; ++notched) {
        SCOPED_TRACE(notched ? "notched" : "plain");
        // The insets are set before the scene opens, so it is laid out with them from the start.
        // Here 47 pixels are kept free at the top and 34 at the bottom.
        engine::Screen::SetSafe(notched ? engine::SafeInsets{0, 47, 0, 34} : engine::SafeInsets{});
        OpenPlay({}, 390, 844);
        Frames(2);
        // Gives an object's vertical extent in screen pixels, with y growing upwards; the corner
        // at index 0 lies on the bottom edge and the one at index 1 on the top edge.
        auto box = [](engine::GameObject& o) {
            engine::Vec2 c[4];
            o.GetComponent<engine::RectTransform>()->GetWorldCorners(c);
            return std::pair{c[0].y, c[1].y};  // bottom, top in screen pixels
        };
        engine::GameObject* logo = world().FindObject("Logo");
        ASSERT_NE(logo, nullptr);
        auto [coinBottom, coinTop] = box(*gm->textCoin->gameObject().parent());
        auto [logoBottom, logoTop] = box(*logo);
        // On the notched phone the counter's top may reach 844 - 47 = 797 pixels, with half a
        // pixel allowed for rounding.
        EXPECT_LE(coinTop, 844 - (notched ? 47 : 0) + 0.5f) << "under the notch";
        EXPECT_LT(logoTop, coinBottom) << "the logo stands below the coin counter";
        auto [playBottom, playTop] = box(*world().FindObject("buttonStart"));
        (void)playTop;
        EXPECT_GT(playBottom, notched ? 34.0f : 0.0f);
        // The ads come up some time after the scene, so the test polls for up to 600 frames and
        // stops as soon as a banner is visible.
        engine::GameObject* banner = nullptr;  // the one shown, once the ads are up
        for (int frame = 0; frame < 600 && !banner; ++frame) {
            Frames(1);
            // The object found by name may be a hidden one, so all children of its parent are
            // searched for one that is active in the hierarchy.
            if (engine::GameObject* any = world().FindObject("Banner"))
                for (engine::GameObject* b : any->parent()->children())
                    if (b->activeInHierarchy()) banner = b;
        }
        ASSERT_NE(banner, nullptr);
        Frames(1);
        // The banner is the exception to the safe area: its bottom edge stays at 0 on the notched
        // phone too, and does not move up by 34.
        EXPECT_NEAR(box(*banner).first, 0, 0.5f) << "the banner keeps to the screen's edge";
        entryTop[notched] = ObjectGenerator::Instance()->pointYmax;
        TearDown();
    }
    // The insets belong to Screen and not to the scene, so TearDown on the scene is not relied on
    // to clear them and later tests start without a notch.
    engine::Screen::SetSafe({});
    EXPECT_LT(entryTop[1], entryTop[0]) << "balls enter lower under a lowered HUD";
}

TEST_F(PlayScene, OpensOnTheMenuAndEveryButtonIsBoundToItsOperation) {
    OpenPlay();
    EXPECT_TRUE(Shown(gm->panelGameMenu));
    EXPECT_TRUE(Shown(gm->imageButtonMenu));
    EXPECT_TRUE(Shown(gm->Upgrade));
    // Everything outside the menu has to start hidden, including the hand and the fire-rate
    // detail, or it would cover the menu or take its taps.
    for (const auto* hidden :
         {&gm->sliderGameLevel, &gm->panelComplete, &gm->panelGameOver2, &gm->panelGameOver,
          &gm->panelBestScore, &gm->panelPause, &gm->panelHand, &gm->imageUpgradeSpeed})
        EXPECT_FALSE(Shown(*hidden)) << (*hidden)->name();
    EXPECT_FALSE(gm->textScore->gameObject().activeInHierarchy());

    // The full list of operation names buttons may carry. A new button with a new operation has to
    // be added here, and one that loses its last button has to be removed.
    const std::set<std::string> operations = {"StarGame",
                                              "GameContinue",
                                              "ContinueGame_Over",
                                              "HideGameOver2",
                                              "ShowRewardVideoPlayOver",
                                              "HidePanelBestScore",
                                              "Pause",
                                              "Resume",
                                              "ClickButtonImageUpgradeSpeed",
                                              "ClickButtonImageUpgradeDamage",
                                              "UpgradeSpeed",
                                              "UpgradeDamage",
                                              "ShowSettings",
                                              "HideSettings",
                                              "ShowShop",
                                              "CancelShop",
                                              "SelectCar_Play",
                                              "BuyCoin",
                                              "GoToButton",
                                              "Reward",
                                              "ShowRewardBasedVideo",
                                              "ShowRewardBasedVideo_Over",
                                              "Rate_GameOver",
                                              "CancelRate_GameOver",
                                              "RateApp",
                                              "ShareFacebook",
                                              "ShareBtnPress",
                                              "Leadboard",
                                              "UpdatePBM",
                                              "CancelPBM",
                                              "OpenUrlAds",
                                              "CancelAds"};
    std::vector<engine::Button*> buttons;
    // The flag includes inactive objects, so buttons on panels that are still hidden are checked
    // as well.
    world().FindComponents(buttons, true);
    std::set<std::string> bound;
    for (auto* b : buttons) {
        // The ad networks' own layer is not the game's.
        engine::GameObject* root = &b->gameObject();
        while (root->parent()) root = root->parent();
        // Buttons are sorted by the root of their hierarchy, since an ad's button can sit at any
        // depth below AdLayer.
        if (root->name() == "AdLayer") continue;
        EXPECT_TRUE(operations.count(b->operation))
            << b->gameObject().name() << ": \"" << b->operation << "\"";
        bound.insert(b->operation);
    }
    // The loop has already caught names outside the list; comparing the whole sets also catches an
    // operation that no button triggers any more.
    EXPECT_EQ(bound, operations);

    // Taps reach the session: the fire-rate detail opens and its buy control spends coins.
    prefs->SetInt("Coin", 0);
    // From a balance of 0 this makes 5 coins. The purchase below costs 2, leaving 3, and raises
    // the rate from 2 to 3.
    gm->OnCoin(5);
    ASSERT_TRUE(Tap("ClickButtonImageUpgradeSpeed").clicked);
    Frames(1);
    EXPECT_TRUE(Shown(gm->imageUpgradeSpeed));
    ASSERT_TRUE(Tap("UpgradeSpeed").clicked);
    EXPECT_EQ(gm->paramSpeed, 3);
    EXPECT_EQ(gm->coin, 3);
    EXPECT_EQ(LabelText(gm->textParamUpgradeSpeed), "3 bps");
}

// Walks one session through its screens in order. The stored "Hand" value matters at the end:
// without it the first MENU tap on the game-over screen would be refused.
TEST_F(PlayScene, PlayLevelClearAndGameOverScreensFollowTheSession) {
    OpenPlay({{"Hand", 1}});
    ASSERT_TRUE(Tap("StarGame").clicked);
    Frames(1);
    EXPECT_EQ(gm->gameState, GameState::Play);
    EXPECT_FALSE(Shown(gm->panelGameMenu));
    EXPECT_TRUE(Shown(gm->sliderGameLevel));
    EXPECT_TRUE(gm->textScore->gameObject().activeInHierarchy());
    EXPECT_TRUE(Shown(ScreenNavigator::Instance()->buttonPause));

    // The session is moved on by direct calls instead of playing a level. GameComplete and
    // SetGameState go together: the pair brings up the panel and changes the state, and the frame
    // after them lets the screens follow.
    gm->GameComplete();
    gm->SetGameState(GameState::GameComplete);
    Frames(1);
    EXPECT_TRUE(Shown(gm->panelComplete));
    EXPECT_EQ(LabelText(gm->textLevelComplete), "Level 1 Clear");
    EXPECT_FALSE(Shown(ScreenNavigator::Instance()->buttonPause));
    ASSERT_TRUE(Tap("GameContinue").clicked);
    Frames(1);
    EXPECT_FALSE(Shown(gm->panelComplete));
    EXPECT_EQ(gm->gameState, GameState::Play);

    // GameOver2 leads to the continue offer first. The game-over screen comes up after that offer
    // is declined, so the two panels are checked one after the other.
    gm->GameOver2();
    gm->SetGameState(GameState::GameOver);
    Frames(1);
    EXPECT_TRUE(Shown(gm->panelGameOver2));
    ASSERT_TRUE(Tap("HideGameOver2").clicked);
    Frames(1);
    EXPECT_TRUE(Shown(gm->panelGameOver));
    // Returning to the menu must also take the level bar away, as it belongs to the round.
    ASSERT_TRUE(Tap("ContinueGame_Over").clicked);
    Frames(1);
    EXPECT_FALSE(Shown(gm->panelGameOver));
    EXPECT_TRUE(Shown(gm->panelGameMenu));
    EXPECT_FALSE(Shown(gm->sliderGameLevel));
}

TEST_F(PlayScene, BackAndFocusLossPauseOnlyDuringUnobstructedPlay) {
    OpenPlay();
    ScreenNavigator* nav = ScreenNavigator::Instance();
    // On the menu the back key has nothing to close and nothing to pause.
    engine::AppEvents::PostBack();
    EXPECT_FALSE(gm->isPause);

    ASSERT_TRUE(Tap("StarGame").clicked);
    Frames(2);
    // Posted events act at once: the pause flag, the panel and the time scale are checked with no
    // frame in between.
    engine::AppEvents::PostBack();
    EXPECT_TRUE(gm->isPause);
    EXPECT_TRUE(Shown(gm->panelPause));
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    // The pause button's visibility is checked after a frame, not right after the event, so the
    // navigator has had an update to hide it.
    Frames(1);
    EXPECT_FALSE(Shown(nav->buttonPause));
    engine::AppEvents::PostBack();  // closes the pause panel
    EXPECT_FALSE(gm->isPause);
    EXPECT_FALSE(Shown(gm->panelPause));
    EXPECT_EQ(engine::Time::TimeScale(), 1);

    engine::AppEvents::PostFocus(false);
    EXPECT_TRUE(gm->isPause);
    engine::AppEvents::PostFocus(true);
    EXPECT_TRUE(gm->isPause) << "focus coming back does not resume by itself";
    ASSERT_TRUE(Tap("Resume").clicked);
    EXPECT_FALSE(gm->isPause);
    // A frame after resuming gives the pause button time to come back, since a hidden button could
    // not take the next tap.
    Frames(1);
    ASSERT_TRUE(Tap("Pause").clicked);
    EXPECT_TRUE(gm->isPause);
    ASSERT_TRUE(Tap("Resume").clicked);

    // Over the continue offer neither the back key nor a lost focus pauses.
    gm->GameOver2();
    gm->SetGameState(GameState::GameOver);
    Frames(1);
    // Back must not dismiss the offer either: the panel has to be still up after both events, with
    // no pause panel over it.
    engine::AppEvents::PostBack();
    engine::AppEvents::PostFocus(false);
    EXPECT_FALSE(gm->isPause);
    EXPECT_TRUE(Shown(gm->panelGameOver2));
    EXPECT_FALSE(Shown(gm->panelPause));
}

// One key both pauses and resumes, so each press is checked against the flag, the panel and the
// time scale together; a flag cleared with the scale left at 0 would freeze the game.
TEST_F(PlayScene, ThePauseKeyPausesPlayAndResumesFromThePausePanel) {
    OpenPlay();
    engine::AppEvents::PostPause();  // on the menu there is no play to pause
    EXPECT_FALSE(gm->isPause);
    ASSERT_TRUE(Tap("StarGame").clicked);
    Frames(2);
    engine::AppEvents::PostPause();
    EXPECT_TRUE(gm->isPause);
    EXPECT_TRUE(Shown(gm->panelPause));
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    Frames(1);
    engine::AppEvents::PostPause();
    EXPECT_FALSE(gm->isPause);
    EXPECT_FALSE(Shown(gm->panelPause));
    EXPECT_EQ(engine::Time::TimeScale(), 1);

    // P and Esc are one pause: either resumes what the other paused.
    engine::AppEvents::PostPause();
    // Asserted because the next key is meant to resume. If this press had not paused, the back key
    // would pause instead and the checks after it would be about something else.
    ASSERT_TRUE(gm->isPause);
    engine::AppEvents::PostBack();
    EXPECT_FALSE(gm->isPause);
    engine::AppEvents::PostBack();
    ASSERT_TRUE(gm->isPause);
    engine::AppEvents::PostPause();
    EXPECT_FALSE(gm->isPause);

    // Over the continue offer the key does nothing.
    gm->GameOver2();
    gm->SetGameState(GameState::GameOver);
    Frames(1);
    engine::AppEvents::PostPause();
    EXPECT_FALSE(gm->isPause);
    EXPECT_TRUE(Shown(gm->panelGameOver2));
}

TEST_F(PlayScene, SettingsSlidersDriveTheAudioManagerAndBackClosesThePanel) {
    OpenPlay({});
    AudioManager* am = AudioManager::Instance();
    SettingsPanel* settings = SettingsPanel::Instance();
    ASSERT_TRUE(am && settings);
    ASSERT_TRUE(Tap("ShowSettings").clicked);
    EXPECT_TRUE(settings->IsShown());
    EXPECT_FLOAT_EQ(settings->sliderMusic->value(), am->GetMusicVolume());
    EXPECT_FLOAT_EQ(settings->sliderEffect->value(), am->GetEffectVolume());
    // The values are set on the sliders, not on the manager, so the whole path is covered: slider,
    // audio manager, the playing music source, and the stored preference that outlives the run.
    settings->sliderMusic->SetValue(0.25f);
    settings->sliderEffect->SetValue(0.75f);
    EXPECT_FLOAT_EQ(am->GetMusicVolume(), 0.25f);
    EXPECT_FLOAT_EQ(am->musicSource->volume(), 0.25f);
    EXPECT_FLOAT_EQ(am->GetEffectVolume(), 0.75f);
    EXPECT_FLOAT_EQ(prefs->GetFloat("MUSIC_VOLUME", 0), 0.25f);
    EXPECT_FLOAT_EQ(prefs->GetFloat("EFFECT_VOLUME", 0), 0.75f);
    // While the panel is up the menu below it cannot be tapped.
    EXPECT_EQ(Tap("StarGame").reason, "covered");
    engine::AppEvents::PostBack();
    EXPECT_FALSE(settings->IsShown());
    ASSERT_TRUE(Tap("ShowSettings").clicked);
    ASSERT_TRUE(Tap("HideSettings").clicked);
    EXPECT_FALSE(settings->IsShown());
    // Still in Start: the covered tap on the play button began no round, and closing the panel by
    // either way did not change the state.
    EXPECT_EQ(gm->gameState, GameState::Start);
}

}  // namespace

namespace {

// The world rectangle a sprite renderer covers with pixels at least half opaque, counting only
// rows at least `rowShare` as wide as its widest row (0: every row; 0.8 keeps a turret's round
// base and drops its barrel and the collars on it).
struct Drawn {
    // The limits start inside out, so the first Add replaces all four. A value nothing was added
    // to keeps right below left, which the car test uses to notice a missing sprite.
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    // Grows this rectangle to the smallest one holding both; adding an empty one changes nothing.
    void Add(const Drawn& o) {
        left = std::min(left, o.left);
        right = std::max(right, o.right);
        bottom = std::min(bottom, o.bottom);
        top = std::max(top, o.top);
    }
};

// Works in two passes: the first finds the outermost opaque pixels of each row and the widest row,
// the second keeps rows that are wide enough and turns them into world units. The renderer must
// have a sprite. Just its position is used, so the result holds for parts that are neither scaled
// nor rotated.
Drawn OpaqueBounds(const engine::SpriteRenderer& sr, float rowShare = 0) {
    const engine::Sprite& s = *sr.sprite;
    const engine::PixelRect& r = s.region;
    // -1 marks a row with no opaque pixel; 0 could not, as it is a valid column.
    std::vector<int> first(static_cast<size_t>(r.h), -1), last(static_cast<size_t>(r.h), -1);
    int widest = 0;
    for (int y = 0; y < r.h; ++y) {
        for (int x = 0; x < r.w; ++x)
            if ((s.picture->PixelAt(r.x + x, r.y + y) & 0xff) >= 128) {
                // The first hit in a row is kept and the last one overwritten, so a row's width
                // runs from edge to edge and holes inside it, as between spokes, do not matter.
                if (first[static_cast<size_t>(y)] < 0) first[static_cast<size_t>(y)] = x;
                last[static_cast<size_t>(y)] = x;
            }
        // An empty row counts as -1 - (-1) + 1 = 1 pixel wide. That does no harm, because the
        // second pass drops empty rows by their -1 before it looks at widths.
        widest = std::max(widest, last[static_cast<size_t>(y)] - first[static_cast<size_t>(y)] + 1);
    }
    engine::Vec3 at = sr.transform().Position();
    Drawn d;
    for (int y = 0; y < r.h; ++y) {
        int a = first[static_cast<size_t>(y)], b = last[static_cast<size_t>(y)];
        // With a widest row of 50 pixels and a share of 0.8, rows under 40 pixels are skipped. A
        // share of 0 keeps all rows that have a pixel.
        if (a < 0 || static_cast<float>(b - a + 1) < rowShare * static_cast<float>(widest))
            continue;
        // Rows count from the top while world y grows upwards, so y is flipped; the +1 on b takes
        // in the last pixel's full width. For a region 100 wide, a centred pivot and 100 pixels
        // per unit, columns 10 to 89 run from -0.4 to 0.4 around the position.
        d.Add(
            {at.x + (static_cast<float>(a) - s.pivot.x * static_cast<float>(r.w)) / s.ppu,
             at.x + (static_cast<float>(b + 1) - s.pivot.x * static_cast<float>(r.w)) / s.ppu,
             at.y + (static_cast<float>(r.h - y - 1) - s.pivot.y * static_cast<float>(r.h)) / s.ppu,
             at.y + (static_cast<float>(r.h - y) - s.pivot.y * static_cast<float>(r.h)) / s.ppu});
    }
    return d;
}

}  // namespace

// What a ball must touch to end the round is the car as drawn: body and wheels, and the
// turret's round base where it stands above the body; the thin barrel above is left out.
TEST_F(PlayScene, EveryCarsColliderIsTheOutlineOfItsDrawnBodyWheelsAndTurretBase) {
    OpenPlay();
    ASSERT_GE(gm->carPrefabs.size(), 4u);
    for (size_t k = 0; k < gm->carPrefabs.size(); ++k) {
        // The car is created at the origin, so the world rectangle of its sprites can be compared
        // directly with the box's offset and size, which are relative to the car.
        engine::GameObject& car = world().Instantiate(gm->carPrefabs[k], {0, 0, 0}, 0);
        std::vector<engine::SpriteRenderer*> parts;
        car.GetComponentsInChildren(parts, true);
        Drawn drawn, turret;
        for (engine::SpriteRenderer* sr : parts) {
            if (!sr->sprite) continue;
            // Parts are told apart by object name. Renamed ones would drop out of the outline, and
            // any other sprite on the car is ignored.
            const std::string& name = sr->gameObject().name();
            if (name == "turretSprite")
                turret = OpaqueBounds(*sr, 0.8f);
            else if (name == "bodySprite" || name == "wheel1" || name == "wheel2")
                drawn.Add(OpaqueBounds(*sr));
        }
        // Both rectangles must have received pixels. Otherwise their inside-out starting limits
        // would flow into the comparisons below.
        ASSERT_GT(drawn.right, drawn.left) << "car " << k;
        ASSERT_GT(turret.top, turret.bottom) << "car " << k;
        // The turret adds height alone. Its sides are left out, so the box's width is that of body
        // and wheels, and a turret lower than the body changes nothing.
        drawn.top = std::max(drawn.top, turret.top);
        auto* box = car.GetComponent<engine::BoxCollider2D>();
        ASSERT_NE(box, nullptr);
        const float tolerance = 0.02f;  // about four pixels of the art
        // offset is the box's centre, so half the size either way gives its four edges, each
        // compared on its own so that a failure names the side that moved.
        EXPECT_NEAR(box->offset().x - box->size().x / 2, drawn.left, tolerance) << "car " << k;
        EXPECT_NEAR(box->offset().x + box->size().x / 2, drawn.right, tolerance) << "car " << k;
        EXPECT_NEAR(box->offset().y - box->size().y / 2, drawn.bottom, tolerance) << "car " << k;
        EXPECT_NEAR(box->offset().y + box->size().y / 2, drawn.top, tolerance) << "car " << k;
        auto* pc = car.GetComponent<PlayerController>();
        ASSERT_TRUE(pc && pc->Gun);
        // Bullets leave from above the part that can be hit, so the barrel tip has to clear the
        // drawn outline by more than 0.2 units.
        EXPECT_GT(pc->Gun->transform().Position().y, drawn.top + 0.2f)
            << "car " << k << ": the barrel tip stands clear above the box";
        // Removed before the next car is made at the same spot, so two cars do not stand on top of
        // each other.
        world().Destroy(car);
    }
}

// A tap on the play button in the scene's very first frame, before the session has set itself
// up (a finger already down as the scene appears), leaves the game where a player can go on:
// the menu up and no round, or the round in play; never neither.
TEST_F(PlayScene, APlayTapInTheFirstFrameLeavesTheMenuOrARound) {
    // Uses Open and not OpenPlay, because the test needs the scene before its first frame has run,
    // when no session can be asked for yet.
    Open(GameScenes::SCENE_PLAY);
    // The tap goes into the hook at the start of a frame, so it arrives before that frame's
    // updates; tapping after Frames(1) would come too late for this case.
    engine->onFrameBegin = [this] {
        engine->onFrameBegin = nullptr;
        Tap("StarGame");
    };
    Frames(1);
    // gm is looked up by hand once the first frame has run, since the usual opening that provides
    // it was skipped.
    gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    Frames(10);
    if (gm->gameState == GameState::Play) {
        EXPECT_FALSE(Shown(gm->panelGameMenu));
    } else {
        // If the early tap did not start a round it must have left no trace: the state is Start,
        // the menu is up, and a second tap works as usual.
        EXPECT_EQ(gm->gameState, GameState::Start);
        EXPECT_TRUE(Shown(gm->panelGameMenu));
        // And the menu's play button still starts the round.
        ASSERT_TRUE(Tap("StarGame").clicked);
        Frames(2);
        EXPECT_EQ(gm->gameState, GameState::Play);
    }
}

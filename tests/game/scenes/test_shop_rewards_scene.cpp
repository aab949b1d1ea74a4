// The shop, the gift, the menu video, the rate prompt and the game-over extras of the real play
// scene, driven by automation taps, with screenshots of the panels.
#include <fstream>
#include <set>
#include <sstream>

#include "engine/image/Picture.h"
#include "engine/render/Offscreen.h"
#include "engine/time/Clock.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsManager.h"
#include "game/core/Screens.h"
#include "game/device/GameHelper.h"
#include "game/field/PlayerController.h"
#include "game/session/GameManager.h"
#include "game/session/ImageCar.h"
#include "game/session/ScreenNavigator.h"
#include "game/session/Scrollview.h"
#include "tests/game/scenes/SceneFixture.h"

namespace {

// Distinct colours among a grid of samples of the frame drawn now.
size_t FrameColours(engine::World& world, int w, int h) {
    auto target = engine::OffscreenTarget::Create(w, h);
    auto p = target ? target->Capture(world) : nullptr;
    if (!p) return 0;
    std::set<uint32_t> colours;
    for (int y = 0; y < p->height(); y += p->height() / 40)
        for (int x = 0; x < p->width(); x += p->width() / 24) colours.insert(p->PixelAt(x, y));
    return colours.size();
}

class ShopScene : public SceneTest {
  protected:
    // The play scene on a fixed local clock, with no native calls recorded yet.
    void OpenPlay(std::vector<std::pair<std::string, int>> stored = {}) {
        engine::Clock::SetStart({2025, 3, 5, 9, 30, 0}, FRAME);
        SceneTest::OpenPlay(std::move(stored));
        GameHelper::ClearCalls();
    }
    void TearDown() override {
        SceneTest::TearDown();
        engine::Clock::Reset();
    }
    Scrollview& view() { return *Scrollview::Instance(); }
};

TEST_F(ShopScene, ShopListsTheCarsOfTheFilesAndTheArrowsAndCardsGlide) {
    OpenPlay({{"Coin", 350}});
    const nlohmann::json file = SceneFile("cars");
    const nlohmann::json& cars = file.at("cars");
    ASSERT_TRUE(Tap("ShowShop").clicked);
    Frames(60);
    ASSERT_TRUE(Shown(gm->panelShop));
    EXPECT_FALSE(Shown(gm->Upgrade));
    ASSERT_EQ(view().bttn.size(), cars.size());
    for (size_t i = 0; i < cars.size(); ++i) {
        auto* card = view().bttn[i]->GetComponent<ImageCar>();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->strImageCar, "ImageCar" + std::to_string(i + 1));
        EXPECT_FLOAT_EQ(card->car.coinBuy, cars[i].at("coinBuy").get<float>());
        EXPECT_EQ(card->isBlock, i != 0);
        EXPECT_EQ(Shown(card->imageLock), i != 0);
    }
    EXPECT_TRUE(Shown(gm->buttonPlay));
    // The arrows and the cards are bound to GoToButton: the arrows come after the cards.
    int next = static_cast<int>(cars.size()) + 1;
    ASSERT_TRUE(Tap("GoToButton", next).clicked);
    Frames(60);
    EXPECT_EQ(view().minButtonNum, 1);
    EXPECT_TRUE(Shown(gm->buttonBuyCoin));
    auto* price = gm->buttonBuyCoin->GetComponentInChildren<engine::Text>(true);
    EXPECT_EQ(price->text, "300");
    ASSERT_TRUE(Tap("GoToButton", next - 1).clicked);  // the previous arrow
    Frames(60);
    EXPECT_EQ(view().minButtonNum, 0);
    ASSERT_TRUE(Tap("GoToButton", 1).clicked);  // the card beside the centred one
    Frames(60);
    EXPECT_EQ(view().minButtonNum, 1);
    EXPECT_GT(FrameColours(world(), 540, 960), 20u);

    ASSERT_TRUE(Tap("BuyCoin").clicked);
    EXPECT_EQ(gm->coin, 50);
    EXPECT_FALSE(Shown(view().bttn[1]->GetComponent<ImageCar>()->imageLock));
    ASSERT_TRUE(Tap("SelectCar_Play").clicked);
    EXPECT_FALSE(Shown(gm->panelShop));
    EXPECT_EQ(PlayerController::Instance()->gameObject().name(), cars[1].at("name"));
    EXPECT_EQ(prefs->GetInt("ImageSelecter", -1), 1);
    EXPECT_EQ(prefs->GetInt("ImageCar2", 0), 1);
}

TEST_F(ShopScene, BackClosesTheShopAndTheRatePrompt) {
    OpenPlay();
    ScreenNavigator* nav = ScreenNavigator::Instance();
    ASSERT_TRUE(Tap("ShowShop").clicked);
    Frames(1);
    EXPECT_EQ(Tap("StarGame").reason, "covered");
    EXPECT_TRUE(nav->OnBack());
    EXPECT_FALSE(Shown(gm->panelShop));
    ShowScreen(gm->panelRate, true);
    EXPECT_TRUE(nav->OnBack());
    EXPECT_FALSE(Shown(gm->panelRate));
}

TEST_F(ShopScene, GiftPaysItsCoinsByFlyingIconsAndShowsItsCountdown) {
    OpenPlay();
    const int icons = SceneFile("play").at("rewards").at("numberCoinHopQua");
    ASSERT_TRUE(Tap("Reward").clicked);
    Frames(2);
    EXPECT_FALSE(Shown(gm->buttonReward));
    EXPECT_TRUE(Shown(gm->imageRewardHide));
    EXPECT_EQ(LabelText(gm->textTimeReward), "29:59");
    EXPECT_EQ(Tap("Reward").reason, "hidden");
    // Playing before the burst is over loses none of it.
    Frames(30);
    ASSERT_TRUE(Tap("StarGame").clicked);
    for (int i = 0; i < 60 * 6 && gm->coin < 10 * icons; ++i) Frames(1);
    EXPECT_EQ(gm->coin, 10 * icons);
    EXPECT_EQ(prefs->GetInt("Coin", 0), 10 * icons);
}

TEST_F(ShopScene, MenuVideoAndTheCoinVideoOfTheGameOverPanel) {
    OpenPlay({{"Hand", 1}, {"Coin", 40}});
    Frames(61);  // the ad networks' first loads take a second
    const int icons = SceneFile("play").at("rewards").at("numberCoinBaseVideo");
    ASSERT_TRUE(Tap("ShowRewardBasedVideo").clicked);
    ASSERT_TRUE(engine::AdAutomation::Answer(engine::AdAnswer::Finish));
    Frames(60 * 3);
    EXPECT_EQ(gm->coin, 40 + 10 * icons);
    int start = gm->coin;
    ASSERT_TRUE(Tap("StarGame").clicked);
    gm->OnCoin(5);
    gm->checkShowGameOver2 = false;
    gm->GameOver2();
    gm->SetGameState(GameState::GameOver);
    Frames(1);
    ASSERT_TRUE(Tap("ShowRewardBasedVideo_Over").clicked);
    ASSERT_TRUE(engine::AdAutomation::Answer(engine::AdAnswer::Finish));
    // The rotation gives this one to the first network, whose events reach the game a frame
    // later.
    Frames(2);
    EXPECT_EQ(gm->coin, start + 15);
    EXPECT_GT(FrameColours(world(), 540, 960), 20u);
    ASSERT_TRUE(Tap("Leadboard").clicked);
    // The leaderboard window covers the panel until it is closed.
    EXPECT_EQ(Tap("ShareFacebook").reason, "covered");
    ASSERT_TRUE(Tap("CloseLeaderboard").clicked);
    ASSERT_TRUE(Tap("ShareFacebook").clicked);
    Frames(1);
    EXPECT_EQ(GameHelper::CallsOf("ShowLeaderboard").size(), 1u);
    EXPECT_EQ(GameHelper::CallsOf("ShareFBImage").size(), 1u);
    ASSERT_TRUE(Tap("ContinueGame_Over").clicked);
    ASSERT_TRUE(Tap("RateApp").clicked);
    ASSERT_TRUE(Tap("ShareBtnPress").clicked);
    EXPECT_EQ(GameHelper::CallsOf("OpenUrl").size(), 1u);
    EXPECT_EQ(GameHelper::CallsOf("ShareText").size(), 1u);
}

// The coin video says what it pays and is not offered when that is nothing: after a round
// without coins it used to play the whole video for 0.
TEST_F(ShopScene, TheCoinVideoShowsItsPayAndIsNotOfferedWhenItWouldPayNothing) {
    OpenPlay({{"Hand", 1}, {"Coin", 40}});
    Frames(61);
    engine::GameObject* button = gm->panelGameOver->Find("Window/buttonCoinVideo");
    ASSERT_NE(button, nullptr);
    auto gameOver = [&](int coins) {
        ASSERT_TRUE(Tap("StarGame").clicked);
        if (coins) gm->OnCoin(coins);
        gm->checkShowGameOver2 = false;
        gm->GameOver2();
        gm->SetGameState(GameState::GameOver);
        Frames(1);
    };
    gameOver(0);
    EXPECT_EQ(Tap("ShowRewardBasedVideo_Over").reason, "hidden");
    int requests = AdsManager::Instance()->showRewardedCalls;
    gm->ShowRewardBasedVideo_Over();  // nor by a direct call
    EXPECT_EQ(AdsManager::Instance()->showRewardedCalls, requests);
    ASSERT_TRUE(Tap("ContinueGame_Over").clicked);
    gameOver(6);
    ASSERT_TRUE(button->activeInHierarchy());
    EXPECT_EQ(button->Find("Label")->GetComponent<engine::Text>()->text, "+12 COINS");
    // An upgrade bought on the panel lowers what it pays, and the label follows.
    ASSERT_TRUE(Tap("ClickButtonImageUpgradeSpeed").clicked);
    ASSERT_TRUE(Tap("UpgradeSpeed").clicked);
    Frames(1);
    EXPECT_EQ(button->Find("Label")->GetComponent<engine::Text>()->text, "+8 COINS");
    ASSERT_TRUE(Tap("ShowRewardBasedVideo_Over").clicked);
    ASSERT_TRUE(engine::AdAutomation::Answer(engine::AdAnswer::Finish));
    Frames(2);
    EXPECT_EQ(gm->coin, 40 + 6 - 2 + 8);
    // Used: no longer offered in this game.
    EXPECT_FALSE(button->activeInHierarchy());
}

TEST_F(ShopScene, RatePromptButtons) {
    OpenPlay();
    ShowScreen(gm->panelRate, true);
    SetLabel(gm->textRate, std::string(GameManager::RATE_MESSAGE));
    EXPECT_GT(FrameColours(world(), 540, 960), 20u);
    ASSERT_TRUE(Tap("Rate_GameOver").clicked);
    EXPECT_FALSE(Shown(gm->panelRate));
    EXPECT_EQ(prefs->GetInt("RATED", 0), 1);
    ShowScreen(gm->panelRate, true);
    ASSERT_TRUE(Tap("CancelRate_GameOver").clicked);
    EXPECT_FALSE(Shown(gm->panelRate));
}

}  // namespace

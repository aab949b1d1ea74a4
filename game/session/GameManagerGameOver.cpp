// GameManager: game over, the continue offer and the rewarded videos they ask for.
#include "game/session/GameManager.h"

#include <algorithm>
#include <cmath>

#include "engine/automation/Events.h"
#include "engine/prefs/Prefs.h"
#include "engine/time/Clock.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "game/ads/AdsManager.h"
#include "game/audio/Sounds.h"
#include "game/core/PrefKeys.h"
#include "game/core/Screens.h"
#include "game/device/Config.h"
#include "game/device/GameHelper.h"
#include "game/field/LevelController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/ObjectPools.h"
#include "game/promo/ButtonGameOtherApp.h"
#include "game/promo/OtherApp.h"

namespace {

AdsManager* Ads() {
    return AdsManager::Instance();
}

// The offer's count falls by 0.02 every 1/60 s of unscaled time (so the time scale of 0 does
// not stop it, and a display of any rate shows it for as long).
constexpr double COUNTDOWN_STEP = 0.02;

constexpr double COUNTDOWN_STEP_SECONDS = 1.0 / 60.0;

// Below a small fraction of one step, a count is taken as exact.
constexpr double COUNTDOWN_TOLERANCE = 1e-6;

}  // namespace

// ---- Game over and the continue offer ----

void GameManager::GameOver2() {
    if (!checkShowGameOver2) {
        HideGameOver2();
        return;
    }
    checkShowGameOver2 = false;
    offerOpen_ = true;
    ShowScreen(panelGameOver2, true);
    timeDelayGameOver = timeDelayGameOverDefault;
    GetDelayGameOver();
    StartTask("DelayGameOver2", DelayGameOver2());
    engine::Time::SetTimeScale(0);
}

void GameManager::GetDelayGameOver() {
    float f = timeDelayGameOver / timeDelayGameOverDefault;
    SetFillAmount(imageDelayGameOver2, f);
    // The tolerance keeps a count of exactly 4 showing 4, not 3.
    SetLabel(textDelayGameOver2,
             std::to_string(static_cast<int>(f * 5 + static_cast<float>(COUNTDOWN_TOLERANCE))));
}

engine::Task GameManager::DelayGameOver2() {
    const double opened = engine::Time::UnscaledTime();
    for (;;) {
        // Whole steps stay whole: the sum of frame times falls a hair short of them.
        double steps = (engine::Time::UnscaledTime() - opened) / COUNTDOWN_STEP_SECONDS;
        if (std::abs(steps - std::round(steps)) < COUNTDOWN_TOLERANCE) steps = std::round(steps);
        const double left = timeDelayGameOverDefault - COUNTDOWN_STEP * steps;
        // Open while the count has not passed zero: at 60 Hz it shows 0 in the 250th frame
        // after the one it opened in and closes in the 251st, on every rate after as long.
        if (left < -COUNTDOWN_TOLERANCE) break;
        timeDelayGameOver = static_cast<float>(std::max(left, 0.0));
        GetDelayGameOver();
        co_await engine::NextFrame{};
    }
    CloseOffer();
}

void GameManager::HideGameOver2() {
    // A control closing the offer stops the countdown first, so game over runs once.
    StopTask("DelayGameOver2");
    CloseOffer();
}

void GameManager::CloseOffer() {
    offerOpen_ = false;
    ShowScreen(panelGameOver2, false);
    timeDelayGameOver = -2;
    SetFillAmount(imageDelayGameOver2, 1);
    GameOver();
}

bool GameManager::ShowRatePrompt() {
    // Only at the fourth game over of a launch, and at most once on a day of the month.
    if (numberGameOver != 3) return false;
    float today = static_cast<float>(engine::Clock::Now().day);
    if (engine::Prefs::HasKey(DateRate) && engine::Prefs::GetFloat(DateRate) == today) return false;
    engine::Prefs::SetFloat(DateRate, today);
    ShowScreen(panelRate, true);
    SetLabel(textRate, std::string(RATE_MESSAGE));
    return true;
}

void GameManager::CelebrateBestScore() {
    PlaySound("BestScore");
    auto* pools = ObjectPools::Instance();
    // The effect stands upright in the 2D view (the field rotates about z only).
    if (pools && static_cast<size_t>(PoolIndex::BEST_SCORE_EFFECT) < pools->listPool.size())
        pools->GetPooledObject(PoolIndex::BEST_SCORE_EFFECT, {0, 0, 0}, 0);
    BestScore();
    ShowScreen(Upgrade, false);
}

void GameManager::GameOver() {
    if (auto* ads = Ads()) ads->HideBanner();
    bool rateShown = ShowRatePrompt();
    ShowScreen(panelGameOver, true);
    ShowScreen(Upgrade, true);
    numberGameOver += 1;
    GeneratorOtherApps();
    auto* level = LevelController::Instance();
    float percent = level ? level->GetPercentLevelOver() : 0.0f;
    SetLabel(textPercentScoreOver, std::to_string(static_cast<int>(percent)) + "%");
    SetLabel(textScoreOver, std::to_string(score));
    if (score > bestScore) {
        bestScore = score;
        // No celebration over the rate prompt, nor at the first game over after installing;
        // the leaderboard hears of every new best all the same.
        if (!rateShown && engine::Prefs::HasKey(strBestScore))
            CelebrateBestScore();
        else
            GameHelper::SumitScore(bestScore, Config::LEADER_ID());
    }
    engine::Prefs::SetInt(strBestScore, bestScore);
    SetLabel(textBestScoreOver, "BestScore: " + std::to_string(bestScore));
    if (engine::Prefs::GetInt(strHand, PrefKeys::Hand.def) == 0) ShowScreen(panelHand, true);
}

void GameManager::GeneratorOtherApps() {
    if (isDisplayOtherApp) return;
    isDisplayOtherApp = true;
    OtherApp* apps = OtherApp::Instance();
    if (!apps) return;
    if (!apps->listApp.empty()) ShowScreen(ScrowviewOtherApp, true);
    for (const ModelApp& app : apps->listApp) {
        engine::GameObject* parent = GeneratorOtherApp.Get();
        if (!parent) return;
        engine::GameObject& copy = engine::UI::Instantiate(ButtonOtherApp, *parent);
        if (auto* button = copy.GetComponent<ButtonGameOtherApp>())
            button->SetParam(app.link, app.img);
        if (auto* label = copy.GetComponentInChildren<engine::Text>(true)) label->text = app.name;
    }
}

void GameManager::BestScore() {
    ShowScreen(panelBestScore, true);
    SetLabel(textBestScore_BestScore, std::to_string(bestScore));
    GameHelper::SumitScore(bestScore, Config::LEADER_ID());
}

void GameManager::HidePanelBestScore() {
    PlaySound("ClickButton");
    ShowScreen(panelBestScore, false);
    ShowScreen(Upgrade, true);
}

void GameManager::ContinueGame_Over() {
    engine::Time::SetTimeScale(1);
    if (engine::Prefs::GetInt(strHand, PrefKeys::Hand.def) == 0) {
        onRefused.Invoke(Refusal::Menu);
        return;
    }
    PlaySound("ClickButton");
    InterstitialPacing();
    if (auto* ads = Ads()) ads->ShowBanner();
    HideImageUpgrade();
    ResetGame();
    ShowScreen(panelGameOver, false);
    ShowScreen(panelGameMenu, true);
    ShowScreen(sliderGameLevel, false);
    ShowScreen(imageButtonMenu, true);
    ShowScreen(Upgrade, true);
    ShowScoreLabel(false);
    ContinueGame();
}

void GameManager::ShowRewardVideoPlayOver() {
    PlaySound("ClickButton");
    if (auto* ads = Ads()) ads->ShowRewardedVideo(CONTINUE_GAME);
}

int GameManager::XCoinReward() const {
    if (checkVideoReward_DonateCoin_Over) return 0;
    // Upgrades bought before the reward arrives could make the formula take coins away; the
    // reward never lowers the balance.
    int64_t tripled = int64_t{3} * coin - int64_t{2} * numberCoinLevel;
    return static_cast<int>(std::clamp<int64_t>(tripled, coin, INT32_MAX) - coin);
}

void GameManager::ShowRewardBasedVideo_Over() {
    // A video that would pay nothing is not offered.
    if (XCoinReward() <= 0) return;
    PlaySound("ClickButton");
    if (auto* ads = Ads()) ads->ShowRewardedVideo(XCOIN);
}

void GameManager::OnStartBasedVideo(int32_t type) {
    // A continue video that starts after the offer closed must not unfreeze anything.
    if (type != CONTINUE_GAME || !offerOpen_) return;
    engine::Time::SetTimeScale(1);
    StopTask("DelayGameOver2");
}

void GameManager::OnRewardBasedVideo(int32_t type) {
    switch (type) {
        case CONTINUE_GAME:
            // A late reward, after the offer gave way to the game-over panel, resumes nothing.
            if (!offerOpen_) return;
            offerOpen_ = false;
            SetGameState(GameState::Play);
            ShowScreen(panelGameOver2, false);
            if (auto* gen = ObjectGenerator::Instance()) gen->ContinueGame_VideoReward();
            break;
        case XCOIN: {
            // Once per game, even if two videos were asked for before the first paid.
            if (checkVideoReward_DonateCoin_Over) return;
            int before = coin;
            coin += XCoinReward();
            engine::Prefs::SetInt(strCoin, coin);
            ShowCoin();
            checkVideoReward_DonateCoin_Over = true;
            if (engine::Events::Enabled())
                engine::Events::Emit("coin", {{"coin", ShownCoin()}, {"gain", coin - before}});
            break;
        }
        case COIN_MENU:
            // The coins are the player's from now on; the icons only show them arriving.
            PrepayImageCoins(numberCoinBaseVideo);
            StartTask("GeneratorImageCoin",
                      GeneratorImageCoin(numberCoinBaseVideo, positionGeneratorCoinBaseVideo));
            break;
        default:
            break;
    }
}

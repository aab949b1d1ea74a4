/*
 * Runs the play scene's session from the menu to the level-clear panel: it loads stored progress,
 * starts a game, credits score and coins, switches panels around each level, and stops and
 * restores time for a pause. Awake prepares the camera, walls, car and stored values; Start then
 * hooks up the score event and the video callbacks, and StarGame does nothing before that. `coin`
 * is the full balance, while `coinInFlight_` is the part whose icons are still travelling, so the
 * counter shows the difference. The level, generator, car, pool and ad singletons are looked up at
 * each use and skipped when absent.
 */
#include "game/session/GameManager.h"

#include <algorithm>
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/automation/Events.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Saturate.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/scene/Fields.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsManager.h"
#include "game/audio/Sounds.h"
#include "game/core/EventFramework.h"
#include "game/core/PrefKeys.h"
#include "game/core/Screens.h"
#include "game/core/StoredTicks.h"
#include "game/field/BackGroundFit.h"
#include "game/field/Coin.h"
#include "game/field/LevelController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/ObjectPools.h"
#include "game/field/PlayerController.h"
#include "game/field/PoolNeeds.h"
#include "game/field/TimeDeactivate.h"
#include "game/session/ImageCoin.h"

namespace {

int RandomBallPool() {
    return engine::Random::Range(PoolIndex::BALL_FIRST, PoolIndex::BALL_LAST + 1);
}

// Can be null, so callers test the result before asking for an ad.
AdsManager* Ads() {
    return AdsManager::Instance();
}

using engine::SaturatingAdd;

// Visits every live object of the loaded scenes, parents before children.
void ForEachObject(engine::World& world, const std::function<void(engine::GameObject&)>& visit) {
    // An explicit stack replaces recursion. Roots and children are pushed in reverse so that they
    // pop in their own order: roots A and B, with A holding a1 and a2, are visited as A, a1, a2,
    // B. Raw pointers wait on the stack, so `visit` must not destroy objects that are still to
    // come.
    std::vector<engine::GameObject*> stack;
    world.Roots(stack);
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        engine::GameObject* o = stack.back();
        stack.pop_back();
        visit(*o);
        // The children are read after the visit, so a change `visit` makes to this list is seen by
        // the walk.
        const auto& ch = o->children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
    }
}

}  // namespace

// The new state is in place before the event goes out. Writing `gameState` directly would change
// play without automation hearing of it.
void GameManager::SetGameState(GameState state) {
    gameState = state;
    if (engine::Events::Enabled()) engine::Events::Emit("state", {{"value", GameStateName(state)}});
}

void GameManager::Awake() {
    if (engine::Camera* cam = engine::Camera::main())
        cam->orthographicSize = BackGroundFit::SizeCamera();
    PlaceWalls();
    CreateCar();
    ReadStoredProgress();
}

// Moves the walls only along x, mirrored about x = 0, and keeps their y and z. With a half width
// of 5 and a margin of 1 they stand at -6 and 6. A wall that is not set is skipped.
void GameManager::PlaceWalls() {
    float W = BackGroundFit::HalfWidth();
    if (auto* q = quad1.Get()) {
        engine::Vec3 p = q->transform().Position();
        q->transform().SetPosition({-WALL_MARGIN - W, p.y, p.z});
    }
    if (auto* q = quad2.Get()) {
        engine::Vec3 p = q->transform().Position();
        q->transform().SetPosition({W + WALL_MARGIN, p.y, p.z});
    }
}

void GameManager::CreateCar() {
    if (carPrefabs.empty()) {
        engine::Log("GameManager: no car templates; the field has no car");
        return;
    }
    int idx = engine::Prefs::GetInt(strImageSelecter, PrefKeys::ImageSelecter.def);
    // The shop writes only indices of this list; one from another build must not crash.
    if (idx < 0 || static_cast<size_t>(idx) >= carPrefabs.size()) idx = 0;
    // Without a start marker the car is created at the default vector.
    engine::Vec3 at = pointCarStart ? pointCarStart->transform().Position() : engine::Vec3{};
    gameObject().world().Instantiate(carPrefabs[static_cast<size_t>(idx)], at, 0);
}

void GameManager::ShowUpgradeLabels() {
    SetLabel(textParamUpgradeSpeed, std::to_string(paramSpeed) + " bps");
    SetLabel(textParamUpgradeDamage, std::to_string(paramDamage) + "%");
    SetLabel(textCoinUpgradeSpeed, std::to_string(coinUpgraeSpeed));
    SetLabel(textCoinUpgradeDamage, std::to_string(coinUpgradeDamage));
}

// Reads the upgrade values, prices, coins, best score and gift time, falling back to each key's
// default, and refreshes the labels as it goes. Start relies on the balance read here when it
// decides whether the shop notice is due.
void GameManager::ReadStoredProgress() {
    paramSpeed = engine::Prefs::GetInt(strParamSpeed, PrefKeys::ParamSpeed.def);
    paramDamage = engine::Prefs::GetInt(strParamDamage, PrefKeys::ParamDamage.def);
    // A negative price would pay the player for buying; such a stored value reads as unset.
    auto price = [](const std::string& key, int def) {
        const int stored = engine::Prefs::GetInt(key, def);
        return stored < 0 ? def : stored;
    };
    coinUpgraeSpeed = price(strCoinUpgradeSpeed, PrefKeys::CoinUpgradeSpeed.def);
    coinUpgradeDamage = price(strCoinUpgradeDamage, PrefKeys::CoinUpgradeDamage.def);
    ShowUpgradeLabels();
    coin = engine::Prefs::GetInt(strCoin, PrefKeys::Coin.def);
    // Cleared before ShowCoin, which subtracts it: a new session has no icons on their way, so the
    // counter starts at the full balance.
    coinInFlight_ = 0;
    ShowCoin();
    bestScore = engine::Prefs::GetInt(strBestScore, PrefKeys::BestScore.def);
    SetLabel(textBestScoreMenu, "Best Score: " + std::to_string(bestScore));
    // A stored time that does not parse leaves the gift available.
    mTimeStart = 0;
    if (PrefKeys::Has(PrefKeys::TimeStartReward))
        mTimeStart = StoredTicks::ParseOrZero(PrefKeys::Get(PrefKeys::TimeStartReward));
}

void GameManager::Start() {
    SetGameState(GameState::Start);
    score = 0;
    SetLabel(textScore, std::to_string(score));
    EventDispatcherExtension::RegisterListener(this, EventID::OnSetScore,
                                               MakeListener<&GameManager::OnScore>(this));
    // Handles, not pointers: the slots are static and may outlive this session.
    engine::Ref<GameManager> self(this);
    AdsManager::OnRewardBasedVideo = [self](int32_t type) {
        if (auto* gm = self.Get()) gm->OnRewardBasedVideo(type);
    };
    AdsManager::OnStartBasedVideo = [self](int32_t type) {
        if (auto* gm = self.Get()) gm->OnStartBasedVideo(type);
    };
    ActivateThong_Bao();
    started_ = true;
}

void GameManager::ShowScoreLabel(bool shown) {
    ShowScreen(LabelObject(textScore), shown);
}

void GameManager::StarGame() {
    if (!started_) return;
    PlaySound("ClickButton");
    SetGameState(GameState::Play);
    // A ball pool is drawn at random for each level: here for the first one, in GameContinue for
    // those that follow.
    if (auto* gen = ObjectGenerator::Instance()) gen->indexItemPool = RandomBallPool();
    HideImageUpgrade();
    ShowScreen(panelGameMenu, false);
    ShowScreen(imageButtonMenu, false);
    ShowScreen(Upgrade, false);
    ShowScreen(sliderGameLevel, true);
    ShowScoreLabel(true);
    // The baseline for the coins gained in this game. Coins prepaid for icons still in flight are
    // already in `coin`, so they count as owned before the game and not as gained in it.
    numberCoinLevel = coin;
    SizePoolsForLevel();
    if (auto* ads = Ads()) ads->RequestAdsFirst();
}

void GameManager::OnScore() {
    score += 1;
    SetLabelNumber(textScore, score);
    if (engine::Events::Enabled()) engine::Events::Emit("score", {{"score", score}});
}

// Leaves `coinInFlight_` alone, so the counter rises at once, unlike a burst of icons, which is
// paid first and shown as it lands.
void GameManager::OnCoin(int numb) {
    coin = SaturatingAdd(coin, numb);
    ShowCoin();
    engine::Prefs::SetInt(strCoin, coin);
    if (engine::Events::Enabled())
        engine::Events::Emit("coin", {{"coin", ShownCoin()}, {"gain", numb}});
}

// With a balance of 120 and 30 coins in flight the counter shows 90. The value is widened to 64
// bits before the minus sign, so the negation cannot overflow.
int GameManager::ShownCoin() const {
    return SaturatingAdd(coin, -int64_t{coinInFlight_});
}

void GameManager::ShowCoin() {
    SetLabel(textCoin, std::to_string(ShownCoin()));
}

// Pays the whole burst up front, so closing the game while icons fly loses no coins. The counter
// is not redrawn here, because ShownCoin stays the same until an icon lands. A negative `n` counts
// as 0.
void GameManager::PrepayImageCoins(int n) {
    const int before = coin;
    coin = SaturatingAdd(coin, int64_t{std::max(n, 0)} * ImageCoin::INDEX_COIN_DEFAULT);
    // Records what the balance really gained, not what the burst was worth. At 2147483640 a burst
    // of 15 stops at 2147483647, so only 7 go in flight and the counter still reads 2147483640.
    coinInFlight_ = SaturatingAdd(coinInFlight_, int64_t{coin} - before);
    engine::Prefs::SetInt(strCoin, coin);
}

void GameManager::OnImageCoin(int numb) {
    // An icon can reveal no more than is still in flight. With 7 left and icons worth 5, the first
    // shows 5 and the second 2, so the counter ends level with the balance.
    const int shown = std::clamp(numb, 0, coinInFlight_);
    coinInFlight_ -= shown;
    ShowCoin();
    if (engine::Events::Enabled())
        engine::Events::Emit("coin", {{"coin", ShownCoin()}, {"gain", shown}});
}

void GameManager::SettleImageCoins() {
    // The task check matters because between two releases of a burst there may be no icon in the
    // world, although more are coming. Only when the task has ended and no icon is found is the
    // remainder written off.
    if (coinInFlight_ == 0 || IsTaskRunning("GeneratorImageCoin")) return;
    std::vector<ImageCoin*> flying;
    gameObject().world().FindComponents(flying);
    if (!flying.empty()) return;
    // Icons that will never arrive (their flight was cut short) still leave the counter right.
    coinInFlight_ = 0;
    ShowCoin();
}

// Touches neither the score nor the game's coin baseline, since the next level carries on the same
// game.
void GameManager::GameComplete() {
    // What is left of the level would stand dimmed behind the panel until the next one.
    if (auto* gen = ObjectGenerator::Instance()) gen->ClearField();
    ShowScreen(panelComplete, true);
    ShowScreen(Upgrade, true);
    ShowScreen(imageButtonMenu, true);
    ShowScoreLabel(false);
    SetLabel(textScoreComplete, std::to_string(score));
    auto* level = LevelController::Instance();
    SetLabel(textLevelComplete, "Level " + std::to_string(level ? level->level : 0) + " Clear");
}

// The count starts at 0, so the first, third and fifth calls ask for an interstitial and the ones
// between do not. It advances even when there is no ad manager.
void GameManager::InterstitialPacing() {
    if (indexShowAds % 2 == 0)
        if (auto* ads = Ads()) ads->ShowInterstitialAds();
    indexShowAds += 1;
}

void GameManager::GameContinue() {
    PlaySound("ClickButton");
    SetGameState(GameState::Play);
    InterstitialPacing();
    if (auto* gen = ObjectGenerator::Instance()) gen->indexItemPool = RandomBallPool();
    ShowScreen(imageButtonMenu, false);
    HideImageUpgrade();
    ShowScreen(panelComplete, false);
    ShowScreen(Upgrade, false);
    ShowScoreLabel(true);
    if (auto* level = LevelController::Instance()) level->ContinueGame();
    SizePoolsForLevel();
    ContinueGame();
}

void GameManager::ContinueGame() {
    HideImageUpgrade();
    SetLabel(textBestScoreMenu, "Best Score: " + std::to_string(bestScore));
    ActivateThong_Bao();
    BackGroundFit::ShowRandom();
    DecactivateTextImageCoin_ObjectCoin_Effect();
}

// Restores the score, the one-time offers and the field. The coin balance, best score and upgrades
// are kept, and the coin baseline waits for the next StarGame.
void GameManager::ResetGame() {
    score = 0;
    checkShowGameOver2 = true;
    checkVideoReward_DonateCoin_Over = false;
    SetLabel(textScore, std::to_string(score));
    if (auto* level = LevelController::Instance()) level->GetParamLevel();
    if (auto* car = PlayerController::Instance()) car->ResetParam();
    if (auto* gen = ObjectGenerator::Instance()) gen->ResetParam();
}

// ---- Between rounds ----

bool GameManager::CheckActivateThong_Bao() {
    // Starts at 1 because the first car is not for sale here. Stored ownership keys count from 1
    // while the list counts from 0, so the car at index 1 is looked up under ImageCarKey(2).
    for (size_t k = 1; k < carPrefabs.size(); ++k) {
        if (engine::Prefs::HasKey(PrefKeys::ImageCarKey(static_cast<int>(k) + 1))) continue;
        if (carPrefabs[k].coinBuy <= static_cast<float>(coin)) return true;
    }
    return false;
}

void GameManager::ActivateThong_Bao() {
    engine::GameObject* shop = buttonShop.Get();
    if (!shop || shop->children().empty()) return;
    ShowScreen(engine::Ref<engine::GameObject>(shop->children().front()), CheckActivateThong_Bao());
}

// Clears three kinds of leftovers: coins, active objects tagged "TextAddCoin", and timed effects.
// Coins and effects are gathered into a list first, so switching them off does not disturb the
// search.
void GameManager::DecactivateTextImageCoin_ObjectCoin_Effect() {
    engine::World& world = gameObject().world();
    auto* pools = ObjectPools::Instance();
    // Goes through the pools when they exist; otherwise the object is simply switched off.
    auto retire = [pools](engine::GameObject& o) {
        if (pools)
            pools->Deactivate(o);
        else
            o.SetActive(false);
    };
    std::vector<Coin*> coins;
    world.FindComponents(coins);
    for (Coin* c : coins) retire(c->gameObject());
    ForEachObject(world, [&](engine::GameObject& o) {
        if (o.activeInHierarchy() && o.CompareTag("TextAddCoin")) retire(o);
    });
    std::vector<TimeDeactivate*> timed;
    world.FindComponents(timed);
    for (TimeDeactivate* t : timed) retire(t->gameObject());
}

// ---- Pause ----

bool GameManager::Pause() {
    auto shown = [](const engine::Ref<engine::GameObject>& o) {
        return o && o->activeInHierarchy();
    };
    // Refusing a second pause also protects the saved time scale: a repeat would store the 0 set
    // by the first, and Resume would then leave the game frozen.
    if (isPause || gameState != GameState::Play) return false;
    if (shown(panelGameOver2) || shown(panelGameOver) || shown(panelComplete) || shown(panelShop))
        return false;
    // Saved before it is zeroed, so that Resume can bring back a scale other than 1, such as 0.5.
    timeScaleBeforePause_ = engine::Time::TimeScale();
    engine::Time::SetTimeScale(0);
    isPause = true;
    if (auto* car = PlayerController::Instance()) car->StopSteering();
    ShowScreen(panelPause, true);
    if (engine::Events::Enabled()) engine::Events::Emit("pause", {{"paused", true}});
    return true;
}

void GameManager::Resume() {
    if (!isPause) return;
    isPause = false;
    engine::Time::SetTimeScale(timeScaleBeforePause_);
    ShowScreen(panelPause, false);
    if (engine::Events::Enabled()) engine::Events::Emit("pause", {{"paused", false}});
}

// ---- Automation ----

void GameManager::DumpState(nlohmann::json& out) const {
    // Dumped apart from the other fields because it needs GameStateName to turn the state into
    // text.
    engine::DumpFields(out, *this, VX_FIELDS(GameManager, gameState), GameStateName);
    engine::DumpFields(
        out, *this,
        VX_FIELDS(GameManager, score, coin, bestScore, paramSpeed, paramDamage, coinUpgraeSpeed,
                  coinUpgradeDamage, numberCoinLevel, checkShowGameOver2,
                  checkVideoReward_DonateCoin_Over, indexShowAds, numberGameOver, timeDelayGameOver,
                  isClickUpgradeSpeed, isClickUpgradeDamage, mTimeStart, isReward, numberCoinHopQua,
                  numberCoinBaseVideo, isPause, isDisplayOtherApp));
}

void GameManager::DumpLabels(nlohmann::json& out) const {
    engine::DumpFields(
        out, *this,
        VX_FIELDS(GameManager, textScore, textBestScoreMenu, textCoin, textScoreComplete,
                  textLevelComplete, textDelayGameOver2, textPercentScoreOver, textScoreOver,
                  textBestScoreOver, textBestScore_BestScore, textParamUpgradeSpeed,
                  textParamUpgradeDamage, textCoinUpgradeSpeed, textCoinUpgradeDamage,
                  textTimeReward, textRate),
        LabelText);
    // The shop's buy button shows the selected car's price.
    engine::DumpFields(out, *this, VX_FIELDS(GameManager, buttonBuyCoin),
                       [](const engine::Ref<engine::GameObject>& button) {
                           // A missing button or a button without a text gives an empty string, so
                           // the field is still dumped.
                           engine::Text* price =
                               button ? button->GetComponentInChildren<engine::Text>(true)
                                      : nullptr;
                           return price ? price->text : std::string();
                       });
}

/*
 * Runs the game's rounds from menu to game over: it moves between states and panels, pays and
 * spends coins, runs the continue offer, sells upgrades and cars, times the free gift and pauses
 * play. Awake loads the stored progress and creates the car, Start hooks up the score event and
 * the ad callbacks, and Update then keeps the gift timer and the coin counter right. Balance
 * changes are stored as they happen, while the coin label leaves out coins whose icons are still
 * in flight. Rewarded videos come back through static callbacks, and offerOpen_ tells a late one
 * that the continue offer is gone.
 */
#include "game/core/GameManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/automation/Events.h"
#include "engine/core/Log.h"
#include "engine/core/Numbers.h"
#include "engine/core/Random.h"
#include "engine/core/Saturate.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/time/Clock.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "game/ads/AdsManager.h"
#include "game/core/EventFramework.h"
#include "game/core/ImageCar.h"
#include "game/core/ImageCoin.h"
#include "game/core/PrefKeys.h"
#include "game/core/Screens.h"
#include "game/core/Scrollview.h"
#include "game/core/StoredTicks.h"
#include "game/device/Config.h"
#include "game/device/GameHelper.h"
#include "game/field/BackGroundFit.h"
#include "game/field/Coin.h"
#include "game/field/Gun.h"
#include "game/field/LevelController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/ObjectPools.h"
#include "game/field/PlayerController.h"
#include "game/field/TimeDeactivate.h"
#include "game/promo/ButtonGameOtherApp.h"
#include "game/promo/OtherApp.h"

namespace {

// One purchase raises the speed by 1 or the damage by 10, and that upgrade's own next price by 2.
constexpr int SPEED_STEP = 1;
constexpr int DAMAGE_STEP = 10;
constexpr int PRICE_STEP = 2;
// The offer's count falls by 0.02 every 1/60 s of unscaled time (so the time scale of 0 does
// not stop it, and a display of any rate shows it for as long).
constexpr double COUNTDOWN_STEP = 0.02;
constexpr double COUNTDOWN_STEP_SECONDS = 1.0 / 60.0;
// Below a small fraction of one step, a count is taken as exact.
constexpr double COUNTDOWN_TOLERANCE = 1e-6;

std::string Str(std::string_view s) {
    return std::string(s);
}

int RandomBallPool() {
    return engine::Random::Range(PoolIndex::BALL_FIRST, PoolIndex::BALL_LAST + 1);
}

AdsManager* Ads() {
    return AdsManager::Instance();
}

// A price as the shop shows it: plain decimal, a whole price without a fraction.
std::string PriceText(float price) {
    return engine::Numbers::FixedText(price);
}

// mm:ss of a positive wait: the minutes and whole seconds components, hours and days dropped.
std::string CountdownText(int64_t ticks) {
    constexpr int64_t TICKS_PER_SECOND = StoredTicks::TICKS_PER_SECOND;
    // One hour, two minutes and five seconds is 3725 s: 62 % 60 gives 2 and 3725 % 60 gives 5, so
    // the text is 02:05. Part seconds are dropped, so the last second of a wait reads 00:00.
    int minutes = static_cast<int>(ticks / (60 * TICKS_PER_SECOND) % 60);
    int seconds = static_cast<int>(ticks / TICKS_PER_SECOND % 60);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, seconds);
    return buf;
}

using engine::SaturatingAdd;

// a − b without overflow (a stored time can hold any 64-bit value).
int64_t SaturatingSub(int64_t a, int64_t b) {
    int64_t r = 0;
    // A subtraction can overflow only when the signs differ, so the sign of a alone tells which
    // limit was passed.
    if (__builtin_sub_overflow(a, b, &r)) return a < 0 ? INT64_MIN : INT64_MAX;
    return r;
}

int64_t NowTicks() {
    return engine::Clock::Now().Ticks();
}

// One gift period after `now`, held at the last representable instant.
int64_t GiftDueFrom(int64_t now) {
    // The minimum is taken before the addition, so the sum cannot pass MAX_TICKS: with now at
    // MAX_TICKS the result is MAX_TICKS itself.
    return std::min(now, engine::LocalDateTime::MAX_TICKS - GameManager::GIFT_WAIT_TICKS) +
           GameManager::GIFT_WAIT_TICKS;
}

// Visits every live object of the loaded scenes, parents before children.
void ForEachObject(engine::World& world, const std::function<void(engine::GameObject&)>& visit) {
    std::vector<engine::GameObject*> stack;
    world.Roots(stack);
    // The last element is popped first, so roots and children are both pushed in reverse to be
    // visited in their own order. With roots A and B, and C a child of A, the visits go A, C, B.
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        engine::GameObject* o = stack.back();
        stack.pop_back();
        visit(*o);
        // Read after the visit, so the callback may switch the object off but must not free it.
        const auto& ch = o->children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
    }
}

}  // namespace

// State changes in this class go through here, so that automation hears of each one; with events
// off, the event data is not even built.
void GameManager::SetGameState(GameState state) {
    gameState = state;
    if (engine::Events::Enabled()) engine::Events::Emit("state", {{"value", GameStateName(state)}});
}

void GameManager::Awake() {
    // The key strings come first: CreateCar and ReadStoredProgress below look up their values by
    // them, and would ask for the wrong keys if they ran earlier.
    strImageSelecter = Str(PrefKeys::ImageSelecter.name);
    strBestScore = Str(PrefKeys::BestScore.name);
    strCoin = Str(PrefKeys::Coin.name);
    strParamSpeed = Str(PrefKeys::ParamSpeed.name);
    strParamDamage = Str(PrefKeys::ParamDamage.name);
    strCoinUpgradeSpeed = Str(PrefKeys::CoinUpgradeSpeed.name);
    strCoinUpgradeDamage = Str(PrefKeys::CoinUpgradeDamage.name);
    DateRate = Str(PrefKeys::DATERATE.name);
    Rated = Str(PrefKeys::RATED.name);
    strHand = Str(PrefKeys::Hand.name);
    if (engine::Camera* cam = engine::Camera::main())
        cam->orthographicSize = BackGroundFit::SizeCamera();
    PlaceWalls();
    CreateCar();
    ReadStoredProgress();
}

// Puts the two walls WALL_MARGIN beyond the visible half width, one on each side of x = 0. Height
// and depth stay as the scene set them, and a missing wall is skipped.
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
    // The same start point serves SelectCar_Play, so a car changed in the shop appears where this
    // one does.
    engine::Vec3 at = pointCarStart ? pointCarStart->transform().Position() : engine::Vec3{};
    gameObject().world().Instantiate(carPrefabs[static_cast<size_t>(idx)], at, 0);
}

void GameManager::ShowUpgradeLabels() {
    SetLabel(textParamUpgradeSpeed, std::to_string(paramSpeed) + " bps");
    SetLabel(textParamUpgradeDamage, std::to_string(paramDamage) + "%");
    SetLabel(textCoinUpgradeSpeed, std::to_string(coinUpgraeSpeed));
    SetLabel(textCoinUpgradeDamage, std::to_string(coinUpgradeDamage));
}

// Loads upgrades, coins, best score and gift time into the fields, falling back to each key's
// default. Awake must have set the key strings before this runs.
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
    // The stored balance already includes coins whose icons had not landed when the last run
    // ended, so nothing is in flight now. Cleared before ShowCoin, which subtracts it.
    coinInFlight_ = 0;
    ShowCoin();
    bestScore = engine::Prefs::GetInt(strBestScore, PrefKeys::BestScore.def);
    SetLabel(textBestScoreMenu, "Best Score: " + std::to_string(bestScore));
    // A stored time that does not parse leaves the gift available.
    mTimeStart = 0;
    // Without the key mTimeStart stays 0, which Update reads as a wait long over, so a new player
    // can take the gift at once.
    if (PrefKeys::Has(PrefKeys::TimeStartReward))
        mTimeStart = StoredTicks::ParseOrZero(PrefKeys::Get(PrefKeys::TimeStartReward));
}

void GameManager::Start() {
    SetGameState(GameState::Start);
    score = 0;
    SetLabel(textScore, std::to_string(score));
    // The dispatcher stops calling a listener whose owner's object is destroyed, so this entry
    // cannot reach a dead manager.
    EventDispatcherExtension::RegisterListener(this, EventID::OnSetScore,
                                               MakeListener<&GameManager::OnScore>(this));
    // Handles, not pointers: the slots are static and may outlive this session.
    engine::Ref<GameManager> self(this);
    // Assignment replaces whatever callback an earlier session left in the slot, so one reward is
    // not paid by two managers.
    AdsManager::OnRewardBasedVideo = [self](int32_t type) {
        if (auto* gm = self.Get()) gm->OnRewardBasedVideo(type);
    };
    AdsManager::OnStartBasedVideo = [self](int32_t type) {
        if (auto* gm = self.Get()) gm->OnStartBasedVideo(type);
    };
    // Compares car prices with the balance, so it relies on Awake having read the coins.
    ActivateThong_Bao();
}

void GameManager::ShowScoreLabel(bool shown) {
    ShowScreen(LabelObject(textScore), shown);
}

void GameManager::StarGame() {
    PlaySound("ClickButton");
    SetGameState(GameState::Play);
    // One ball pool is drawn here for the round and another in GameContinue for the next level.
    if (auto* gen = ObjectGenerator::Instance()) gen->indexItemPool = RandomBallPool();
    HideImageUpgrade();
    ShowScreen(panelGameMenu, false);
    ShowScreen(imageButtonMenu, false);
    ShowScreen(Upgrade, false);
    ShowScreen(sliderGameLevel, true);
    ShowScoreLabel(true);
    // The balance at the start of the game is the base of the XCOIN reward. GameContinue does not
    // renew it, so coins gained over several levels all count towards that reward.
    numberCoinLevel = coin;
    if (auto* ads = Ads()) ads->RequestAdsFirst();
}

// Start binds this to OnSetScore, so every post of that event is worth one point.
void GameManager::OnScore() {
    score += 1;
    SetLabel(textScore, std::to_string(score));
    if (engine::Events::Enabled()) engine::Events::Emit("score", {{"score", score}});
}

// Adds coins that are shown at once, unlike PrepayImageCoins, whose coins reach the label icon by
// icon. The sum is held at the limits of int instead of wrapping.
void GameManager::OnCoin(int numb) {
    coin = SaturatingAdd(coin, numb);
    ShowCoin();
    engine::Prefs::SetInt(strCoin, coin);
    if (engine::Events::Enabled())
        engine::Events::Emit("coin", {{"coin", ShownCoin()}, {"gain", numb}});
}

// What the player sees: a balance of 130 with 30 still in flight shows as 100. The balance itself
// is what purchases are checked against.
int GameManager::ShownCoin() const {
    return SaturatingAdd(coin, -int64_t{coinInFlight_});
}

void GameManager::ShowCoin() {
    SetLabel(textCoin, std::to_string(ShownCoin()));
}

// Pays n icons' worth of coins and stores them before the icons fly, so quitting during the burst
// loses nothing. The label needs no refresh: the balance and the coins in flight grow by the same
// amount. A negative n pays nothing.
void GameManager::PrepayImageCoins(int n) {
    const int before = coin;
    coin = SaturatingAdd(coin, int64_t{std::max(n, 0)} * ImageCoin::INDEX_COIN_DEFAULT);
    // Counts what was really added, not what was asked for: if the balance can take just 3 more
    // coins out of 10, only 3 go in flight and the label still ends at the true balance.
    coinInFlight_ = SaturatingAdd(coinInFlight_, int64_t{coin} - before);
    engine::Prefs::SetInt(strCoin, coin);
}

// Moves coins from in flight to shown; the balance was raised earlier by PrepayImageCoins and does
// not change here.
void GameManager::OnImageCoin(int numb) {
    // An icon worth 10 with 3 coins left in flight shows 3, and one that lands after
    // SettleImageCoins shows 0, so the label cannot pass the balance. coinInFlight_ must stay at
    // or above 0, since clamp needs ordered bounds.
    const int shown = std::clamp(numb, 0, coinInFlight_);
    coinInFlight_ -= shown;
    ShowCoin();
    if (engine::Events::Enabled())
        engine::Events::Emit("coin", {{"coin", ShownCoin()}, {"gain", shown}});
}

void GameManager::SettleImageCoins() {
    // Runs every frame, so the cheap tests come first and the world is searched only when coins
    // are in flight. While the burst task runs, more icons are still to come and a moment with
    // none in the air proves nothing.
    if (coinInFlight_ == 0 || IsTaskRunning("GeneratorImageCoin")) return;
    std::vector<ImageCoin*> flying;
    gameObject().world().FindComponents(flying);
    if (!flying.empty()) return;
    // Icons that will never arrive (their flight was cut short) still leave the counter right.
    coinInFlight_ = 0;
    ShowCoin();
}

void GameManager::GameComplete() {
    ShowScreen(panelComplete, true);
    ShowScreen(Upgrade, true);
    ShowScreen(imageButtonMenu, true);
    ShowScoreLabel(false);
    SetLabel(textScoreComplete, std::to_string(score));
    // Without a level controller the panel reads Level 0.
    auto* level = LevelController::Instance();
    SetLabel(textLevelComplete, "Level " + std::to_string(level ? level->level : 0) + " Clear");
}

void GameManager::InterstitialPacing() {
    // Asks for an ad on every second call. GameContinue and ContinueGame_Over share the counter,
    // so a cleared level followed by a restart makes one ad request, not two. The counter moves on
    // even when there is no ad manager.
    if (indexShowAds % 2 == 0)
        if (auto* ads = Ads()) ads->ShowInterstitialAds();
    indexShowAds += 1;
}

// Goes on to the next level after GameComplete. Score, continue offer and XCOIN base are kept,
// because ResetGame is not called here.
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
    ContinueGame();
}

// The clean-up shared by the next level and a new game: it shows a best score that GameOver may
// have raised, marks the shop again for the present balance and clears leftover effects from the
// field.
void GameManager::ContinueGame() {
    HideImageUpgrade();
    SetLabel(textBestScoreMenu, "Best Score: " + std::to_string(bestScore));
    ActivateThong_Bao();
    BackGroundFit::ShowRandom();
    DecactivateTextImageCoin_ObjectCoin_Effect();
}

void GameManager::ResetGame() {
    score = 0;
    // Rearms what a game may use once: the continue offer, and below it the XCOIN reward.
    checkShowGameOver2 = true;
    checkVideoReward_DonateCoin_Over = false;
    SetLabel(textScore, std::to_string(score));
    if (auto* level = LevelController::Instance()) level->GetParamLevel();
    if (auto* car = PlayerController::Instance()) car->ResetParam();
    if (auto* gen = ObjectGenerator::Instance()) gen->ResetParam();
}

// ---- Game over and the continue offer ----

void GameManager::GameOver2() {
    // The first loss of a game opens the offer. A later one finds the flag already used and goes
    // straight on to GameOver through HideGameOver2.
    if (!checkShowGameOver2) {
        HideGameOver2();
        return;
    }
    checkShowGameOver2 = false;
    offerOpen_ = true;
    ShowScreen(panelGameOver2, true);
    timeDelayGameOver = timeDelayGameOverDefault;
    // Draws the full count at once, so the panel does not show values left from an earlier offer.
    GetDelayGameOver();
    StartTask("DelayGameOver2", DelayGameOver2());
    // Freezes the field behind the offer. OnStartBasedVideo sets the scale back to 1 when a video
    // begins, and ContinueGame_Over when the player leaves the game-over panel.
    engine::Time::SetTimeScale(0);
}

void GameManager::GetDelayGameOver() {
    // The fraction drives both displays: with half the time left f is 0.5, the bar is half full
    // and the label reads 2, as 2.5 is cut to a whole number.
    float f = timeDelayGameOver / timeDelayGameOverDefault;
    SetFillAmount(imageDelayGameOver2, f);
    // The tolerance keeps a count of exactly 4 showing 4, not 3.
    SetLabel(textDelayGameOver2,
             std::to_string(static_cast<int>(f * 5 + static_cast<float>(COUNTDOWN_TOLERANCE))));
}

engine::Task GameManager::DelayGameOver2() {
    // The count is worked out from the opening time, not summed frame by frame, so slow or uneven
    // frames do not stretch it. One second after opening, 60 steps have passed and 1.2 is gone.
    const double opened = engine::Time::UnscaledTime();
    for (;;) {
        // Whole steps stay whole: the sum of frame times falls a hair short of them.
        double steps = (engine::Time::UnscaledTime() - opened) / COUNTDOWN_STEP_SECONDS;
        if (std::abs(steps - std::round(steps)) < COUNTDOWN_TOLERANCE) steps = std::round(steps);
        const double left = timeDelayGameOverDefault - COUNTDOWN_STEP * steps;
        // Open while the count has not passed zero: at 60 Hz it shows 0 in the 250th frame
        // after the one it opened in and closes in the 251st, on every rate after as long.
        if (left < -COUNTDOWN_TOLERANCE) break;
        // A value a hair below zero can still pass the test above; it is shown as 0.
        timeDelayGameOver = static_cast<float>(std::max(left, 0.0));
        GetDelayGameOver();
        co_await engine::NextFrame{};
    }
    // Goes directly to CloseOffer, because HideGameOver2 would stop the very task that is running
    // here.
    CloseOffer();
}

void GameManager::HideGameOver2() {
    // A control closing the offer stops the countdown first, so game over runs once.
    StopTask("DelayGameOver2");
    CloseOffer();
}

// The common end of the offer, whether the countdown ran out, a control closed it or the game had
// no offer left.
void GameManager::CloseOffer() {
    // Cleared first, so a continue video that starts or pays from here on is ignored.
    offerOpen_ = false;
    ShowScreen(panelGameOver2, false);
    timeDelayGameOver = -2;
    // Leaves the bar full for the next offer.
    SetFillAmount(imageDelayGameOver2, 1);
    GameOver();
}

bool GameManager::ShowRatePrompt() {
    // Only at the fourth game over of a launch, and at most once on a day of the month.
    if (numberGameOver != 3) return false;
    // Whole numbers from 1 to 31 are exact in a float, so the comparison with == below is
    // reliable.
    float today = static_cast<float>(engine::Clock::Now().day);
    if (engine::Prefs::HasKey(DateRate) && engine::Prefs::GetFloat(DateRate) == today) return false;
    // Stored as soon as the prompt opens, so a player who dismisses it is not asked again that
    // day.
    engine::Prefs::SetFloat(DateRate, today);
    ShowScreen(panelRate, true);
    SetLabel(textRate, std::string(RATE_MESSAGE));
    return true;
}

// Sound, effect and panel for a new record. A missing pool leaves out the effect alone.
void GameManager::CelebrateBestScore() {
    PlaySound("BestScore");
    auto* pools = ObjectPools::Instance();
    // The effect stands upright in the 2D view (the field rotates about z only).
    if (pools && static_cast<size_t>(PoolIndex::BEST_SCORE_EFFECT) < pools->listPool.size())
        pools->GetPooledObject(PoolIndex::BEST_SCORE_EFFECT, {0, 0, 0}, 0);
    BestScore();
    // GameOver has just shown the upgrades; they give way to this panel until HidePanelBestScore
    // brings them back.
    ShowScreen(Upgrade, false);
}

void GameManager::GameOver() {
    if (auto* ads = Ads()) ads->HideBanner();
    // Must come before the increment of numberGameOver below, which the prompt tests, and before
    // the record check, which it can silence.
    bool rateShown = ShowRatePrompt();
    ShowScreen(panelGameOver, true);
    ShowScreen(Upgrade, true);
    numberGameOver += 1;
    GeneratorOtherApps();
    auto* level = LevelController::Instance();
    float percent = level ? level->GetPercentLevelOver() : 0.0f;
    // The fraction is cut off, not rounded: 99.9 reads 99%, so 100% appears only when it is
    // reached.
    SetLabel(textPercentScoreOver, std::to_string(static_cast<int>(percent)) + "%");
    SetLabel(textScoreOver, std::to_string(score));
    if (score > bestScore) {
        bestScore = score;
        // No celebration over the rate prompt, nor at the first game over after installing.
        if (!rateShown && engine::Prefs::HasKey(strBestScore)) CelebrateBestScore();
    }
    // Written after the HasKey test above, which would otherwise find the key at the very first
    // game over. Writing it even without a record is what marks that first game as played.
    engine::Prefs::SetInt(strBestScore, bestScore);
    SetLabel(textBestScoreOver, "BestScore: " + std::to_string(bestScore));
    // The hint returns at each game over until ClickButtonImageUpgradeSpeed stores a 1 under
    // strHand; ContinueGame_Over refuses to go on until then.
    if (engine::Prefs::GetInt(strHand, PrefKeys::Hand.def) == 0) ShowScreen(panelHand, true);
}

void GameManager::GeneratorOtherApps() {
    if (isDisplayOtherApp) return;
    // Set before anything can return, so the buttons are built once at most and later game overs
    // do not add copies.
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
    // Set before the check below, so time runs again even when the request is refused.
    engine::Time::SetTimeScale(1);
    // The player must first open the speed upgrade the hint panel stands for; until then the tap
    // only reports a refusal.
    if (engine::Prefs::GetInt(strHand, PrefKeys::Hand.def) == 0) {
        onRefused.Invoke(Refusal::Menu);
        return;
    }
    PlaySound("ClickButton");
    InterstitialPacing();
    if (auto* ads = Ads()) ads->ShowBanner();
    HideImageUpgrade();
    // Rearms the offer and zeroes the score; GameContinue has no such step, which is the
    // difference between a new game and a next level.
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
    // The type travels with the request and comes back in OnStartBasedVideo and
    // OnRewardBasedVideo, which choose their action by it.
    if (auto* ads = Ads()) ads->ShowRewardedVideo(CONTINUE_GAME);
}

void GameManager::ShowRewardBasedVideo_Over() {
    // The flag is set when the reward is paid, not when it is requested, so a video closed early
    // can be asked for again.
    if (checkVideoReward_DonateCoin_Over) return;
    PlaySound("ClickButton");
    if (auto* ads = Ads()) ads->ShowRewardedVideo(XCOIN);
}

void GameManager::OnStartBasedVideo(int32_t type) {
    // A continue video that starts after the offer closed must not unfreeze anything.
    if (type != CONTINUE_GAME || !offerOpen_) return;
    // Stops the countdown so that the offer cannot run out during the video. offerOpen_ stays
    // true, because the reward that follows is accepted only while it is.
    engine::Time::SetTimeScale(1);
    StopTask("DelayGameOver2");
}

void GameManager::OnRewardBasedVideo(int32_t type) {
    switch (type) {
        case CONTINUE_GAME:
            // A late reward, after the offer gave way to the game-over panel, resumes nothing.
            if (!offerOpen_) return;
            // Cleared before play resumes, so a second reward for the same offer does nothing.
            offerOpen_ = false;
            SetGameState(GameState::Play);
            ShowScreen(panelGameOver2, false);
            if (auto* gen = ObjectGenerator::Instance()) gen->ContinueGame_VideoReward();
            break;
        case XCOIN: {
            // Once per game, even if two videos were asked for before the first paid.
            if (checkVideoReward_DonateCoin_Over) return;
            // Upgrades bought before the reward arrives could make the formula take coins
            // away; the reward never lowers the balance.
            int before = coin;
            // Triples what the game has earned: from 100 coins at the start to 130 now gives 390 -
            // 200 = 190, which is 100 plus three times 30. The 64-bit sum is needed because three
            // times a large balance does not fit an int.
            int64_t tripled = int64_t{3} * coin - int64_t{2} * numberCoinLevel;
            // The lower bound is the present balance: spent down to 80 from a base of 100, the
            // formula gives 40 and the player keeps 80.
            coin = static_cast<int>(std::clamp<int64_t>(tripled, coin, INT32_MAX));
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
            // Started after the prepayment, since OnImageCoin can only show coins that are already
            // in flight.
            StartTask("GeneratorImageCoin",
                      GeneratorImageCoin(numberCoinBaseVideo, positionGeneratorCoinBaseVideo));
            break;
        default:
            break;
    }
}

// ---- Upgrades ----

void GameManager::HideImageUpgrade() {
    // Each flag must match whether its panel is open. Flipping it only for an open panel keeps
    // them in step; otherwise the next tap on the button would hide a closed panel instead of
    // opening it.
    if (imageUpgradeSpeed && imageUpgradeSpeed->activeSelf()) {
        ShowScreen(imageUpgradeSpeed, false);
        isClickUpgradeSpeed = !isClickUpgradeSpeed;
    }
    if (imageUpgradeDamage && imageUpgradeDamage->activeSelf()) {
        ShowScreen(imageUpgradeDamage, false);
        isClickUpgradeDamage = !isClickUpgradeDamage;
    }
}

void GameManager::ClickButtonImageUpgradeSpeed() {
    if (engine::Prefs::GetInt(strHand, PrefKeys::Hand.def) == 0) {
        // The first tap on the speed button ends the hint for good and lets ContinueGame_Over
        // through.
        engine::Prefs::SetInt(strHand, 1);
        ShowScreen(panelHand, false);
    }
    PlaySound("ClickButton");
    isClickUpgradeSpeed = !isClickUpgradeSpeed;
    ShowScreen(imageUpgradeSpeed, isClickUpgradeSpeed);
}

void GameManager::ClickButtonImageUpgradeDamage() {
    PlaySound("ClickButton");
    isClickUpgradeDamage = !isClickUpgradeDamage;
    ShowScreen(imageUpgradeDamage, isClickUpgradeDamage);
}

void GameManager::UpgradeSpeed() {
    // Only reports the refusal; BuyUpgrade makes the same test itself and returns without
    // charging.
    if (coin < coinUpgraeSpeed) onRefused.Invoke(Refusal::UpgradeSpeed);
    BuyUpgrade(coinUpgraeSpeed, strCoinUpgradeSpeed, paramSpeed, strParamSpeed, SPEED_STEP);
}

void GameManager::UpgradeDamage() {
    if (coin < coinUpgradeDamage) onRefused.Invoke(Refusal::UpgradeDamage);
    BuyUpgrade(coinUpgradeDamage, strCoinUpgradeDamage, paramDamage, strParamDamage, DAMAGE_STEP);
}

// The one purchase path for both upgrades. price and param are references to the manager's own
// fields, so the labels and the next purchase see the new values at once.
void GameManager::BuyUpgrade(int& price, const std::string& priceKey, int& param,
                             const std::string& paramKey, int step) {
    if (coin < price) return;
    PlaySound("ClickButton");
    // price is never negative (see ReadStoredProgress), so this stays in range.
    coin -= price;
    ShowCoin();
    // Raised after the old price has been taken off: 25 coins and a price of 10 leave 15 coins,
    // and the next upgrade costs 12.
    price = SaturatingAdd(price, PRICE_STEP);
    param = SaturatingAdd(param, step);
    ShowUpgradeLabels();
    engine::PrefGroup purchase;  // all three keys or none
    engine::Prefs::SetInt(strCoin, coin);
    engine::Prefs::SetInt(priceKey, price);
    engine::Prefs::SetInt(paramKey, param);
    // Comes last, when the new values are in the fields and written to the preferences.
    if (auto* gun = Gun::Instance()) gun->GetParamBullet();
}

// ---- The car shop ----

void GameManager::ShowShop() {
    PlaySound("ClickButton");
    ShowScreen(panelShop, true);
    ShowScreen(Upgrade, false);
}

void GameManager::CancelShop() {
    PlaySound("ClickButton");
    ShowScreen(panelShop, false);
    // Hidden first, then shown again only if the game menu lies under the shop.
    ShowScreen(Upgrade, false);
    ShowUpgradeOnMenu();
}

void GameManager::ShowUpgradeOnMenu() {
    // Hidden there, the upgrades could not be reached until a round had been played.
    if (panelGameMenu && panelGameMenu->activeSelf()) ShowScreen(Upgrade, true);
}

void GameManager::GetButtonPlay_Buy(ImageCar& imageCar) {
    // Called every frame by the carousel: only changes are shown (and reported).
    UpdateScreen(buttonPlay, !imageCar.isBlock);
    // isBlock means not yet bought, so exactly one of play and buy is offered for a card.
    UpdateScreen(buttonBuyCoin, imageCar.isBlock);
    if (!imageCar.isBlock || !buttonBuyCoin) return;
    if (auto* label = buttonBuyCoin->GetComponentInChildren<engine::Text>(true))
        label->text = PriceText(imageCar.car.coinBuy);
}

void GameManager::BuyCoin() {
    auto* view = Scrollview::Instance();
    ImageCar* card = view ? view->imageCar.Get() : nullptr;
    // An owned car is not sold twice; a negative or unset price is no price.
    if (!card || !card->isBlock) return;
    float price = view->carSelecter.coinBuy;
    // Written as a negation so that NaN is turned away too; a plain price < 0 would let it
    // through.
    if (!(price >= 0.0f)) return;
    if (static_cast<float>(coin) < price) {
        onRefused.Invoke(Refusal::Car);
        return;
    }
    PlaySound("ClickButton");
    // Only whole coins are paid: a price of 99.5 needs a balance of 100 and takes 99.
    int64_t paid = static_cast<int64_t>(std::trunc(price));
    // A large balance can round up in the float comparison above: 16777219 coins compare as
    // 16777220 and pass for that price. The difference would be -1 and is held at 0.
    coin = static_cast<int>(std::max<int64_t>(int64_t{coin} - paid, 0));
    ShowCoin();
    {
        engine::PrefGroup purchase;  // the coins and the car, or neither
        engine::Prefs::SetInt(strCoin, coin);
        engine::Prefs::SetInt(card->strImageCar, 1);
    }
    card->isBlock = false;
    card->GetButtonPlay_Buy();  // the shop offers play at once, and the card drops its lock
}

void GameManager::SelectCar_Play() {
    PlaySound("ClickButton");
    auto* view = Scrollview::Instance();
    // Checked before the old car is destroyed, so a failed selection leaves the player with the
    // car already on the field.
    if (!view || !view->carSelecter.build) {
        engine::Log("GameManager: no car selected in the shop");
        return;
    }
    engine::World& world = gameObject().world();
    // Asked for before the new car is created, so the instance found here is the old one.
    if (auto* car = PlayerController::Instance()) world.Destroy(car->gameObject());
    engine::Vec3 at = pointCarStart ? pointCarStart->transform().Position() : engine::Vec3{};
    world.Instantiate(view->carSelecter, at, 0);
    ShowScreen(panelShop, false);
    ShowUpgradeOnMenu();
    view->SetPrefsImage();
}

// ---- Rewards and prompts ----

void GameManager::Update() {
    // Done before the gift logic, which returns early when the gift is ready.
    SettleImageCoins();
    const int64_t now = NowTicks();
    // Time left until the gift: positive while waiting, zero or less once it is due.
    int64_t r = SaturatingSub(mTimeStart, now);
    if (r > GIFT_WAIT_TICKS) {
        // Further off than one gift period (a corrupt value, or the clock set far back): it
        // would lock the gift for years behind an mm:ss countdown. One period from now.
        mTimeStart = GiftDueFrom(now);
        PrefKeys::Set(PrefKeys::TimeStartReward, StoredTicks::Format(mTimeStart));
        // Computed again, so the countdown shown in this same frame already starts from one full
        // period.
        r = SaturatingSub(mTimeStart, now);
    }
    if (r <= 0) {
        // isReward is true while the player still has to wait, and false when the gift can be
        // taken.
        isReward = false;
        UpdateScreen(imageRewardHide, false);
        UpdateScreen(buttonReward, true);
        return;
    }
    SetLabel(textTimeReward, CountdownText(r));
    isReward = true;
    UpdateScreen(imageRewardHide, true);
    UpdateScreen(buttonReward, false);
}

void GameManager::Reward() {
    if (isReward) return;
    PlaySound("ClickButton");
    // Waiting from now on, so a second tap before the next display refresh pays nothing.
    isReward = true;
    ShowScreen(imageRewardHide, true);
    ShowScreen(buttonReward, false);
    // The new period runs from the tap, not from the moment the gift became ready, so waits do not
    // add up.
    mTimeStart = GiftDueFrom(NowTicks());
    {
        // The wait and the coins land together: the icons only show the coins arriving.
        engine::PrefGroup gift;
        PrefKeys::Set(PrefKeys::TimeStartReward, StoredTicks::Format(mTimeStart));
        PrepayImageCoins(numberCoinHopQua);
    }
    // The burst starts once the coins are in flight and the group has ended; it writes no
    // preferences itself.
    StartTask("GeneratorImageCoin",
              GeneratorImageCoin(numberCoinHopQua, positionGeneratorCoinHopQua));
}

void GameManager::ShowRewardBasedVideo() {
    PlaySound("ClickButton");
    if (auto* ads = Ads()) ads->ShowRewardedVideo(COIN_MENU);
}

// Releases one icon per interval, the first after one interval and not at once. The handle is
// taken by value because the task outlives the call that starts it. With n at 0 or below no icon
// is released, matching PrepayImageCoins, which then pays nothing.
engine::Task GameManager::GeneratorImageCoin(int n, engine::Ref<engine::GameObject> theTranform) {
    for (int i = 0; i < n; ++i) {
        co_await engine::WaitSeconds{IMAGE_COIN_INTERVAL};
        ReleaseImageCoin(theTranform);
    }
}

void GameManager::ReleaseImageCoin(const engine::Ref<engine::GameObject>& theTranform) {
    // Resolved for each icon, since the object may have been destroyed since the burst began.
    engine::GameObject* at = theTranform.Get();
    ImageCoin* icon = nullptr;
    if (at && objectCoin.build)
        icon = engine::UI::Instantiate(objectCoin, *at).GetComponent<ImageCoin>();
    if (!icon) {
        // Nothing to fly: the coins were paid when the burst began; the counter catches up.
        engine::Log("GameManager: no flying coin icon to release; shown at once");
        // Counts up what the icon would have brought, so the label moves in the same steps as with
        // icons.
        OnImageCoin(ImageCoin::INDEX_COIN_DEFAULT);
        return;
    }
    icon->target = imageCoin;
}

void GameManager::Rate_GameOver() {
    // The spelling differs from the other calls, but AudioManager ignores case and finds the same
    // clip.
    PlaySound("clickButton");
    GameHelper::OpenUrl(Config::LINK_APP());
    ShowScreen(panelRate, false);
    engine::Prefs::SetInt(Rated, 1);
}

void GameManager::CancelRate_GameOver() {
    PlaySound("ClickButton");
    ShowScreen(panelRate, false);
}

void GameManager::RateApp() {
    PlaySound("ClickButton");
    GameHelper::OpenUrl(Config::LINK_APP());
}

void GameManager::ShareFacebook() {
    PlaySound("ClickButton");
    StartTask("ShareFacebook", ShareScreenshot());
}

engine::Task GameManager::ShareScreenshot() {
    // The capture reads what has been drawn, so it waits for the end of this frame.
    co_await engine::EndOfFrame{};
    GameHelper::ShareFBImage(Config::LINK_APP(), Config::NAME_APP());
}

void GameManager::ShareBtnPress() {
    PlaySound("ClickButton");
    GameHelper::ShareApp(Config::LINK_APP());
}

void GameManager::Leadboard() {
    PlaySound("ClickButton");
    GameHelper::GetLeardBoard();
}

// ---- Between rounds ----

bool GameManager::CheckActivateThong_Bao() {
    // Starts at 1, leaving out the first car, which CreateCar falls back on. Key numbers run one
    // ahead of the list, so carPrefabs[1] is looked up as car 2. The key's presence counts as
    // owned, whatever its value.
    for (size_t k = 1; k < carPrefabs.size(); ++k) {
        if (engine::Prefs::HasKey(PrefKeys::ImageCarKey(static_cast<int>(k) + 1))) continue;
        if (carPrefabs[k].coinBuy <= static_cast<float>(coin)) return true;
    }
    return false;
}

void GameManager::ActivateThong_Bao() {
    engine::GameObject* shop = buttonShop.Get();
    if (!shop || shop->children().empty()) return;
    // The marker is the first child of the shop button, so the order of children in the scene
    // matters here.
    ShowScreen(engine::Ref<engine::GameObject>(shop->children().front()), CheckActivateThong_Bao());
}

void GameManager::DecactivateTextImageCoin_ObjectCoin_Effect() {
    engine::World& world = gameObject().world();
    auto* pools = ObjectPools::Instance();
    // Objects go back through the pool manager when there is one; otherwise they are just switched
    // off.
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
        // Inactive ones are already put away and are left alone.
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
    if (isPause || gameState != GameState::Play) return false;
    // GameOver2, GameOver and GameComplete leave gameState unchanged, so the state test alone
    // would allow a pause on top of their panels.
    if (shown(panelGameOver2) || shown(panelGameOver) || shown(panelComplete) || shown(panelShop))
        return false;
    // Saved before time is stopped, so Resume restores the speed that was in force and does not
    // assume 1.
    timeScaleBeforePause_ = engine::Time::TimeScale();
    engine::Time::SetTimeScale(0);
    isPause = true;
    if (auto* car = PlayerController::Instance()) car->StopSteering();
    ShowScreen(panelPause, true);
    if (engine::Events::Enabled()) engine::Events::Emit("pause", {{"paused", true}});
    return true;
}

void GameManager::Resume() {
    // Without this test, a Resume with no pause behind it would bring back an old time scale and
    // could unfreeze the continue offer.
    if (!isPause) return;
    isPause = false;
    engine::Time::SetTimeScale(timeScaleBeforePause_);
    ShowScreen(panelPause, false);
    if (engine::Events::Enabled()) engine::Events::Emit("pause", {{"paused", false}});
}

// ---- Automation ----

void GameManager::DumpState(nlohmann::json& out) const {
    out["gameState"] = GameStateName(gameState);
    out["score"] = score;
    // The full balance, including coins still in flight; the coin events carry the shown amount,
    // which can be lower.
    out["coin"] = coin;
    out["bestScore"] = bestScore;
    out["paramSpeed"] = paramSpeed;
    out["paramDamage"] = paramDamage;
    out["coinUpgraeSpeed"] = coinUpgraeSpeed;
    out["coinUpgradeDamage"] = coinUpgradeDamage;
    out["numberCoinLevel"] = numberCoinLevel;
    out["checkShowGameOver2"] = checkShowGameOver2;
    out["checkVideoReward_DonateCoin_Over"] = checkVideoReward_DonateCoin_Over;
    out["indexShowAds"] = indexShowAds;
    out["numberGameOver"] = numberGameOver;
    out["timeDelayGameOver"] = timeDelayGameOver;
    out["isClickUpgradeSpeed"] = isClickUpgradeSpeed;
    out["isClickUpgradeDamage"] = isClickUpgradeDamage;
    out["mTimeStart"] = mTimeStart;
    out["isReward"] = isReward;
    out["numberCoinHopQua"] = numberCoinHopQua;
    out["numberCoinBaseVideo"] = numberCoinBaseVideo;
    out["isPause"] = isPause;
    out["isDisplayOtherApp"] = isDisplayOtherApp;
}

// Reports the texts as displayed, so a script can compare them with DumpState. During a coin burst
// textCoin may lag behind the balance given there.
void GameManager::DumpLabels(nlohmann::json& out) const {
    out["textScore"] = LabelText(textScore);
    out["textBestScoreMenu"] = LabelText(textBestScoreMenu);
    out["textCoin"] = LabelText(textCoin);
    out["textScoreComplete"] = LabelText(textScoreComplete);
    out["textLevelComplete"] = LabelText(textLevelComplete);
    out["textDelayGameOver2"] = LabelText(textDelayGameOver2);
    out["textPercentScoreOver"] = LabelText(textPercentScoreOver);
    out["textScoreOver"] = LabelText(textScoreOver);
    out["textBestScoreOver"] = LabelText(textBestScoreOver);
    out["textBestScore_BestScore"] = LabelText(textBestScore_BestScore);
    out["textParamUpgradeSpeed"] = LabelText(textParamUpgradeSpeed);
    out["textParamUpgradeDamage"] = LabelText(textParamUpgradeDamage);
    out["textCoinUpgradeSpeed"] = LabelText(textCoinUpgradeSpeed);
    out["textCoinUpgradeDamage"] = LabelText(textCoinUpgradeDamage);
    out["textTimeReward"] = LabelText(textTimeReward);
    out["textRate"] = LabelText(textRate);
    // The price label has no field of its own; it is found under the buy button just as
    // GetButtonPlay_Buy finds it, and a missing one gives an empty text.
    engine::Text* price =
        buttonBuyCoin ? buttonBuyCoin->GetComponentInChildren<engine::Text>(true) : nullptr;
    out["buttonBuyCoin"] = price ? price->text : std::string();
}

#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/tasks/Task.h"
#include "engine/ui/Signal.h"
#include "game/core/GameState.h"
#include "game/core/PrefKeys.h"
#include "game/core/Singleton.h"

namespace engine {
class Text;
class Slider;
class Image;
}  // namespace engine
class ImageCar;

/// A press the session turns down: the MENU of the game-over panel before the fire-rate
/// upgrade has been opened once, or a purchase the balance does not cover.
enum class Refusal { Menu, UpgradeSpeed, UpgradeDamage, Car };

/// A car template with the price its PlayerController carries, so the session can read the
/// price without making a copy.
struct CarPrefab : engine::Template {
    float coinBuy = 0;
};

/// The game session of the play scene: the state of play, the score, the coin balance and the
/// best score; it places the side walls and creates the selected car when the scene opens,
/// starts a game from the menu, counts hits and coins, shows the level-clear panel and starts
/// the next level, and switches the screens. Scene references are set before the object wakes.
class GameManager : public Singleton<GameManager> {
  public:
    /// How far outside the background's left and right edges the side walls stand.
    static constexpr float WALL_MARGIN = 1.2f;
    /// The rate prompt's message.
    static constexpr std::string_view RATE_MESSAGE =
        "If you like this game, please rate us on Google Play!";
    /// How long the timed gift waits once taken: 30 minutes, in ticks of 100 ns.
    static constexpr int64_t GIFT_WAIT_TICKS = 18'000'000'000;
    /// Seconds between two flying coin icons of a burst (scaled time).
    static constexpr float IMAGE_COIN_INTERVAL = 0.2f;

    /// @name The car and the state of play
    /// The car templates (shop order), where the car stands at the start, the key of the chosen
    /// car, the state, the menu panel and the level-progress bar.
    ///@{
    std::vector<CarPrefab> carPrefabs;
    engine::Ref<engine::GameObject> pointCarStart;
    std::string strImageSelecter{PrefKeys::ImageSelecter.name};
    /// Current state; change it through SetGameState so automation hears of it.
    GameState gameState = GameState::Start;
    engine::Ref<engine::GameObject> panelGameMenu;
    engine::Ref<engine::GameObject> sliderGameLevel;
    ///@}

    /// @name Score and best score (stored under strBestScore)
    ///@{
    int score = 0;
    engine::Ref<engine::Text> textScore;
    int bestScore = 0;
    std::string strBestScore{PrefKeys::BestScore.name};
    engine::Ref<engine::Text> textBestScoreMenu;
    ///@}

    /// @name The coin balance (stored under strCoin), its counter and the menu's controls
    ///@{
    int coin = 0;
    engine::Ref<engine::Text> textCoin;
    std::string strCoin{PrefKeys::Coin.name};
    engine::Ref<engine::GameObject> imageCoin;
    engine::Ref<engine::GameObject> buttonShop;
    /// The coin-tripling video of the game-over panel was used in this game.
    bool checkVideoReward_DonateCoin_Over = false;
    engine::Ref<engine::GameObject> imageButtonMenu;
    engine::Ref<engine::GameObject> panelShop;
    engine::Ref<engine::GameObject> buttonPlay;
    engine::Ref<engine::GameObject> buttonBuyCoin;
    /// Interstitial pacing: an interstitial at every even count (not stored).
    int indexShowAds = 0;
    ///@}

    /// @name The level-clear panel
    ///@{
    engine::Ref<engine::GameObject> panelComplete;
    engine::Ref<engine::Text> textScoreComplete;
    engine::Ref<engine::Text> textLevelComplete;
    ///@}

    /// @name The continue offer and its countdown (seconds)
    ///@{
    engine::Ref<engine::GameObject> panelGameOver2;
    engine::Ref<engine::Text> textDelayGameOver2;
    float timeDelayGameOver = 0;
    float timeDelayGameOverDefault = 5;
    engine::Ref<engine::Image> imageDelayGameOver2;
    /// The coin balance when the current game started.
    int numberCoinLevel = 0;
    /// The continue offer is still available in this game.
    bool checkShowGameOver2 = true;
    ///@}

    /// @name The game-over panel and the new-best panel
    ///@{
    engine::Ref<engine::GameObject> panelGameOver;
    engine::Ref<engine::Text> textPercentScoreOver;
    engine::Ref<engine::Text> textScoreOver;
    engine::Ref<engine::Text> textBestScoreOver;
    /// Game overs since launch (the rate prompt comes on the fourth).
    int numberGameOver = 0;
    engine::Ref<engine::GameObject> panelBestScore;
    engine::Ref<engine::Text> textBestScore_BestScore;
    ///@}

    /// @name The upgrade bar: its two cards, details, values and prices (each stored)
    ///@{
    engine::Ref<engine::GameObject> Upgrade;
    engine::Ref<engine::GameObject> imageUpgradeSpeed;
    bool isClickUpgradeSpeed = false;
    engine::Ref<engine::GameObject> imageUpgradeDamage;
    bool isClickUpgradeDamage = false;
    /// Fire rate in bullets per second.
    int paramSpeed = 2;
    std::string strParamSpeed{PrefKeys::ParamSpeed.name};
    /// Bullet damage in hundredths of a point of a ball's number.
    int paramDamage = 100;
    std::string strParamDamage{PrefKeys::ParamDamage.name};
    engine::Ref<engine::Text> textParamUpgradeSpeed;
    engine::Ref<engine::Text> textParamUpgradeDamage;
    std::string strCoinUpgradeSpeed{PrefKeys::CoinUpgradeSpeed.name};
    std::string strCoinUpgradeDamage{PrefKeys::CoinUpgradeDamage.name};
    int coinUpgraeSpeed = 2;
    int coinUpgradeDamage = 2;
    engine::Ref<engine::Text> textCoinUpgradeSpeed;
    engine::Ref<engine::Text> textCoinUpgradeDamage;
    ///@}

    /// @name The other-games row of the game-over panel
    ///@{
    engine::Template ButtonOtherApp;
    engine::Ref<engine::GameObject> GeneratorOtherApp;
    engine::Ref<engine::GameObject> ScrowviewOtherApp;
    bool isDisplayOtherApp = false;
    /// When the timed gift is next available, in ticks.
    ///@}

    /// @name The timed gift and the menu's coin video (flying coin icons)
    ///@{
    int64_t mTimeStart = 0;
    engine::Ref<engine::GameObject> positionGeneratorCoinHopQua;
    int numberCoinHopQua = 0;
    engine::Ref<engine::Text> textTimeReward;
    bool isReward = false;
    engine::Ref<engine::GameObject> buttonReward;
    engine::Ref<engine::GameObject> imageRewardHide;
    engine::Ref<engine::GameObject> positionGeneratorCoinBaseVideo;
    int numberCoinBaseVideo = 0;
    ///@}

    /// @name The rate prompt (keys of the day it was last offered and of a done rating)
    ///@{
    engine::Ref<engine::GameObject> panelRate;
    std::string DateRate{PrefKeys::DATERATE.name};
    std::string Rated{PrefKeys::RATED.name};
    engine::Ref<engine::Text> textRate;
    ///@}

    /// @name Flying coin icons, the first-upgrade hand hint (stored under strHand) and the walls
    /// The flying-icon template, the hand hint, and the left and right side walls.
    ///@{
    engine::Template objectCoin;
    engine::Ref<engine::GameObject> panelHand;
    std::string strHand{PrefKeys::Hand.name};
    engine::Ref<engine::GameObject> quad1;
    engine::Ref<engine::GameObject> quad2;
    ///@}

    /// @name Pause
    ///@{
    /// The pause panel, shown while the game is paused (optional).
    engine::Ref<engine::GameObject> panelPause;
    /// True while the game is paused; the field stands still and ignores touches.
    bool isPause = false;
    ///@}

    /// @name Signals for the screens
    ///@{
    /// Told of every refused press, so the screens can show why nothing happened (the rules
    /// stay silent: no sound, no message).
    engine::Signal<Refusal> onRefused;
    /// Told where (world units) the car picked up a coin, after the coin was credited: the
    /// screens send a coin flying from there to the counter.
    engine::Signal<engine::Vec3> onCoinPicked;
    ///@}

    /// @name Session and screens
    ///@{
    /// Sets the state of play and reports it to automation ("state").
    void SetGameState(GameState state);

    /// The menu's play control: starts a game at the current level.
    void StarGame();
    /// The level-clear panel's button: starts the next level of the same game.
    void GameContinue();
    /// The level controller's completion: shows the level-clear panel (the balls left on the
    /// field go back to their pools).
    void GameComplete();
    /// Adds `numb` coins to the balance (held to the int32 range) and stores it at once.
    void OnCoin(int numb);
    /// A flying coin icon reached the counter: the counter shows `numb` more of the coins that
    /// were stored when its burst began.
    void OnImageCoin(int numb);
    /// The balance the coin counter shows: `coin` less the coins still flying to it.
    int ShownCoin() const;
    /// One bullet hit: the score goes up by 1.
    void OnScore();
    /// Refreshes the menu-side elements between rounds.
    void ContinueGame();
    /// Resets the per-game values and the field.
    void ResetGame();
    ///@}

    /// @name Game over and the continue offer
    ///@{
    /// A ball touched the car: opens the continue offer once per game, else ends the round.
    void GameOver2();
    /// Shows the offer's countdown: the ring's fill and the whole seconds left.
    void GetDelayGameOver();
    /// Closes the continue offer and shows the game-over panel.
    void HideGameOver2();
    /// Shows the game-over panel with the level progress, the score and the best score.
    void GameOver();
    /// The game-over panel's return control: back to the menu with a fresh field.
    void ContinueGame_Over();
    /// The continue offer's video control: asks for a CONTINUE_GAME video.
    void ShowRewardVideoPlayOver();
    /// The game-over panel's coin video: asks for an XCOIN video, once per game and only while
    /// it would pay something (XCoinReward above 0).
    void ShowRewardBasedVideo_Over();
    /// The coins an XCOIN reward would add now: twice those gained since StarGame (never
    /// below 0, held to the int32 range), or 0 once the video was used in this game.
    int XCoinReward() const;
    /// The ad layer: a rewarded video began. CONTINUE_GAME freezes the offer's countdown and
    /// lets time run again (only while the offer is open).
    void OnStartBasedVideo(int32_t type);
    /// The ad layer: a rewarded video earned its reward. CONTINUE_GAME (while the offer is
    /// open) clears the field and resumes play; XCOIN (once per game) triples the coins gained
    /// in the game, never lowering the balance; COIN_MENU releases a burst of flying coins.
    void OnRewardBasedVideo(int32_t type);
    ///@}

    /// @name Upgrades and the car shop
    ///@{
    /// Closes whichever upgrade detail is open.
    void HideImageUpgrade();
    /// Toggles the fire-rate detail; completes the first-upgrade hint.
    void ClickButtonImageUpgradeSpeed();
    /// Toggles the damage detail.
    void ClickButtonImageUpgradeDamage();
    /// Buys one fire-rate step (+1 bullet per second) when the balance allows.
    void UpgradeSpeed();
    /// Buys one damage step (+10 percent) when the balance allows.
    void UpgradeDamage();
    /// Shows the new-best panel and submits the best score to the leaderboard.
    void BestScore();
    /// Closes the new-best panel.
    void HidePanelBestScore();
    /// Opens the car shop (the upgrade bar goes away).
    void ShowShop();
    /// Closes the car shop; the upgrade bar stays hidden.
    void CancelShop();
    /// Replaces the car with the selected card's car, closes the shop and remembers the car.
    void SelectCar_Play();
    /// Shows the shop's play control for an owned card, else its buy control with the price.
    void GetButtonPlay_Buy(ImageCar& imageCar);
    /// Buys the selected car with coins when the balance allows (its price truncated).
    void BuyCoin();
    ///@}

    /// @name Rewards and prompts
    ///@{
    /// The gift button: takes the timed gift unless it is waiting.
    void Reward();
    /// The menu's video button: asks for a COIN_MENU video.
    void ShowRewardBasedVideo();
    /// Stepwise task: releases `n` flying coin icons under `theTranform`, one every 0.2 s.
    engine::Task GeneratorImageCoin(int n, engine::Ref<engine::GameObject> theTranform);
    /// The rate prompt's accept control: opens the store page, closes the prompt, stores RATED.
    void Rate_GameOver();
    /// The rate prompt's close control.
    void CancelRate_GameOver();
    /// A rate control: opens the store page.
    void RateApp();
    /// A share control: shares a screenshot of the frame with the game's link.
    void ShareFacebook();
    /// A share control: shares the game's link.
    void ShareBtnPress();
    /// The leaderboard control.
    void Leadboard();
    /// At game over, once per run: one ButtonOtherApp copy per game of the other-games list,
    /// in list order, inside GeneratorOtherApp; shows ScrowviewOtherApp when there is one.
    void GeneratorOtherApps();
    ///@}

    /// @name Between rounds
    ///@{
    /// Whether the shop notice is due: a car not yet owned is affordable.
    bool CheckActivateThong_Bao();
    /// Shows the shop notice exactly when it is due.
    void ActivateThong_Bao();
    /// Switches off leftover coins, coin-gain labels and timed effects.
    void DecactivateTextImageCoin_ObjectCoin_Effect();

    /// Pauses play (time scale 0, pause panel shown). Only during play, never over the
    /// continue offer or a panel; nothing is stored. False when refused.
    bool Pause();
    /// Resumes a pause, restoring the time scale the pause found.
    void Resume();
    ///@}

    /// @name Component hooks and automation
    ///@{
    void Awake() override;
    void Start() override;
    /// The timed gift's display: the button while available, the countdown while waiting.
    void Update() override;
    std::string_view TypeName() const override { return "GameManager"; }
    void DumpState(nlohmann::json& out) const override;
    void DumpLabels(nlohmann::json& out) const override;
    ///@}

  private:
    void InterstitialPacing();
    void PlaceWalls();
    void CreateCar();
    void ReadStoredProgress();
    void ShowScoreLabel(bool shown);
    void CloseOffer();
    bool ShowRatePrompt();
    void CelebrateBestScore();
    void ShowUpgradeLabels();
    // Pays `price` for one upgrade: `param` grows by `step`, the price by the price step, and
    // the balance, price and value are stored under their keys. Does nothing when short.
    void BuyUpgrade(int& price, const std::string& priceKey, int& param,
                    const std::string& paramKey, int step);
    void ReleaseImageCoin(const engine::Ref<engine::GameObject>& theTranform);
    // Adds and stores the coins of a burst of `n` icons before the first one flies.
    void PrepayImageCoins(int n);
    // Brings the counter level with the balance once no icon is left to arrive.
    void SettleImageCoins();
    void ShowCoin();
    // Shows the upgrade bar when the menu is on screen: the menu always offers it.
    void ShowUpgradeOnMenu();
    engine::Task DelayGameOver2();
    engine::Task ShareScreenshot();

    float timeScaleBeforePause_ = 1;
    // The continue offer is on screen (counting down, or frozen while its video plays).
    bool offerOpen_ = false;
    // Coins already in `coin` (and stored) whose icons have not reached the counter yet.
    int coinInFlight_ = 0;
};

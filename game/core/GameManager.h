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
    /// The car templates, in shop order; the selected one is created at the start.
    std::vector<CarPrefab> carPrefabs;
    /// Where the car stands when the scene opens and after a change of car.
    engine::Ref<engine::GameObject> pointCarStart;
    /// Preference key of the selected car's index.
    std::string strImageSelecter{PrefKeys::ImageSelecter.name};
    /// Current state; change it through SetGameState so automation hears of it.
    GameState gameState = GameState::Start;
    /// The menu: title, best score, play button and the small buttons.
    engine::Ref<engine::GameObject> panelGameMenu;
    /// The level-progress bar at the top of the screen.
    engine::Ref<engine::GameObject> sliderGameLevel;
    ///@}

    /// @name Score and best score (stored under strBestScore)
    ///@{
    /// Score of the current game.
    int score = 0;
    /// The score shown during play.
    engine::Ref<engine::Text> textScore;
    /// The best score so far.
    int bestScore = 0;
    /// Preference key of the best score.
    std::string strBestScore{PrefKeys::BestScore.name};
    /// The best score shown on the menu.
    engine::Ref<engine::Text> textBestScoreMenu;
    ///@}

    /// @name The coin balance (stored under strCoin), its counter and the menu's controls
    ///@{
    /// The coin balance (stored at every change).
    int coin = 0;
    /// The coin counter's number.
    engine::Ref<engine::Text> textCoin;
    /// Preference key of the coin balance.
    std::string strCoin{PrefKeys::Coin.name};
    /// The coin counter's icon, where flying coin icons land.
    engine::Ref<engine::GameObject> imageCoin;
    /// The menu's shop button; its first child, a badge, shows while the balance buys a new car.
    engine::Ref<engine::GameObject> buttonShop;
    /// The coin-tripling video of the game-over panel was used in this game.
    bool checkVideoReward_DonateCoin_Over = false;
    /// The menu's settings and shop buttons.
    engine::Ref<engine::GameObject> imageButtonMenu;
    /// The shop window with its car carousel.
    engine::Ref<engine::GameObject> panelShop;
    /// The shop's play button, shown while the selected car is owned.
    engine::Ref<engine::GameObject> buttonPlay;
    /// The shop's buy button, labelled with the selected car's price.
    engine::Ref<engine::GameObject> buttonBuyCoin;
    /// Interstitial pacing: an interstitial at every even count (not stored).
    int indexShowAds = 0;
    ///@}

    /// @name The level-clear panel
    ///@{
    /// The level-clear panel.
    engine::Ref<engine::GameObject> panelComplete;
    /// The score shown on the level-clear panel.
    engine::Ref<engine::Text> textScoreComplete;
    /// The level-clear panel's title ("Level N Clear").
    engine::Ref<engine::Text> textLevelComplete;
    ///@}

    /// @name The continue offer and its countdown (seconds)
    ///@{
    /// The continue offer, shown when a ball lands on the car.
    engine::Ref<engine::GameObject> panelGameOver2;
    /// The countdown's whole seconds left.
    engine::Ref<engine::Text> textDelayGameOver2;
    /// Seconds left of the countdown.
    float timeDelayGameOver = 0;
    /// Length of the countdown (from the scene settings).
    float timeDelayGameOverDefault = 5;
    /// The ring around the countdown, emptying with it.
    engine::Ref<engine::Image> imageDelayGameOver2;
    /// The coin balance when the current game started.
    int numberCoinLevel = 0;
    /// The continue offer is still available in this game.
    bool checkShowGameOver2 = true;
    ///@}

    /// @name The game-over panel and the new-best panel
    ///@{
    /// The game-over panel.
    engine::Ref<engine::GameObject> panelGameOver;
    /// How much of the level's quota the game burst, in percent.
    engine::Ref<engine::Text> textPercentScoreOver;
    /// The score shown on the game-over panel.
    engine::Ref<engine::Text> textScoreOver;
    /// The best score shown on the game-over panel.
    engine::Ref<engine::Text> textBestScoreOver;
    /// Game overs since launch (the rate prompt comes on the fourth).
    int numberGameOver = 0;
    /// The new-best panel, shown over the game-over panel.
    engine::Ref<engine::GameObject> panelBestScore;
    /// The new best score shown on the new-best panel.
    engine::Ref<engine::Text> textBestScore_BestScore;
    ///@}

    /// @name The upgrade bar: its two cards, details, values and prices (each stored)
    ///@{
    /// The upgrade bar, shown on the menu and after a game.
    engine::Ref<engine::GameObject> Upgrade;
    /// The fire-rate upgrade's details, opened by its card.
    engine::Ref<engine::GameObject> imageUpgradeSpeed;
    /// The fire-rate details are open.
    bool isClickUpgradeSpeed = false;
    /// The damage upgrade's details, opened by its card.
    engine::Ref<engine::GameObject> imageUpgradeDamage;
    /// The damage details are open.
    bool isClickUpgradeDamage = false;
    /// Fire rate in bullets per second.
    int paramSpeed = 2;
    /// Preference key of the fire rate.
    std::string strParamSpeed{PrefKeys::ParamSpeed.name};
    /// Bullet damage in hundredths of a point of a ball's number.
    int paramDamage = 100;
    /// Preference key of the damage.
    std::string strParamDamage{PrefKeys::ParamDamage.name};
    /// The fire rate shown on its card.
    engine::Ref<engine::Text> textParamUpgradeSpeed;
    /// The damage shown on its card.
    engine::Ref<engine::Text> textParamUpgradeDamage;
    /// Preference key of the next fire-rate upgrade's price.
    std::string strCoinUpgradeSpeed{PrefKeys::CoinUpgradeSpeed.name};
    /// Preference key of the next damage upgrade's price.
    std::string strCoinUpgradeDamage{PrefKeys::CoinUpgradeDamage.name};
    /// Price in coins of the next fire-rate upgrade.
    int coinUpgraeSpeed = 2;
    /// Price in coins of the next damage upgrade.
    int coinUpgradeDamage = 2;
    /// The fire-rate upgrade's price shown on its card.
    engine::Ref<engine::Text> textCoinUpgradeSpeed;
    /// The damage upgrade's price shown on its card.
    engine::Ref<engine::Text> textCoinUpgradeDamage;
    ///@}

    /// @name The other-games row of the game-over panel
    ///@{
    /// Template of one game's button in the row.
    engine::Template ButtonOtherApp;
    /// The row's content, which holds the games' buttons.
    engine::Ref<engine::GameObject> GeneratorOtherApp;
    /// The row's scroll view.
    engine::Ref<engine::GameObject> ScrowviewOtherApp;
    /// The row was filled (it is filled once per launch).
    bool isDisplayOtherApp = false;
    ///@}

    /// @name The timed gift and the menu's coin video (flying coin icons)
    ///@{
    /// When the timed gift is next available, in ticks.
    int64_t mTimeStart = 0;
    /// Where the gift's coin icons start.
    engine::Ref<engine::GameObject> positionGeneratorCoinHopQua;
    /// Coin icons of the gift, 10 coins each (from the scene settings).
    int numberCoinHopQua = 0;
    /// The time left until the gift, shown while it waits.
    engine::Ref<engine::Text> textTimeReward;
    /// The gift is ready to take.
    bool isReward = false;
    /// The gift's button, shown while the gift is ready.
    engine::Ref<engine::GameObject> buttonReward;
    /// Shown in the gift's place while it waits, with the time left.
    engine::Ref<engine::GameObject> imageRewardHide;
    /// Where the menu video's coin icons start.
    engine::Ref<engine::GameObject> positionGeneratorCoinBaseVideo;
    /// Coin icons of the menu video, 10 coins each (from the scene settings).
    int numberCoinBaseVideo = 0;
    ///@}

    /// @name The rate prompt (keys of the day it was last offered and of a done rating)
    ///@{
    /// The rate prompt.
    engine::Ref<engine::GameObject> panelRate;
    /// Preference key of the day the prompt was last offered.
    std::string DateRate{PrefKeys::DATERATE.name};
    /// Preference key set once the player rated.
    std::string Rated{PrefKeys::RATED.name};
    /// The prompt's message.
    engine::Ref<engine::Text> textRate;
    ///@}

    /// @name Flying coin icons, the first-upgrade hand hint (stored under strHand) and the walls
    /// The flying-icon template, the hand hint, and the left and right side walls.
    ///@{
    /// Template of a flying coin icon.
    engine::Template objectCoin;
    /// The hand pointing at the fire-rate card until it is first opened.
    engine::Ref<engine::GameObject> panelHand;
    /// Preference key set once the hand hint was followed.
    std::string strHand{PrefKeys::Hand.name};
    /// The left side wall.
    engine::Ref<engine::GameObject> quad1;
    /// The right side wall.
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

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
#include "game/field/CarPrefab.h"
#include "game/field/Walls.h"

namespace engine {
class Text;
class Slider;
class Image;
}  // namespace engine
class ImageCar;

/// A press the session turns down: the MENU of the game-over panel before the fire-rate
/// upgrade has been opened once, or a purchase the balance does not cover.
enum class Refusal { Menu, UpgradeSpeed, UpgradeDamage, Car };

/// The game session of the play scene: the state of play, the score, the coin balance and the
/// best score; it places the side walls and creates the selected car when the scene opens,
/// starts a game from the menu, counts hits and coins, shows the level-clear panel and starts
/// the next level, and switches the screens. Scene references are set before the object wakes.
class GameManager : public Singleton<GameManager> {
  public:
    /// How far outside the background's left and right edges the side walls stand.
    static constexpr float WALL_MARGIN = FieldWalls::MARGIN;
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
    /// The cars, in shop order; index 0 is the first car.
    std::vector<CarPrefab> carPrefabs;
    /// Where a car is placed when it is created.
    engine::Ref<engine::GameObject> pointCarStart;
    /// Key of the stored index of the chosen car.
    std::string strImageSelecter{PrefKeys::ImageSelecter.name};
    /// Current state; change it through SetGameState so automation hears of it.
    GameState gameState = GameState::Start;
    /// The main menu.
    engine::Ref<engine::GameObject> panelGameMenu;
    /// The level-progress bar, shown while playing (the level controller drives it).
    engine::Ref<engine::GameObject> sliderGameLevel;
    ///@}

    /// @name Score and best score (stored under strBestScore)
    ///@{
    /// Bullet hits in the current game.
    int score = 0;
    /// Shows `score` while playing.
    engine::Ref<engine::Text> textScore;
    /// The best score ever (game over raises it).
    int bestScore = 0;
    /// Key of the stored best score.
    std::string strBestScore{PrefKeys::BestScore.name};
    /// The menu's "Best Score: " line.
    engine::Ref<engine::Text> textBestScoreMenu;
    ///@}

    /// @name The coin balance (stored under strCoin), its counter and the menu's controls
    ///@{
    /// The coin balance.
    int coin = 0;
    /// The coin counter: shows ShownCoin().
    engine::Ref<engine::Text> textCoin;
    /// Key of the stored coin balance.
    std::string strCoin{PrefKeys::Coin.name};
    /// The coin counter's icon, where flying coin icons head.
    engine::Ref<engine::GameObject> imageCoin;
    /// The shop button; its first child is the shop notice's dot.
    engine::Ref<engine::GameObject> buttonShop;
    /// The coin-tripling video of the game-over panel was used in this game.
    bool checkVideoReward_DonateCoin_Over = false;
    /// The group of menu buttons.
    engine::Ref<engine::GameObject> imageButtonMenu;
    /// The car shop.
    engine::Ref<engine::GameObject> panelShop;
    /// The shop's play-with-this-car control, shown for an owned car.
    engine::Ref<engine::GameObject> buttonPlay;
    /// The shop's buy-with-coins control, shown with the price for a car not owned.
    engine::Ref<engine::GameObject> buttonBuyCoin;
    /// Interstitial pacing: an interstitial at every even count (not stored).
    int indexShowAds = 0;
    ///@}

    /// @name The level-clear panel
    ///@{
    /// The level-clear panel.
    engine::Ref<engine::GameObject> panelComplete;
    /// The score on the level-clear panel.
    engine::Ref<engine::Text> textScoreComplete;
    /// The cleared level ("Level N Clear") on the level-clear panel.
    engine::Ref<engine::Text> textLevelComplete;
    ///@}

    /// @name The continue offer and its countdown (seconds)
    ///@{
    /// The continue offer.
    engine::Ref<engine::GameObject> panelGameOver2;
    /// The offer's countdown, in whole seconds.
    engine::Ref<engine::Text> textDelayGameOver2;
    /// Seconds left on the offer's countdown.
    float timeDelayGameOver = 0;
    /// The countdown's length in seconds.
    float timeDelayGameOverDefault = 5;
    /// The countdown ring, drawn by its fill amount.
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
    /// The level progress at game over, a whole percentage.
    engine::Ref<engine::Text> textPercentScoreOver;
    /// The score at game over.
    engine::Ref<engine::Text> textScoreOver;
    /// The "BestScore: " line at game over.
    engine::Ref<engine::Text> textBestScoreOver;
    /// Game overs since launch (the rate prompt comes on the fourth).
    int numberGameOver = 0;
    /// The new-best panel.
    engine::Ref<engine::GameObject> panelBestScore;
    /// The new best score on that panel.
    engine::Ref<engine::Text> textBestScore_BestScore;
    ///@}

    /// @name The upgrade bar: its two cards, details, values and prices (each stored)
    ///@{
    /// The upgrade bar with its two cards.
    engine::Ref<engine::GameObject> Upgrade;
    /// The fire-rate card's detail, opened and closed by a tap on the card.
    engine::Ref<engine::GameObject> imageUpgradeSpeed;
    /// The fire-rate detail is open.
    bool isClickUpgradeSpeed = false;
    /// The damage card's detail, opened and closed by a tap on the card.
    engine::Ref<engine::GameObject> imageUpgradeDamage;
    /// The damage detail is open.
    bool isClickUpgradeDamage = false;
    /// Fire rate in bullets per second.
    int paramSpeed = 2;
    /// Key of the stored fire rate.
    std::string strParamSpeed{PrefKeys::ParamSpeed.name};
    /// Bullet damage in hundredths of a point of a ball's number.
    int paramDamage = 100;
    /// Key of the stored damage.
    std::string strParamDamage{PrefKeys::ParamDamage.name};
    /// The current fire rate, in bullets per second.
    engine::Ref<engine::Text> textParamUpgradeSpeed;
    /// The current damage, in percent.
    engine::Ref<engine::Text> textParamUpgradeDamage;
    /// Key of the stored price of the next fire-rate step.
    std::string strCoinUpgradeSpeed{PrefKeys::CoinUpgradeSpeed.name};
    /// Key of the stored price of the next damage step.
    std::string strCoinUpgradeDamage{PrefKeys::CoinUpgradeDamage.name};
    /// Price in coins of the next fire-rate step.
    int coinUpgraeSpeed = 2;
    /// Price in coins of the next damage step.
    int coinUpgradeDamage = 2;
    /// Shows `coinUpgraeSpeed`.
    engine::Ref<engine::Text> textCoinUpgradeSpeed;
    /// Shows `coinUpgradeDamage`.
    engine::Ref<engine::Text> textCoinUpgradeDamage;
    ///@}

    /// @name The other-games row of the game-over panel
    ///@{
    /// The template of one other game's button.
    engine::Template ButtonOtherApp;
    /// The row the other games' buttons are made in.
    engine::Ref<engine::GameObject> GeneratorOtherApp;
    /// The row's scrolling frame, shown once the row has a game.
    engine::Ref<engine::GameObject> ScrowviewOtherApp;
    /// The row was made in this run (it is made once).
    bool isDisplayOtherApp = false;
    ///@}

    /// @name The timed gift and the menu's coin video (flying coin icons)
    ///@{
    /// When the timed gift is next available, in ticks.
    int64_t mTimeStart = 0;
    /// Where the timed gift's flying coin icons start.
    engine::Ref<engine::GameObject> positionGeneratorCoinHopQua;
    /// How many flying coin icons the timed gift releases.
    int numberCoinHopQua = 0;
    /// The timed gift's countdown while it waits.
    engine::Ref<engine::Text> textTimeReward;
    /// The timed gift is waiting (taken, not yet due again).
    bool isReward = false;
    /// The gift button, shown while the gift is available.
    engine::Ref<engine::GameObject> buttonReward;
    /// Shown in the gift button's place while the gift waits; it holds the countdown.
    engine::Ref<engine::GameObject> imageRewardHide;
    /// Where the menu coin video's flying coin icons start.
    engine::Ref<engine::GameObject> positionGeneratorCoinBaseVideo;
    /// How many flying coin icons the menu's coin video releases.
    int numberCoinBaseVideo = 0;
    ///@}

    /// @name The rate prompt (keys of the day it was last offered and of a done rating)
    ///@{
    /// The rate prompt.
    engine::Ref<engine::GameObject> panelRate;
    /// Key of the day the rate prompt was last offered.
    std::string DateRate{PrefKeys::DATERATE.name};
    /// Key set once the player has rated.
    std::string Rated{PrefKeys::RATED.name};
    /// The rate prompt's message.
    engine::Ref<engine::Text> textRate;
    ///@}

    /// @name Flying coin icons, the first-upgrade hand hint (stored under strHand) and the walls
    /// The flying-icon template, the hand hint, and the left and right side walls.
    ///@{
    /// The flying coin icon's template.
    engine::Template objectCoin;
    /// The pointing hand of the first-upgrade hint.
    engine::Ref<engine::GameObject> panelHand;
    /// Key stored once the first-upgrade hint is done.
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

    /// The menu's play control: starts a game at the current level. Refused until Start has
    /// run: a tap in the scene's first frame would be undone by it.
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
    /// Start has run (the session's state, listeners and ad slots are set up).
    bool started_ = false;
    // Coins already in `coin` (and stored) whose icons have not reached the counter yet.
    int coinInFlight_ = 0;
};

#pragma once
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/field/CarPrefab.h"

namespace engine {
class Image;
class Slider;
class Text;
}  // namespace engine
class Scrollview;

/// The play scene's screens: everything the session, the level controller, the settings panel
/// and the back-key navigator show, hide and write to. Built on one canvas; the menu, its
/// buttons and the upgrade bar start shown, the play HUD and every panel hidden.
struct PlayScreens {
    engine::Ref<engine::GameObject> canvas;
    // Menu
    engine::Ref<engine::GameObject> panelGameMenu;
    engine::Ref<engine::Text> textBestScoreMenu;
    engine::Ref<engine::GameObject> imageButtonMenu;
    engine::Ref<engine::GameObject> buttonShop;
    // Always on: the coin counter
    engine::Ref<engine::GameObject> imageCoin;
    engine::Ref<engine::Text> textCoin;
    // Play HUD
    engine::Ref<engine::Text> textScore;
    engine::Ref<engine::GameObject> sliderGameLevel;
    engine::Ref<engine::Slider> sliderLevel;
    engine::Ref<engine::Text> textLevel;
    engine::Ref<engine::Text> textNextLevel;
    engine::Ref<engine::GameObject> buttonPause;
    // Upgrade bar
    engine::Ref<engine::GameObject> Upgrade;
    engine::Ref<engine::GameObject> imageUpgradeSpeed;
    engine::Ref<engine::GameObject> imageUpgradeDamage;
    engine::Ref<engine::Text> textParamUpgradeSpeed;
    engine::Ref<engine::Text> textParamUpgradeDamage;
    engine::Ref<engine::Text> textCoinUpgradeSpeed;
    engine::Ref<engine::Text> textCoinUpgradeDamage;
    engine::Ref<engine::GameObject> panelHand;
    // Level clear
    engine::Ref<engine::GameObject> panelComplete;
    engine::Ref<engine::Text> textScoreComplete;
    engine::Ref<engine::Text> textLevelComplete;
    // Continue offer
    engine::Ref<engine::GameObject> panelGameOver2;
    engine::Ref<engine::Text> textDelayGameOver2;
    engine::Ref<engine::Image> imageDelayGameOver2;
    // Game over and the new best
    engine::Ref<engine::GameObject> panelGameOver;
    engine::Ref<engine::Text> textPercentScoreOver;
    engine::Ref<engine::Text> textScoreOver;
    engine::Ref<engine::Text> textBestScoreOver;
    engine::Ref<engine::GameObject> panelBestScore;
    engine::Ref<engine::Text> textBestScore_BestScore;
    // The game-over panel's other-games row
    engine::Ref<engine::GameObject> ScrowviewOtherApp;
    engine::Ref<engine::GameObject> GeneratorOtherApp;
    // The server dialogs (on top of every screen)
    engine::Ref<engine::GameObject> dialogAds;
    engine::Ref<engine::GameObject> dialogPBM;
    // Pause and settings
    engine::Ref<engine::GameObject> panelPause;
    engine::Ref<engine::GameObject> panelSettings;
    engine::Ref<engine::Slider> sliderMusic;
    engine::Ref<engine::Slider> sliderEffect;
    // Menu: the timed gift (its button, or the countdown in its place) and the coin video,
    // with the points their flying coins leave from
    engine::Ref<engine::GameObject> buttonReward;
    engine::Ref<engine::GameObject> imageRewardHide;
    engine::Ref<engine::Text> textTimeReward;
    engine::Ref<engine::GameObject> positionGeneratorCoinHopQua;
    engine::Ref<engine::GameObject> positionGeneratorCoinBaseVideo;
    // The rate prompt
    engine::Ref<engine::GameObject> panelRate;
    engine::Ref<engine::Text> textRate;
    // The car shop
    engine::Ref<engine::GameObject> panelShop;
    engine::Ref<Scrollview> scrollview;
    engine::Ref<engine::GameObject> buttonPlay;
    engine::Ref<engine::GameObject> buttonBuyCoin;
    // Presentation only (nothing of the session points here): the first round's "hold and
    // drag" hint, the glow behind the fire-rate card, the upgrade price pills.
    engine::Ref<engine::GameObject> dragHint;
    engine::Ref<engine::GameObject> fireRateGlow;
    engine::Ref<engine::GameObject> priceUpgradeSpeed;
    engine::Ref<engine::GameObject> priceUpgradeDamage;
};

/// One card of the car shop: the car it stands for (the same template as the session's entry),
/// the car's name and the manifest name of its picture.
struct ShopCard {
    CarPrefab car;
    std::string name;
    std::string preview;
};

/// How the screens fit around the field.
struct ScreenLayout {
    /// Canvas units at the top of the screen taken by the HUD (the coin counter, the score,
    /// the pause button and the level progress under them).
    static constexpr float HUD_HEIGHT = 225;
    /// Canvas units at the bottom of the screen kept clear for the car (from the bottom edge to
    /// just above the car's turret).
    float reservedBottom = 300;
};

/// Builds the screens on a new canvas as "scene/screens.json" lays them out, the shop with one
/// card per entry of `cars` (in car order). Every button carries, as its operation, the name of
/// the public method it calls (one of ScreenOperations' tables, or the shop carousel's
/// GoToButton for the arrows and the cards, which this wires itself).
PlayScreens BuildPlayScreens(engine::World& world, const ScreenLayout& layout,
                             const std::vector<ShopCard>& cars = {});

/// The flying coin icon of the gift and the menu video: a coin picture that heads for the
/// coin counter at `speed` (ImageCoin).
engine::Template MakeImageCoinTemplate(float speed);

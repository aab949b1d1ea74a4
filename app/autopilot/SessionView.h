#pragma once
// What the autopilot reads of the session: which screens are up, the coins, the prices and the
// cars, and the field's walls. The one place the bot touches GameManager; it never changes it.
#include <string_view>

#include "engine/scene/GameObject.h"

class GameManager;

namespace engine {
class World;
}

namespace app::autopilot {

/// The panels and controls whose being shown the bot's choices depend on.
enum class Shown {
    Menu,          ///< the main menu
    Shop,          ///< the car shop
    Complete,      ///< the level-cleared panel
    GameOver,      ///< the game-over panel
    Continue,      ///< the continue offer (a video for another try)
    Rate,          ///< the rating request
    BestScore,     ///< the new best score
    Upgrades,      ///< the upgrade strip (fire rate, damage)
    SpeedDetail,   ///< the fire-rate upgrade opened
    DamageDetail,  ///< the damage upgrade opened
    PlayButton,    ///< the shop's button that drives the selected car
    BuyButton,     ///< the shop's button that buys the selected car
    GiftButton,    ///< the menu's gift
};

/// The two upgrades.
enum class Upgrade { FireRate, Damage };

/// A read-only view of the running session (GameManager::Instance()).
class SessionView {
  public:
    /// The session, or none (the loading scene).
    static const GameManager* Find();
    explicit SessionView(const GameManager& gm) : gm_(gm) {}

    /// A round runs and takes touches: play, not paused, no continue offer up.
    bool Playing() const;
    /// The round just cleared its level.
    bool Cleared() const;
    bool Paused() const;
    bool Is(Shown what) const;

    int Coins() const;
    int FireRate() const;
    int Damage() const;
    int Price(Upgrade u) const;
    /// The first car after the starting one that is not owned and the coins pay for (its index
    /// in the shop's cards), or -1.
    int AffordableCar() const;
    /// Before the first upgrade is opened, the first game over shows a hand pointing at it and
    /// keeps the menu closed.
    bool UpgradeHintPending() const;

    const engine::Ref<engine::GameObject>& LeftWall() const;
    const engine::Ref<engine::GameObject>& RightWall() const;
    engine::World& world() const;

  private:
    const GameManager& gm_;
};

}  // namespace app::autopilot

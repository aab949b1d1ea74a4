#pragma once

// What the screens show besides the session's own labels: the first round's hint, the cues of a
// refused press, the ball that ended the round, the coins flying to the counter and the prices
// the balance does not cover. Presentation only: nothing here changes a rule.
#include <functional>
#include <vector>

#include "engine/render/Color.h"
#include "engine/scene/GameObject.h"

namespace engine {
class Graphic;
class Image;
class Text;
}  // namespace engine
namespace UiMotion {
class Bounce;
class Glow;
class Shake;
}  // namespace UiMotion

/// The "hold and drag" hint of an install's first round: shown while the first game of the
/// install is in play (no best score stored yet) until the car is first steered, never again
/// in that launch. The hand slides to and fro along the car's path.
class DragHint : public engine::Component {
  public:
    /// What is shown and hidden (a child of this object, which stays active).
    engine::Ref<engine::GameObject> hint;
    /// The hand, moved `reach` canvas units either way along the path.
    engine::Ref<engine::GameObject> hand;
    float reach = 200;
    float period = 1.6f;  ///< seconds for one sweep there and back

    /// True once the car has been steered in this launch.
    bool touched() const { return touched_; }
    void Update() override;

  private:
    bool touched_ = false;
    float time_ = 0;
};

/// Shows why a press did nothing: the MENU refused before the first upgrade bounces the
/// pointing hand, shakes its caption and makes the fire-rate card glow; a purchase short of
/// coins shakes its price.
class RefusalCues : public engine::Component {
  public:
    engine::Ref<UiMotion::Bounce> hand;
    engine::Ref<UiMotion::Shake> handCaption;
    engine::Ref<UiMotion::Glow> fireRateGlow;
    engine::Ref<UiMotion::Shake> speedPrice;
    engine::Ref<UiMotion::Shake> damagePrice;
    engine::Ref<UiMotion::Shake> carPrice;

    /// Listens to the session's refusals (the session wakes after the screens are built).
    void Start() override;
};

/// Keeps the ball that ended the round in sight above the dimmed continue offer: its picture and
/// number drawn over the dim where the ball stands, in a pulsing red ring.
class CulpritMarker : public engine::Component {
  public:
    engine::Ref<engine::Image> ball;
    engine::Ref<engine::Image> ring;
    engine::Ref<engine::Text> number;

    /// True while it marks a ball.
    bool marking() const { return marking_; }
    void Update() override;

  private:
    bool marking_ = false;
    float time_ = 0;
};

/// Sends a coin icon from where the car picked a coin up to the coin counter (only a picture:
/// the coin was credited at the pickup). Listens to the session; builds the icons itself and
/// reuses those that have landed.
class CoinFlight;
class CoinFlights : public engine::Component {
  public:
    /// The coin counter's icon, where the flights end.
    engine::Ref<engine::GameObject> target;
    /// Share of the remaining way covered per second (unscaled time).
    float speed = 7;
    float size = 64;  ///< canvas units

    void Start() override;

  private:
    CoinFlight& FreeIcon();
};

/// One flying coin picture: heads for `target`, and hides itself on arrival (its owner reuses
/// it); removes itself when the target is gone.
class CoinFlight : public engine::Component {
  public:
    engine::Ref<engine::GameObject> target;
    float speed = 7;
    void Update() override;
};

/// The game-over panel's coin video, offered only while it would pay: its label shows the coins
/// the XCOIN reward would add ("+12 COINS"), and the button is hidden while that is 0 (no coins
/// gained in this game, or the video already used). Sits on the panel's window.
class CoinVideoOffer : public engine::Component {
  public:
    engine::Ref<engine::GameObject> button;
    engine::Ref<engine::Text> label;
    /// Told when the button is shown or hidden (the window closes up around it).
    std::function<void(bool)> onShown;

    void Update() override;

  private:
    int shownGain_ = -1;
};

/// Greys a price out while the balance does not cover it: the pill, its coin and its number
/// (the upgrade prices, read from the session every frame).
class PriceTag : public engine::Component {
  public:
    enum class Of { UpgradeSpeed, UpgradeDamage, Car };
    Of of = Of::UpgradeSpeed;

    /// True while the price looks disabled.
    bool disabled() const { return disabled_; }
    void Awake() override;
    void Update() override;

  private:
    struct Part {
        engine::Ref<engine::Graphic> graphic;
        engine::Color color;
    };
    std::vector<Part> parts_;
    bool disabled_ = false;
};

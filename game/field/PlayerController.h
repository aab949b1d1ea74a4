#pragma once
#include <memory>
#include <string_view>

#include "engine/scene/GameObject.h"
#include "engine/scene/Math.h"
#include "game/core/Singleton.h"

namespace engine {
class AudioSource;
struct Sprite;
}  // namespace engine
namespace sdk::skeleton {
class SkeletonAnimation;
}

class Gun;

/// The player's car: follows the first finger sideways (keeping its offset from it), fires
/// while the finger is down, turns its wheels as it moves, plays its skeletal animation while
/// firing, collects coins and ends the round when a ball touches it.
class PlayerController : public Singleton<PlayerController> {
  public:
    /// The animation played on track 0 while firing.
    static constexpr std::string_view FIRE_ANIMATION = "animation";
    /// How close the car's centre may come to either edge of the background, world units, at
    /// the least; a car drawn wider keeps all of itself on screen.
    static constexpr float EDGE_MARGIN = 0.3f;
    /// Bursts closer together than this (seconds) make a chain, whose sound climbs.
    static constexpr float CHAIN_SECONDS = 0.6f;
    /// The chain's clips: "ItemNo", then these, the last one repeating.
    static constexpr int CHAIN_CLIPS = 4;

    float offsetX = 0;
    bool isMouse = false;
    engine::Ref<engine::GameObject> wheel1;
    engine::Ref<engine::GameObject> wheel2;
    engine::Ref<::Gun> Gun;
    sdk::skeleton::SkeletonAnimation* skeAnim = nullptr;
    /// The sprite given to every bullet this car fires (a template setting).
    std::shared_ptr<engine::Sprite> spriteBullet;
    /// The car's price in coins (a template setting).
    float coinBuy = 0;
    /// Half the drawn width of the background, measured at creation.
    float sizeXBg = 3;
    engine::Vec3 positionDefault;
    engine::Ref<engine::AudioSource> audioSource;
    /// The ball that last touched the car in play (it ended the round).
    engine::Ref<engine::GameObject> culprit;
    /// Bursts in the current quick chain before the last one (0: the last stood alone).
    int burstChain = 0;
    /// How close the car's centre may come to either edge: EDGE_MARGIN, or half the car's
    /// drawn width when that is more.
    float edgeMargin = EDGE_MARGIN;

    /// Stops steering and firing and puts the car back at its start position.
    void ResetParam();
    /// Plays "ItemNo" on the car's own source (a ball burst); a burst soon after another plays
    /// the next higher of "ItemNo1" to "ItemNo4".
    void OnSoundBrak();
    /// Stops steering, firing and the animation, as lifting the finger does.
    void StopSteering();

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    std::string_view TypeName() const override { return "PlayerController"; }
    void DumpState(nlohmann::json& out) const override;

  private:
    float TouchWorldX() const;
    double lastBurst_ = -1e9;
    void CollectCoin(engine::GameObject& coinObj);
    void TurnWheel(const engine::Ref<engine::GameObject>& wheel, float degrees);
};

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
    /// How close the car may come to either edge of the background, world units.
    static constexpr float EDGE_MARGIN = 0.3f;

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

    /// Stops steering and firing and puts the car back at its start position.
    void ResetParam();
    /// Plays "ItemNo" on the car's own source (a ball burst).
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
    void CollectCoin(engine::GameObject& coinObj);
    void TurnWheel(const engine::Ref<engine::GameObject>& wheel, float degrees);
};

#pragma once
#include <memory>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class Rigidbody2D;
class SpriteRenderer;
struct Sprite;
}  // namespace engine

/// A coin dropped by a bursting smallest ball: takes a value and sprite from the level's coin
/// range and lies on the field for `timeDeactivateDefault` seconds unless the car collects it.
class Coin : public engine::Component {
  public:
    /// One sprite per coin-value index 0 to 3 (a scene setting).
    std::vector<std::shared_ptr<engine::Sprite>> spriteCoin;
    /// The coin's value in coins.
    int numberCoin = 1;
    /// Seconds the coin has been on the field.
    float timeDeactivate = 0;
    /// How long a coin stays on the field, seconds (a scene setting).
    float timeDeactivateDefault = 3;
    /// Value by coin-value index: 1, 2, 4, 8 (filled at creation).
    std::vector<int> listNumberCoin;
    /// The coin's rigid body; the dropping ball sets its velocity.
    engine::Rigidbody2D* rb = nullptr;

    /// Picks the coin's value and sprite from the level controller's coin range.
    void GetParam();

    void Awake() override;
    void Update() override;

  private:
    engine::SpriteRenderer* sr_ = nullptr;
};

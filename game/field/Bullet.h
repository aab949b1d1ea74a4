#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Math.h"

namespace engine {
class Rigidbody2D;
class SpriteRenderer;
}  // namespace engine

/// A pooled bullet: climbs at `speed` while drifting sideways at 1 unit per second until it has
/// moved by its shift, which spreads a volley. Moved by position in each physics step.
class Bullet : public engine::Component {
  public:
    /// Upward speed, units per second (a template setting).
    float speed = 12;
    /// Subtracted from a ball's number on contact.
    int damage = 1;
    /// The sideways shift in x; y and z are 0.
    engine::Vec3 pointChangeX;
    float startX = 0;
    engine::Vec3 positionChange;
    float Xmin = 0;
    float Xmax = 0;

    /// Fixes the drift range from the current position and `pointChangeX`.
    void GetPositionChange();
    /// Clears the shift.
    void ResetParam();
    engine::SpriteRenderer* spriteRenderer() const { return sr_; }
    engine::Rigidbody2D* body() const { return rb_; }

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

  private:
    engine::Rigidbody2D* rb_ = nullptr;
    engine::SpriteRenderer* sr_ = nullptr;
};

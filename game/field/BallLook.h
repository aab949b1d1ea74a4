#pragma once
#include <memory>

#include "engine/render/Color.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Math.h"

namespace engine {
class SpriteRenderer;
class TextMesh;
struct Sprite;
}  // namespace engine

/// How a ball shows what happens to it, without touching its body or its rules: a white flash
/// and a slight squash when a bullet hits it, its number popping as it ticks down, and its
/// number kept clear of its twin's while the two halves of a split still overlap. Frame time
/// (scaled), so a frozen field holds its pose.
class BallLook : public engine::Component {
  public:
    /// The flash lasts this long: four frames at 60 per second.
    static constexpr float FLASH_SECONDS = 4.0f / 60.0f;
    static constexpr float FLASH_ALPHA = 0.85f;
    static constexpr float SQUASH_SECONDS = 0.14f;
    /// At the squash's peak the ball is this share wider and as much flatter.
    static constexpr float SQUASH = 0.12f;
    static constexpr float POP_SECONDS = 0.2f;
    /// At the pop's peak the number is this share larger.
    static constexpr float POP = 0.4f;

    /// The ball's own sprite, and a white disc the ball's size over it.
    engine::Ref<engine::SpriteRenderer> body;
    engine::Ref<engine::SpriteRenderer> flash;
    /// The number's label (a child object).
    engine::Ref<engine::TextMesh> number;

    /// A bullet has hit: flash, squash, pop the number.
    void Hit();
    /// This ball and `twin` are the two halves of a split; `side` is −1 for the left one.
    void Split(BallLook& twin, float side);

    float FlashAlpha() const;
    /// The drawn size factor now (x, y): (1, 1) at rest.
    engine::Vec2 Squash() const;
    /// The number's size factor now: 1 at rest.
    float NumberScale() const;
    /// How far (world units, along x) the number is moved off the ball's centre now.
    float NumberShift() const { return shift_; }

    /// The colour in the middle of `sprite` (the ball's band colour); white without pixels.
    static engine::Color CentreColor(const engine::Sprite* sprite);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

  private:
    void Pose();
    static constexpr engine::Color FLASH_NUMBER_COLOR = engine::Color::Bytes(0x2B, 0x2D, 0x42);
    engine::Color numberColor_;
    bool numberColorKept_ = false;
    float sinceHit_ = 1e9f;
    float shift_ = 0;
    engine::Ref<BallLook> twin_;
    float side_ = 0;
};

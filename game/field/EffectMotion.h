#pragma once
#include "engine/render/Color.h"
#include "engine/scene/GameObject.h"

namespace engine {
class SpriteRenderer;
}

/// Animates a pooled effect over its lifetime: it grows from its size to `grow` times it
/// (fast at first, easing out) and, with `fade`, fades out. Frame time (scaled).
class EffectMotion : public engine::Component {
  public:
    float lifetime = 0.3f;
    float grow = 1;
    bool fade = false;

    /// Starts over in `color` at `size` (its local scale), for an effect just taken from the
    /// pool: a burst in the ball's colour and size.
    void Play(engine::Color color, float size);
    /// 0 when it starts, 1 at the end of its lifetime.
    float Progress() const;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

  private:
    void Pose();
    engine::SpriteRenderer* sr_ = nullptr;
    engine::Color baseColor_, color_;
    float baseSize_ = 1, size_ = 1;
    float time_ = 0;
};

#pragma once
#include <memory>

#include "engine/render/Color.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

/// Draws a sprite at its object's transform: size in world units = region pixels / ppu times
/// the lossy scale, placed by the sprite's pivot, rotated about z, tinted by `color`.
class SpriteRenderer : public Renderer {
  public:
    std::shared_ptr<Sprite> sprite;
    Color color;
    bool flipX = false;
    bool flipY = false;
    /// Multiplies the drawn size only (about the pivot), leaving the transform and whatever
    /// follows it (colliders, children) alone: squash and pop effects.
    Vec2 drawScale{1, 1};

    SpriteRenderer() = default;
    explicit SpriteRenderer(std::shared_ptr<Sprite> s, Color c = {})
        : sprite(std::move(s)), color(c) {}

    /// The drawn size in world units (sprite size × lossy scale, absolute); zero without a sprite.
    Vec2 Size() const;
    /// The sprite's own size in world units, unscaled (its bounds); zero without a sprite.
    Vec2 SpriteSize() const;

    void Draw(RenderContext& context, const Camera& camera) override;
};

}  // namespace engine

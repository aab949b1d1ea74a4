/*
 * Turns a sprite, its transform and the camera into one textured, rotated copy on the screen. Draw
 * works in pixels: it computes the size, folds negative scale into the flips, places the pivot and
 * culls before copying. Size and SpriteSize give world units and leave out drawScale.
 */
#include "engine/render/SpriteRenderer.h"

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/GameObject.h"

namespace engine {

Vec2 SpriteRenderer::SpriteSize() const {
    return sprite ? sprite->WorldSize() : Vec2{};
}

Vec2 SpriteRenderer::Size() const {
    Vec2 s = SpriteSize();
    Vec3 scale = transform().LossyScale();
    return {s.x * std::fabs(scale.x), s.y * std::fabs(scale.y)};
}

void SpriteRenderer::Draw(RenderContext& context, const Camera& camera) {
    if (!sprite || color.a <= 0) return;
    TextureSlice texture = context.TextureOf(sprite->picture);
    if (!texture) return;
    const Transform& t = transform();
    Vec3 scale = t.LossyScale();
    float ppwu = camera.PixelsPerUnit();
    float w = static_cast<float>(sprite->region.w) / sprite->ppu *
              std::fabs(scale.x * drawScale.x) * ppwu;
    float h = static_cast<float>(sprite->region.h) / sprite->ppu *
              std::fabs(scale.y * drawScale.y) * ppwu;
    if (w < 0.01f || h < 0.01f) return;
    // A negative scale mirrors the image, so it cancels a set flip: flipX with scale.x = -1 draws
    // unflipped.
    bool fx = flipX != (scale.x < 0), fy = flipY != (scale.y < 0);
    Vec3 p = camera.WorldToScreenPoint(DrawPosition());
    // Screen points count y up from the bottom, SDL counts it down from the top.
    float sx = p.x, sy = static_cast<float>(context.height()) - p.y;
    // Cheap cull: a circle around the pivot that holds the sprite at any rotation.
    float reach = w + h;
    if (sx + reach < 0 || sy + reach < 0 || sx - reach > static_cast<float>(context.width()) ||
        sy - reach > static_cast<float>(context.height()))
        return;
    // The pivot mirrors with the image, so the same image point stays on the position: pivot.x
    // 0.25 at w = 100 gives 25, or 75 when flipped. Vertically the plain case is the inverted one,
    // as pivot.y counts from the bottom and dst from the top.
    float px = (fx ? 1 - sprite->pivot.x : sprite->pivot.x) * w;
    float py = (fy ? sprite->pivot.y : 1 - sprite->pivot.y) * h;
    SDL_FRect dst{sx - px, sy - py, w, h};
    SDL_Rect src =
        texture.Of({sprite->region.x, sprite->region.y, sprite->region.w, sprite->region.h});
    int flip = (fx ? SDL_FLIP_HORIZONTAL : 0) | (fy ? SDL_FLIP_VERTICAL : 0);
    context.Copy(texture.texture, src, dst, -t.Rotation(), SDL_FPoint{px, py},
                 static_cast<SDL_RendererFlip>(flip), color);
}

}  // namespace engine

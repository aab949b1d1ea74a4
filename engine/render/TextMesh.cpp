/*
 * Draws one line of text as separate glyph copies centred on the object's position. Draw measures
 * the line at a whole pixel size, then walks the text again, laying glyph centres along the
 * rotated baseline direction and turning each glyph by the same angle, which looks like rotating
 * the whole line.
 */
#include "engine/render/TextMesh.h"

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Utf8.h"
#include "engine/scene/GameObject.h"

namespace engine {

void TextMesh::Draw(RenderContext& context, const Camera& camera) {
    if (text.empty() || color.a <= 0) return;
    Font* f = font ? font.get() : Font::Default().get();
    if (!f) return;
    const Transform& t = transform();
    Vec3 scale = t.LossyScale();
    float px = size * std::fabs(scale.y) * camera.PixelsPerUnit();
    if (px < 2) return;
    int pixelSize = static_cast<int>(std::lround(px));
    // Glyphs are rasterised for the vertical scale only; the horizontal difference is stretched
    // in, so scale (2, 1) doubles the widths.
    float stretchX = scale.y != 0 ? std::fabs(scale.x / scale.y) : 1.0f;
    // Two passes over the glyphs (width, then draw) keep this free of allocations.
    float total = 0;
    // NextCodepoint advances i, hence no increment in either loop.
    for (size_t i = 0; i < text.size();)
        total += static_cast<float>(context.Glyph(*f, pixelSize, NextCodepoint(text, i)).width) *
                 stretchX;
    Vec3 p = camera.WorldToScreenPoint(DrawPosition());
    float cx = p.x, cy = static_cast<float>(context.height()) - p.y;
    float angle = -t.Rotation();
    float rad = angle * kDeg2Rad, c = std::cos(rad), s = std::sin(rad);
    float along = -total * 0.5f;
    for (size_t i = 0; i < text.size();) {
        GlyphTexture g = context.Glyph(*f, pixelSize, NextCodepoint(text, i));
        float w = static_cast<float>(g.width) * stretchX, h = static_cast<float>(g.height);
        // Glyph widths 10 and 20 give total 30, a start at -15 and centres at -10 and 5.
        float mid = along + w * 0.5f;
        along += w;
        // Skipped only after along has moved, so a glyph without a texture still takes up its
        // width.
        if (!g.texture) continue;
        SDL_FRect dst{cx + mid * c - w * 0.5f, cy + mid * s - h * 0.5f, w, h};
        context.Copy(g.texture, g.Whole(), dst, angle, SDL_FPoint{w * 0.5f, h * 0.5f},
                     SDL_FLIP_NONE, color);
    }
}

}  // namespace engine

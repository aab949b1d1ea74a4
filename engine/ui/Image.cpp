/*
 * Turns an image's settings into draw calls on the UiDrawState it is handed. Draw picks the
 * sprite, finds its texture and rectangle, then branches on fill, slice borders and rotation to a
 * triangle fan, nine pieces or one rectangle. The helpers convert between rectangles in canvas
 * units with y up and sprite regions in pixels with y down.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderContext.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDraw.h"

namespace engine {
namespace {
// A sprite's ppu is its pixels per unit; on a canvas the unit is one canvas unit.
float CanvasUnitsPerPixel(const Sprite& s) {
    // A ppu of 2 makes a pixel 0.5 units wide; zero or less falls back to one unit per pixel
    // instead of dividing by zero.
    return s.ppu > 0 ? 1.0f / s.ppu : 1.0f;
}

// The result is centred in `r`: a 50x50 sprite in a 200x100 rect has aspect 1, so the width drops
// to 100 and x moves right by 50. An empty region or rect has no usable aspect, so `r` comes back
// unchanged.
UiRect FitAspect(const UiRect& r, const Sprite& s) {
    if (s.region.w <= 0 || s.region.h <= 0 || r.width <= 0 || r.height <= 0) return r;
    float aspect = static_cast<float>(s.region.w) / static_cast<float>(s.region.h);
    UiRect out = r;
    if (r.width / r.height > aspect) {
        out.width = r.height * aspect;
        out.x = r.x + (r.width - out.width) * 0.5f;
    } else {
        out.height = r.width / aspect;
        out.y = r.y + (r.height - out.height) * 0.5f;
    }
    return out;
}

SDL_Rect SubRegion(const PixelRect& region, const UiRect& whole, const UiRect& part) {
    // `part` of `whole` in local units ↔ the same share of the region's pixels (y flips).
    float u0 = (part.x - whole.x) / whole.width, u1 = (part.xMax() - whole.x) / whole.width;
    float v0 = (whole.yMax() - part.yMax()) / whole.height,
          v1 = (whole.yMax() - part.y) / whole.height;
    const auto w = static_cast<float>(region.w), h = static_cast<float>(region.h);
    // Both edges are rounded, not the width, so parts that meet share a pixel boundary. With
    // region.x 10 and region.w 64, the left quarter spans 10 to 26.
    int x0 = region.x + static_cast<int>(std::lround(u0 * w)),
        x1 = region.x + static_cast<int>(std::lround(u1 * w));
    int y0 = region.y + static_cast<int>(std::lround(v0 * h)),
        y1 = region.y + static_cast<int>(std::lround(v1 * h));
    // A sliver that rounds to no pixels still samples one.
    return {x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
}
}  // namespace

// Measures `sprite` even while overrideSprite is set. The value is a sizeDelta, so it is the whole
// size only when the anchors coincide.
void Image::SetNativeSize() {
    if (!sprite) return;
    float k = CanvasUnitsPerPixel(*sprite);
    rectTransform().SetSizeDelta(
        {static_cast<float>(sprite->region.w) * k, static_cast<float>(sprite->region.h) * k});
}

void Image::Draw(UiDrawState& state) {
    Color c = DrawColor();
    if (c.a <= 0) return;
    const std::shared_ptr<Sprite>& shown =
        overrideSprite ? overrideSprite : (sprite ? sprite : Sprites::White());
    if (!shown) return;
    TextureSlice tex = state.context->TextureOf(shown->picture);
    if (!tex) return;
    UiRect r = rectTransform().rect();
    // Fitting comes before filling, so fillAmount measures the fitted picture without its margins.
    if (preserveAspect) r = FitAspect(r, *shown);
    UiXform xf = UiXform::Of(transform());
    const PixelRect& reg = shown->region;
    SDL_Rect full = tex.Of({reg.x, reg.y, reg.w, reg.h});
    if (type == Type::Filled && fillMethod == FillMethod::Radial360) {
        RadialFillFan(r, fillAmount, fillOrigin, fillClockwise, state.polygon);
        state.DrawFan(tex.texture, state.polygon, r, full, tex.textureWidth, tex.textureHeight, xf,
                      c);
    } else if (type == Type::Filled && shown->IsSliced() && xf.rotation == 0) {
        // A sliced bar keeps its rounded ends: draw it whole, clipped to the filled part.
        UiRect part = HorizontalFillRect(r, fillAmount, fillFromLeft);
        // The clip is an axis-aligned pixel rectangle with y down, hence the rotation check above
        // and the flip by the height below. Min and max keep the corners ordered under a negative
        // scale.
        Vec2 a = xf.Apply({part.x, part.y}), b = xf.Apply({part.xMax(), part.yMax()});
        float h = static_cast<float>(state.context->height());
        int x0 = static_cast<int>(std::round(std::min(a.x, b.x))),
            x1 = static_cast<int>(std::round(std::max(a.x, b.x)));
        int y0 = static_cast<int>(std::round(h - std::max(a.y, b.y))),
            y1 = static_cast<int>(std::round(h - std::min(a.y, b.y)));
        if (part.width > 0)
            state.WithinClip({x0, y0, x1 - x0, y1 - y0}, [&] { DrawSliced(state, *shown, r, xf); });
    } else if (type == Type::Filled) {
        UiRect part = HorizontalFillRect(r, fillAmount, fillFromLeft);
        if (part.width > 0)
            state.DrawLocalRect(tex.texture, tex.Of(SubRegion(reg, r, part)), part, xf, c);
    } else if (shown->IsSliced()) {
        DrawSliced(state, *shown, r, xf);
    } else {
        state.DrawLocalRect(tex.texture, full, r, xf, c);
    }
}

void Image::DrawSliced(UiDrawState& state, const Sprite& s, const UiRect& r, const UiXform& xf) {
    TextureSlice tex = state.context->TextureOf(s.picture);
    float k = CanvasUnitsPerPixel(s);
    float bl = s.border.left * k, br = s.border.right * k, bt = s.border.top * k,
          bb = s.border.bottom * k;
    // A rect smaller than its borders shrinks them in proportion.
    float sx = bl + br > r.width ? r.width / (bl + br) : 1,
          sy = bt + bb > r.height ? r.height / (bt + bb) : 1;
    // With borders of 20 and 20 in a width of 30, sx is 0.75: each becomes 15 and the middle
    // column, left with no width, is skipped in the loop.
    bl *= sx, br *= sx, bt *= sy, bb *= sy;
    float xs[4] = {r.x, r.x + bl, r.xMax() - br, r.xMax()};
    float ys[4] = {r.y, r.y + bb, r.yMax() - bt, r.yMax()};
    const PixelRect& g = s.region;
    int l = static_cast<int>(s.border.left), rt = static_cast<int>(s.border.right);
    int t = static_cast<int>(s.border.top), b = static_cast<int>(s.border.bottom);
    int us[4] = {g.x, g.x + l, g.x + g.w - rt, g.x + g.w};
    // Row 0 is the bottom of the rect, so its source runs from vs[1] down to vs[0].
    int vs[4] = {g.y + g.h, g.y + g.h - b, g.y + t, g.y};  // from the bottom row up
    Color c = DrawColor();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            UiRect piece{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
            SDL_Rect src{us[col], vs[row + 1], us[col + 1] - us[col], vs[row] - vs[row + 1]};
            if (piece.width <= 0 || piece.height <= 0) continue;
            // Borders that meet leave no middle in the picture: stretch the pixel where they meet.
            if (src.w <= 0) src = {std::min(src.x, g.x + g.w - 1), src.y, 1, src.h};
            if (src.h <= 0) src = {src.x, std::min(src.y, g.y + g.h - 1), src.w, 1};
            state.DrawLocalRect(tex.texture, tex.Of(src), piece, xf, c);
        }
}

}  // namespace engine

/*
 * Draws a label from a texture rendered at the canvas's pixel size. Draw converts the texture's
 * size back to canvas units, shrinks it if asked, aligns it in the rectangle, and then draws
 * shadow, outline and body in that order, so the body ends up on top.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/render/Font.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDraw.h"

namespace engine {
namespace {
// Column and Row rely on the enum listing three columns per row: LowerCenter is 7, so column 1 and
// row 2.
int Column(TextAnchor a) {
    return static_cast<int>(a) % 3;
}
int Row(TextAnchor a) {
    return static_cast<int>(a) / 3;
}  // 0 upper, 1 middle, 2 lower

UiRect Placed(const UiRect& r, float w, float h, TextAnchor a) {
    float x = Column(a) == 0 ? r.x : Column(a) == 1 ? r.center().x - w * 0.5f : r.xMax() - w;
    float y = Row(a) == 0 ? r.yMax() - h : Row(a) == 1 ? r.center().y - h * 0.5f : r.y;
    return {x, y, w, h};
}
}  // namespace

void Text::Draw(UiDrawState& state) {
    Color c = DrawColor();
    if (text.empty() || c.a <= 0) return;
    Font* f = font ? font.get() : Font::Default().get();
    if (!f) return;
    // Rendered at the canvas's pixel size; any further scale of the object is applied when
    // drawing, so a carousel card that shrinks does not re-render its label every frame.
    float k = state.canvasScale;
    int px = static_cast<int>(std::lround(fontSize * k));
    if (px < 1) return;
    UiRect r = rectTransform().rect();
    int wrapPx = wrap ? static_cast<int>(r.width * k) : 0;
    // A thin outline never rounds away: width 0.3 at scale 1 still gives 1 pixel.
    int outlinePx =
        outlineWidth > 0 ? std::max(1, static_cast<int>(std::lround(outlineWidth * k))) : 0;
    TextTexture body = state.context->Text(*f, px, 0, wrapPx, Column(alignment), text);
    if (!body.texture) return;
    float w = static_cast<float>(body.width) / k, h = static_cast<float>(body.height) / k;
    // One factor scales both directions, which keeps the letter shapes: a text 300 wide in a
    // rectangle of 200 is drawn at two thirds of its width and height.
    float fit = shrinkToFit && w > r.width && r.width > 0 ? r.width / w : 1;
    UiRect place = Placed(r, w * fit, h * fit, alignment);
    UiXform xf = UiXform::Of(transform());
    SDL_Rect src = body.Whole();
    // The shadow and outline alphas are multiplied by the text's own alpha, so the whole label
    // fades together.
    if (!(shadowOffset == Vec2{}) && shadowColor.a > 0) {
        UiRect s{place.x + shadowOffset.x, place.y + shadowOffset.y, place.width, place.height};
        state.DrawLocalRect(body.texture, src, s, xf, shadowColor.WithAlpha(shadowColor.a * c.a));
    }
    if (outlinePx > 0 && outlineColor.a > 0) {
        TextTexture outline =
            state.context->Text(*f, px, outlinePx, wrapPx, Column(alignment), text);
        // The outline starts its own thickness to the left of and below the body: 3 pixels at
        // scale 1.5 and fit 1 is 2 units.
        float o = static_cast<float>(outlinePx) / k * fit;
        UiRect ro{place.x - o, place.y - o, static_cast<float>(outline.width) / k * fit,
                  static_cast<float>(outline.height) / k * fit};
        state.DrawLocalRect(outline.texture, outline.Whole(), ro, xf,
                            outlineColor.WithAlpha(outlineColor.a * c.a));
    }
    state.DrawLocalRect(body.texture, src, place, xf, c);
}

}  // namespace engine

/*
 * Turns UI shapes, given in local units with y up, into SDL draws with y down. A UiXform is taken
 * from a Transform with its sine and cosine ready. DrawLocalRect uses it to place an upright
 * rectangle and leaves the turning to SDL, while DrawFan maps every point itself and submits
 * triangles. Both read the height from `context`, so it must be set before either is called.
 */
#include "engine/ui/UiDraw.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderContext.h"
#include "engine/scene/Transform.h"

namespace engine {

UiXform UiXform::Of(const Transform& t) {
    UiXform x;
    x.origin = t.Position().xy();
    Vec3 s = t.LossyScale();
    x.sx = s.x;
    x.sy = s.y;
    x.rotation = t.Rotation();
    float r = x.rotation * kDeg2Rad;
    x.c = std::cos(r);
    x.s = std::sin(r);
    return x;
}

void SetRendererClip(RenderContext& context, bool clipped, const SDL_Rect& clip) {
    context.SetClip(clipped ? &clip : nullptr);
}

void UiDrawState::DrawLocalRect(SDL_Texture* texture, const SDL_Rect& src, const UiRect& local,
                                const UiXform& xf, Color color) {
    if (!texture || local.width <= 0 || local.height <= 0) return;
    float h = static_cast<float>(context->height());
    // The rectangle unrotated (mirrored by negative scales), then rotated about the pivot.
    float x0 = xf.origin.x + local.x * xf.sx, x1 = xf.origin.x + local.xMax() * xf.sx;
    float y0 = xf.origin.y + local.y * xf.sy, y1 = xf.origin.y + local.yMax() * xf.sy;
    float left = std::min(x0, x1), right = std::max(x0, x1);
    // Flipping y swaps the edges: with h = 600 and y from 100 to 150, top is 450 and bottom is
    // 500.
    float top = h - std::max(y0, y1), bottom = h - std::min(y0, y1);
    if (xf.rotation == 0) {
        // Whole-pixel edges: pieces that share an edge (9-slice) meet without a seam.
        left = std::round(left), right = std::round(right), top = std::round(top),
        bottom = std::round(bottom);
    }
    SDL_FRect dst{left, top, right - left, bottom - top};
    // Rounding can close a thin piece: edges 10.1 and 10.4 both become 10, and the zero width is
    // dropped here.
    if (dst.w < 0.01f || dst.h < 0.01f) return;
    int flip = (xf.sx < 0 ? SDL_FLIP_HORIZONTAL : 0) | (xf.sy < 0 ? SDL_FLIP_VERTICAL : 0);
    // SDL takes the pivot relative to the corner of `dst` and turns clockwise, hence the
    // subtraction here and the negated angle below.
    SDL_FPoint center{xf.origin.x - left, (h - xf.origin.y) - top};
    context->Copy(texture, src, dst, -xf.rotation, center, static_cast<SDL_RendererFlip>(flip),
                  color);
}

void UiDrawState::DrawFan(SDL_Texture* texture, const std::vector<Vec2>& fan, const UiRect& uvRect,
                          const SDL_Rect& src, int texW, int texH, const UiXform& xf, Color color) {
    // A flat `uvRect` would divide by zero in `vertex`.
    if (fan.size() < 3 || uvRect.width <= 0 || uvRect.height <= 0) return;
    float h = static_cast<float>(context->height());
    SDL_Color c{ColorByte(color.r), ColorByte(color.g), ColorByte(color.b), ColorByte(color.a)};
    auto vertex = [&](Vec2 local) {
        Vec2 p = xf.Apply(local);
        float u = (local.x - uvRect.x) / uvRect.width, v = (local.y - uvRect.y) / uvRect.height;
        float tu =
            (static_cast<float>(src.x) + u * static_cast<float>(src.w)) / static_cast<float>(texW);
        // Local y grows upward but texture rows grow downward, so v = 0 lands on the bottom edge
        // of `src`.
        float tv = (static_cast<float>(src.y) + (1 - v) * static_cast<float>(src.h)) /
                   static_cast<float>(texH);
        return SDL_Vertex{SDL_FPoint{p.x, h - p.y}, c, SDL_FPoint{tu, tv}};
    };
    vertices.clear();
    // Five points give the triangles (0,1,2), (0,2,3) and (0,3,4). The last rim point is not
    // joined to the first, so a closed shape must repeat it.
    for (size_t i = 1; i + 1 < fan.size(); ++i) {
        vertices.push_back(vertex(fan[0]));
        vertices.push_back(vertex(fan[i]));
        vertices.push_back(vertex(fan[i + 1]));
    }
    static const std::vector<int> noIndices;
    context->Geometry(texture, vertices, noIndices);
}

}  // namespace engine

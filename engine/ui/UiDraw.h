#pragma once
#include <SDL.h>

#include <vector>

#include "engine/render/Color.h"
#include "engine/scene/Math.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class RenderContext;
class Transform;

/// Maps a UI object's local units to screen pixels (y up): scale, then rotate, then move.
struct UiXform {
    Vec2 origin;
    float sx = 1, sy = 1;
    float rotation = 0;  ///< degrees, counter-clockwise
    float c = 1, s = 0;

    static UiXform Of(const Transform& t);
    Vec2 Apply(Vec2 local) const {
        Vec2 p{local.x * sx, local.y * sy};
        return {origin.x + p.x * c - p.y * s, origin.y + p.x * s + p.y * c};
    }
};

/// What the UI pass carries while it draws one canvas (backend side).
struct UiDrawState {
    RenderContext* context = nullptr;
    float canvasScale = 1;             ///< pixels per canvas unit
    std::vector<SDL_Vertex> vertices;  // reused between draws
    std::vector<Vec2> polygon;
    bool clipped = false;  ///< the renderer clips to `clip` now
    SDL_Rect clip{};

    /// Clips to `rect` within the current clip while `draw` runs, then restores the clip.
    template <class F>
    void WithinClip(SDL_Rect rect, F&& draw);

    /// Draws `src` of `texture` into the local rectangle `local` of `xf`, tinted.
    void DrawLocalRect(SDL_Texture* texture, const SDL_Rect& src, const UiRect& local,
                       const UiXform& xf, Color color);
    /// Draws a triangle fan (first point the centre) of local points, textured by mapping the
    /// local rectangle `uvRect` onto `src` of a `texW` × `texH` texture.
    void DrawFan(SDL_Texture* texture, const std::vector<Vec2>& fan, const UiRect& uvRect,
                 const SDL_Rect& src, int texW, int texH, const UiXform& xf, Color color);
};

void SetRendererClip(RenderContext& context, bool clipped, const SDL_Rect& clip);

template <class F>
void UiDrawState::WithinClip(SDL_Rect rect, F&& draw) {
    SDL_Rect inner = rect;
    if (clipped && !SDL_IntersectRect(&rect, &clip, &inner)) return;
    if (inner.w <= 0 || inner.h <= 0) return;
    SetRendererClip(*context, true, inner);
    draw();
    SetRendererClip(*context, clipped, clip);
}

}  // namespace engine

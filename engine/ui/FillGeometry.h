#pragma once
#include <vector>

#include "engine/scene/Math.h"
#include "engine/ui/RectTransform.h"

namespace engine {

/// Where a radial fill starts.
enum class FillOrigin360 { Bottom, Right, Top, Left };

/// The part of `rect` shown by a radial fill of `amount` (0..1) that starts at `origin` and
/// sweeps clockwise or not, as a triangle fan: the centre first, then points on the edge in
/// sweep order. The sweep is measured in the rectangle's normalised square, so 0.125 reaches a
/// corner at any aspect. Empty for an amount of 0 or less.
void RadialFillFan(const UiRect& rect, float amount, FillOrigin360 origin, bool clockwise,
                   std::vector<Vec2>& out);

/// The part of `rect` shown by a horizontal fill of `amount` (0..1) from the left or the right.
UiRect HorizontalFillRect(const UiRect& rect, float amount, bool fromLeft);

/// The area of a polygon (absolute), for checks.
float PolygonArea(const std::vector<Vec2>& points);

}  // namespace engine

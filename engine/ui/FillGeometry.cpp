#include "engine/ui/FillGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {
namespace {
float StartAngle(FillOrigin360 origin) {
    switch (origin) {
        case FillOrigin360::Right:
            return 0;
        case FillOrigin360::Top:
            return 90;
        case FillOrigin360::Left:
            return 180;
        case FillOrigin360::Bottom:
            return 270;
    }
    return 90;
}

// A point on the edge of the square [-1, 1]² in direction `degrees`.
Vec2 SquareEdge(float degrees) {
    float r = degrees * kDeg2Rad;
    Vec2 d{std::cos(r), std::sin(r)};
    // Exact axes keep the fan's points on the edges the sweep starts from.
    if (std::fabs(d.x) < 1e-5f) d.x = 0;
    if (std::fabs(d.y) < 1e-5f) d.y = 0;
    float m = std::max(std::fabs(d.x), std::fabs(d.y));
    return d / m;
}

float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360 : a;
}
}  // namespace

void RadialFillFan(const UiRect& rect, float amount, FillOrigin360 origin, bool clockwise,
                   std::vector<Vec2>& out) {
    out.clear();
    amount = Clamp(amount, 0, 1);
    if (amount <= 0) return;
    float start = StartAngle(origin), sweep = amount * 360;
    float dir = clockwise ? -1.0f : 1.0f;
    Vec2 c = rect.center();
    Vec2 half{rect.width * 0.5f, rect.height * 0.5f};
    auto toRect = [&](Vec2 square) {
        return Vec2{c.x + square.x * half.x, c.y + square.y * half.y};
    };
    out.push_back(c);
    out.push_back(toRect(SquareEdge(start)));
    // Corners inside the sweep, ordered by how far along the sweep they lie.
    float along[4];
    int n = 0;
    for (float corner : {45.0f, 135.0f, 225.0f, 315.0f}) {
        float d = Wrap360((corner - start) * dir);
        if (d > 0 && d < sweep) along[n++] = d;
    }
    // At most four corners: an insertion sort (std::sort on a tiny array trips GCC's bounds
    // warning).
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && along[j - 1] > along[j]; --j) std::swap(along[j - 1], along[j]);
    for (int i = 0; i < n; ++i) out.push_back(toRect(SquareEdge(start + dir * along[i])));
    out.push_back(toRect(SquareEdge(start + dir * sweep)));
}

UiRect HorizontalFillRect(const UiRect& rect, float amount, bool fromLeft) {
    amount = Clamp(amount, 0, 1);
    UiRect r = rect;
    r.width = rect.width * amount;
    if (!fromLeft) r.x = rect.xMax() - r.width;
    return r;
}

float PolygonArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec2& u = p[i];
        const Vec2& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return std::fabs(a) * 0.5f;
}

}  // namespace engine

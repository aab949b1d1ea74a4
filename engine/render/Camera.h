#pragma once
#include "engine/render/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Math.h"

namespace engine {

/// An orthographic camera looking down −z at the world. Its transform's position is the
/// centre of the view; `orthographicSize` is half the view's height in world units; the view's
/// width follows the screen's aspect. Screen points are pixels of the game area, origin at the
/// bottom left (as engine::Input reports touches).
class Camera : public Component {
  public:
    float orthographicSize = 5;
    Color backgroundColor{0.1f, 0.1f, 0.12f, 1};

    /// The first active, enabled camera in creation order; nullptr when there is none.
    static Camera* main();

    /// World point → screen pixels (z of the result is the point's z).
    Vec3 WorldToScreenPoint(Vec3 world) const;
    /// Screen pixels → world point on the plane z = `screen.z`.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    /// Screen pixels per world unit at the current screen height.
    float PixelsPerUnit() const;
    /// Half the view's width in world units at the current screen aspect.
    float HalfWidth() const;

    Camera();
    ~Camera() override;
};

}  // namespace engine

#pragma once
#include <cstdint>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Math.h"

namespace engine {

class Camera;
class RenderContext;
class RenderSystem;

/// Something drawn in the world through the main camera. Renderers are drawn back to front:
/// by `sortingLayer` (lower first: a higher layer lies over every renderer of the lower ones,
/// whatever their depth), then larger world z first; equal z by `sortingOrder` (lower first),
/// then by creation order.
class Renderer : public Component {
  public:
    int sortingLayer = 0;
    int sortingOrder = 0;

    Renderer();
    ~Renderer() override;
    /// Creation order among renderers (ties in depth are drawn in this order).
    uint64_t serial() const { return serial_; }
    /// True when the renderer would be drawn now (active, enabled, not being destroyed).
    bool IsVisible() const;

    /// Draws the renderer (backend side).
    virtual void Draw(RenderContext& context, const Camera& camera) = 0;

    /// Every live renderer (any state), in no particular order.
    static const std::vector<Renderer*>& All();
    /// Fills `out` with the renderers to draw now, in drawing order (reuses its storage).
    static void CollectDrawOrder(std::vector<Renderer*>& out);

  protected:
    /// World position to draw at: the transform's, shifted by the frame's body interpolation.
    Vec3 DrawPosition() const;

  private:
    friend class RenderSystem;
    Vec2 drawOffset_;  // set by the render system before each Draw; the transform is left alone
    uint64_t serial_;
    size_t index_;
};

}  // namespace engine

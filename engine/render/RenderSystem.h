#pragma once
#include <cstddef>
#include <vector>

#include "engine/scene/Math.h"

namespace engine {

class GameObject;
class RenderContext;
class Renderer;
class World;

/// Draws a frame of the world into a render context: clear to the main camera's background,
/// the world's renderers back to front through the main camera, then the UI canvases on top.
/// Reuses its storage, so a steady frame allocates nothing.
///
/// With interpolation on, what sits on an object carrying a Rigidbody2D (or under one) is drawn
/// `physicsAlpha` of the way from the body's place before the last physics step to its place
/// after it, so bodies move smoothly when frames come faster than steps. Only the drawing moves;
/// transforms stay as they are. Off (the default) draws exact positions, bit for bit.
class RenderSystem {
  public:
    /// Draws `world` (the current one) into `context`, which must be sized to the game area;
    /// `physicsAlpha` (0..1, see Engine::physicsAlpha) counts only with interpolation on.
    void DrawFrame(RenderContext& context, World& world, float physicsAlpha = 1.0f);
    /// Turns drawing bodies between steps on or off.
    void SetInterpolation(bool on) { interpolation_ = on; }
    bool interpolation() const { return interpolation_; }
    /// The world position renderers on `object` are drawn at for `physicsAlpha` (0..1).
    Vec3 DrawPositionOf(const GameObject& object, float physicsAlpha) const;
    /// Renderers drawn by the last frame.
    size_t lastDrawCount() const { return lastDrawCount_; }

  private:
    std::vector<Renderer*> order_;
    Vec2 OffsetOf(const GameObject& object, float physicsAlpha) const;

    size_t lastDrawCount_ = 0;
    int framesSinceTrim_ = 0;
    bool interpolation_ = false;
};

}  // namespace engine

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
/// the world's renderers back to front through the main camera, then the overlay (the
/// interface's canvases) on top. Reuses its storage, so a steady frame allocates nothing.
///
/// With interpolation on, what sits on an object carrying a Rigidbody2D (or under one) is drawn
/// `physicsAlpha` of the way from the body's place before the last physics step to its place
/// after it, so bodies move smoothly when frames come faster than steps. Only the drawing moves;
/// transforms stay as they are. Off (the default) draws exact positions, bit for bit.
class RenderSystem {
  public:
    /// What is drawn over the world, the interface's canvases: laid out for the current screen
    /// size, and drawn into a context. The interface installs it when its first canvas is made;
    /// without one, nothing is drawn over the world.
    struct Overlay {
        void (*layout)() = nullptr;
        void (*draw)(RenderContext& context) = nullptr;
    };
    /// Installs what every render system draws over the world (one for the program).
    static void SetOverlay(Overlay overlay);
    /// Lays out the overlay for the current screen size (an offscreen target of another size).
    static void LayoutOverlay();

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

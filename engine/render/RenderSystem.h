#pragma once
#include <cstddef>
#include <vector>

namespace engine {

class RenderContext;
class Renderer;
class World;

/// Draws a frame of the world into a render context: clear to the main camera's background,
/// the world's renderers back to front through the main camera, then the UI canvases on top.
/// Reuses its storage, so a steady frame allocates nothing.
class RenderSystem {
public:
    /// Draws `world` (the current one) into `context`, which must be sized to the game area.
    void DrawFrame(RenderContext& context, World& world);
    /// Renderers drawn by the last frame.
    size_t lastDrawCount() const { return lastDrawCount_; }

private:
    std::vector<Renderer*> order_;
    size_t lastDrawCount_ = 0;
    int framesSinceTrim_ = 0;
};

}  // namespace engine

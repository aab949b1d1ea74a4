#pragma once
#include <filesystem>
#include <memory>

#include "engine/image/Picture.h"

namespace engine {

class RenderContext;
class World;

/// Draws frames without a window: SDL's software renderer into a surface of a fixed size, with
/// its own texture and text caches (kept between frames). During a draw the screen size is the
/// target's size, so the UI is laid out for it.
class OffscreenTarget {
  public:
    /// A target of `width` × `height` pixels; nullptr and a log line on failure. With `pack`
    /// its context packs textures into atlas pages as the window's does on OpenGL (the same
    /// pixels; for checking that it draws the same).
    static std::unique_ptr<OffscreenTarget> Create(int width, int height, bool pack = false);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    int width() const;
    int height() const;
    /// The context drawn with (its caches), for tests and benchmarks.
    RenderContext& context();
    /// Draws `world` into the target.
    void Draw(World& world);
    /// Draws `world` and returns a copy of the pixels; nullptr on failure.
    std::shared_ptr<Picture> Capture(World& world);
    /// Draws `world` and writes the frame as a PNG; false (and a log line) on failure.
    bool WritePng(World& world, const std::filesystem::path& file);

  private:
    struct Impl;
    explicit OffscreenTarget(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

/// Draws one frame of `world` offscreen at `width` × `height` and writes it as a PNG file;
/// false (and a log line) when it cannot.
bool RenderOffscreenPng(World& world, int width, int height, const std::filesystem::path& file);

}  // namespace engine

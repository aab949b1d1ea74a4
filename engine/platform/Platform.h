#pragma once
#include <memory>

namespace engine {

class Picture;
class World;

/// What a backend gives the loop: OS events into the input model, the frame's duration, a way
/// to tell that the app is in the background, and drawing. Two implementations: SDL2 (a window)
/// and headless (no window; draws offscreen only when a screenshot is asked for).
class Platform {
  public:
    virtual ~Platform() = default;
    /// Reads pending OS events (touches, mouse, keys, window); returns false when the app must
    /// quit.
    virtual bool PumpEvents() = 0;
    /// True while the app is in the background (window minimized): the loop runs no frames.
    virtual bool Paused() const { return false; }
    /// Seconds the next frame covers (headless: the fixed frame time).
    virtual double FrameSeconds() = 0;
    /// Draws the current frame of `world`.
    virtual void Draw(World& world) = 0;
    /// Blocks briefly while paused, so a minimized app does not spin.
    virtual void WaitWhilePaused() {}
    /// The frame of `world` as drawn on the screen (the game area at its own pixel size);
    /// nullptr when the backend cannot read it back.
    virtual std::shared_ptr<Picture> CaptureFrame(World& world) {
        (void)world;
        return nullptr;
    }

    /// The backend the running engine draws with, or nullptr (set by the loop).
    static Platform* Current();
    static void SetCurrent(Platform* platform);
};

}  // namespace engine

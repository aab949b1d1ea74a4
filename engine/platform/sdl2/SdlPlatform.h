#pragma once
#include <memory>
#include <string>

#include "engine/platform/Platform.h"
#include "engine/scene/Math.h"

union SDL_Event;

namespace engine {

class RenderContext;

/// Settings of the desktop window.
struct SdlSettings {
    std::string title = "Vormix";
    int width = 540;  ///< the window's first size in window units (portrait 9:16)
    int height = 960;
    bool fullscreen = false;
    bool vsync = true;  ///< wait for the display: vsync, or pacing where the driver ignores it
    /// Draws physics bodies between their last two steps (smooth on displays faster than the
    /// step rate); screenshots still draw exact positions.
    bool interpolate = true;
    /// The shapes the game fills in full, as width : height: from the tallest phone to a
    /// tablet. A drawable outside that range gets bars beside (or above and below) the game.
    int tallestW = 9, tallestH = 22;
    int widestW = 3, widestH = 4;
};

/// Where the game's area lies in the window's drawable: the largest rectangle of the game's
/// aspect (or range of aspects), centred (bars on the other sides).
struct Letterbox {
    int x = 0, y = 0, width = 0, height = 0;  ///< drawable pixels, origin top left

    /// The area for a drawable of `drawableW` × `drawableH` and an aspect of `aspectW` : `aspectH`.
    static Letterbox Fit(int drawableW, int drawableH, int aspectW, int aspectH);
    /// The whole drawable while its shape lies between `tallestW` : `tallestH` and `widestW` :
    /// `widestH`; otherwise the largest rectangle of the nearer of the two.
    static Letterbox Fill(int drawableW, int drawableH, int tallestW, int tallestH, int widestW,
                          int widestH);
    /// A drawable pixel (origin top left) → game pixels (origin bottom left), clamped to the area
    /// when `clamp`; `inside` tells whether it lay in the area.
    Vec2 ToGame(Vec2 drawable, bool clamp, bool* inside = nullptr) const;
};

/// The desktop backend: an SDL2 window (resizable, high-DPI aware; the game fills the window's
/// first shape, from a tall phone's to a tablet's, with bars beyond, and keeps it on resizes), an
/// accelerated renderer with vsync when there is one (else SDL's software one), the real frame
/// time. The mouse acts as one finger (id 0); touch screens work too. F11 or Alt+Enter toggles
/// fullscreen; Esc and the back key post AppEvents::PostBack; focus changes post
/// AppEvents::PostFocus (and lift every finger); a minimized window pauses the loop.
class SdlPlatform : public Platform {
  public:
    /// Opens the window (SDL video, SDL_image, SDL_ttf); nullptr and a log line on failure.
    static std::unique_ptr<SdlPlatform> Create(const SdlSettings& settings = {});
    ~SdlPlatform() override;

    bool PumpEvents() override;
    bool Paused() const override { return minimized_; }
    double FrameSeconds() override;
    void Draw(World& world) override;
    void WaitWhilePaused() override;
    std::shared_ptr<Picture> CaptureFrame(World& world) override;

    /// Enters fullscreen (the desktop's size) or leaves it; leaving always gives the window
    /// back the size and place it had before.
    void ToggleFullscreen();
    /// Whether the window is fullscreen now.
    bool fullscreen() const { return fullscreen_; }
    /// A window's place and size in window units.
    struct WindowRect {
        int x = 0, y = 0, width = 0, height = 0;
    };
    /// The window's place and size now.
    WindowRect windowRect() const;
    /// The game area in the drawable now (of the first area's shape).
    Letterbox area() const { return area_; }
    /// True when the renderer is an accelerated one.
    bool accelerated() const { return accelerated_; }
    /// SDL's name of the renderer in use ("opengl", "software", ...).
    std::string rendererName() const;
    /// The context drawn with (its caches and counters), for tests and benchmarks.
    const RenderContext* context() const;
    /// Frames drawn and presented so far. A frame that would show exactly what the window
    /// shows already is not drawn (nor counted); a window event (exposure, resize, ...) has the
    /// next one drawn in full.
    uint64_t framesPresented() const;

  private:
    struct Impl;
    explicit SdlPlatform(std::unique_ptr<Impl> impl, const SdlSettings& settings);
    void UpdateArea();
    SafeInsets SafeInsetsInArea(int drawableW, int drawableH) const;
    // One handler per kind of event.
    void HandleEvent(const SDL_Event& e);
    void OnMouseDown(const SDL_Event& e);
    void OnMouseMotion(const SDL_Event& e);
    void OnMouseUp(const SDL_Event& e);
    void OnFinger(const SDL_Event& e);
    void OnKeyDown(const SDL_Event& e);
    void OnWindowEvent(const SDL_Event& e);
    void OnDeviceReset();
    void OnShown();
    void OnFocusLost();
    Vec2 WindowToGame(float x, float y, bool clamp, bool* inside) const;

    std::unique_ptr<Impl> impl_;
    SdlSettings settings_;
    Letterbox area_;
    Letterbox shape_;  // the first area: the shape the game was laid out for
    bool minimized_ = false;
    bool quit_ = false;
    bool mouseDown_ = false;
    bool accelerated_ = false;
    bool fullscreen_ = false;
    WindowRect windowed_;  // where the window was before it went fullscreen
    uint64_t lastCounter_ = 0;
};

}  // namespace engine

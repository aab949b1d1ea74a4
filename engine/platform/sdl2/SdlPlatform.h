#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/Platform.h"
#include "engine/render/Screen.h"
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
    /// Sizes the window to fit the display's usable area (WindowPlacement::Fit), keeping the
    /// aspect of `width` × `height`, instead of opening it at that size (in the browser the page
    /// sizes the canvas either way).
    bool fitToDisplay = false;
    /// The window's class (X11) and app id (Wayland), which desktops match with the menu entry
    /// of the same name; empty: SDL's default (the program's name).
    std::string appId = {};
    /// A picture (PNG) for the window's icon; empty: none. One log line when it does not load.
    std::filesystem::path icon = {};
    /// The shapes the game fills in full, as width : height: from the tallest phone to a
    /// tablet. A drawable outside that range gets bars beside (or above and below) the game.
    int tallestW = 9, tallestH = 22;
    int widestW = 3, widestH = 4;
};

/// Where a new window goes on a display: its place and size in window units.
struct WindowPlacement {
    int x = 0, y = 0, width = 0, height = 0;

    /// Room kept above and below the window, for a title bar and the window's frame.
    static constexpr int FRAME_ROOM = 40;
    /// Room kept left and right of the window.
    static constexpr int SIDE_ROOM = 16;
    /// The smallest height Fit gives (on a display smaller than that it overflows).
    static constexpr int MIN_HEIGHT = 160;

    /// The largest window of aspect `aspectW` : `aspectH` that fits the usable area (the
    /// display without its panels and docks) with the frame's room around it, centred on it.
    static WindowPlacement Fit(const WindowPlacement& usable, int aspectW, int aspectH);
    /// A window of exactly `width` × `height`, centred on the usable area; one larger than the
    /// area starts at its top left (below the frame's room), so its title bar stays on screen.
    static WindowPlacement Centre(const WindowPlacement& usable, int width, int height);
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
/// time. The mouse acts as one finger (id 0); touch screens work too. The keys make one more
/// finger (KEY_FINGER): Left/Right or A/D hold it down and move it sideways at KEY_SPEED while
/// held, Space holds it down still; it lifts when the last of them is released. It goes down
/// below the game's area (x in the middle), so it never presses a control, and it may go up to
/// half a screen past either side, so a car that follows it relatively can cross the whole
/// field. F11 or Alt+Enter toggles fullscreen; Esc and the back key post AppEvents::PostBack, P
/// posts AppEvents::PostPause; focus changes post AppEvents::PostFocus (and lift every finger);
/// a minimized window pauses the loop.
class SdlPlatform : public Platform {
  public:
    /// The keyboard's finger id.
    static constexpr int KEY_FINGER = -1;
    /// How fast the keys move their finger, in screen widths per second (unscaled time).
    static constexpr float KEY_SPEED = 1.0f;

    /// Why no window can be opened here, or nullopt: no SDL_VIDEODRIVER chosen and neither
    /// DISPLAY nor WAYLAND_DISPLAY set (SDL would otherwise pick a driver that shows nothing).
    static std::optional<std::string> DisplayMissing();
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
    /// SDL's name of the video driver in use ("x11", "wayland", "offscreen", "dummy", ...).
    static std::string videoDriver();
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
    void OnKeyUp(const SDL_Event& e);
    /// Puts the keys' finger down, moves it or lifts it, after the keys held now.
    void MoveKeyFinger();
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
    unsigned keysHeld_ = 0;  // one bit per key that holds the keys' finger down
    bool keyFingerDown_ = false;
    Vec2 keyFinger_;
    bool accelerated_ = false;
    bool fullscreen_ = false;
    WindowRect windowed_;  // where the window was before it went fullscreen
    uint64_t lastCounter_ = 0;
};

}  // namespace engine

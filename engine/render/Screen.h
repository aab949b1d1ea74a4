#pragma once

namespace engine {

/// The part of the screen that nothing of the device covers (a notch, rounded corners, a home
/// bar): the pixels lost at each edge of the game's area.
struct SafeInsets {
    int left = 0, top = 0, right = 0, bottom = 0;
};

/// The screen (the game's area of the window drawable) size in pixels, set by the backend.
/// The game is laid out for portrait 9:16 (`REFERENCE_WIDTH` x `REFERENCE_HEIGHT`); a screen of
/// another shape shows more world along its longer side, with the same play field.
class Screen {
  public:
    static constexpr int REFERENCE_WIDTH = 9;
    static constexpr int REFERENCE_HEIGHT = 16;

    static int Width();
    static int Height();
    static void SetSize(int width, int height);
    /// The device's safe insets in the game's area (all zero where the device has none).
    static SafeInsets Safe();
    static void SetSafe(SafeInsets insets);
    /// Counts changes of the size or the insets, so a layout can tell that it is stale.
    static unsigned Generation();
};

}  // namespace engine

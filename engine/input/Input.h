#pragma once
#include <array>
#include <cstdint>

#include "engine/scene/Math.h"

namespace engine {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen. `position` is in screen pixels with the origin at the bottom left.
struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;
    Vec2 deltaPosition;
};

/// The touch model the game reads: how many fingers are down and each one's phase and
/// position. The backend (or an automation script) reports raw finger events; the engine turns
/// them into phases once per frame: a finger that went down is Began, one that moved is Moved,
/// one held still is Stationary, one lifted is Ended for exactly one frame.
class Input {
  public:
    static constexpr int MAX_TOUCHES = 5;

    /// Number of touches this frame (including those that ended this frame).
    static int TouchCount();
    /// The touch at `index` (0 .. TouchCount() - 1); asserts on a bad index.
    static const Touch& GetTouch(int index);

    // Backend and script side (raw events between frames).
    static void FingerDown(int fingerId, Vec2 position);
    static void FingerMove(int fingerId, Vec2 position);
    static void FingerUp(int fingerId, Vec2 position);
    /// Lifts every finger (focus lost).
    static void CancelAll();
    /// Computes this frame's phases from the raw events since the last frame.
    static void BeginFrame();
    static void Reset();
};

}  // namespace engine

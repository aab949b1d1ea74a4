#pragma once
#include <functional>

namespace engine {

/// What the app hears from its host beyond touches: the back key (Esc on the desktop, the
/// phone's back button), the pause key (P on the desktop), and focus going and coming back.
/// Backends post; the game installs handlers (called at once, between frames while the backend
/// reads its events) or polls ConsumeBack() once per frame.
class AppEvents {
  public:
    /// Called on each back press (the game closes its topmost dismissable panel).
    static void SetBackHandler(std::function<void()> handler);
    /// Called on each press of the pause key (the game pauses, or resumes from its pause panel).
    static void SetPauseHandler(std::function<void()> handler);
    /// Called when the app loses focus (the game opens its pause panel).
    static void SetFocusLostHandler(std::function<void()> handler);
    /// Called when focus comes back.
    static void SetFocusGainedHandler(std::function<void()> handler);

    /// True (once) when a back press arrived since the last call.
    static bool ConsumeBack();
    /// Back presses received since start (automation and tests).
    static int BackCount();
    static bool HasFocus();

    // Backend side.
    static void PostBack();
    static void PostPause();
    static void PostFocus(bool focused);
    /// Clears handlers and counts (a new engine or test).
    static void Reset();
};

}  // namespace engine

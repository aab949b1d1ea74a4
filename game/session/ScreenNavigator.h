#pragma once
#include <functional>
#include <string_view>
#include <vector>

#include "engine/scene/GameObject.h"
#include "game/core/Singleton.h"

/// The play scene's answer to the back key (Esc on the desktop, the phone's back button), the
/// pause key (P on the desktop) and the app losing focus. Back closes the topmost shown
/// dismissable panel; with none shown during play it pauses. The pause key pauses, and resumes
/// from the pause panel. Losing focus during play pauses. The session refuses a pause outside
/// play, over the continue offer and over its other panels. It also shows the pause button
/// only while a pause would be accepted.
class ScreenNavigator : public Singleton<ScreenNavigator> {
  public:
    /// A panel the back key may close, and how it closes.
    struct Dismissable {
        engine::Ref<engine::GameObject> panel;
        std::function<void()> close;
    };
    /// Back-closable panels, bottom to top: the last shown one is closed first.
    std::vector<Dismissable> panels;
    /// The play screen's pause button, shown only while play runs unpaused and unobstructed.
    engine::Ref<engine::GameObject> buttonPause;
    /// Panels over which the pause button is hidden (they stop or cover play).
    std::vector<engine::Ref<engine::GameObject>> blockingPanels;

    /// The back key: closes the topmost shown dismissable panel, else pauses during play.
    /// Returns true when it did something.
    bool OnBack();
    /// The pause key (P): pauses during play where a pause is accepted; while paused, resumes
    /// when the pause panel is the topmost one shown. Returns true when it did something.
    bool OnPauseKey();
    /// Focus lost: pauses during play (refused where the session refuses it). Returns true when
    /// it paused.
    bool OnFocusLost();

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    std::string_view TypeName() const override { return "ScreenNavigator"; }

  private:
    bool PauseAllowedNow() const;
    /// The topmost dismissable panel shown, or nullptr.
    const Dismissable* TopShown() const;
    bool installed_ = false;
};

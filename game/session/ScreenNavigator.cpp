/*
 * Routes the back key, the pause key and focus loss to panels or to the session's pause, and keeps
 * the pause button in step with whether a pause is allowed. Start installs the handlers and
 * OnDestroy clears them. PauseAllowedNow is the one test shared by the pausing paths and the
 * button, while TopShown decides which panel a key may close.
 */
#include "game/session/ScreenNavigator.h"

#include "engine/platform/AppEvents.h"
#include "game/core/Screens.h"
#include "game/session/GameManager.h"

namespace {
bool Shown(const engine::Ref<engine::GameObject>& o) {
    return o && o->activeInHierarchy();
}
}  // namespace

void ScreenNavigator::Start() {
    // Handlers are static slots that outlive this scene: they reach the navigator through a
    // handle, which reads as absent once the scene is gone.
    engine::Ref<ScreenNavigator> self(this);
    engine::AppEvents::SetBackHandler([self] {
        if (auto* n = self.Get()) n->OnBack();
    });
    engine::AppEvents::SetPauseHandler([self] {
        if (auto* n = self.Get()) n->OnPauseKey();
    });
    engine::AppEvents::SetFocusLostHandler([self] {
        if (auto* n = self.Get()) n->OnFocusLost();
    });
    installed_ = true;
    // Sets the button at once instead of waiting for the next frame's update.
    Update();
}

void ScreenNavigator::OnDestroy() {
    // A navigator destroyed before its Start ran must not clear handlers it never installed.
    if (!installed_) return;
    engine::AppEvents::SetBackHandler(nullptr);
    engine::AppEvents::SetPauseHandler(nullptr);
    engine::AppEvents::SetFocusLostHandler(nullptr);
}

bool ScreenNavigator::OnBack() {
    // A shown panel uses up the key even when it has no close function, so back does not pause the
    // game beneath it.
    if (const Dismissable* top = TopShown()) {
        if (top->close) top->close();
        return true;
    }
    if (!PauseAllowedNow()) return false;
    auto* gm = GameManager::Instance();
    return gm && gm->Pause();
}

bool ScreenNavigator::OnPauseKey() {
    auto* gm = GameManager::Instance();
    if (!gm) return false;
    if (!gm->isPause) return OnFocusLost();
    // Paused: the key resumes only from the pause panel itself, not from a panel opened over it.
    const Dismissable* top = TopShown();
    if (!top || top->panel.Get() != gm->panelPause.Get()) return false;
    if (top->close) top->close();
    return true;
}

const ScreenNavigator::Dismissable* ScreenNavigator::TopShown() const {
    for (auto it = panels.rbegin(); it != panels.rend(); ++it)
        if (Shown(it->panel)) return &*it;
    return nullptr;
}

bool ScreenNavigator::OnFocusLost() {
    if (!PauseAllowedNow()) return false;
    auto* gm = GameManager::Instance();
    return gm && gm->Pause();
}

bool ScreenNavigator::PauseAllowedNow() const {
    auto* gm = GameManager::Instance();
    if (!gm || gm->gameState != GameState::Play || gm->isPause) return false;
    for (const auto& p : blockingPanels)
        if (Shown(p)) return false;
    return true;
}

void ScreenNavigator::Update() {
    engine::GameObject* button = buttonPause.Get();
    if (!button) return;
    bool want = PauseAllowedNow();
    // Switched only when the state differs, which spares a ShowScreen call on every frame.
    if (button->activeSelf() != want) ShowScreen(buttonPause, want);
}

/*
 * Keeps handlers, back-press counts and the focus flag in one shared State. The Post calls run the
 * matching handler on the caller's stack, after any state change. Nothing is queued for a handler
 * installed later, though back presses can still be polled.
 */
#include "engine/platform/AppEvents.h"

namespace engine {
namespace {
struct State {
    std::function<void()> onBack, onPause, onFocusLost, onFocusGained;
    int backs = 0;
    int unconsumed = 0;
    bool focused = true;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

void AppEvents::SetBackHandler(std::function<void()> handler) {
    S().onBack = std::move(handler);
}
void AppEvents::SetPauseHandler(std::function<void()> handler) {
    S().onPause = std::move(handler);
}
void AppEvents::SetFocusLostHandler(std::function<void()> handler) {
    S().onFocusLost = std::move(handler);
}
void AppEvents::SetFocusGainedHandler(std::function<void()> handler) {
    S().onFocusGained = std::move(handler);
}

bool AppEvents::ConsumeBack() {
    if (S().unconsumed == 0) return false;
    // Presses collapse: after three PostBack calls this returns true once, then false.
    S().unconsumed = 0;
    return true;
}

int AppEvents::BackCount() {
    return S().backs;
}
bool AppEvents::HasFocus() {
    return S().focused;
}

void AppEvents::PostBack() {
    ++S().backs;
    // Counted even when a handler runs, so ConsumeBack still reports a handled press.
    ++S().unconsumed;
    if (S().onBack) S().onBack();
}

void AppEvents::PostPause() {
    if (S().onPause) S().onPause();
}

void AppEvents::PostFocus(bool focused) {
    // Repeats run no handler; focused starts true, so an initial gain is silent.
    if (focused == S().focused) return;
    S().focused = focused;
    auto& handler = focused ? S().onFocusGained : S().onFocusLost;
    if (handler) handler();
}

void AppEvents::Reset() {
    S() = State{};
}

}  // namespace engine

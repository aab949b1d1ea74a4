#pragma once
// The browser side of the platform layer (the WebAssembly build only). The SDL2 backend does
// the rest there: SDL's emscripten port turns touches into fingers, follows the canvas's CSS
// size at the device pixel ratio, and reports a hidden tab as a hidden window.
#ifdef __EMSCRIPTEN__

#include <string>

namespace engine::web {

/// Hooks the page once the window exists: a hidden tab also counts as focus loss (and a shown
/// one as focus coming back, unless the browser reports focus itself), sound starts at the
/// first touch or key as browsers require, and the data folder is written to IndexedDB when
/// the tab is hidden or closed.
void Install();
/// Starts writing the data folder (mounted by the page on IndexedDB) out to the browser's
/// storage. Writes do not overlap: one asked for while another runs starts when it ends, so
/// the last state always lands.
void PersistData();
/// Opens an http or https `url` in a new browser tab (the page itself keeps running).
void OpenLink(const std::string& url);
/// The page's safe-area insets (`env(safe-area-inset-*)`) in CSS pixels.
struct SafeInsetsCss {
    float left = 0, top = 0, right = 0, bottom = 0;
};
SafeInsetsCss ReadSafeInsets();
/// Writes to IndexedDB started by PersistData that have finished (tests and the page).
int PersistedCount();

}  // namespace engine::web

#endif

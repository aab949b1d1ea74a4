#pragma once
// What the program asks of the host it runs in beyond the window: the desktop's answers are
// nothing to do (engine/platform/desktop/Host.cpp), the browser page's are its own
// (engine/platform/web/Host.cpp, through WebHost).

namespace engine::host {

/// Hooks the host once the window exists (the page: focus from tab visibility, sound started
/// at the first touch, the data folder written out when the tab is hidden).
void Attach();
/// The saved data changed: the page writes its data folder out to the browser's storage; on
/// the desktop it is on disk already.
void DataChanged();
/// True when the host stops calling the app while it is hidden (the page), so the app must not
/// block waiting to be shown again.
bool StopsCallingWhileHidden();

}  // namespace engine::host

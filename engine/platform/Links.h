#pragma once
#include <string>

namespace engine {

/// Hands `url` (an http or https link, see IsWebUrl) to the system to show. On the desktop it
/// goes to the desktop's opener (xdg-open, the link its one argument, no shell), which is
/// reaped when it exits; in the browser build it opens in a new tab. A missing opener is
/// logged; nothing waits for the page.
void OpenLinkOutside(const std::string& url);

}  // namespace engine

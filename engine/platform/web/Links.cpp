/*
 * Passes links unchanged to the page's `window.open`, which targets a new tab.
 */
#include "engine/platform/Links.h"
#include "engine/platform/web/WebHost.h"

namespace engine {

void OpenLinkOutside(const std::string& url) {
    web::OpenLink(url);
}

}  // namespace engine

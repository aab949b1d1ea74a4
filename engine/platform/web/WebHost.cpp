#ifdef __EMSCRIPTEN__
#include "engine/platform/web/WebHost.h"

#include <SDL.h>
#include <emscripten.h>

#include "engine/platform/AppEvents.h"

// clang-format off
// Browsers keep an audio context silent until the page is touched; SDL keeps its own.
EM_JS(void, vormix_hook_page, (), {
    var resume = function() {
        var sdl = Module['SDL2'];
        if (sdl && sdl.audioContext && sdl.audioContext.state !== 'running')
            sdl.audioContext.resume();
    };
    ['touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function(type) {
        document.addEventListener(type, resume, {capture: true, passive: true});
    });
    window.addEventListener('pagehide', function() { Module['_vormix_persist_data'](); });
});

// One write to IndexedDB at a time; a request during one runs again after it.
EM_JS(void, vormix_sync_data, (), {
    var state = Module['vormixPersist'] = Module['vormixPersist'] || {running: false, again: false, done: 0};
    var run = function() {
        state.running = true;
        state.again = false;
        FS.syncfs(false, function(error) {
            if (error) console.warn('vormix: the data folder was not saved: ' + error);
            state.done++;
            state.running = false;
            if (state.again) run();
        });
    };
    if (state.running) state.again = true; else run();
});

EM_JS(void, vormix_open_link, (const char* url), {
    window.open(UTF8ToString(url), '_blank', 'noopener');
});

EM_JS(int, vormix_synced_count, (), {
    return Module['vormixPersist'] ? Module['vormixPersist'].done : 0;
});
// clang-format on

namespace engine::web {
namespace {

bool focusTakenByHiding = false;

int WatchEvent(void*, SDL_Event* e) {
    if (e->type != SDL_WINDOWEVENT) return 0;
    switch (e->window.event) {
        case SDL_WINDOWEVENT_HIDDEN:
            // The SDL backend pauses the loop; the game also hears it as focus loss (its pause
            // panel), which a browser does not always report when only the tab changes.
            if (AppEvents::HasFocus()) {
                focusTakenByHiding = true;
                AppEvents::PostFocus(false);
            }
            PersistData();
            break;
        case SDL_WINDOWEVENT_SHOWN:
            if (focusTakenByHiding && !AppEvents::HasFocus()) AppEvents::PostFocus(true);
            focusTakenByHiding = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focusTakenByHiding = false;
            break;
        default:
            break;
    }
    return 0;
}

}  // namespace

void Install() {
    SDL_AddEventWatch(WatchEvent, nullptr);
    vormix_hook_page();
}

void PersistData() {
    vormix_sync_data();
}

void OpenLink(const std::string& url) {
    vormix_open_link(url.c_str());
}

int PersistedCount() {
    return vormix_synced_count();
}

}  // namespace engine::web

extern "C" EMSCRIPTEN_KEEPALIVE void vormix_persist_data() {
    engine::web::PersistData();
}
#endif

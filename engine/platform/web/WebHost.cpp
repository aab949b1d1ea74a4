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

// The page's safe-area insets (CSS pixels; left, top, right, bottom), read from a probe that
// is padded by env(safe-area-inset-*) and read again only when the viewport changes.
EM_JS(void, vormix_safe_insets, (int* out), {
    var s = Module['vormixSafe'];
    if (!s) {
        s = Module['vormixSafe'] = {stale: true, probe: document.createElement('div'), px: [0, 0, 0, 0]};
        s.probe.style.cssText = 'position:fixed;visibility:hidden;pointer-events:none;' +
            'padding:env(safe-area-inset-top) env(safe-area-inset-right) ' +
            'env(safe-area-inset-bottom) env(safe-area-inset-left)';
        document.body.appendChild(s.probe);
        var stale = function() { s.stale = true; };
        window.addEventListener('resize', stale);
        window.addEventListener('orientationchange', stale);
    }
    if (s.stale) {
        var style = getComputedStyle(s.probe);
        s.px = [style.paddingLeft, style.paddingTop, style.paddingRight, style.paddingBottom]
            .map(function(v) { return parseFloat(v) || 0; });
        s.stale = false;
    }
    for (var i = 0; i < 4; i++) HEAPF32[(out >> 2) + i] = s.px[i];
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

SafeInsetsCss ReadSafeInsets() {
    float px[4] = {0, 0, 0, 0};
    vormix_safe_insets(reinterpret_cast<int*>(px));
    return {px[0], px[1], px[2], px[3]};
}

int PersistedCount() {
    return vormix_synced_count();
}

}  // namespace engine::web

extern "C" EMSCRIPTEN_KEEPALIVE void vormix_persist_data() {
    engine::web::PersistData();
}
#endif

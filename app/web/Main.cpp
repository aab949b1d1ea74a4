// The browser build's entry: the page owns the loop and reads the run's progress and state.
#include <emscripten.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/App.h"
#include "app/automation/StateDump.h"
#include "engine/loop/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"

namespace app {

using nlohmann::json;

namespace {
App* browserApp = nullptr;

void RunBrowserFrame(void* running) {
    auto* app = static_cast<App*>(running);
    bool more = app->Iterate();
    // The page reads how far the game got: frames run, and when each scene first drew.
    static std::string lastScene;
    const std::string& scene = app->engine().world().activeSceneName();
    if (scene != lastScene) {
        lastScene = scene;
        EM_ASM(
            {
                (Module['vormixSceneTimes'] = Module['vormixSceneTimes'] || {})[UTF8ToString($0)] =
                    performance.now();
            },
            scene.c_str());
    }
    EM_ASM({ Module['vormixFrames'] = $0; }, static_cast<int>(app->framesRun()));
    if (more) return;
    browserApp = nullptr;
    app->Quit();
    emscripten_cancel_main_loop();
}
}  // namespace

// What --dump-state writes, for the page and its tests: the run's public state and the stored
// preferences. Empty while no run is going.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vormix_state_json() {
    static std::string text;
    text.clear();
    if (browserApp && browserApp->framesRun() > 0) {
        json dump = BuildStateDump(browserApp->engine().world(), engine::Prefs::Current());
        dump["run"] = {{"frame", engine::Time::FrameCount()},
                       {"scene", browserApp->engine().world().activeSceneName()}};
        text = dump.dump(-1, ' ', false, json::error_handler_t::replace);
    }
    return text.c_str();
}

// The browser owns the loop: each animation frame calls one Iterate. The app lives as long as
// the page, so it is never destroyed.
int Main(int argc, const char* const* argv, AppSetup setup) {
    auto* app = new App(std::move(setup));
    int status = app->Init(argc, argv);
    if (status != App::CONTINUE) return status;
    browserApp = app;
    emscripten_set_main_loop_arg(RunBrowserFrame, app, 0, 1);
    return 0;
}

}  // namespace app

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
#include "engine/ui/UI.h"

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

// Where the shown control bound to `operation` (its `index`-th) stands, for the page's tests to
// touch it as a player would: "[x, y]" in canvas pixels from the bottom left, or "" when a tap
// there would not click it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vormix_control_at(const char* operation, int index) {
    static std::string text;
    text.clear();
    engine::Vec2 at;
    if (browserApp && browserApp->framesRun() > 0 &&
        engine::UI::Locate(operation ? operation : "", index, &at).clicked)
        text = json::array({at.x, at.y}).dump();
    return text.c_str();
}

namespace {
// The game starts in stages, one per animation frame, before its first frame runs.
void StartBrowserApp(void* starting) {
    auto* app = static_cast<App*>(starting);
    int status = app->InitStep();
    if (status == App::PENDING) return;
    emscripten_cancel_main_loop();
    if (status != App::CONTINUE) return;
    browserApp = app;
    emscripten_set_main_loop_arg(RunBrowserFrame, app, 0, 0);
}
}  // namespace

// The browser owns the loop: each animation frame calls one Iterate. The app lives as long as
// the page, so it is never destroyed.
int Main(int argc, const char* const* argv, AppSetup setup) {
    auto* app = new App(std::move(setup));
    int status = app->Begin(argc, argv);
    if (status != App::PENDING) return status;
    emscripten_set_main_loop_arg(StartBrowserApp, app, 0, 1);
    return 0;
}

}  // namespace app

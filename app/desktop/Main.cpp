// The desktop build's entry: the loop runs here until the game ends or a signal stops it.
#include <csignal>

#include "app/App.h"

namespace app {

int Main(int argc, const char* const* argv, AppSetup setup) {
    // Installed first, so a stop asked for while the game starts up still ends it cleanly.
    auto onSignal = [](int) { App::RequestStop(); };
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    App app(std::move(setup));
    int status = app.Init(argc, argv);
    if (status != App::CONTINUE) return status;
    while (app.Iterate()) {
    }
    return app.Quit();
}

}  // namespace app

// The idle menu: one headless frame of the real game standing on its menu (goal: at most 60 k
// instructions, see bench/instructions), and the time from starting the program to its first
// menu frame (goal: under 100 ms with a warm cache and an existing data folder).
#include <benchmark/benchmark.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/App.h"
#include "engine/core/Log.h"
#include "game/scenes/Scenes.h"

#include "bench/support/Callgrind.h"
#include "tests/support/Spawn.h"

namespace {
namespace fs = std::filesystem;

// The loading scene hands over to the menu after this many frames.
constexpr int FIRST_MENU_FRAME = 22;

fs::path DataFolder(const char* name) {
    fs::path dir = fs::temp_directory_path() / name;
    fs::create_directories(dir);
    return dir;
}

void BM_IdleMenuFrame(benchmark::State& state) {
    engine::LogCapture quiet;
    app::AppSetup setup;
    setup.registerScenes = GameScenes::Register;
    setup.firstScene = std::string(GameScenes::SCENE_LOADING);
    setup.fallbackAssets = VORMIX_BENCH_ASSETS;
    fs::path data = DataFolder("vormix_bench_menu");
    app::App game(setup);
    if (game.Init({"--headless", "--seed", "1", "--data-dir", data.string(), "--assets",
                   VORMIX_BENCH_ASSETS}) != app::App::CONTINUE) {
        state.SkipWithError("the game did not start");
        return;
    }
    for (int i = 0; i < 120; ++i) game.Iterate();  // loaded, on the menu, settled
    {
        benchcg::CallgrindScope counted(state);
        for ([[maybe_unused]] auto _ : state) game.Iterate();
    }
    game.Quit();
}
BENCHMARK(BM_IdleMenuFrame)->Unit(benchmark::kMicrosecond);

// Wall time of `vormix --headless --frames 22`: start, load, first menu frame, exit.
void BM_StartToFirstMenuFrame(benchmark::State& state) {
    fs::path data = DataFolder("vormix_bench_start");
    std::vector<std::string> args{VORMIX_BENCH_BINARY,
                                  "--headless",
                                  "--seed",
                                  "1",
                                  "--frames",
                                  std::to_string(FIRST_MENU_FRAME),
                                  "--data-dir",
                                  data.string(),
                                  "--assets",
                                  VORMIX_BENCH_ASSETS};
    auto run = [&] {
        const pid_t pid = testsupport::Spawn(args);
        if (pid < 0) return false;
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    if (!run()) {  // the first run creates the data folder and warms the file cache
        state.SkipWithError("the program failed");
        return;
    }
    for ([[maybe_unused]] auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        run();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_StartToFirstMenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

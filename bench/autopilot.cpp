// A headless frame of the real game played by the autopilot from a fresh install, after its
// first minute (gift taken, rounds under way): what a bot-played frame costs on average over
// the rounds and screens it meets. The demo bot looks at the field every frame, so its
// planning is most of the difference to a frame nobody plays (bench/instructions counts it).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/App.h"
#include "engine/core/Log.h"
#include "game/scenes/Scenes.h"

#include "bench/support/Callgrind.h"

namespace {
namespace fs = std::filesystem;

constexpr int WARM_UP_FRAMES = 3600;  // one minute of game time

void BotFrames(benchmark::State& state, const char* style) {
    engine::LogCapture quiet;
    app::AppSetup setup;
    setup.registerScenes = GameScenes::Register;
    setup.firstScene = std::string(GameScenes::SCENE_LOADING);
    setup.fallbackAssets = VORMIX_BENCH_ASSETS;
    // One folder per process: the game locks its data folder, so two runs at once would clash.
    fs::path data =
        fs::temp_directory_path() / ("vormix_bench_autopilot_" + std::to_string(getpid()));
    fs::remove_all(data);  // a fresh install each time, so every run plays the same game
    fs::create_directories(data);
    app::App game(setup);
    if (game.Init({"--headless", style, "--seed", "3", "--data-dir", data.string(), "--assets",
                   VORMIX_BENCH_ASSETS}) != app::App::CONTINUE) {
        state.SkipWithError("the game did not start");
        return;
    }
    for (int i = 0; i < WARM_UP_FRAMES; ++i) game.Iterate();
    {
        benchcg::CallgrindScope counted(state);
        for (auto _ : state) game.Iterate();
    }
    game.Quit();
    fs::remove_all(data);
}

void BM_DemoBotFrame(benchmark::State& state) {
    BotFrames(state, "--autoplay");
}
BENCHMARK(BM_DemoBotFrame)->Unit(benchmark::kMicrosecond);

void BM_NewcomerBotFrame(benchmark::State& state) {
    BotFrames(state, "--autoplay-human");
}
BENCHMARK(BM_NewcomerBotFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

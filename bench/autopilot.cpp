// A headless frame of the real game played by the autopilot from a fresh install, after its
// first minute (gift taken, rounds under way): what a bot-played frame costs on average over
// the rounds and screens it meets. The demo bot looks at the field every frame, so its
// planning is most of the difference to a frame nobody plays (bench/instructions counts it).
// And a frame of the heaviest field (the level 400 row, fire rate 200, damage 500) with the bot
// at the wheel instead of a sweeping finger: the bot's own cost where the field is fullest.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/App.h"
#include "app/autopilot/Autopilot.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "game/field/ObjectGenerator.h"
#include "game/scenes/Scenes.h"
#include "game/session/GameManager.h"

#include "bench/support/Callgrind.h"
#include "bench/support/HeavyField.h"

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
        for ([[maybe_unused]] auto _ : state) game.Iterate();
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

// The heaviest field's play scene, the car steered by the bot's finger alone (the field's
// sweeping finger lifted). Balls pass through the car there, so the round never ends and every
// frame is one of play; the bot still plans to dodge them as it would.
void FieldBotFrames(benchmark::State& state, app::AutopilotStyle style) {
    engine::LogCapture quiet;
    benchfield::HeavyField f;
    engine::Input::FingerUp(0, benchfield::HeavyField::ScreenX(0));
    app::Autopilot bot(style, 3, false);
    auto frame = [&] {
        bot.Frame();
        f.engine->Frame(benchfield::FRAME);
    };
    for (int i = 0; i < 3600; ++i) frame();  // the level is well under way
    int balls = 0;
    {
        benchcg::CallgrindScope counted(state);
        for ([[maybe_unused]] auto _ : state) {
            frame();
            balls += static_cast<int>(ObjectGenerator::Instance()->listItemDisPlay.size());
        }
    }
    double n = static_cast<double>(state.iterations());
    state.counters["balls"] = balls / n;
    state.counters["gm_state"] = static_cast<int>(GameManager::Instance()->gameState);
}

void BM_DemoBotLevel400Frame(benchmark::State& state) {
    FieldBotFrames(state, app::AutopilotStyle::Demo);
}
// A fixed minute after the warm-up, as the heaviest field's benchmark.
BENCHMARK(BM_DemoBotLevel400Frame)->Iterations(3600)->Unit(benchmark::kMicrosecond);

void BM_NewcomerBotLevel400Frame(benchmark::State& state) {
    FieldBotFrames(state, app::AutopilotStyle::Human);
}
BENCHMARK(BM_NewcomerBotLevel400Frame)->Iterations(3600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

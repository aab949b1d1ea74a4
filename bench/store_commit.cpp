// What a commit of the preference store costs the main thread during heavy play: the demo bot
// plays a minute, paced to the wall clock at 60 frames a second as a player's game runs, from
// an install with coins to spend (upgrades, cars, the gift, coins picked up), the store on
// this machine's temporary folder; the writer thread checkpoints between the frames. Each write
// that lands at once is committed on the main thread (a write into the journal, no wait on the
// disk); the counters give the 50th and 99th percentile and the largest of those commits in
// microseconds, and how many there were.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/App.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/prefs/Prefs.h"
#include "game/scenes/Scenes.h"

namespace {
namespace fs = std::filesystem;

constexpr int PLAY_FRAMES = 3600;  // one minute at 60 frames a second

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t at =
        std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    return v[at];
}

void BM_MainThreadCommitDuringHeavyPlay(benchmark::State& state) {
    engine::LogCapture quiet;
    std::vector<double> micros;
    for ([[maybe_unused]] auto _ : state) {
        const fs::path data =
            fs::temp_directory_path() / ("vormix_bench_commit_" + std::to_string(getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        {
            // Coins to spend from the first menu on.
            auto seed = engine::PrefStore::Open(data / "prefs.sqlite");
            seed->SetInt("Coin", 3000);
        }
        app::AppSetup setup;
        setup.registerScenes = GameScenes::Register;
        setup.firstScene = std::string(GameScenes::SCENE_LOADING);
        setup.fallbackAssets = VORMIX_BENCH_ASSETS;
        app::App game(setup);
        if (game.Init({"--headless", "--autoplay", "--seed", "3", "--realtime", "--data-dir",
                       data.string(), "--assets", VORMIX_BENCH_ASSETS}) != app::App::CONTINUE) {
            state.SkipWithError("the game did not start");
            return;
        }
        engine::Prefs::Current()->SetCommitTimer([&](std::chrono::nanoseconds spent) {
            micros.push_back(static_cast<double>(spent.count()) / 1000.0);
        });
        for (int i = 0; i < PLAY_FRAMES; ++i) game.Iterate();
        engine::Prefs::Current()->SetCommitTimer({});
        game.Quit();
        fs::remove_all(data);
    }
    state.counters["commits"] = static_cast<double>(micros.size());
    state.counters["p50_us"] = Percentile(micros, 0.50);
    state.counters["p99_us"] = Percentile(micros, 0.99);
    state.counters["max_us"] = micros.empty() ? 0 : *std::max_element(micros.begin(), micros.end());
}
BENCHMARK(BM_MainThreadCommitDuringHeavyPlay)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
BENCHMARK_MAIN();

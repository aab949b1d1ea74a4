// Cost of drawing one frame: 300 sprites and 50 labels (plus 40 ball numbers that change every
// frame), through SDL's software renderer into an offscreen surface, and through the desktop
// backend's renderer when the machine offers an accelerated one; and the real game's heaviest
// field (level 400, fire rate 200, damage 500) through that renderer.
//
// Counters of the accelerated runs: `batches` (draws sent per frame, a run of draws of one
// texture counting once), `all_threads_ms` (CPU time of every thread of the process per frame:
// where OpenGL is Mesa's llvmpipe, its rasteriser threads do the pixels on the CPU). The
// benchmark's own CPU column is the main thread's.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <new>
#include <string>

#include "app/App.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/sdl2/SdlPlatform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Offscreen.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "game/core/PrefKeys.h"
#include "game/field/Templates.h"
#include "game/scenes/Scenes.h"

namespace {
std::atomic<long long> allocations{0};
std::atomic<bool> counting{false};
}  // namespace

// Counts heap allocations made while a frame is drawn, so a steady frame can be shown to
// allocate nothing (SDL's own buffers come from malloc and are not counted).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (counting) ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

using namespace engine;

namespace {

constexpr int SPRITES = 300;
constexpr int LABELS = 50;
constexpr int NUMBERS = 40;

std::shared_ptr<Sprite> BallSprite() {
    // 200 ppu art, as the game's sprites are authored.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 200, 200, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            float d = std::hypot(static_cast<float>(x) - 99.5f, static_cast<float>(y) - 99.5f);
            auto* p = static_cast<Uint8*>(s->pixels) + ptrdiff_t{y} * s->pitch + ptrdiff_t{x} * 4;
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<Uint8>(std::fmin(1.0f, std::fmax(0.0f, 100 - d)) * 255);
        }
    return Sprite::Create(Picture::FromSurface(s), 200);
}

struct Scene {
    Engine engine;
    std::vector<TextMesh*> numbers;
    explicit Scene(bool rotated = true) {
        World& w = engine.world();
        GameObject& cam = w.CreateObject("camera");
        cam.transform().SetPosition({0, 0, -10});
        cam.AddComponent<Camera>().orthographicSize = 5;
        auto ball = BallSprite();
        for (int i = 0; i < SPRITES; ++i) {
            GameObject& o = w.CreateObject("sprite");
            o.transform().SetPosition({std::sin(static_cast<float>(i) * 0.7f) * 2.5f,
                                       std::cos(static_cast<float>(i) * 1.3f) * 4.5f,
                                       static_cast<float>(i % 7)});
            if (rotated) o.transform().SetLocalRotation(static_cast<float>(i * 17 % 360));
            float s = 0.3f + 0.1f * static_cast<float>(i % 5);
            o.transform().SetLocalScale({s, s, 1});
            o.AddComponent<SpriteRenderer>(
                ball, Color(0.5f + 0.5f * std::sin(static_cast<float>(i)), 0.6f, 0.8f));
            if (i < NUMBERS) {
                GameObject& n = w.CreateObject("number", &o);
                numbers.push_back(&n.AddComponent<TextMesh>(std::to_string(i), 0.4f));
            }
        }
        Canvas& canvas = UI::CreateCanvas(w);
        for (int i = 0; i < LABELS; ++i) {
            Text& t =
                UI::CreateText(canvas.gameObject(), "label", "Label " + std::to_string(i * 37), 30,
                               {{0.5f, 0.5f},
                                {-240.0f + 240.0f * static_cast<float>(i % 3),
                                 -560.0f + 23.0f * static_cast<float>(i)},
                                {220, 40}});
            if (i % 5 == 0) t.outlineWidth = 2;
        }
    }
    // The ball numbers change each frame, as bullets hit.
    void Step(int64_t frame) {
        for (size_t i = 0; i < numbers.size(); ++i)
            numbers[i]->text = std::to_string((frame * 7 + static_cast<int64_t>(i)) % 400);
    }
};

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Draws a frame per iteration after `step` (not timed) moved the world on. `context` (may be
// null) gives the batch count.
template <class Step, class DrawFrame>
void Measure(benchmark::State& state, const RenderContext* context, Step&& step, DrawFrame&& draw) {
    int64_t frame = 0;
    for (int i = 0; i < 10; ++i) {
        step(frame);
        draw(frame++);
    }
    allocations = 0;
    uint64_t batches = context ? context->batches() : 0;
    double cpu = 0;
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        step(frame);  // the game's own work is not the drawing's
        double before = ProcessCpuSeconds();
        state.ResumeTiming();
        counting = true;
        draw(frame++);
        counting = false;
        cpu += ProcessCpuSeconds() - before;
    }
    auto n = static_cast<double>(state.iterations());
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocations) / n);
    state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    if (context) {
        state.counters["batches"] = static_cast<double>(context->batches() - batches) / n;
        state.counters["all_threads_ms"] = cpu * 1000 / n;
    }
}

template <class DrawFrame>
void Measure(benchmark::State& state, Scene& scene, const RenderContext* context,
             DrawFrame&& draw) {
    // Fill the caches first: every digit at every size the numbers are drawn at.
    for (TextMesh* n : scene.numbers) n->text = "0123456789";
    draw(0);
    Measure(
        state, context, [&](int64_t frame) { scene.Step(frame); }, draw);
}

// The desktop backend on an accelerated renderer: the configured video driver first, then
// SDL's offscreen (EGL) driver, which can give a GL renderer without a display.
std::unique_ptr<SdlPlatform> AcceleratedPlatform(benchmark::State& state, int w, int h) {
    std::unique_ptr<SdlPlatform> platform;
    for (const char* driver : {static_cast<const char*>(nullptr), "offscreen"}) {
        // NOLINTNEXTLINE(concurrency-mt-unsafe): set while the benchmark's thread runs alone.
        if (driver) setenv("SDL_VIDEODRIVER", driver, 1);
        platform = SdlPlatform::Create({"bench", w, h, false, false});
        if (platform && platform->accelerated()) break;
        platform.reset();
    }
    if (!platform) {
        state.SkipWithError("no accelerated renderer on this machine");
        return nullptr;
    }
    state.SetLabel(std::string(SDL_GetCurrentVideoDriver()) + "/" + platform->rendererName());
    return platform;
}

void BM_DrawSoftwareOffscreen(benchmark::State& state) {
    int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Screen::SetSize(w, h);
    Scene scene(state.range(2) != 0);
    auto target = OffscreenTarget::Create(w, h);
    if (!target) {
        state.SkipWithError("no software renderer");
        return;
    }
    Measure(state, scene, &target->context(), [&](int64_t) { target->Draw(scene.engine.world()); });
}
// Third argument: 1 when the sprites (and so their numbers) are rotated.
BENCHMARK(BM_DrawSoftwareOffscreen)
    ->Args({540, 960, 1})
    ->Args({540, 960, 0})
    ->Args({1080, 1920, 1})
    ->Args({1080, 1920, 0})
    ->Unit(benchmark::kMillisecond);

// The desktop backend's own path (draw + present).
void BM_DrawAccelerated(benchmark::State& state) {
    int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    LogCapture quiet;
    auto platform = AcceleratedPlatform(state, w, h);
    if (!platform) return;
    Scene scene;
    scene.engine.SetPlatform(platform.get());
    platform->PumpEvents();
    Measure(state, scene, platform->context(),
            [&](int64_t) { platform->Draw(scene.engine.world()); });
    scene.engine.SetPlatform(nullptr);
}
BENCHMARK(BM_DrawAccelerated)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

// The real game at its heaviest field, headless, with each frame drawn again through the
// desktop backend's accelerated renderer (only that drawing is timed). Balls pass through the
// car so the round goes on.
void BM_DrawHeaviestFieldAccelerated(benchmark::State& state) {
    namespace fs = std::filesystem;
    LogCapture quiet;
    app::AppSetup setup;
    setup.registerScenes = GameScenes::Register;
    setup.firstScene = std::string(GameScenes::SCENE_LOADING);
    setup.fallbackAssets = VORMIX_BENCH_ASSETS;
    fs::path data = fs::temp_directory_path() / "vormix_bench_draw_field";
    fs::remove_all(data);
    fs::create_directories(data);
    std::vector<std::string> args{
        "--headless", "--seed", "7", "--data-dir", data.string(), "--assets", VORMIX_BENCH_ASSETS};
    {  // The stored upgrades are read when the play scene loads: store them first.
        app::App first(setup);
        if (first.Init(args) != app::App::CONTINUE) {
            state.SkipWithError("the game did not start");
            return;
        }
        Prefs::SetInt(PrefKeys::Level.name, 400);
        Prefs::SetInt(PrefKeys::ParamSpeed.name, 200);
        Prefs::SetInt(PrefKeys::ParamDamage.name, 500);
        first.Quit();
    }
    app::App game(setup);
    if (game.Init(args) != app::App::CONTINUE) {
        state.SkipWithError("the game did not start");
        return;
    }
    auto platform = AcceleratedPlatform(state, 540, 960);
    if (!platform) return;
    for (int i = 0; i < 120; ++i) game.Iterate();  // loaded, on the menu
    if (!UI::Tap("StarGame", 0).clicked) {
        state.SkipWithError("no game started");
        return;
    }
    Physics2D::IgnoreLayerCollision(FieldLayers::CAR, FieldLayers::BALL, true);
    Input::FingerDown(0, {270, 200});
    auto step = [&](int64_t frame) {
        Input::FingerMove(0, {270 + 200 * std::sin(static_cast<float>(frame) * 0.02f), 200});
        game.Iterate();
    };
    for (int i = 0; i < 600; ++i) step(i);  // the field fills
    World& world = game.engine().world();
    Measure(state, platform->context(), step, [&](int64_t) { platform->Draw(world); });
    Input::CancelAll();
    game.Quit();
}
BENCHMARK(BM_DrawHeaviestFieldAccelerated)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

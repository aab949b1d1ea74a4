// One frame of the heaviest play field (the level 400 row, fire rate 200, damage 500, the field
// at its family limit, the car sweeping and firing) against a bare Box2D world stepping the
// same bodies; and the field's heap allocations per frame once its pools have grown (goal 0).
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/files/Files.h"
#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "game/ads/AdsManager.h"
#include "game/core/GameManager.h"
#include "game/field/CameraController.h"
#include "game/field/ItemController.h"
#include "game/field/LevelController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/ObjectPools.h"
#include "game/field/PlayerController.h"
#include "game/field/Templates.h"

#include "bench/support/Callgrind.h"
#include "bench/support/HeapCounter.h"
#include "bench/support/HeavyField.h"

namespace {

constexpr float STEP = 1.0f / 60;
using benchfield::HeavyField;

void FieldFrames(benchmark::State& state, HeavyField& f) {
    for (int i = 0; i < 60 * 60; ++i) f.Frame();  // the pools grow to what the field uses
    uint64_t before = benchheap::NewCalls();
    int bullets = 0, balls = 0;
    {
        benchcg::CallgrindScope counted(state);
        for (auto _ : state) {
            f.Frame();
            bullets += f.ActiveBullets();
            balls += static_cast<int>(ObjectGenerator::Instance()->listItemDisPlay.size());
        }
    }
    double n = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] =
        VX_COUNT_HEAP ? static_cast<double>(benchheap::NewCalls() - before) / n : -1;
    state.counters["bullets"] = bullets / n;
    state.counters["balls"] = balls / n;
    state.counters["families"] = f.Families();
    state.counters["family_limit"] = LevelController::Instance()->NumberItemDisplayMax();
    state.counters["gm_state"] = static_cast<int>(GameManager::Instance()->gameState);
    // Simulated seconds per real second on one core (each frame covers 1/60 s).
    state.counters["times_real_time"] = benchmark::Counter(n / 60, benchmark::Counter::kIsRate);
}

void BM_HeaviestFieldFrame(benchmark::State& state) {
    engine::LogCapture quiet;
    HeavyField f;
    FieldFrames(state, f);
}
BENCHMARK(BM_HeaviestFieldFrame)->Unit(benchmark::kMicrosecond);

// A typical field: level 40 with about the upgrades the autopilot has bought by then (fire rate
// 16, damage 240; see tools/balance).
void BM_TypicalFieldFrame(benchmark::State& state) {
    engine::LogCapture quiet;
    HeavyField f(40, 16, 240);
    FieldFrames(state, f);
}
BENCHMARK(BM_TypicalFieldFrame)->Unit(benchmark::kMicrosecond);

// The same bodies in a bare Box2D world: balls as dynamic circles, bullets as kinematic sensor
// circles teleported up each step, the car as a kinematic sensor box, ground, walls and the
// bullet boundary as static boxes.
void BM_BareBox2DStep(benchmark::State& state) {
    const int balls = static_cast<int>(state.range(0));
    const int bullets = static_cast<int>(state.range(1));
    b2World world({0, -9.81f});
    auto box = [&](b2BodyType type, b2Vec2 at, float hw, float hh, bool sensor) {
        b2BodyDef bd;
        bd.type = type;
        bd.position = at;
        b2Body* b = world.CreateBody(&bd);
        b2PolygonShape s;
        s.SetAsBox(hw, hh);
        b2FixtureDef fd;
        fd.shape = &s;
        fd.isSensor = sensor;
        b->CreateFixture(&fd);
        return b;
    };
    box(b2_staticBody, {0, -5.2f}, 20, 1, false);
    box(b2_staticBody, {-4.0f, 0}, 1.2f, 20, false);
    box(b2_staticBody, {4.0f, 0}, 1.2f, 20, false);
    box(b2_staticBody, {0, 7.5f}, 20, 1, true);
    b2Body* car = box(b2_kinematicBody, {0, -3.65f}, 0.45f, 0.35f, true);
    auto circle = [&](b2BodyType type, b2Vec2 at, float r, bool sensor) {
        b2BodyDef bd;
        bd.type = type;
        bd.position = at;
        bd.fixedRotation = true;
        b2Body* b = world.CreateBody(&bd);
        b2CircleShape c;
        c.m_radius = r;
        b2FixtureDef fd;
        fd.shape = &c;
        fd.isSensor = sensor;
        fd.density = 1;
        b->CreateFixture(&fd);
        return b;
    };
    for (int i = 0; i < balls; ++i)
        circle(b2_dynamicBody, {-2.0f + 1.3f * static_cast<float>(i), 1}, 0.6f, false);
    std::vector<b2Body*> shots;
    shots.reserve(static_cast<size_t>(bullets));
    for (int i = 0; i < bullets; ++i)
        shots.push_back(
            circle(b2_kinematicBody,
                   {0.1f * static_cast<float>(i % 9) - 0.4f, -3 + 0.23f * static_cast<float>(i)},
                   0.08f, true));
    int step = 0;
    benchcg::CallgrindScope counted(state);
    for (auto _ : state) {
        for (b2Body* s : shots) {
            b2Vec2 p = s->GetPosition();
            p.y += 12 * STEP;
            if (p.y > 7) p.y = -3;
            s->SetTransform(p, 0);
        }
        car->SetTransform({2.2f * std::sin(static_cast<float>(step++) * 0.02f), -3.65f}, 0);
        world.Step(STEP, 8, 3);
    }
    state.counters["bodies"] = world.GetBodyCount();
}
// Balls and bullets as the heaviest field holds them on average (its counters: about 4.4
// balls and 31 bullets), and an earlier, heavier estimate.
BENCHMARK(BM_BareBox2DStep)->Args({4, 31})->Args({8, 45})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

/*
 * Ties clock, touch input, physics, world, HTTP client and platform into one loop, with a single
 * engine alive at a time. Run repeats Frame, and Frame passes the elapsed time to PhysicsSteps,
 * which spends it in fixed steps. The remainder stays in accumulator_ for the next frame and is
 * published as the physics alpha before drawing. The constructor resets the static Time and Input
 * state, so a new engine does not inherit touches.
 */
#include "engine/loop/Engine.h"

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/time/Time.h"

namespace engine {
namespace {
Engine* current = nullptr;
}

Engine::Engine(EngineSettings settings) : settings_(settings) {
    VX_ASSERT(current == nullptr);
    current = this;
    Time::Reset();
    Time::SetFixedDeltaTime(settings.fixedDeltaTime);
    Input::Reset();
    physics_ = std::make_unique<PhysicsWorld>();
}

void Engine::SetPlatform(Platform* platform) {
    Platform::SetCurrent(platform);
    platform_ = platform;
}

Engine::~Engine() {
    // Another platform may have become current since SetPlatform, and that one must stay
    // registered.
    if (platform_ && Platform::Current() == platform_) Platform::SetCurrent(nullptr);
    // Components go before the physics world their bodies live in.
    world_.Clear();
    physics_.reset();
    current = nullptr;
}

Engine& Engine::Current() {
    VX_ASSERT(current != nullptr);
    return *current;
}

// With a step of 1/60 s, a frame of 0.04 s runs two steps and leaves about 0.0067 s, an alpha of
// 0.4. A frame of 0.5 s would need 30 steps: it runs 8 and the rest is dropped.
void Engine::PhysicsSteps() {
    accumulator_ += Time::DeltaTime();
    float step = Time::FixedDeltaTime();
    int steps = 0;
    while (accumulator_ >= step && steps < settings_.maxPhysicsStepsPerFrame) {
        accumulator_ -= step;
        ++steps;
        Time::SetInPhysicsStep(true);
        world_.ForEachActive(World::Hook::FixedUpdate, [](Component& c) { c.FixedUpdate(); });
        physics_->Step(step);
        physics_->DispatchContacts();
        Time::SetInPhysicsStep(false);
        world_.RunPendingStarts();
    }
    // After a stall, drop the backlog rather than spiral.
    if (steps == settings_.maxPhysicsStepsPerFrame && accumulator_ > step) accumulator_ = 0;
    Time::SetPhysicsAlpha(physicsAlpha());
}

float Engine::physicsAlpha() const {
    float step = Time::FixedDeltaTime();
    if (step <= 0) return 1;
    return std::clamp(static_cast<float>(accumulator_ / step), 0.0f, 1.0f);
}

void Engine::Frame(double unscaledSeconds) {
    Time::BeginFrame(unscaledSeconds);
    if (onFrameBegin) onFrameBegin();
    // Events must be pumped before Input::BeginFrame to count in this frame's touch phases. A quit
    // request only sets the flag, so the current frame still runs to its end.
    if (platform_ && !platform_->PumpEvents()) quit_ = true;
    Input::BeginFrame();
    world_.RunPendingStarts();
    PhysicsSteps();
    world_.RunPendingStarts();
    world_.ForEachActive(World::Hook::Update, [](Component& c) { c.Update(); });
    http_.Poll();
    world_.tasks().ResumeFrameTasks();
    world_.AdvanceSceneLoad();
    if (platform_) platform_->Draw(world_);
    if (onFrameDrawn) onFrameDrawn();
    world_.tasks().ResumeEndOfFrameTasks();
    world_.EndFrame();
}

void Engine::Run() {
    VX_ASSERT(platform_ != nullptr);
    while (!quit_) {
        if (platform_->Paused()) {
            if (!platform_->PumpEvents()) break;
            platform_->WaitWhilePaused();
            continue;
        }
        Frame(platform_->FrameSeconds());
    }
}

}  // namespace engine

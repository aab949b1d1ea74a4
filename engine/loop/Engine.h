#pragma once
#include <functional>
#include <memory>

#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"

namespace engine {

class Platform;

/// Settings of the loop.
struct EngineSettings {
    float fixedDeltaTime = 1.0f / 60.0f;  ///< seconds per physics step
    int maxPhysicsStepsPerFrame = 8;      ///< caps catch-up after a long frame
};

/// The frame loop. Each Frame runs, in order: input → physics steps (physics-step hooks, world
/// step, buffered contact hooks), as many as the accumulated scaled time asks for → per-frame
/// hooks → HTTP transfers → tasks waiting for the next frame, a time, a condition or a reply →
/// scene loading work → draw → tasks waiting for the end of the frame → destruction of what was
/// marked (and a scene swap).
class Engine {
  public:
    explicit Engine(EngineSettings settings = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();

    World& world() { return world_; }
    PhysicsWorld& physics() { return *physics_; }
    /// The HTTP client; its transfers move on once per frame, just before the tasks resume, and
    /// end at once when the engine goes.
    HttpClient& http() { return http_; }
    /// The backend that supplies events and draws; nullptr runs frames without either.
    void SetPlatform(Platform* platform);
    Platform* platform() const { return platform_; }

    /// How far the loop is into the next physics step (0..1): the time accumulated but not yet
    /// stepped over the fixed step. Drawing bodies this far between their last two places
    /// hides the steps on displays faster than the step rate.
    float physicsAlpha() const;

    /// Runs one frame covering `unscaledSeconds`.
    void Frame(double unscaledSeconds);
    /// Runs frames from the platform until it asks to quit or Quit is called.
    void Run();
    void Quit() { quit_ = true; }
    bool QuitRequested() const { return quit_; }

    /// Called at the start of each frame, after the clock advanced and before input is read
    /// (automation feeds its script here).
    std::function<void()> onFrameBegin;
    /// Called after the frame is drawn (automation takes screenshots here).
    std::function<void()> onFrameDrawn;

  private:
    void PhysicsSteps();

    EngineSettings settings_;
    HttpClient http_;
    World world_;
    std::unique_ptr<PhysicsWorld> physics_;
    Platform* platform_ = nullptr;
    double accumulator_ = 0;
    bool quit_ = false;
};

}  // namespace engine

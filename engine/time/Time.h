#pragma once
#include <cstdint>

namespace engine {

/// The game's clock, read by components through static accessors. The engine loop advances it
/// once per frame; a headless run feeds a fixed frame time so runs reproduce exactly.
class Time {
  public:
    /// Scaled seconds of this frame (inside a physics-step hook: the fixed step).
    static float DeltaTime();
    /// Real seconds of this frame, unaffected by the time scale.
    static float UnscaledDeltaTime();
    static float TimeScale();
    /// Sets the time scale (0 freezes physics and scaled waits; frame-counting tasks go on).
    static void SetTimeScale(float scale);
    /// Seconds of one physics step (1/60 by default).
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    /// Scaled seconds since the current scene was loaded.
    static float TimeSinceLevelLoad();
    /// Scaled seconds since the engine started.
    static double ScaledTime();
    /// Unscaled seconds since the engine started.
    static double UnscaledTime();
    /// Frames begun since the engine started (the first frame is 1).
    static int64_t FrameCount();
    /// How far the loop is into the next physics step (0..1) as of the last physics steps:
    /// what a drawing backend interpolates bodies by.
    static float PhysicsAlpha();

    /// How far short of a due time a clock may fall and still count as there, in seconds: sums
    /// of frame times fall a hair short of whole multiples (twelve frames of 1/60 s add up to
    /// just below 0.2), and a wait of whole frames must take exactly those frames. A small
    /// fraction of any real frame.
    static constexpr double DUE_TOLERANCE = 1e-4;
    /// Whether a clock at `now` has reached `due`, within DUE_TOLERANCE.
    static bool Reached(double now, double due) { return now >= due - DUE_TOLERANCE; }

    // Engine side.
    /// Restores every value to its start (frame 0, scale 1, fixed step 1/60).
    static void Reset();
    /// Starts a frame of `unscaledSeconds`.
    static void BeginFrame(double unscaledSeconds);
    /// Marks the load of a new scene: time since level load restarts at 0.
    static void ResetLevelTime();
    /// While true, DeltaTime reports the fixed step.
    static void SetInPhysicsStep(bool inStep);
    static void SetPhysicsAlpha(float alpha);
};

}  // namespace engine

/*
 * Holds the frame clock as one file-wide state that BeginFrame advances and the accessors read.
 * Each frame adds its length to the unscaled total and its length times timeScale to the scaled
 * one, so scaled waits stand still at scale 0.
 */
#include "engine/time/Time.h"

namespace engine {
namespace {
struct Clock {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 1.0f / 60.0f;
    double levelStart = 0;
    double scaledTime = 0;
    double unscaledTime = 0;
    int64_t frameCount = 0;
    bool inPhysicsStep = false;
    float physicsAlpha = 1;
};
Clock clock;
}  // namespace

float Time::DeltaTime() {
    return clock.inPhysicsStep ? clock.fixedDeltaTime : clock.deltaTime;
}
float Time::UnscaledDeltaTime() {
    return clock.unscaledDeltaTime;
}
float Time::TimeScale() {
    return clock.timeScale;
}
// Takes effect at the next BeginFrame; this frame's deltaTime keeps the old scale. A negative
// scale counts as 0.
void Time::SetTimeScale(float scale) {
    clock.timeScale = scale < 0 ? 0 : scale;
}
float Time::FixedDeltaTime() {
    return clock.fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float seconds) {
    // Zero and negative steps are ignored, leaving the previous step.
    if (seconds > 0) clock.fixedDeltaTime = seconds;
}
float Time::TimeSinceLevelLoad() {
    return static_cast<float>(clock.scaledTime - clock.levelStart);
}
double Time::ScaledTime() {
    return clock.scaledTime;
}
double Time::UnscaledTime() {
    return clock.unscaledTime;
}
int64_t Time::FrameCount() {
    return clock.frameCount;
}

void Time::Reset() {
    clock = Clock{};
}

void Time::BeginFrame(double unscaledSeconds) {
    ++clock.frameCount;
    clock.unscaledDeltaTime = static_cast<float>(unscaledSeconds);
    clock.deltaTime = static_cast<float>(unscaledSeconds * clock.timeScale);
    clock.unscaledTime += unscaledSeconds;
    clock.scaledTime += unscaledSeconds * clock.timeScale;
}

// Moves the mark instead of zeroing scaledTime, since deadlines of waiting tasks are measured
// against scaledTime.
void Time::ResetLevelTime() {
    clock.levelStart = clock.scaledTime;
}
void Time::SetInPhysicsStep(bool inStep) {
    clock.inPhysicsStep = inStep;
}
float Time::PhysicsAlpha() {
    return clock.physicsAlpha;
}
void Time::SetPhysicsAlpha(float alpha) {
    clock.physicsAlpha = alpha;
}

}  // namespace engine

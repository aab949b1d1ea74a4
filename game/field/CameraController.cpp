#include "game/field/CameraController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace {
constexpr float CAMERA_DEPTH = -10;
}  // namespace

void CameraController::Start() {
    positionDefault = transform().Position();
    started_ = true;
}

engine::Vec3 CameraController::ShakeOffset() const {
    if (!started_) return {};
    return transform().Position() - positionDefault;
}

void CameraController::Update() {
    float dt = engine::Time::DeltaTime();
    if (timeDeShake > 0) {
        // A frozen clock (time scale 0) would otherwise jitter the camera every frame for as
        // long as the freeze lasts, wandering off; the shake waits for time to run again.
        if (dt <= 0) return;
        timeDeShake -= dt;
        float jx = 0, jy = 0;
        engine::Random::InsideUnitCircle(jx, jy);
        // Around the rest position, not the last shaken one: steps taken from wherever the
        // camera was would add up to a walk away from it.
        float radius = SHAKE_RADIUS * std::clamp(timeDeShake / SHAKE_FULL_TIME, 0.0f, 1.0f);
        transform().SetPosition(
            {positionDefault.x + jx * radius, positionDefault.y + jy * radius, CAMERA_DEPTH});
    } else {
        transform().SetPosition(positionDefault);
    }
}

void CameraController::DumpState(nlohmann::json& out) const {
    out["timeDeShake"] = timeDeShake;
    engine::Vec3 p = transform().Position();
    out["position"] = {p.x, p.y, p.z};
}

#include "game/field/CameraController.h"

#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace {
constexpr float SHAKE_RADIUS = 0.02f;
constexpr float CAMERA_DEPTH = -10;
}  // namespace

void CameraController::Start() {
    positionDefault = transform().Position();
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
        engine::Vec3 p = transform().Position();
        transform().SetPosition({p.x + jx * SHAKE_RADIUS, p.y + jy * SHAKE_RADIUS, CAMERA_DEPTH});
    } else {
        transform().SetPosition(positionDefault);
    }
}

void CameraController::DumpState(nlohmann::json& out) const {
    out["timeDeShake"] = timeDeShake;
    engine::Vec3 p = transform().Position();
    out["position"] = {p.x, p.y, p.z};
}

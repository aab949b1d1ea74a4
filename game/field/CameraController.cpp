#include "game/field/CameraController.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/field/BackGround.h"

namespace {
constexpr float CAMERA_DEPTH = -10;
}  // namespace

void CameraController::Start() {
    positionDefault = transform().Position();
    started_ = true;
    // Only the drawing is widened: the fit, the walls and the ground keep the measured size.
    if (auto* bg = BackGround::Instance())
        if (auto* sr = bg->gameObject().GetComponent<engine::SpriteRenderer>();
            sr && sr->Size().x > 0)
            sr->drawScale.x = 1 + 2 * KICK_REACH / sr->Size().x;
}

engine::Vec3 CameraController::ShakeOffset() const {
    if (!started_) return {};
    return transform().Position() - positionDefault;
}

void CameraController::Kick(float seconds, float radius) {
    if (kickLeft_ > 0 && kickRadius_ * kickLeft_ / kickSeconds_ > radius) return;
    kickLeft_ = kickSeconds_ = seconds;
    kickRadius_ = std::min(radius, KICK_REACH);
}

// The kick sits on top of the ground shake: it is taken off before the shake moves the camera
// and put back after, so the two never push the camera away from its rest.
void CameraController::Update() {
    float dt = engine::Time::DeltaTime();
    transform().SetPosition(transform().Position() - kick_);
    kick_ = {};
    UpdateShake(dt);
    if (kickLeft_ > 0 && dt > 0) {
        kickLeft_ = std::max(0.0f, kickLeft_ - dt);
        float t = kickSeconds_ - kickLeft_;
        float decay = kickLeft_ / kickSeconds_;
        // Sideways only: the background is exactly as tall as the view.
        kick_ = {kickRadius_ * decay * std::sin(t * 71.0f), 0, 0};
        transform().SetPosition(transform().Position() + kick_);
    }
}

void CameraController::UpdateShake(float dt) {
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
    engine::DumpFields(out, *this, VX_FIELDS(CameraController, timeDeShake));
    engine::Vec3 p = transform().Position();
    out["position"] = {p.x, p.y, p.z};
}

#pragma once
#include <string_view>

#include "engine/scene/Math.h"
#include "game/core/Singleton.h"

/// A short random camera jitter, started by the balls on each ground contact.
class CameraController : public Singleton<CameraController> {
  public:
    /// Shake time left, seconds.
    float timeDeShake = 0;
    /// The camera's position at start.
    engine::Vec3 positionDefault;

    void Start() override;
    void Update() override;
    std::string_view TypeName() const override { return "CameraController"; }
    void DumpState(nlohmann::json& out) const override;
};

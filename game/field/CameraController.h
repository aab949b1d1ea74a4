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

    /// The farthest a kick moves the camera sideways; the background is drawn that much wider
    /// on each side, so a kick never shows past its edges.
    static constexpr float KICK_REACH = 0.1f;

    /// A stronger shake on top (a large ball bursting): a sideways sway of `radius` units (at
    /// most KICK_REACH) that decays over `seconds` around where the camera stands. It follows a
    /// fixed pattern and draws nothing from the random source. A weaker kick while one runs is
    /// ignored.
    void Kick(float seconds, float radius);
    /// How far the kick moves the camera now (zero at rest).
    engine::Vec3 KickOffset() const { return kick_; }

    void Start() override;
    void Update() override;
    std::string_view TypeName() const override { return "CameraController"; }
    void DumpState(nlohmann::json& out) const override;

  private:
    void UpdateShake(float dt);
    float kickLeft_ = 0, kickSeconds_ = 0, kickRadius_ = 0;
    engine::Vec3 kick_;
};

#pragma once
#include <string_view>

#include "engine/scene/Math.h"
#include "game/core/Singleton.h"

/// A short random camera jitter, started by the balls on each ground contact. Each frame of a
/// shake puts the camera at a random point around its rest position, the radius shrinking as
/// the shake runs out, so the camera trembles in place and never wanders.
class CameraController : public Singleton<CameraController> {
  public:
    /// Largest distance of the camera from its rest position, world units.
    static constexpr float SHAKE_RADIUS = 0.02f;
    /// Shake time at which the jitter has its full radius (the balls' shake length).
    static constexpr float SHAKE_FULL_TIME = 0.1f;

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
    /// How far the shake and the kick have moved the camera from its rest position now (zero
    /// at rest).
    engine::Vec3 ShakeOffset() const;

    void Start() override;
    void Update() override;
    std::string_view TypeName() const override { return "CameraController"; }
    void DumpState(nlohmann::json& out) const override;

  private:
    void UpdateShake(float dt);
    float kickLeft_ = 0, kickSeconds_ = 0, kickRadius_ = 0;
    engine::Vec3 kick_;
    bool started_ = false;
};

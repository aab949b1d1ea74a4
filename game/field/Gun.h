#pragma once
#include <string_view>

#include "engine/scene/Math.h"
#include "game/core/Singleton.h"

/// Cadence, volley size and per-bullet damage derived from the two upgrade levels.
struct GunParams {
    float delayFiring = 0.5f;
    int numberBulletDefault = 1;
    float percenNumberBulletNext = 0;
    int percentDamage = 0;
    int damageDefault = 1;
};

/// The car's gun, on the object that marks the muzzle: fires volleys from the bullet pool while
/// `isFiring` is set, at most one volley per frame and one per `delayFiring` seconds.
class Gun : public Singleton<Gun> {
  public:
    bool isFiring = false;
    /// Time since the scene loaded at the last volley.
    float timeCurrent = -10;
    float delayFiring = 0.5f;
    int numberBullet = 1;
    int numberBulletDefault = 1;
    /// Chance, 0 to 1, that a volley has one bullet more.
    float percenNumberBulletNext = 0;
    /// Chance in percent that a bullet does one damage more.
    int percentDamage = 0;
    int damageDefault = 1;

    /// The gun's values for fire rate S (bullets per second) and damage D (percent).
    static GunParams ComputeParams(int S, int D);
    /// Sideways shifts of a volley of `count` bullets, in firing order; writes `count` (1 to 5
    /// after clamping) values to `out` and returns how many.
    static int Shifts(int count, float out[5]);
    /// Recomputes the cadence, volley size and damage from the session's upgrade levels.
    void GetParamBullet();
    /// Fires one volley.
    void Firing();
    /// Draws the size of the next volley.
    void GetNumberBullet();
    /// Takes one bullet from the pool at the muzzle with sideways shift `PointChangeX`.
    void GetGeneratorBullet(engine::Vec3 PointChangeX);

    void Start() override;
    void Update() override;
    std::string_view TypeName() const override { return "Gun"; }
    void DumpState(nlohmann::json& out) const override;
};

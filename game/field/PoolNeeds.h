#pragma once
#include <array>

#include "game/field/ObjectPools.h"

/// What a level asks of the pools: the gun's cadence and volley size, how long a bullet climbs
/// before the boundary retires it, the level's family limit and the ball pool it spawns from.
struct LevelDemand {
    float delayFiring = 0.5f;  ///< seconds between volleys
    int volley = 1;            ///< most bullets in one volley
    float flightSeconds = 1;   ///< muzzle to the bullet boundary
    int families = 1;          ///< the family limit
    int ballPool = PoolIndex::BALL_FIRST;
    float bounceSeconds = 0.25f;  ///< a bounce effect's life
    float fixedStep = 1.0f / 60;  ///< the physics step
};

/// Copies a level can have in use at once, per pool (0 for pools it does not use): bullets
/// from the cadence and flight time, balls from the family limit and the halves a ball splits
/// into, effects and coins from the balls and bullets in play.
std::array<int, PoolIndex::COUNT> PoolNeeds(const LevelDemand& d);

/// The running level's demand, read from the gun, the bullet boundary, the level controller
/// and the spawner; missing parts keep the defaults.
LevelDemand CurrentLevelDemand(engine::World& world);

/// Grows every pool to what the running level needs (never shrinks one), so play itself
/// makes no copies; call it when a level starts.
void SizePoolsForLevel();

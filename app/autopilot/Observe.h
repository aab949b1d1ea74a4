#pragma once
// Observing: what the bot sees of the field, read from the scene as a player's eyes would see
// it (the car, its gun, the walls, the ground, the balls and the coins); never changed.
#include "app/autopilot/FieldView.h"
#include "app/autopilot/SessionView.h"
#include "app/autopilot/Tuning.h"

class PlayerController;

namespace app::autopilot {

/// Fills `f` with what the bot sees now and predicts every ball's flight over the tuning's
/// horizon (Predict, which marks the steps that can matter to the car), reusing the storage of
/// the last look. The coins are left out (SeeCoins).
void Observe(const SessionView& session, const PlayerController& car, const AutopilotTuning& t,
             FieldView& f);

/// The coins lying on the field, into `f.coins`: the active copies of the coin pool, in the
/// order they were made, as a scan of the world would list them.
void SeeCoins(engine::World& world, FieldView& f);

}  // namespace app::autopilot

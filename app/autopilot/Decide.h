#pragma once
// Deciding: which ball to shoot, where to stand to meet it, whether a coin is worth fetching,
// and which place of the car's reach is best once every predicted touch is weighed.
#include <string_view>

#include "app/autopilot/FieldView.h"
#include "app/autopilot/Tuning.h"

namespace app::autopilot {

/// The ball to shoot: the one that comes low over the car soonest (the smallest first on a
/// tie), or none.
const BallView* Threat(const FieldView& f, double horizon);

/// Where the gun must stand for a bullet to meet the ball where it will be.
float AimAt(const FieldView& f, const BallView& b);

/// Whether nothing is about to come down on the car, so a coin lying low pays: the careful
/// style looks at where every ball will be, not only where it is (a high ball falls fast).
bool Calm(const FieldView& f, const BallView* threat, const AutopilotTuning& t);

/// The coin lying low that is nearest the car sideways, or none (`f.coins` as SeeCoins left it).
const engine::Vec2* NearestLowCoin(const FieldView& f);

/// Where to stand: every place of the car's reach is weighed against the predicted flights
/// (the prediction must have marked them with `escape`); a predicted touch sooner than the bot
/// could get away outweighs everything, a later one and too little air weigh against the place, and
/// among the rest the one nearest `aim` wins (the first of the reach on a tie). `places` is storage
/// kept from look to look.
float BestPlace(const FieldView& f, float aim, const AutopilotTuning& t, double escape,
                std::vector<float>& places);

/// Whether standing at x meets a ball sooner than the bot could get away.
bool InDanger(const FieldView& f, float x, const AutopilotTuning& t, double escape);

}  // namespace app::autopilot

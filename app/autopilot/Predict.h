#pragma once
// Predicting: where each ball will be over the next moments, under the field's own bounce rule,
// and how a place for the car fares against those flights.
#include <vector>

#include "app/autopilot/FieldView.h"
#include "app/autopilot/Tuning.h"

namespace app::autopilot {

/// The steps a flight of `horizon` seconds takes.
int Steps(double horizon);

/// Which steps of a flight can matter to the car (see Predict): those where the ball comes
/// within `margin` of the car's height band wherever the car stands, or, within the next `near`
/// seconds, within `wanted` of it.
struct WatchRule {
    double margin;
    double near;
    double wanted;
};

/// The ball's flight, STEP by STEP for `steps` steps, into `path`: gravity, the drift of a ball
/// still entering from the side, and the bounces off the ground and the walls. The steps that
/// can matter to the car under `rule` are appended to `watched`, and the ball's `watchLo`,
/// `watchHi` and `reach` set. Elsewhere the air to the car is at least what counts wherever
/// the car is (BoxDistance only grows with the sideways distance), so those steps are weighed
/// once here rather than once per place: a ball high above the car is not looked at again.
void Predict(BallView& b, const FieldView& f, int steps, const WatchRule& rule, engine::Vec2* path,
             std::vector<WatchedStep>& watched);

/// Every ball of `f.balls` (as Observe saw them) predicted and marked exactly as Predict does
/// one by one, into `f.flights`, `f.watched` and `f.spans`, with each ball's `path`, `watch`
/// and `low` set. A ball where its last flight (by `who`) said it would be is flown on a
/// step from there (Flight).
void PredictAll(FieldView& f, int steps, const WatchRule& rule);

/// Distance from a point to the car's box standing at x (0 inside).
float BoxDistance(const FieldView& f, float x, engine::Vec2 p);

/// Where the car would be `t` seconds from now on its way from x0 to x, moving after `wait`
/// seconds at `speed`.
float CarAt(float x0, float x, double t, double wait, double speed);

/// The time the bot needs to see a ball coming and slide a car's width out of its way.
double EscapeSeconds(const FieldView& f, const AutopilotTuning& t);

/// How a place fares.
struct Weighed {
    double hitTime;    ///< first predicted touch on the way, or the horizon
    double clearance;  ///< least air between a ball and the car on the way, up to `wanted`
};

/// What weighing a place needs of the bot's tuning.
struct WeighTuning {
    double horizon;
    double margin;
    double wanted;
    double reactSeconds;
    double fingerSpeed;
};

/// How soon a ball would touch the car on its way to x and then standing there, and the least
/// air left between them within the next `near` seconds (the time the bot could not react in).
/// Only the watched steps can change either (Predict, with the same margin and `near`).
Weighed Weigh(const FieldView& f, float x, const WeighTuning& t, double near);

}  // namespace app::autopilot

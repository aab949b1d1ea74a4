#include "app/autopilot/Decide.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/autopilot/Predict.h"

namespace app::autopilot {
namespace {

using engine::Vec2;

constexpr float CANDIDATE_STEP = 0.1f;  // spacing of the car positions weighed, world units
constexpr double DANGER_COST = 100;     // any predicted touch outweighs every other concern

WeighTuning ForWeighing(const AutopilotTuning& t) {
    return {t.horizon, t.margin, t.clearanceWanted, t.reactSeconds, t.fingerSpeed};
}

// Whether the ball comes down to within LOW_ABOVE_CAR of the car's roof in the next `seconds`.
bool ComesLow(const BallView& b, double seconds) {
    size_t steps = std::min(b.path.size(), static_cast<size_t>(seconds / STEP));
    return b.low >= 0 && static_cast<size_t>(b.low) < steps;
}

// The part of a place's cost that does not depend on the balls: the way from the aim, and a
// little for the way from where the car is.
double Distance(const FieldView& f, float x, float aim) {
    return std::abs(x - aim) + 0.05 * std::abs(x - f.carX);
}

// What the balls add to a place's cost (never less than 0).
double Risk(const FieldView& f, float x, const AutopilotTuning& t, double escape, double distance) {
    Weighed w = Weigh(f, x, ForWeighing(t), escape);
    double cost = distance;
    // A touch sooner than the bot could get away is ruled out; a later one only weighs
    // against the place, so the car may stand under a high ball and shoot, then leave.
    if (w.hitTime < escape)
        cost += DANGER_COST + DANGER_COST * (t.horizon - w.hitTime);
    else if (w.hitTime < t.horizon)
        cost += 0.5 * (t.horizon - w.hitTime);
    if (w.clearance < t.clearanceWanted)
        cost += (t.clearanceWanted - w.clearance) * t.clearanceCost;
    return cost;
}

}  // namespace

const BallView* Threat(const FieldView& f, double horizon) {
    const BallView* best = nullptr;
    double bestScore = std::numeric_limits<double>::max();
    for (const BallView& b : f.balls) {
        double low = horizon + (b.p.y - f.boxHi) / 10.0;
        if (!b.entering && b.low >= 0) low = static_cast<double>(b.low) * STEP;
        double score = low - 0.05 * b.scale;
        if (score < bestScore) {
            bestScore = score;
            best = &b;
        }
    }
    return best;
}

float AimAt(const FieldView& f, const BallView& b) {
    // A bullet takes (height / speed) to climb to the ball; meet the ball where it will be.
    size_t i = 0;
    for (int pass = 0; pass < 2; ++pass) {
        Vec2 at = i < b.path.size() ? b.path[i] : b.p;
        double climb = std::max(0.0f, at.y - f.muzzleY) / f.bulletSpeed;
        i = std::min(b.path.size() - 1, static_cast<size_t>(climb / STEP));
    }
    return b.path.empty() ? b.p.x : b.path[i].x;
}

bool Calm(const FieldView& f, const BallView* threat, const AutopilotTuning& t) {
    if (!threat || threat->path.empty()) return true;
    return std::all_of(f.balls.begin(), f.balls.end(), [&](const BallView& b) {
        if (t.coinCalmSeconds > 0) return !ComesLow(b, t.coinCalmSeconds);
        return b.entering || b.p.y - b.r > f.boxHi + LOW_ABOVE_CAR;
    });
}

const Vec2* NearestLowCoin(const FieldView& f) {
    const Vec2* near = nullptr;
    for (const Vec2& c : f.coins)
        if (c.y < f.boxHi + 1 && (!near || std::abs(c.x - f.carX) < std::abs(near->x - f.carX)))
            near = &c;
    return near;
}

float BestPlace(const FieldView& f, float aim, const AutopilotTuning& t, double escape,
                std::vector<float>& places) {
    // The car's reach, kept while it stays the same.
    const float end = f.xMax + 1e-4f;
    if (places.empty() || places.front() != f.xMin || places.back() > end ||
        places.back() + CANDIDATE_STEP <= end) {
        places.clear();
        // A running sum of steps, not xMin + i * step: the places are where the walk lands.
        float x = f.xMin;
        while (x <= end) {
            places.push_back(x);
            x += CANDIDATE_STEP;
        }
    }
    // A place's cost is its distance plus what the balls add, never less, and the distance
    // only grows away from the aim on either side. So the places are weighed nearest the aim
    // first, and once the next one's distance alone is more than the best cost found, no
    // place left can win.
    auto n = static_cast<std::ptrdiff_t>(places.size());
    std::ptrdiff_t hi = std::lower_bound(places.begin(), places.end(), aim) - places.begin();
    std::ptrdiff_t lo = hi - 1;
    auto distanceAt = [&](std::ptrdiff_t k) {
        return k >= 0 && k < n ? Distance(f, places[static_cast<size_t>(k)], aim)
                               : std::numeric_limits<double>::infinity();
    };
    double left = distanceAt(lo), right = distanceAt(hi);
    double best = std::numeric_limits<double>::max();
    std::ptrdiff_t bestAt = -1;
    while (lo >= 0 || hi < n) {
        bool takeLeft = left <= right;
        std::ptrdiff_t at = takeLeft ? lo : hi;
        double distance = takeLeft ? left : right;
        if (distance > best) break;
        if (takeLeft)
            left = distanceAt(--lo);
        else
            right = distanceAt(++hi);
        double cost = Risk(f, places[static_cast<size_t>(at)], t, escape, distance);
        // Equal costs go to the place first in the reach, left to right.
        if (cost < best || (cost == best && at < bestAt)) {
            best = cost;
            bestAt = at;
        }
    }
    return bestAt < 0 ? f.carX : places[static_cast<size_t>(bestAt)];
}

bool InDanger(const FieldView& f, float x, const AutopilotTuning& t, double escape) {
    return Weigh(f, x, ForWeighing(t), escape).hitTime < escape;
}

}  // namespace app::autopilot

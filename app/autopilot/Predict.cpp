#include "app/autopilot/Predict.h"

#include <algorithm>
#include <cmath>

#include "game/field/ItemController.h"

namespace app::autopilot {
namespace {

using engine::Vec2;

constexpr float ENTRY_SPEED = 2.0f;  // an entering ball's sideways drift
constexpr float ENTRY_EDGE = 1.8f;   // it turns solid this close to the centre line

// The bounce off a wall or the ground, as the field's balls take it (the normal's sense does
// not matter to the rule).
constexpr Vec2 GROUND_NORMAL{0, 1};
constexpr Vec2 WALL_NORMAL{1, 0};

// More than float rounding can move a sum of the field's sizes (a few units), world units.
constexpr float SLACK = 1e-3f;

constexpr double ESCAPE_SPARE = 0.1;  // seconds kept in hand when leaving a ball's way

}  // namespace

int Steps(double horizon) {
    return std::max(static_cast<int>(horizon / STEP), 0);
}

namespace {

// The bounces of a ball's step, under the field's rule; the field's numbers held by value, so
// the writes into the path cannot be the ball's or the field's own.
struct Bounces {
    float r, ground, wallL, wallR, speedBound, mag;

    void Apply(Vec2& p, Vec2& v) const {
        if (p.y - r <= ground && v.y < 0) {
            // On the ground a ball leaves at its bound speed along the way it came.
            v = ItemController::Bounce(v.Normalized() * speedBound, GROUND_NORMAL, mag);
            p.y = ground + r;
        }
        if (p.x + r >= wallR && v.x > 0) v = ItemController::Bounce(v, WALL_NORMAL, mag);
        if (p.x - r <= wallL && v.x < 0) v = ItemController::Bounce(v, WALL_NORMAL, mag);
    }
};

// Writes a ball's predicted steps and marks those that can matter to the car.
struct Marks {
    BallView& b;
    const FieldView& f;
    const WatchRule& rule;
    Vec2* path;
    std::vector<WatchedStep>& watched;
    float r, bandLo, bandHi;  // outside the band of heights near the car's no step can matter
    size_t first;

    void Keep(int i, Vec2 p) const {
        path[i] = p;
        if (p.y < bandLo || p.y > bandHi) return;
        double time = static_cast<double>(i + 1) * STEP;
        double least = BoxDistance(f, p.x, p) - r;
        if (least < rule.margin || (time < rule.near && least < rule.wanted)) {
            if (watched.size() == first) b.watchLo = b.watchHi = p.x;
            b.watchLo = std::min(b.watchLo, p.x);
            b.watchHi = std::max(b.watchHi, p.x);
            watched.push_back({time, p});
        }
    }
};

}  // namespace

void Predict(BallView& b, const FieldView& f, int steps, const WatchRule& rule, Vec2* path,
             std::vector<WatchedStep>& watched) {
    Vec2 p = b.p, v = b.v;
    const auto step = static_cast<float>(STEP);
    const float fall = b.gravity * step;
    const float r = b.r;
    const Bounces bounces{r, f.groundY, f.wallL, f.wallR, b.speedBound, b.mag};
    // Clear of the ground and the walls by more than rounding can blur, no bounce can happen;
    // the band of heights is a little wider than what counts.
    const auto air = static_cast<float>(std::max(rule.margin, rule.wanted));
    const float clearY = bounces.ground + r + SLACK, clearL = bounces.wallL + r + SLACK,
                clearR = bounces.wallR - r - SLACK;
    const Marks marks{b,
                      f,
                      rule,
                      path,
                      watched,
                      r,
                      f.boxLo - r - air - SLACK,
                      f.boxHi + r + air + SLACK,
                      watched.size()};
    b.reach = f.halfW + r + static_cast<float>(rule.wanted) + 2e-3f;
    int i = 0;
    // A ball entering from the side drifts in without falling until it is near the middle.
    for (bool entering = b.entering; i < steps && entering; ++i) {
        v.x = p.x < 0 ? ENTRY_SPEED : -ENTRY_SPEED;
        if (std::abs(p.x) <= ENTRY_EDGE) entering = false;
        p = p + v * step;
        if (!entering) bounces.Apply(p, v);
        marks.Keep(i, p);
    }
    // Above both the ground's reach and the band, between the walls, a step is only written.
    const float high = std::max(clearY, marks.bandHi);
    for (; i < steps; ++i) {
        v.y += fall;
        p = p + v * step;
        if (p.y > high && p.x > clearL && p.x < clearR) {
            path[i] = p;
            continue;
        }
        if (p.y <= clearY || p.x <= clearL || p.x >= clearR) bounces.Apply(p, v);
        marks.Keep(i, p);
    }
}

float BoxDistance(const FieldView& f, float x, Vec2 p) {
    float dx = std::max(0.0f, std::abs(p.x - x) - f.halfW);
    float dy = p.y < f.boxLo ? f.boxLo - p.y : (p.y > f.boxHi ? p.y - f.boxHi : 0.0f);
    return std::sqrt(dx * dx + dy * dy);
}

float CarAt(float x0, float x, double t, double wait, double speed) {
    double moved = std::max(0.0, t - wait) * speed;
    float d = x - x0;
    if (std::abs(d) <= moved) return x;
    return x0 + static_cast<float>(d > 0 ? moved : -moved);
}

double EscapeSeconds(const FieldView& f, const AutopilotTuning& t) {
    return t.lookSeconds + t.reactSeconds + 2 * f.halfW / t.fingerSpeed + ESCAPE_SPARE;
}

namespace {

// The first touch and the least air one ball leaves the car on its way to x (into `w`).
void WeighBall(const FieldView& f, const BallView& b, float x, double there, const WeighTuning& t,
               double near, Weighed& w) {
    for (const WatchedStep& s : b.watch) {
        double time = s.time;
        if (time >= w.hitTime && time >= near) break;  // nothing later can count
        float cx = time > there ? x : CarAt(f.carX, x, time, t.reactSeconds, t.fingerSpeed);
        Vec2 p = s.p;
        // Far to the side, the air is more than anything that counts (with room to spare
        // for rounding), and the square root is not taken.
        double counts = time < near ? t.wanted : t.margin;
        if (std::abs(p.x - cx) - f.halfW - b.r > counts + 1e-3) continue;
        double gap = BoxDistance(f, cx, p) - b.r;
        if (time < near) w.clearance = std::min(w.clearance, gap);
        if (gap < t.margin && time < w.hitTime) {
            w.hitTime = time;
            break;
        }
    }
}

}  // namespace

Weighed Weigh(const FieldView& f, float x, const WeighTuning& t, double near) {
    Weighed w{t.horizon, t.wanted};
    // On its way the car stays between where it is and x: a ball whose watched steps all lie
    // further to the side than anything that counts is passed over whole.
    float lo = std::min(f.carX, x), hi = std::max(f.carX, x);
    // From a little after this time on the car stands at x (CarAt says so; the spare is more
    // than its rounding).
    const double there = t.reactSeconds + std::abs(x - f.carX) / t.fingerSpeed + 1e-9;
    for (const BallView& b : f.balls)
        if (!b.watch.empty() && b.watchLo - hi <= b.reach && lo - b.watchHi <= b.reach)
            WeighBall(f, b, x, there, t, near, w);
    return w;
}

}  // namespace app::autopilot

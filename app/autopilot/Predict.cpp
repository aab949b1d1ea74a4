#include "app/autopilot/Predict.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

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

// The band of heights near the car's: outside it no step of a ball of radius r can matter.
struct Band {
    float lo, hi;
};

Band BandFor(const FieldView& f, float r, float air) {
    return {f.boxLo - r - air - SLACK, f.boxHi + r + air + SLACK};
}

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
        Mark(i, p);
    }

    void Mark(int i, Vec2 p) const {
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

// Air around the car's height band that a step can matter within.
float AirOf(const WatchRule& rule) {
    return static_cast<float>(std::max(rule.margin, rule.wanted));
}

// Further to the side of the car than this, a watched step of the ball cannot count.
void SetReach(BallView& b, const FieldView& f, const WatchRule& rule) {
    b.reach = f.halfW + b.r + static_cast<float>(rule.wanted) + 2e-3f;
}

Marks MarksFor(BallView& b, const FieldView& f, const WatchRule& rule, Vec2* path,
               std::vector<WatchedStep>& watched) {
    const Band band = BandFor(f, b.r, AirOf(rule));
    SetReach(b, f, rule);
    return {b, f, rule, path, watched, b.r, band.lo, band.hi, watched.size()};
}

// A solid ball's flight between two bounce checks: clear of the ground and the walls by more
// than rounding can blur, no bounce can happen, and above both the ground's reach and the band
// a step is only written.
struct Clear {
    float y, l, r, high;
};

Clear ClearFor(const Bounces& bounces, const FieldView& f, const WatchRule& rule) {
    const float r = bounces.r;
    const float clearY = bounces.ground + r + SLACK, clearL = bounces.wallL + r + SLACK,
                clearR = bounces.wallR - r - SLACK;
    return {clearY, clearL, clearR, std::max(clearY, BandFor(f, r, AirOf(rule)).hi)};
}

Bounces BouncesFor(const BallView& b, const FieldView& f) {
    return {b.r, f.groundY, f.wallL, f.wallR, b.speedBound, b.mag};
}

}  // namespace

void Predict(BallView& b, const FieldView& f, int steps, const WatchRule& rule, Vec2* path,
             std::vector<WatchedStep>& watched) {
    Vec2 p = b.p, v = b.v;
    const auto step = static_cast<float>(STEP);
    const float fall = b.gravity * step;
    const Bounces bounces = BouncesFor(b, f);
    const Clear clear = ClearFor(bounces, f, rule);
    const Marks marks = MarksFor(b, f, rule, path, watched);
    int i = 0;
    // A ball entering from the side drifts in without falling until it is near the middle.
    for (bool entering = b.entering; i < steps && entering; ++i) {
        v.x = p.x < 0 ? ENTRY_SPEED : -ENTRY_SPEED;
        if (std::abs(p.x) <= ENTRY_EDGE) entering = false;
        p = p + v * step;
        if (!entering) bounces.Apply(p, v);
        marks.Keep(i, p);
    }
    for (; i < steps; ++i) {
        v.y += fall;
        p = p + v * step;
        if (p.y > clear.high && p.x > clear.l && p.x < clear.r) {
            path[i] = p;
            continue;
        }
        if (p.y <= clear.y || p.x <= clear.l || p.x >= clear.r) bounces.Apply(p, v);
        marks.Keep(i, p);
    }
    b.soonNear = rule.near;
    b.soon = 0;
    for (size_t k = marks.first; k < watched.size() && watched[k].time < rule.near; ++k) ++b.soon;
    b.low = -1;
    const float lowLine = f.boxHi + LOW_ABOVE_CAR;
    for (int k = 0; k < steps; ++k)
        if (path[k].y - b.r < lowLine) {
            b.low = k;
            break;
        }
}

namespace {

// One step of a ball's flight, as Predict's loops take it: the drift of a ball entering from
// the side, else gravity, and the bounce check.
struct Flyer {
    Bounces bounces;
    Clear clear;
    float step, fall;

    void Step(Vec2& p, Vec2& v, bool& entering) const {
        if (entering) {
            v.x = p.x < 0 ? ENTRY_SPEED : -ENTRY_SPEED;
            if (std::abs(p.x) <= ENTRY_EDGE) entering = false;
            p = p + v * step;
            if (!entering) bounces.Apply(p, v);
            return;
        }
        v.y += fall;
        p = p + v * step;
        if (p.y > clear.high && p.x > clear.l && p.x < clear.r) return;
        if (p.y <= clear.y || p.x <= clear.l || p.x >= clear.r) bounces.Apply(p, v);
    }
};

uint32_t BitsOf(float x) {
    // memcpy, not std::bit_cast: the browser build's standard library has none.
    uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

bool SameBits(Vec2 a, Vec2 b) {
    return BitsOf(a.x) == BitsOf(b.x) && BitsOf(a.y) == BitsOf(b.y);
}

// Everything a flight and its marks rest on besides where the ball is and how it moves, to
// the bit.
std::array<uint32_t, Flight::INPUTS> InputsOf(const BallView& b, const FieldView& f,
                                              const WatchRule& rule, int steps) {
    std::array<uint32_t, Flight::INPUTS> in{};
    size_t k = 0;
    for (float x : {b.r, b.mag, b.speedBound, b.gravity, f.groundY, f.wallL, f.wallR, f.boxLo,
                    f.boxHi, f.halfW})
        in[k++] = BitsOf(x);
    for (double x : {rule.margin, rule.near, rule.wanted}) {
        uint64_t bits = 0;
        std::memcpy(&bits, &x, sizeof bits);
        in[k++] = static_cast<uint32_t>(bits);
        in[k++] = static_cast<uint32_t>(bits >> 32);
    }
    in[k] = static_cast<uint32_t>(steps);
    return in;
}

// Predicts and marks one step of a flight, the state after `from` (or the ball's own) taken
// on into `at`.
struct Stepper {
    const Flyer flyer;
    const BallView& b;
    const FieldView& f;
    const WatchRule& rule;
    const Band band;
    const float lowLine;

    void Into(Flight& fl, size_t at, Vec2 p, Vec2 v, bool entering) const {
        flyer.Step(p, v, entering);
        fl.pos[at] = p;
        fl.vel[at] = v;
        fl.drift[at] = entering ? 1 : 0;
        // In the band a step may be watched (Marks::Mark): how near it comes is kept, and
        // whether that counts is told at each look from the step's time.
        if (!(p.y < band.lo || p.y > band.hi)) {
            const double least = BoxDistance(f, p.x, p) - b.r;
            fl.near.push_back({at, least < rule.margin, least < rule.wanted});
        }
        if (fl.low < 0 && p.y - b.r < lowLine) fl.low = static_cast<std::ptrdiff_t>(at);
    }
};

// The whole flight predicted afresh.
void FlyAfresh(Flight& fl, const Stepper& st, int steps) {
    const auto length = static_cast<size_t>(steps);
    if (fl.pos.size() != 2 * length) {
        fl.pos.assign(2 * length, {});
        fl.vel.assign(2 * length, {});
        fl.drift.assign(2 * length, 0);
    }
    fl.near.clear();
    fl.nearBegin = 0;
    fl.low = -1;
    fl.begin = 0;
    Vec2 p = st.b.p, v = st.b.v;
    bool entering = st.b.entering;
    for (size_t i = 0; i < length; ++i) {
        st.Into(fl, i, p, v, entering);
        p = fl.pos[i];
        v = fl.vel[i];
        entering = fl.drift[i] != 0;
    }
    fl.end = length;
}

// The flight `ahead` steps on: its first steps gone, as many more predicted at its end.
void FlyOn(Flight& fl, const Stepper& st, size_t ahead) {
    fl.begin += ahead;
    while (fl.nearBegin < fl.near.size() && fl.near[fl.nearBegin].at < fl.begin) ++fl.nearBegin;
    const bool lowGone = fl.low >= 0 && static_cast<size_t>(fl.low) < fl.begin;
    if (lowGone) fl.low = -1;
    if (fl.end + ahead > fl.pos.size()) {
        // Back to the start of the storage (about once every length of steps).
        const size_t shift = fl.begin;
        std::copy(fl.pos.begin() + static_cast<std::ptrdiff_t>(shift),
                  fl.pos.begin() + static_cast<std::ptrdiff_t>(fl.end), fl.pos.begin());
        std::copy(fl.vel.begin() + static_cast<std::ptrdiff_t>(shift),
                  fl.vel.begin() + static_cast<std::ptrdiff_t>(fl.end), fl.vel.begin());
        std::copy(fl.drift.begin() + static_cast<std::ptrdiff_t>(shift),
                  fl.drift.begin() + static_cast<std::ptrdiff_t>(fl.end), fl.drift.begin());
        fl.near.erase(fl.near.begin(), fl.near.begin() + static_cast<std::ptrdiff_t>(fl.nearBegin));
        fl.nearBegin = 0;
        for (Flight::Near& n : fl.near) n.at -= shift;
        if (fl.low >= 0) fl.low -= static_cast<std::ptrdiff_t>(shift);
        fl.begin = 0;
        fl.end -= shift;
    }
    if (lowGone)
        for (size_t i = fl.begin; i < fl.end; ++i)
            if (fl.pos[i].y - st.b.r < st.lowLine) {
                fl.low = static_cast<std::ptrdiff_t>(i);
                break;
            }
    for (size_t k = 0; k < ahead; ++k) {
        const size_t last = fl.end - 1;
        st.Into(fl, fl.end, fl.pos[last], fl.vel[last], fl.drift[last] != 0);
        ++fl.end;
    }
}

// How many steps on from the flight's first the ball is now (1: at its first step), or 0 if
// it is nowhere the flight said it would be within `most` steps.
size_t StepsOn(const Flight& fl, const BallView& b, size_t most) {
    for (size_t k = 0; k < most && fl.begin + k < fl.end; ++k) {
        const size_t at = fl.begin + k;
        if (SameBits(fl.pos[at], b.p) && SameBits(fl.vel[at], b.v) &&
            (fl.drift[at] != 0) == b.entering)
            return k + 1;
    }
    return 0;
}

// Each ball takes its own flight of the last look, if it had one; the others a spare.
void AssignFlights(FieldView& f) {
    const size_t n = f.balls.size();
    for (Flight& fl : f.flights) fl.owner = -1;
    f.flightOf.assign(n, -1);
    for (size_t k = 0; k < n; ++k)
        for (size_t j = 0; j < f.flights.size(); ++j)
            if (f.flights[j].owner < 0 && f.flights[j].who == f.balls[k].who) {
                f.flights[j].owner = static_cast<std::ptrdiff_t>(k);
                f.flightOf[k] = static_cast<std::ptrdiff_t>(j);
                break;
            }
    for (size_t k = 0, spare = 0; k < n; ++k) {
        if (f.flightOf[k] >= 0) continue;
        while (spare < f.flights.size() && f.flights[spare].owner >= 0) ++spare;
        if (spare == f.flights.size()) f.flights.emplace_back();
        f.flights[spare].owner = static_cast<std::ptrdiff_t>(k);
        f.flights[spare].who = f.balls[k].who;
        f.flights[spare].end = f.flights[spare].begin;  // nothing kept
        f.flightOf[k] = static_cast<std::ptrdiff_t>(spare);
    }
}

// Brings the ball's flight up to date: where the last look said the ball would be some steps
// later, moving as it said, with nothing else changed, it is the same flight those steps on,
// to the bit; otherwise it is flown afresh.
void UpdateFlight(FieldView& f, BallView& b, Flight& fl, int steps, const WatchRule& rule,
                  float air) {
    const auto length = static_cast<size_t>(steps);
    const Bounces bounces = BouncesFor(b, f);
    const Stepper st{{bounces, ClearFor(bounces, f, rule), static_cast<float>(STEP),
                      b.gravity * static_cast<float>(STEP)},
                     b,
                     f,
                     rule,
                     BandFor(f, b.r, air),
                     f.boxHi + LOW_ABOVE_CAR};
    const auto inputs = InputsOf(b, f, rule, steps);
    size_t ahead = 0;
    if (length > 0 && fl.end - fl.begin == length && fl.inputs == inputs)
        ahead = StepsOn(fl, b, std::min(length, f.lookAhead));
    if (ahead > 0) {
        FlyOn(fl, st, ahead);
    } else {
        fl.inputs = inputs;
        FlyAfresh(fl, st, steps);
    }
}

// The ball's marks as Predict makes them, its watched steps appended to the field's.
void MarkBall(FieldView& f, BallView& b, const Flight& fl, size_t length, const WatchRule& rule) {
    f.spans.push_back(f.watched.size());
    SetReach(b, f, rule);
    b.soonNear = rule.near;
    b.soon = 0;
    bool any = false;
    for (size_t j = fl.nearBegin; j < fl.near.size(); ++j) {
        const Flight::Near& s = fl.near[j];
        const double time = static_cast<double>(s.at - fl.begin + 1) * STEP;
        if (!(s.margin || (time < rule.near && s.wanted))) continue;
        const Vec2 p = fl.pos[s.at];
        if (!any) b.watchLo = b.watchHi = p.x;
        any = true;
        b.watchLo = std::min(b.watchLo, p.x);
        b.watchHi = std::max(b.watchHi, p.x);
        f.watched.push_back({time, p});
        if (time < rule.near) ++b.soon;
    }
    b.low = fl.low < 0 ? -1 : static_cast<int>(static_cast<size_t>(fl.low) - fl.begin);
    b.path = {fl.pos.data() + fl.begin, length};
}

}  // namespace

void PredictAll(FieldView& f, int steps, const WatchRule& rule) {
    const size_t n = f.balls.size();
    f.watched.clear();
    f.spans.clear();
    AssignFlights(f);
    const float air = AirOf(rule);
    for (size_t k = 0; k < n; ++k) {
        BallView& b = f.balls[k];
        Flight& fl = f.flights[static_cast<size_t>(f.flightOf[k])];
        UpdateFlight(f, b, fl, steps, rule, air);
        MarkBall(f, b, fl, static_cast<size_t>(steps), rule);
    }
    // The watched steps are in place once every ball is marked (the storage may move until
    // then).
    for (size_t k = 0; k < n; ++k) {
        size_t end = k + 1 < n ? f.spans[k + 1] : f.watched.size();
        f.balls[k].watch = {f.watched.data() + f.spans[k], end - f.spans[k]};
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
// The watched steps come in time order: first those within `near`, where the air counts up to
// `wanted` and nothing stops the walk but a touch, then the later ones, where only a touch
// counts and the walk stops at the first touch found so far.
void WeighBall(const FieldView& f, const BallView& b, float x, double there, const WeighTuning& t,
               double near, Weighed& w) {
    const size_t soon =
        near == b.soonNear
            ? b.soon
            : static_cast<size_t>(
                  std::partition_point(b.watch.begin(), b.watch.end(),
                                       [near](const WatchedStep& s) { return s.time < near; }) -
                  b.watch.begin());
    // Far to the side, the air is more than anything that counts (with room to spare for
    // rounding), and the square root is not taken.
    const double soonFar = t.wanted + 1e-3, lateFar = t.margin + 1e-3;
    auto carAt = [&](double time) {
        return time > there ? x : CarAt(f.carX, x, time, t.reactSeconds, t.fingerSpeed);
    };
    const WatchedStep* s = b.watch.data();
    const WatchedStep* const mid = s + soon;
    const WatchedStep* const end = s + b.watch.size();
    for (; s != mid; ++s) {
        const double time = s->time;
        const float cx = carAt(time);
        const Vec2 p = s->p;
        if (std::abs(p.x - cx) - f.halfW - b.r > soonFar) continue;
        const double gap = BoxDistance(f, cx, p) - b.r;
        w.clearance = std::min(w.clearance, gap);
        if (gap < t.margin && time < w.hitTime) {
            w.hitTime = time;
            return;
        }
    }
    for (; s != end; ++s) {
        const double time = s->time;
        if (time >= w.hitTime) return;  // nothing later can count
        const float cx = carAt(time);
        const Vec2 p = s->p;
        if (std::abs(p.x - cx) - f.halfW - b.r > lateFar) continue;
        const double gap = BoxDistance(f, cx, p) - b.r;
        if (gap < t.margin) {
            w.hitTime = time;
            return;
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

#include "app/autopilot/Predict.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

#include "game/field/ItemController.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Four lanes of floats, one ball each (the compiler's vector extension: one instruction for
// all four where the target has one, four plain ones where it does not; either way the same
// rounding as the scalar sums, lane by lane).
using Lanes = float __attribute__((vector_size(16)));
using LaneMask = int __attribute__((vector_size(16)));

// Bit k set for each lane k of the mask that is set.
unsigned Bits(LaneMask m) {
#if defined(__SSE2__)
    return static_cast<unsigned>(_mm_movemask_ps(reinterpret_cast<__m128>(m)));
#else
    return static_cast<unsigned>((m[0] & 1) | (m[1] & 2) | (m[2] & 4) | (m[3] & 8));
#endif
}

// Lane by lane, where `yes` is set, `a`, else `b`.
Lanes Select(LaneMask yes, Lanes a, Lanes b) {
    LaneMask ai{}, bi{};
    std::memcpy(&ai, &a, sizeof a);
    std::memcpy(&bi, &b, sizeof b);
    const LaneMask out = (yes & ai) | (~yes & bi);
    Lanes o{};
    std::memcpy(&o, &out, sizeof o);
    return o;
}

// The least float f with f >= m: for every float a, a < m exactly when a < AtLeast(m).
float AtLeast(double m) {
    auto c = static_cast<float>(m);
    if (static_cast<double>(c) < m) c = std::nextafter(c, std::numeric_limits<float>::infinity());
    return c;
}

// Up to four solid balls' flights at once, as Predict's loop after the drift flies each: the
// sums of all four together, a bounce lane by lane with Predict's own rule where Predict would
// check for one, and the steps Predict would watch listed in `slow[k]`, their count in
// `slowCount[k]`, for appending afterwards in the balls' order.
// Each ball's first step low over the car goes to `low[k]`. Unused lanes write into `paths`
// and `slow` as given (storage to spare) and are never low.
void FlyFour(std::span<const BallView* const> balls, const FieldView& f, int steps,
             const WatchRule& rule, std::span<Vec2* const> paths, std::span<int* const> slow,
             std::span<int> slowCount, std::span<int> low) {
    const auto step = static_cast<float>(STEP);
    Lanes px{}, py{}, vx{}, vy{}, fall{}, r{}, high{}, clearY{}, clearL{}, clearR{}, bandLo{},
        bandHi{};
    std::array<Bounces, 4> bounces{};
    const float air = AirOf(rule);
    const float lowLine = f.boxHi + LOW_ABOVE_CAR;
    unsigned used = 0;
    for (int k = 0; k < 4; ++k) {
        const auto lane = static_cast<size_t>(k);
        low[lane] = -1;
        if (lane >= balls.size()) {
            // An unused lane flies level, far above everything and between the walls.
            py[k] = std::numeric_limits<float>::max();
            high[k] = bandLo[k] = bandHi[k] = clearY[k] = 0;
            clearL[k] = -1;
            clearR[k] = 1;
            continue;
        }
        used |= 1U << lane;
        const BallView& b = *balls[lane];
        bounces[lane] = BouncesFor(b, f);
        const Clear c = ClearFor(bounces[lane], f, rule);
        const Band band = BandFor(f, b.r, air);
        px[k] = b.p.x;
        py[k] = b.p.y;
        vx[k] = b.v.x;
        vy[k] = b.v.y;
        r[k] = b.r;
        fall[k] = b.gravity * step;
        high[k] = c.high;
        clearY[k] = c.y;
        clearL[k] = c.l;
        clearR[k] = c.r;
        bandLo[k] = band.lo;
        bandHi[k] = band.hi;
    }
    const Lanes stepLanes = Lanes{} + step;
    const Lanes boxLo = Lanes{} + f.boxLo, boxHi = Lanes{} + f.boxHi;
    const Lanes normal = Lanes{} + std::numeric_limits<float>::min();
    const Lanes largest = Lanes{} + std::numeric_limits<float>::max();
    const Lanes marginLanes = Lanes{} + AtLeast(rule.margin);
    const Lanes wantedLanes = Lanes{} + AtLeast(rule.wanted);
    const bool heightOnly = f.halfW >= 0;
    std::array<float, 4> radius{};
    for (size_t k = 0; k < balls.size(); ++k) radius[k] = balls[k]->r;
    const Lanes lowLanes = Lanes{} + lowLine;
    const Lanes groundLanes = Lanes{} + f.groundY, wallLLanes = Lanes{} + f.wallL,
                wallRLanes = Lanes{} + f.wallR;
    unsigned notLow = used;  // the lanes not yet low over the car
    Vec2* const out0 = paths[0];
    Vec2* const out1 = paths[1];
    Vec2* const out2 = paths[2];
    Vec2* const out3 = paths[3];
    for (int i = 0; i < steps; ++i) {
        vy += fall;
        px += vx * stepLanes;
        py += vy * stepLanes;
        const unsigned fast = Bits((py > high) & (px > clearL) & (px < clearR));
        if (fast != 0xF) {
            // Near the ground or a wall: Predict checks for a bounce there. Its rule changes
            // nothing unless the ball meets the ground falling or a wall moving toward it.
            const unsigned check = ~fast & Bits((py <= clearY) | (px <= clearL) | (px >= clearR));
            const unsigned meets = check & Bits(((py - r <= groundLanes) & (vy < 0)) |
                                                ((px + r >= wallRLanes) & (vx > 0)) |
                                                ((px - r <= wallLLanes) & (vx < 0)));
            if (meets != 0) {
                // Lane by lane through plain arrays, so the lanes stay in registers elsewhere.
                std::array<float, 4> ax{}, ay{}, bx{}, by{};
                std::memcpy(ax.data(), &px, sizeof px);
                std::memcpy(ay.data(), &py, sizeof py);
                std::memcpy(bx.data(), &vx, sizeof vx);
                std::memcpy(by.data(), &vy, sizeof vy);
                for (unsigned m = meets; m != 0; m &= m - 1) {
                    const auto lane = static_cast<size_t>(std::countr_zero(m));
                    Vec2 p{ax[lane], ay[lane]}, v{bx[lane], by[lane]};
                    bounces[lane].Apply(p, v);
                    ax[lane] = p.x;
                    ay[lane] = p.y;
                    bx[lane] = v.x;
                    by[lane] = v.y;
                }
                std::memcpy(&px, ax.data(), sizeof px);
                std::memcpy(&py, ay.data(), sizeof py);
                std::memcpy(&vx, bx.data(), sizeof vx);
                std::memcpy(&vy, by.data(), sizeof vy);
            }
            // In the band, a step is watched as Marks::Mark watches it: the car standing under
            // the ball, only the heights apart count, and the distance sqrt(0 + dy * dy) is dy
            // itself where dy's square is a normal float (true of every float, checked one by
            // one); elsewhere the lane is weighed as Mark weighs it.
            const unsigned band = ~fast & ~Bits((py < bandLo) | (py > bandHi)) & 0xF;
            if (band != 0) {
                const double time = static_cast<double>(i + 1) * STEP;
                const bool soon = time < rule.near;
                const Lanes dy =
                    Select(py < boxLo, boxLo - py, Select(py > boxHi, py - boxHi, Lanes{}));
                const Lanes least = dy - r;
                const Lanes square = dy * dy;
                const unsigned plain =
                    heightOnly ? ~Bits(((square < normal) & (dy != 0)) | (square > largest)) : 0;
                unsigned watch =
                    band & plain &
                    (Bits(least < marginLanes) | (soon ? Bits(least < wantedLanes) : 0));
                if (const unsigned rest = band & ~plain; rest != 0) {
                    std::array<float, 4> ax{}, ay{};
                    std::memcpy(ax.data(), &px, sizeof px);
                    std::memcpy(ay.data(), &py, sizeof py);
                    for (unsigned m = rest; m != 0; m &= m - 1) {
                        const auto lane = static_cast<size_t>(std::countr_zero(m));
                        const Vec2 p{ax[lane], ay[lane]};
                        const double gap = BoxDistance(f, p.x, p) - radius[lane];
                        if (gap < rule.margin || (soon && gap < rule.wanted)) watch |= 1U << lane;
                    }
                }
                for (unsigned m = watch; m != 0; m &= m - 1) {
                    const auto lane = static_cast<size_t>(std::countr_zero(m));
                    slow[lane][slowCount[lane]++] = i;
                }
            }
        }
        if (notLow != 0) {
            for (unsigned m = notLow & Bits(py - r < lowLanes); m != 0; m &= m - 1) {
                const auto lane = static_cast<size_t>(std::countr_zero(m));
                low[lane] = i;
                notLow &= ~(1U << lane);
            }
        }
        // Each lane's (x, y) as it lies in a path.
        const Lanes lo = __builtin_shufflevector(px, py, 0, 4, 1, 5);
        const Lanes hi = __builtin_shufflevector(px, py, 2, 6, 3, 7);
        std::memcpy(static_cast<void*>(out0 + i), &lo, sizeof(Vec2));
        std::memcpy(static_cast<void*>(out1 + i), reinterpret_cast<const char*>(&lo) + sizeof(Vec2),
                    sizeof(Vec2));
        std::memcpy(static_cast<void*>(out2 + i), &hi, sizeof(Vec2));
        std::memcpy(static_cast<void*>(out3 + i), reinterpret_cast<const char*>(&hi) + sizeof(Vec2),
                    sizeof(Vec2));
    }
}

}  // namespace

void PredictAll(FieldView& f, int steps, const WatchRule& rule) {
    const auto length = static_cast<size_t>(steps);
    const size_t n = f.balls.size();
    if (f.paths.size() < (n + 1) * length) f.paths.resize((n + 1) * length);
    if (f.slow.size() < (n + 1) * length) f.slow.resize((n + 1) * length);
    f.slowCount.assign(n, 0);
    f.watched.clear();
    f.spans.clear();
    Vec2* sink = f.paths.data() + n * length;
    int* spare = f.slow.data() + n * length;
    // The solid balls, four at a time.
    std::array<const BallView*, 4> group{};
    std::array<Vec2*, 4> paths{};
    std::array<int*, 4> slow{};
    std::array<size_t, 4> which{};
    std::array<int, 4> counts{};
    std::array<int, 4> low{};
    size_t in = 0;
    auto fly = [&] {
        for (size_t k = in; k < 4; ++k) {
            paths[k] = sink;
            slow[k] = spare;
        }
        counts.fill(0);
        FlyFour({group.data(), in}, f, steps, rule, paths, slow, counts, low);
        for (size_t k = 0; k < in; ++k) {
            f.slowCount[which[k]] = counts[k];
            f.balls[which[k]].low = low[k];
        }
        in = 0;
    };
    for (size_t k = 0; k < n; ++k) {
        if (f.balls[k].entering) continue;
        group[in] = &f.balls[k];
        paths[in] = f.paths.data() + k * length;
        slow[in] = f.slow.data() + k * length;
        which[in] = k;
        if (++in == 4) fly();
    }
    if (in > 0) fly();
    // The marks, ball by ball in order, as Predict makes them.
    for (size_t k = 0; k < n; ++k) {
        BallView& b = f.balls[k];
        Vec2* path = f.paths.data() + k * length;
        f.spans.push_back(f.watched.size());
        if (b.entering) {
            Predict(b, f, steps, rule, path, f.watched);
        } else {
            // The steps FlyFour found watched, in order.
            SetReach(b, f, rule);
            const int* s = f.slow.data() + k * length;
            b.soonNear = rule.near;
            b.soon = 0;
            for (int j = 0; j < f.slowCount[k]; ++j) {
                const Vec2 p = path[s[j]];
                const double time = static_cast<double>(s[j] + 1) * STEP;
                if (j == 0) b.watchLo = b.watchHi = p.x;
                b.watchLo = std::min(b.watchLo, p.x);
                b.watchHi = std::max(b.watchHi, p.x);
                f.watched.push_back({time, p});
                if (time < rule.near) ++b.soon;
            }
        }
        b.path = {path, length};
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

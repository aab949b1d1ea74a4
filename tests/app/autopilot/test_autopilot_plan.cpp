// The autopilot's choice of a place against a plain reference: every place of the car's reach
// weighed against every predicted step of every ball, the first cheapest winning. The bot's own
// search marks only the steps that can matter while it predicts and stops weighing once no
// place left can win; both must pick the same place, on fields of every kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "app/autopilot/Decide.h"
#include "app/autopilot/FieldView.h"
#include "app/autopilot/Predict.h"

namespace {

using app::AutopilotStyle;
using app::AutopilotTuning;
using app::autopilot::BallView;
using app::autopilot::FieldView;
using app::autopilot::STEP;

// A ball anywhere over the car, some entering from the sides.
BallView RandomBall(std::mt19937& rng, const int* who) {
    std::uniform_real_distribution<float> u(0, 1);
    BallView b;
    b.r = 0.15f + 0.6f * u(rng);
    b.entering = u(rng) < 0.2f;
    b.p = {b.entering ? (u(rng) < 0.5f ? -3.5f : 3.5f) : -2.5f + 5 * u(rng), -3 + 7 * u(rng)};
    b.v = {-3 + 6 * u(rng), -8 + 12 * u(rng)};
    b.mag = 0.9f + 0.1f * u(rng);
    b.speedBound = 6 + 4 * u(rng);
    b.gravity = -9.81f;
    b.who = who;
    return b;
}

// A field of `balls` balls anywhere over the car, some entering from the sides, some low.
void RandomField(std::mt19937& rng, int balls, const AutopilotTuning& t, FieldView& f) {
    std::uniform_real_distribution<float> u(0, 1);
    f.carX = -2.5f + 5 * u(rng);
    f.carY = -3.4f;
    f.halfW = 0.55f;
    f.boxLo = f.carY - 0.35f;
    f.boxHi = f.carY + 0.35f;
    f.xMin = -2.45f;
    f.xMax = 2.45f;
    f.groundY = -3.75f;
    f.wallL = -3;
    f.wallR = 3;
    f.escape = app::autopilot::EscapeSeconds(f, t);
    const int steps = app::autopilot::Steps(t.horizon);
    f.balls.assign(static_cast<size_t>(balls), {});
    f.paths.assign(static_cast<size_t>(balls) * static_cast<size_t>(steps), {});
    f.watched.clear();
    f.spans.clear();
    const app::autopilot::WatchRule rule{t.margin, f.escape, t.clearanceWanted};
    for (int k = 0; k < balls; ++k) {
        BallView& b = f.balls[static_cast<size_t>(k)];
        b = RandomBall(rng, nullptr);
        engine::Vec2* path = f.paths.data() + static_cast<size_t>(k) * static_cast<size_t>(steps);
        f.spans.push_back(f.watched.size());
        app::autopilot::Predict(b, f, steps, rule, path, f.watched);
        b.path = {path, static_cast<size_t>(steps)};
    }
    for (size_t k = 0; k < f.balls.size(); ++k) {
        size_t end = k + 1 < f.spans.size() ? f.spans[k + 1] : f.watched.size();
        f.balls[k].watch = {f.watched.data() + f.spans[k], end - f.spans[k]};
    }
}

// How a place fares, looking at every step of every path.
app::autopilot::Weighed PlainWeigh(const FieldView& f, float x, const AutopilotTuning& t) {
    const double near = f.escape;
    app::autopilot::Weighed w{t.horizon, t.clearanceWanted};
    for (const BallView& b : f.balls)
        for (size_t i = 0; i < b.path.size(); ++i) {
            engine::Vec2 p = b.path[i];
            double time = static_cast<double>(i + 1) * STEP;
            double least = app::autopilot::BoxDistance(f, p.x, p) - b.r;
            if (!(least < t.margin || (time < near && least < t.clearanceWanted))) continue;
            if (time >= w.hitTime && time >= near) break;
            float cx = app::autopilot::CarAt(f.carX, x, time, t.reactSeconds, t.fingerSpeed);
            double gap = app::autopilot::BoxDistance(f, cx, p) - b.r;
            if (time < near) w.clearance = std::min(w.clearance, gap);
            if (gap < t.margin && time < w.hitTime) {
                w.hitTime = time;
                break;
            }
        }
    return w;
}

float PlainBestPlace(const FieldView& f, float aim, const AutopilotTuning& t) {
    double best = std::numeric_limits<double>::max();
    float bestX = f.carX;
    // The same walk as the bot's: a running sum of steps.
    for (float x = f.xMin; x <= f.xMax + 1e-4f;) {
        auto w = PlainWeigh(f, x, t);
        double cost = std::abs(x - aim) + 0.05 * std::abs(x - f.carX);
        if (w.hitTime < f.escape)
            cost += 100 + 100 * (t.horizon - w.hitTime);
        else if (w.hitTime < t.horizon)
            cost += 0.5 * (t.horizon - w.hitTime);
        if (w.clearance < t.clearanceWanted)
            cost += (t.clearanceWanted - w.clearance) * t.clearanceCost;
        if (cost < best) {
            best = cost;
            bestX = x;
        }
        x += 0.1f;
    }
    return bestX;
}

TEST(AutopilotPlan, PicksThePlaceAPlainSearchOfEveryPlaceAndStepPicks) {
    struct Case {
        AutopilotStyle style;
        int balls;
    };
    for (Case c : {Case{AutopilotStyle::Demo, 1}, Case{AutopilotStyle::Demo, 4},
                   Case{AutopilotStyle::Demo, 9}, Case{AutopilotStyle::Human, 1},
                   Case{AutopilotStyle::Human, 4}, Case{AutopilotStyle::Human, 9}}) {
        AutopilotTuning t = AutopilotTuning::For(c.style);
        std::mt19937 rng(static_cast<unsigned>(c.balls * 7 + static_cast<int>(c.style)));
        std::uniform_real_distribution<float> u(0, 1);
        FieldView f;
        std::vector<float> places;
        int dodged = 0;
        for (int round = 0; round < 300; ++round) {
            RandomField(rng, c.balls, t, f);
            // Aims inside the reach, at its ends and past them.
            float aim = -3.2f + 6.4f * u(rng);
            SCOPED_TRACE(::testing::Message()
                         << (c.style == AutopilotStyle::Demo ? "demo" : "human") << ", " << c.balls
                         << " balls, field " << round);
            float plain = PlainBestPlace(f, aim, t);
            EXPECT_EQ(app::autopilot::BestPlace(f, aim, t, f.escape, places), plain);
            EXPECT_EQ(app::autopilot::InDanger(f, aim, t, f.escape),
                      PlainWeigh(f, aim, t).hitTime < f.escape);
            dodged += std::abs(plain - aim) > 0.3f ? 1 : 0;
        }
        // The fields put balls in the way often enough for the search to have to go wide.
        EXPECT_GT(dodged, 10);
    }
}

}  // namespace

namespace {

// The bits of a ball's predicted flight and of its marks, to compare to the bit.
std::vector<uint32_t> FlightBits(const BallView& b) {
    std::vector<uint32_t> bits;
    auto put = [&](float x) {
        uint32_t b = 0;
        std::memcpy(&b, &x, sizeof b);
        bits.push_back(b);
    };
    for (engine::Vec2 p : b.path) {
        put(p.x);
        put(p.y);
    }
    bits.push_back(0xFFFFFFFFU);
    for (const app::autopilot::WatchedStep& s : b.watch) {
        uint64_t t = 0;
        std::memcpy(&t, &s.time, sizeof t);
        bits.push_back(static_cast<uint32_t>(t));
        bits.push_back(static_cast<uint32_t>(t >> 32));
        put(s.p.x);
        put(s.p.y);
    }
    if (!b.watch.empty()) {
        put(b.watchLo);
        put(b.watchHi);
    }
    put(b.reach);
    bits.push_back(static_cast<uint32_t>(b.low));
    bits.push_back(static_cast<uint32_t>(b.soon));
    return bits;
}

// The field the kept-flights case predicts on: the car low, three steps looked ahead.
FieldView KeptFlightsField(const AutopilotTuning& t) {
    FieldView f;
    f.carY = -3.4f;
    f.halfW = 0.55f;
    f.boxLo = f.carY - 0.35f;
    f.boxHi = f.carY + 0.35f;
    f.groundY = -3.75f;
    f.escape = app::autopilot::EscapeSeconds(f, t);
    f.lookAhead = 3;
    return f;
}

// Checks that predicting `world` afresh, one ball at a time (Predict), gives `f`'s balls to
// the bit.
void ExpectSameAsAfresh(const FieldView& f, const std::vector<BallView>& world, int steps,
                        const app::autopilot::WatchRule& rule) {
    FieldView g = f;
    g.balls = world;
    g.paths.assign(world.size() * static_cast<size_t>(steps), {});
    g.watched.clear();
    g.spans.clear();
    for (size_t k = 0; k < world.size(); ++k) {
        g.spans.push_back(g.watched.size());
        engine::Vec2* path = g.paths.data() + k * static_cast<size_t>(steps);
        app::autopilot::Predict(g.balls[k], g, steps, rule, path, g.watched);
        g.balls[k].path = {path, static_cast<size_t>(steps)};
    }
    for (size_t k = 0; k < world.size(); ++k) {
        size_t end = k + 1 < g.spans.size() ? g.spans[k + 1] : g.watched.size();
        g.balls[k].watch = {g.watched.data() + g.spans[k], end - g.spans[k]};
        ASSERT_EQ(FlightBits(f.balls[k]), FlightBits(g.balls[k])) << "ball " << k;
    }
}

// The world moves on: most balls as predicted, one to three steps, a few nudged off; balls
// come and go and change places, and the car's box changes now and then. Returns how many
// balls flew on as predicted.
int MoveWorldOn(FieldView& f, std::vector<BallView>& world, std::mt19937& rng,
                std::array<int, 64>& ids, size_t& nextId) {
    std::uniform_real_distribution<float> u(0, 1);
    int flownOn = 0;
    const auto ahead = static_cast<size_t>(1 + rng() % 3);
    for (size_t k = 0; k < world.size(); ++k) {
        const app::autopilot::Flight& fl = f.flights[static_cast<size_t>(f.flightOf[k])];
        const size_t at = fl.begin + ahead - 1;
        world[k].p = fl.pos[at];
        world[k].v = fl.vel[at];
        world[k].entering = fl.drift[at] != 0;
        if (u(rng) < 0.05f)
            world[k].v.x += 0.01f;
        else
            ++flownOn;
    }
    if (u(rng) < 0.05f && world.size() > 1)
        world.erase(world.begin() + static_cast<std::ptrdiff_t>(rng() % world.size()));
    if (u(rng) < 0.05f && world.size() < 9)
        world.insert(world.begin() + static_cast<std::ptrdiff_t>(rng() % world.size()),
                     RandomBall(rng, &ids[nextId++ % ids.size()]));
    if (u(rng) < 0.03f && world.size() > 1) std::swap(world.front(), world.back());
    if (u(rng) < 0.02f) {
        f.boxHi = f.carY + 0.3f + 0.1f * u(rng);
        f.halfW = 0.5f + 0.1f * u(rng);
    }
    return flownOn;
}

}  // namespace

// The flights kept from look to look give, to the bit, what predicting every ball afresh
// (Predict, one by one) gives: over looks where most balls fly on as predicted (a step on,
// or a slower look's several), some are nudged off their flight, balls come and go and change
// places in the list, and the car's box changes now and then.
TEST(AutopilotPlan, KeptFlightsAreWhatPredictingAfreshGives) {
    for (AutopilotStyle style : {AutopilotStyle::Demo, AutopilotStyle::Human}) {
        const AutopilotTuning t = AutopilotTuning::For(style);
        std::mt19937 rng(static_cast<unsigned>(style) + 17);
        std::array<int, 64> ids{};
        size_t nextId = 0;
        FieldView f = KeptFlightsField(t);
        const int steps = app::autopilot::Steps(t.horizon);
        const app::autopilot::WatchRule rule{t.margin, f.escape, t.clearanceWanted};
        std::vector<BallView> world;
        world.reserve(10);
        for (int k = 0; k < 5; ++k) world.push_back(RandomBall(rng, &ids[nextId++ % ids.size()]));
        int flownOn = 0;
        for (int look = 0; look < 600; ++look) {
            SCOPED_TRACE(::testing::Message() << (style == AutopilotStyle::Demo ? "demo" : "human")
                                              << ", look " << look);
            f.balls = world;
            app::autopilot::PredictAll(f, steps, rule);
            for (size_t k = 0; k < world.size(); ++k)
                if (f.flights[static_cast<size_t>(f.flightOf[k])].begin != 0) ++flownOn;
            ASSERT_NO_FATAL_FAILURE(ExpectSameAsAfresh(f, world, steps, rule));
            flownOn += MoveWorldOn(f, world, rng, ids, nextId);
        }
        // Most looks flew the balls on rather than afresh (else this proves little).
        EXPECT_GT(flownOn, 1500);
    }
}

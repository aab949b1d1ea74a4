#pragma once
// What the autopilot sees of the field at one look, and the storage kept from look to look so
// a look allocates nothing. Filled by Observe (Observe.h), extended by the predictions
// (Predict.h), read by the decisions (Decide.h).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/physics/Collider2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Math.h"
#include "game/field/Bullet.h"

class Coin;

namespace app::autopilot {

/// Time between two predicted places of a ball, seconds (a physics step).
inline constexpr double STEP = 1.0 / 60.0;

/// A ball this close above the car's roof is about to matter, world units.
inline constexpr float LOW_ABOVE_CAR = 1.5f;

/// A step of a ball's path that can matter to the car: how far ahead it is and where the ball is.
struct WatchedStep {
    double time;
    engine::Vec2 p;
};

/// One ball as the bot sees it, and where it will be.
struct BallView {
    engine::Vec2 p, v;
    float r = 0.3f;
    float mag = 0.9f;
    float speedBound = 9;
    float gravity = -9.81f;
    bool entering = false;
    int family = 0;
    int index = 0;
    int scale = 0;
    const void* who = nullptr;  ///< the ball seen (for keeping its flight from look to look)
    /// Predicted centre at each STEP from now (in FieldView::paths).
    std::span<const engine::Vec2> path;
    /// The first step of `path` at which the ball comes within LOW_ABOVE_CAR of the car's roof,
    /// or -1.
    int low = -1;
    /// The steps of `path` that can matter to the car (see Predict).
    std::span<const WatchedStep> watch;
    float watchLo = 0, watchHi = 0;  ///< the least and greatest x of the watched steps
    /// How many of the watched steps come sooner than `soonNear` seconds (the `near` of the
    /// rule they were watched by).
    size_t soon = 0;
    double soonNear = -1;
    float reach = 0;  ///< further to the side of the car than this, a watched step cannot count
};

/// A ball's predicted flight, kept from look to look: when the ball is where the last look
/// said it would be a step later, moving as it said, and nothing the flight rests on changed,
/// the flight is the last one a step on, and only its new last step is predicted.
struct Flight {
    static constexpr size_t INPUTS = 17;
    const void* who = nullptr;              ///< the ball it was predicted for (BallView::who)
    std::ptrdiff_t owner = -1;              ///< the ball it is this look's flight of, or -1
    std::array<uint32_t, INPUTS> inputs{};  ///< the bits of what it rests on
    /// Its steps, [begin, end) of the storage: the place, the velocity and whether the ball is
    /// still drifting in after each.
    size_t begin = 0, end = 0;
    std::vector<engine::Vec2> pos, vel;
    std::vector<unsigned char> drift;
    /// The steps in the band of heights near the car's, in order from `nearBegin`: whether the
    /// air to the car is less than the margin, and less than the air wanted.
    struct Near {
        size_t at;
        bool margin, wanted;
    };
    std::vector<Near> near;
    size_t nearBegin = 0;
    std::ptrdiff_t low = -1;  ///< the first step low over the car (BallView::low), or -1
};

/// The field at one look.
struct FieldView {
    float carX = 0, carY = 0;
    float halfW = 0.55f, boxLo = 0, boxHi = 0;  ///< the car's collider: half width, y range
    float xMin = -2.7f, xMax = 2.7f;            ///< where the car can go
    float groundY = -4.2f;
    float wallL = -3, wallR = 3;
    float muzzleY = 0;
    float muzzleDX = 0;  ///< the gun's x minus the car's: bullets leave from there
    float bulletSpeed = 12;
    double escape = 0;  ///< seconds the bot needs to get out of a ball's way (EscapeSeconds)
    std::vector<BallView> balls;
    std::vector<engine::Vec2> coins;

    // Storage kept from look to look: every ball's path and watched steps, end to end
    // (`paths` only grows: its end past the balls' paths is left as it is).
    std::vector<engine::Vec2> paths;
    std::vector<WatchedStep> watched;
    std::vector<size_t> spans;  ///< per ball: where its watched steps begin
    // Each ball's flight, kept from look to look (PredictAll), and which one each ball has.
    std::vector<Flight> flights;
    std::vector<std::ptrdiff_t> flightOf;
    /// How many steps on from its last look a kept flight is looked for (the steps between two
    /// looks: Observe sets it from the tuning).
    size_t lookAhead = 1;
    // The ground and a bullet, found by a scan of the whole world once rather than every look.
    engine::Ref<engine::BoxCollider2D> ground;
    engine::Ref<Bullet> bullet;
    std::vector<engine::BoxCollider2D*> boxScratch;
    std::vector<Bullet*> bulletScratch;
    std::vector<Coin*> coinScratch;
};

}  // namespace app::autopilot

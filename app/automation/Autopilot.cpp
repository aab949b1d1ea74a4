#include "app/automation/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/automation/AdAutomation.h"
#include "engine/automation/Events.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "game/core/GameManager.h"
#include "game/core/PrefKeys.h"
#include "game/core/Scrollview.h"
#include "game/field/Bullet.h"
#include "game/field/Coin.h"
#include "game/field/Gun.h"
#include "game/field/ItemController.h"
#include "game/field/LevelController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/ObjectPools.h"
#include "game/field/PlayerController.h"
#include "sdk/ads/AdHost.h"

namespace app {
namespace {

using engine::Vec2;

constexpr double STEP = 1.0 / 60.0;     // prediction step, seconds
constexpr float CANDIDATE_STEP = 0.1f;  // spacing of the car positions weighed, world units
constexpr float ENTRY_SPEED = 2.0f;     // an entering ball's sideways drift
constexpr float ENTRY_EDGE = 1.8f;      // it turns solid this close to the centre line
constexpr float LOW_ABOVE_CAR = 1.5f;   // a ball this close above the car is about to matter
constexpr double DANGER_COST = 100;     // any predicted touch outweighs every other concern
constexpr double GIFT_WAIT = 3.0;       // seconds for the gift's flying coins to land
constexpr double ESCAPE_SPARE = 0.1;    // seconds kept in hand when leaving a ball's way

bool Shown(const engine::Ref<engine::GameObject>& o) {
    return o && o->activeInHierarchy();
}

}  // namespace

// One ball as the bot sees it, and where it will be.
struct BallView {
    Vec2 p, v;
    float r = 0.3f;
    float mag = 0.9f;
    float speedBound = 9;
    float gravity = -9.81f;
    bool entering = false;
    int family = 0;
    int index = 0;
    int scale = 0;
    std::span<const Vec2> path;      // predicted centre at each STEP from now (in FieldView::paths)
    std::span<const int> watch;      // the steps of `path` that can matter to the car (see Watch)
    float watchLo = 0, watchHi = 0;  // the least and greatest x of the watched steps
};

struct FieldView {
    float carX = 0, carY = 0;
    float halfW = 0.55f, boxLo = 0, boxHi = 0;  // the car's collider: half width, y range
    float xMin = -2.7f, xMax = 2.7f;            // where the car can go
    float groundY = -4.2f;
    float wallL = -3, wallR = 3;
    float muzzleY = 0;
    float muzzleDX = 0;  // the gun's x minus the car's: bullets leave from there
    float bulletSpeed = 12;
    std::vector<BallView> balls;
    std::vector<Vec2> coins;
    // Storage kept from look to look: every ball's path and watched steps, end to end.
    std::vector<Vec2> paths;
    std::vector<int> watched;
    std::vector<std::pair<size_t, size_t>> spans;  // per ball: where its path and watch begin
    // The ground and a bullet, found by a scan of the whole world once rather than every look.
    engine::Ref<engine::BoxCollider2D> ground;
    engine::Ref<Bullet> bullet;
    std::vector<engine::BoxCollider2D*> boxScratch;
    std::vector<Bullet*> bulletScratch;
    std::vector<Coin*> coinScratch;
};

namespace {

// The top of the first active box tagged as the ground, as a scan of every box finds it. The
// box found is kept: boxes made later come after it, so it stays the first while it is active.
float GroundTop(engine::World& world, FieldView& f) {
    auto* kept = f.ground.Get();
    if (!kept || !kept->gameObject().activeInHierarchy() ||
        !kept->gameObject().CompareTag("BackGround")) {
        kept = nullptr;
        f.ground = nullptr;
        f.boxScratch.clear();
        world.FindComponents(f.boxScratch);
        for (auto* b : f.boxScratch)
            if (b->gameObject().CompareTag("BackGround")) {
                kept = b;
                f.ground = b;
                break;
            }
    }
    if (!kept) return -4.2f;
    return kept->transform().Position().y + kept->offset().y + kept->size().y * 0.5f;
}

// The speed of the first bullet made (pooled bullets are never destroyed, so it stays first).
float BulletSpeed(engine::World& world, FieldView& f) {
    if (!f.bullet) {
        f.bulletScratch.clear();
        world.FindComponents(f.bulletScratch, true);
        if (f.bulletScratch.empty()) return 12;
        f.bullet = f.bulletScratch.front();
    }
    return f.bullet->speed;
}

float WallFace(const engine::Ref<engine::GameObject>& wall, float fallback, float side) {
    auto* w = wall.Get();
    if (!w) return fallback;
    auto* box = w->GetComponent<engine::BoxCollider2D>();
    float half = box ? box->size().x * 0.5f : 0;
    return w->transform().Position().x - side * half;
}

// The ball's flight under the bounce rules of the field, STEP by STEP, appended to `out`.
void Predict(const BallView& b, const FieldView& f, double horizon, std::vector<Vec2>& out) {
    Vec2 p = b.p, v = b.v;
    bool entering = b.entering;
    int steps = static_cast<int>(horizon / STEP);
    float k = 1 - 2 * b.mag * b.mag;  // factor on the velocity along the normal
    for (int i = 0; i < steps; ++i) {
        if (entering) {
            v.x = p.x < 0 ? ENTRY_SPEED : -ENTRY_SPEED;
            if (std::abs(p.x) <= ENTRY_EDGE) entering = false;
        } else {
            v.y += b.gravity * static_cast<float>(STEP);
        }
        p = p + v * static_cast<float>(STEP);
        if (!entering) {
            if (p.y - b.r <= f.groundY && v.y < 0) {
                Vec2 dir = v.Normalized();
                v = dir * b.speedBound;
                v.y *= k;
                p.y = f.groundY + b.r;
            }
            if (p.x + b.r >= f.wallR && v.x > 0) v.x *= k;
            if (p.x - b.r <= f.wallL && v.x < 0) v.x *= k;
        }
        out.push_back(p);
    }
}

// Distance from a point to the car's box at x (0 inside).
float BoxDistance(const FieldView& f, float x, Vec2 p) {
    float dx = std::max(0.0f, std::abs(p.x - x) - f.halfW);
    float dy = p.y < f.boxLo ? f.boxLo - p.y : (p.y > f.boxHi ? p.y - f.boxHi : 0.0f);
    return std::sqrt(dx * dx + dy * dy);
}

// Fills `f` with what the bot sees now, reusing its storage.
void Observe(GameManager& gm, const PlayerController& car, const AutopilotTuning& t, FieldView& f) {
    engine::World& world = gm.gameObject().world();
    engine::Vec3 c = car.transform().Position();
    f.carX = c.x;
    f.carY = c.y;
    f.xMin = car.edgeMargin - car.sizeXBg;
    f.xMax = car.sizeXBg - car.edgeMargin;
    f.halfW = 0.55f;
    if (auto* box = car.gameObject().GetComponent<engine::BoxCollider2D>()) {
        f.halfW = box->size().x * 0.5f;
        f.boxLo = c.y + box->offset().y - box->size().y * 0.5f;
        f.boxHi = c.y + box->offset().y + box->size().y * 0.5f;
    } else {
        f.boxLo = c.y - 0.35f;
        f.boxHi = c.y + 0.35f;
    }
    f.groundY = GroundTop(world, f);
    f.wallL = WallFace(gm.quad1, -car.sizeXBg, -1);
    f.wallR = WallFace(gm.quad2, car.sizeXBg, 1);
    f.muzzleY = car.Gun ? car.Gun->transform().Position().y : f.boxHi;
    f.muzzleDX = car.Gun ? car.Gun->transform().Position().x - c.x : 0;
    f.bulletSpeed = BulletSpeed(world, f);
    float g = engine::Physics2D::gravity().y;
    f.balls.clear();
    f.paths.clear();
    f.spans.clear();
    if (auto* gen = ObjectGenerator::Instance())
        for (ItemController* it : gen->listItemDisPlay) {
            if (!it || !it->gameObject().activeInHierarchy()) continue;
            BallView& b = f.balls.emplace_back();
            engine::Vec3 p = it->transform().Position();
            b.p = {p.x, p.y};
            b.v = it->body() ? it->body()->velocity() : Vec2{};
            float scale = std::abs(it->transform().LocalScale().x);
            b.r = (it->circle() ? it->circle()->radius() : 0.5f) * scale;
            b.mag = it->mag;
            b.speedBound = it->speedBound;
            b.gravity = g * it->gravityScaleDefault;
            b.entering = it->itemState == ItemState::Start;
            b.family = it->indexItemLevel;
            b.index = it->index;
            b.scale = it->indexScale;
            f.spans.emplace_back(f.paths.size(), 0);
            Predict(b, f, t.horizon, f.paths);
        }
    // The paths are in place once every ball is predicted (the storage may move until then).
    for (size_t i = 0; i < f.balls.size(); ++i) {
        size_t end = i + 1 < f.spans.size() ? f.spans[i + 1].first : f.paths.size();
        f.balls[i].path = {f.paths.data() + f.spans[i].first, end - f.spans[i].first};
        f.balls[i].watch = {};
    }
    f.coins.clear();
}

// The coins lying on the field (only wanted when nothing is about to come down): the active
// copies of the coin pool, in the order they were made, as a scan of the world would list them.
void SeeCoins(engine::World& world, FieldView& f) {
    f.coinScratch.clear();
    auto* pools = ObjectPools::Instance();
    if (pools && static_cast<size_t>(PoolIndex::COIN) < pools->listPool.size()) {
        for (engine::GameObject* copy : pools->listPool[static_cast<size_t>(PoolIndex::COIN)])
            if (copy && copy->activeInHierarchy() && !copy->IsDestroying())
                if (auto* coin = copy->GetComponent<Coin>()) f.coinScratch.push_back(coin);
    } else {
        world.FindComponents(f.coinScratch);
    }
    for (Coin* coin : f.coinScratch) {
        engine::Vec3 p = coin->transform().Position();
        f.coins.push_back({p.x, p.y});
    }
}

// Where the car would be `t` seconds from now on its way from x0 to x.
float CarAt(float x0, float x, double t, double wait, double speed) {
    double moved = std::max(0.0, t - wait) * speed;
    float d = x - x0;
    if (std::abs(d) <= moved) return x;
    return x0 + static_cast<float>(d > 0 ? moved : -moved);
}

struct Weighed {
    double hitTime;    // first predicted touch on the way, or the horizon
    double clearance;  // least air between a ball and the car on the way, up to clearanceWanted
};

// Marks the steps of each ball's path that can change a Weigh: where the ball comes within the
// margin of the car's height band wherever the car stands, or, within the next `near` seconds,
// within `wanted` of it. Elsewhere the air to the car is at least that wherever the car
// is (BoxDistance only grows with the sideways distance), so those steps are weighed once here
// rather than once per place. A ball high above the car is then not looked at again.
void Watch(FieldView& f, double margin, double near, double wanted) {
    f.watched.clear();
    for (size_t k = 0; k < f.balls.size(); ++k) {
        BallView& b = f.balls[k];
        f.spans[k].second = f.watched.size();
        for (size_t i = 0; i < b.path.size(); ++i) {
            double time = static_cast<double>(i + 1) * STEP;
            double least = BoxDistance(f, b.path[i].x, b.path[i]) - b.r;
            if (least < margin || (time < near && least < wanted)) {
                if (f.watched.size() == f.spans[k].second) b.watchLo = b.watchHi = b.path[i].x;
                b.watchLo = std::min(b.watchLo, b.path[i].x);
                b.watchHi = std::max(b.watchHi, b.path[i].x);
                f.watched.push_back(static_cast<int>(i));
            }
        }
    }
    for (size_t k = 0; k < f.balls.size(); ++k) {
        size_t end = k + 1 < f.spans.size() ? f.spans[k + 1].second : f.watched.size();
        f.balls[k].watch = {f.watched.data() + f.spans[k].second, end - f.spans[k].second};
    }
}

// How soon a ball would touch the car on its way to x and then standing there, and the least
// air left between them within the next `near` seconds (the time the bot could not react in).
// Only the watched steps can change either (Watch, with the same margin and `near`).
Weighed Weigh(const FieldView& f, float x, const AutopilotTuning& t, double near) {
    Weighed w{t.horizon, t.clearanceWanted};
    // On its way the car stays between where it is and x: a ball whose watched steps all lie
    // further to the side than anything that counts is passed over whole.
    float lo = std::min(f.carX, x), hi = std::max(f.carX, x);
    for (const BallView& b : f.balls) {
        float reach = f.halfW + b.r + static_cast<float>(t.clearanceWanted) + 2e-3f;
        if (b.watch.empty() || b.watchLo - hi > reach || lo - b.watchHi > reach) continue;
        for (int i : b.watch) {
            double time = static_cast<double>(i + 1) * STEP;
            if (time >= w.hitTime && time >= near) break;  // nothing later can count
            float cx = CarAt(f.carX, x, time, t.reactSeconds, t.fingerSpeed);
            Vec2 p = b.path[static_cast<size_t>(i)];
            // Far to the side, the air is more than anything that counts (with room to spare
            // for rounding), and the square root is not taken.
            double counts = time < near ? t.clearanceWanted : t.margin;
            if (std::abs(p.x - cx) - f.halfW - b.r > counts + 1e-3) continue;
            double gap = BoxDistance(f, cx, p) - b.r;
            if (time < near) w.clearance = std::min(w.clearance, gap);
            if (gap < t.margin && time < w.hitTime) {
                w.hitTime = time;
                break;
            }
        }
    }
    return w;
}

// The ball to shoot: the one that comes low over the car soonest (the smallest first on a tie),
// and where to stand to meet it with a bullet.
const BallView* Threat(const FieldView& f, double horizon) {
    const BallView* best = nullptr;
    double bestScore = std::numeric_limits<double>::max();
    for (const BallView& b : f.balls) {
        double low = horizon + (b.p.y - f.boxHi) / 10.0;
        for (size_t i = 0; i < b.path.size(); ++i)
            if (b.path[i].y - b.r < f.boxHi + LOW_ABOVE_CAR && !b.entering) {
                low = static_cast<double>(i) * STEP;
                break;
            }
        double score = low - 0.05 * b.scale;
        if (score < bestScore) {
            bestScore = score;
            best = &b;
        }
    }
    return best;
}

// Whether the ball comes down to within LOW_ABOVE_CAR of the car's roof in the next `seconds`.
bool ComesLow(const FieldView& f, const BallView& b, double seconds) {
    size_t steps = std::min(b.path.size(), static_cast<size_t>(seconds / STEP));
    for (size_t i = 0; i < steps; ++i)
        if (b.path[i].y - b.r < f.boxHi + LOW_ABOVE_CAR) return true;
    return false;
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

}  // namespace

AutopilotTuning AutopilotTuning::For(AutopilotStyle style) {
    AutopilotTuning t;
    if (style == AutopilotStyle::Human) {
        t.lookSeconds = 0.083;
        t.reactSeconds = 0.150;
        t.aimError = 0.15;
        t.fingerSpeed = 12;
        t.horizon = 1.2;
        t.margin = 0.04;
        t.tapSeconds = 0.6;
        t.continueByVideo = false;
        t.firstRoundAtOnce = true;
        t.coinCalmSeconds = 1.0;
        t.clearanceWanted = 1.0;
        t.clearanceCost = 20;
    }
    return t;
}

Autopilot::Autopilot(AutopilotStyle style, uint64_t seed, bool answerAds)
    : style_(style),
      tuning_(AutopilotTuning::For(style)),
      answerAds_(answerAds),
      rng_(seed ^ 0x6a09e667f3bcc908ULL),
      field_(std::make_unique<FieldView>()) {}

Autopilot::~Autopilot() = default;

float Autopilot::Noise(double sd) {
    if (sd <= 0) return 0;
    std::normal_distribution<double> d(0.0, sd);
    return static_cast<float>(d(rng_));
}

void Autopilot::Decide(const char* decision, nlohmann::json fields) {
    if (!engine::Events::Enabled()) return;
    if (!fields.is_object()) fields = nlohmann::json::object();
    fields["decision"] = decision;
    fields["style"] = style_ == AutopilotStyle::Human ? "human" : "demo";
    engine::Events::Emit("autopilot", std::move(fields));
}

bool Autopilot::OtherFingerDown() const {
    for (int i = 0; i < engine::Input::TouchCount(); ++i) {
        const engine::Touch& t = engine::Input::GetTouch(i);
        if (t.fingerId != FINGER && t.phase != engine::TouchPhase::Ended &&
            t.phase != engine::TouchPhase::Canceled)
            return true;
    }
    return false;
}

void Autopilot::Lift() {
    if (!down_) return;
    engine::Input::FingerUp(FINGER, finger_);
    down_ = false;
}

void Autopilot::Frame() {
    double now = engine::Time::UnscaledTime();
    if (OtherFingerDown()) {
        if (!yielded_) Decide("yield", nullptr);
        yielded_ = true;
        Lift();
        handBackAt_ = now + HAND_BACK_SECONDS;
        return;
    }
    if (now < handBackAt_) return;
    if (yielded_) {
        yielded_ = false;
        Decide("resume", nullptr);
    }
    GameManager* gm = GameManager::Instance();
    if (!gm) return;  // the loading scene
    if (!checkedInstall_) {
        // A player's first tap comes a moment after the screen appears; so the session has
        // started by then.
        checkedInstall_ = true;
        nextTap_ = now + 1.0;
        freshInstall_ = !engine::Prefs::HasKey(std::string(PrefKeys::BestScore.name)) &&
                        !engine::Prefs::HasKey(std::string(PrefKeys::Level.name));
    }
    if (auto* ads = sdk::ads::AdHost::Find(); ads && ads->FullScreenShown()) {
        // A full-screen ad covers the game and takes every touch.
        Lift();
        OnAd(now);
        return;
    }
    bool playing = gm->gameState == GameState::Play && !gm->isPause && !Shown(gm->panelGameOver2);
    if (playing) {
        Play(*gm, now);
        return;
    }
    Lift();
    hasPlan_ = false;
    pending_.clear();
    if (inRound_ && gm->gameState == GameState::GameComplete) EndRound(*gm, true);
    if (inRound_ && Shown(gm->panelGameOver)) EndRound(*gm, false);
    Screens(*gm, now);
}

void Autopilot::EndRound(GameManager& gm, bool cleared) {
    inRound_ = false;
    roundPlayed_ = true;
    auto* level = LevelController::Instance();
    double percent = cleared ? 100.0 : (level ? level->GetPercentLevelOver() : 0.0);
    // The ball that ended the round: the one the car reports, else the nearest to the car.
    int killer = -1;
    auto* car = PlayerController::Instance();
    auto* gen = ObjectGenerator::Instance();
    nlohmann::json where = nlohmann::json::object();
    if (!cleared && car && car->culprit)
        if (auto* it = car->culprit->GetComponent<ItemController>()) {
            killer = it->indexScale;
            // Where the car stood and the ball met it, for telling the kinds of losses apart.
            engine::Vec3 p = it->transform().Position();
            Vec2 v = it->body() ? it->body()->velocity() : Vec2{};
            where = {{"carX", std::round(car->transform().Position().x * 100) / 100},
                     {"ballX", std::round(p.x * 100) / 100},
                     {"ballY", std::round(p.y * 100) / 100},
                     {"ballVy", std::round(v.y * 100) / 100}};
        }
    if (!cleared && killer < 0 && car && gen) {
        float bestGap = std::numeric_limits<float>::max();
        engine::Vec3 c = car->transform().Position();
        for (ItemController* it : gen->listItemDisPlay) {
            if (!it) continue;
            engine::Vec3 p = it->transform().Position();
            float gap = std::hypot(p.x - c.x, p.y - c.y);
            if (gap < bestGap) {
                bestGap = gap;
                killer = it->indexScale;
            }
        }
    }
    nlohmann::json fields = {{"level", roundLevel_},
                             {"killerSize", killer},
                             {"cleared", cleared},
                             {"progress", static_cast<int>(percent)},
                             {"seconds", engine::Time::UnscaledTime() - roundStart_},
                             {"coin", gm.coin},
                             {"paramSpeed", gm.paramSpeed},
                             {"paramDamage", gm.paramDamage}};
    fields.update(where);
    Decide("round", std::move(fields));
}

// ---- Play ----

void Autopilot::Play(GameManager& gm, double now) {
    PlayerController* car = PlayerController::Instance();
    if (!car) return;
    videoAsked_ = false;
    if (!inRound_) {
        inRound_ = true;
        auto* level = LevelController::Instance();
        roundLevel_ = level ? level->level : 0;
        roundStart_ = now;
        nextLook_ = now;
        Decide("round-start", {{"level", roundLevel_}});
    }
    if (now + 1e-9 >= nextLook_) {
        Look(gm, now);
        nextLook_ = now + tuning_.lookSeconds;
    }
    while (!pending_.empty() && pending_.front().due <= now + 1e-9) {
        plan_ = pending_.front();
        pending_.pop_front();
        hasPlan_ = true;
    }
    Steer(now);
}

void Autopilot::Look(GameManager& gm, double now) {
    PlayerController* car = PlayerController::Instance();
    FieldView& f = *field_;
    Observe(gm, *car, tuning_, f);
    Plan plan;
    plan.due = now + tuning_.reactSeconds;
    const BallView* threat = Threat(f, tuning_.horizon);
    float aim = f.carX;
    plan.reason = "hold";
    if (threat) {
        aim = AimAt(f, *threat) - f.muzzleDX;
        plan.reason = "aim";
        plan.family = threat->family;
    }
    // A coin lying low pays when nothing is about to come down: the careful style looks at
    // where every ball will be, not only where it is (a high ball falls fast), and lets a coin
    // go rather than walk under a ball for it.
    bool calm = !threat || threat->path.empty() ||
                std::all_of(f.balls.begin(), f.balls.end(), [&](const BallView& b) {
                    if (tuning_.coinCalmSeconds > 0)
                        return !ComesLow(f, b, tuning_.coinCalmSeconds);
                    return b.entering || b.p.y - b.r > f.boxHi + LOW_ABOVE_CAR;
                });
    if (calm) SeeCoins(gm.gameObject().world(), f);
    if (calm && !f.coins.empty()) {
        const Vec2* near = nullptr;
        for (const Vec2& c : f.coins)
            if (c.y < f.boxHi + 1 && (!near || std::abs(c.x - f.carX) < std::abs(near->x - f.carX)))
                near = &c;
        if (near) {
            aim = near->x;
            plan.reason = "coin";
            plan.family = -1;
        }
    }
    aim += Noise(tuning_.aimError);
    // Weigh every place the car can stand: a predicted touch outweighs the aim.
    double best = std::numeric_limits<double>::max();
    float bestX = f.carX;
    // The time the bot needs to see a ball coming and slide a car's width out of its way.
    double escape = tuning_.lookSeconds + tuning_.reactSeconds + 2 * f.halfW / tuning_.fingerSpeed +
                    ESCAPE_SPARE;
    bool danger = false;
    Watch(f, tuning_.margin, escape, tuning_.clearanceWanted);
    for (float x = f.xMin; x <= f.xMax + 1e-4f; x += CANDIDATE_STEP) {
        Weighed w = Weigh(f, x, tuning_, escape);
        double cost = std::abs(x - aim) + 0.05 * std::abs(x - f.carX);
        // A touch sooner than the bot could get away is ruled out; a later one only weighs
        // against the place, so the car may stand under a high ball and shoot, then leave.
        if (w.hitTime < escape)
            cost += DANGER_COST + DANGER_COST * (tuning_.horizon - w.hitTime);
        else if (w.hitTime < tuning_.horizon)
            cost += 0.5 * (tuning_.horizon - w.hitTime);
        if (w.clearance < tuning_.clearanceWanted)
            cost += (tuning_.clearanceWanted - w.clearance) * tuning_.clearanceCost;
        if (cost < best) {
            best = cost;
            bestX = x;
        }
    }
    Weighed here = Weigh(f, aim, tuning_, escape);
    danger = here.hitTime < escape;
    if (danger && plan.reason != "coin") plan.reason = "dodge";
    plan.targetX = std::clamp(bestX, f.xMin, f.xMax);
    if (plan.reason != lastReason_ || plan.family != lastFamily_) {
        Decide(std::string(plan.reason).c_str(), {{"x", std::round(plan.targetX * 100) / 100},
                                                  {"family", plan.family},
                                                  {"balls", f.balls.size()}});
        lastReason_ = plan.reason;
        lastFamily_ = plan.family;
    }
    if (tuning_.reactSeconds <= 0) {
        plan_ = plan;
        hasPlan_ = true;
    } else {
        pending_.push_back(plan);
    }
}

void Autopilot::Steer(double now) {
    PlayerController* car = PlayerController::Instance();
    engine::Camera* cam = engine::Camera::main();
    if (!car || !cam) return;
    engine::Vec3 c = car->transform().Position();
    float ppu = static_cast<float>(engine::Screen::Height()) / (2 * cam->orthographicSize);
    if (!down_) {
        // The finger goes down just under the car, on the strip the screens keep clear.
        engine::Vec3 s = cam->WorldToScreenPoint({c.x, c.y - 0.3f, 0});
        finger_ = {s.x, s.y};
        engine::Input::FingerDown(FINGER, finger_);
        down_ = true;
        fingerSince_ = now;
        Decide("touch", {{"x", std::round(c.x * 100) / 100}});
        return;
    }
    // A finger that went down while the car could not take it (a panel, a frozen field) is
    // lifted and put down again.
    if (!car->isMouse && now - fingerSince_ > 0.1) {
        Lift();
        return;
    }
    if (!hasPlan_) return;
    float want = plan_.targetX - c.x;
    float most = static_cast<float>(tuning_.fingerSpeed * engine::Time::UnscaledDeltaTime());
    float move = std::clamp(want, -most, most);
    if (std::abs(move) < 0.01f) return;
    Vec2 next{finger_.x + move * ppu, finger_.y};
    if (next.x < 0 || next.x > static_cast<float>(engine::Screen::Width())) {
        // The finger reached the screen's edge before the car reached its place: grip again.
        Lift();
        return;
    }
    finger_ = next;
    engine::Input::FingerMove(FINGER, finger_);
}

// ---- Screens ----

void Autopilot::OnAd(double now) {
    if (videoAsked_) {
        // The continue video it asked for: watched to the end (headless it answers the ad as a
        // script's "ad" step does; in the window the video's own countdown ends it).
        if (answerAds_ && engine::AdAutomation::Answer(engine::AdAnswer::Finish))
            Decide("ad", {{"answer", "finish"}});
        return;
    }
    // An interstitial: closed as soon as it offers its close control.
    if (now < nextTap_) return;
    nextTap_ = now + tuning_.tapSeconds;
    Tap("CloseAd");
}

bool Autopilot::Tap(std::string_view operation, int index) {
    engine::TapResult r = engine::Controls::Tap(operation, index);
    if (r.clicked) Decide("tap", {{"operation", operation}, {"index", index}});
    return r.clicked;
}

bool Autopilot::Shop(GameManager& gm) {
    auto* view = Scrollview::Instance();
    if (!view || ++shopSteps_ > 40) {
        shopSteps_ = 0;
        return Tap("CancelShop");
    }
    int want = -1;
    for (size_t k = 1; k < gm.carPrefabs.size(); ++k)
        if (!engine::Prefs::HasKey(PrefKeys::ImageCarKey(static_cast<int>(k) + 1)) &&
            gm.carPrefabs[k].coinBuy <= static_cast<float>(gm.coin)) {
            want = static_cast<int>(k);
            break;
        }
    if (want < 0) {
        // Bought (or nothing to buy): drive the selected card's car.
        shopSteps_ = 0;
        if (Shown(gm.buttonPlay)) return Tap("SelectCar_Play");
        return Tap("CancelShop");
    }
    if (view->imageIdexSelecter != want || view->dragging) {
        // The right arrow is the last shown control bound to GoToButton (the cards come first).
        for (int i = 9; i >= 0; --i)
            if (engine::Controls::Tap("GoToButton", i).clicked) {
                Decide("tap", {{"operation", "GoToButton"}, {"index", i}});
                return true;
            }
        return false;
    }
    if (Shown(gm.buttonBuyCoin)) return Tap("BuyCoin");
    return false;
}

bool Autopilot::Spend(GameManager& gm) {
    bool onMenu = Shown(gm.panelGameMenu);
    if (onMenu) {
        for (size_t k = 1; k < gm.carPrefabs.size(); ++k)
            if (!engine::Prefs::HasKey(PrefKeys::ImageCarKey(static_cast<int>(k) + 1)) &&
                gm.carPrefabs[k].coinBuy <= static_cast<float>(gm.coin))
                return Tap("ShowShop");
    }
    if (!Shown(gm.Upgrade)) return false;
    bool speedFirst = gm.coinUpgraeSpeed <= gm.coinUpgradeDamage;
    int price = speedFirst ? gm.coinUpgraeSpeed : gm.coinUpgradeDamage;
    const auto& detail = speedFirst ? gm.imageUpgradeSpeed : gm.imageUpgradeDamage;
    const auto& other = speedFirst ? gm.imageUpgradeDamage : gm.imageUpgradeSpeed;
    const char* toggle =
        speedFirst ? "ClickButtonImageUpgradeSpeed" : "ClickButtonImageUpgradeDamage";
    const char* otherToggle =
        speedFirst ? "ClickButtonImageUpgradeDamage" : "ClickButtonImageUpgradeSpeed";
    if (gm.coin >= price) {
        if (Shown(other)) return Tap(otherToggle);
        if (!Shown(detail)) return Tap(toggle);
        return Tap(speedFirst ? "UpgradeSpeed" : "UpgradeDamage");
    }
    // Nothing more to buy: close what is open, so it covers nothing.
    if (Shown(gm.imageUpgradeSpeed)) return Tap("ClickButtonImageUpgradeSpeed");
    if (Shown(gm.imageUpgradeDamage)) return Tap("ClickButtonImageUpgradeDamage");
    return false;
}

void Autopilot::Screens(GameManager& gm, double now) {
    if (!Shown(gm.panelGameOver2)) videoAsked_ = false;
    if (now < nextTap_) return;
    nextTap_ = now + tuning_.tapSeconds;
    // A pause is a player's own choice; the bot never pauses and leaves one alone.
    if (gm.isPause) return;
    if (Shown(gm.panelRate)) {
        Tap("CancelRate_GameOver");
        return;
    }
    if (Shown(gm.panelBestScore)) {
        Tap("HidePanelBestScore");
        return;
    }
    if (Shown(gm.panelGameOver2)) {
        if (!tuning_.continueByVideo) {
            Decide("decline-continue", nullptr);
            Tap("HideGameOver2");
        } else if (!videoAsked_) {
            videoAsked_ = Tap("ShowRewardVideoPlayOver");
        }
        // With no video to show, the countdown runs out.
        return;
    }
    if (Shown(gm.panelShop)) {
        Shop(gm);
        return;
    }
    shopSteps_ = 0;
    if (Shown(gm.panelComplete)) {
        if (!Spend(gm)) Tap("GameContinue");
        return;
    }
    if (Shown(gm.panelGameOver)) {
        // The first game over keeps the menu closed until the fire-rate upgrade is opened.
        if (engine::Prefs::GetInt(gm.strHand, PrefKeys::Hand.def) == 0 &&
            !Shown(gm.imageUpgradeSpeed)) {
            Tap("ClickButtonImageUpgradeSpeed");
            return;
        }
        if (!Spend(gm)) Tap("ContinueGame_Over");
        return;
    }
    if (Shown(gm.panelGameMenu)) {
        if (tuning_.firstRoundAtOnce && freshInstall_ && !roundPlayed_) {
            Tap("StarGame");
            return;
        }
        if (Shown(gm.buttonReward) && Tap("Reward")) {
            nextTap_ = now + GIFT_WAIT;
            return;
        }
        if (!Spend(gm)) Tap("StarGame");
    }
}

}  // namespace app

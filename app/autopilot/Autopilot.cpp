/*
 * Plays the game by moving one simulated finger: it looks at the field, plans a car position and
 * drags toward it. Frame is the entry point and passes through gates in order: another finger
 * down, the wait after it, no session, a full-screen ad, a round in play, and otherwise the
 * screens. In play, Look turns the observed field into a Plan, pending_ holds it for the reaction
 * time, and Steer moves the finger by plan_. When the session is not playing, the finger is lifted
 * and the plans are dropped.
 */
#include "app/autopilot/Autopilot.h"

#include <cmath>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/autopilot/Decide.h"
#include "app/autopilot/FieldView.h"
#include "app/autopilot/Observe.h"
#include "app/autopilot/Predict.h"
#include "engine/automation/Events.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/time/Time.h"
#include "game/core/PrefKeys.h"
#include "game/field/ItemController.h"
#include "game/field/LevelController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/PlayerController.h"
#include "sdk/ads/AdHost.h"

namespace app {

using autopilot::SessionView;
using engine::Vec2;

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

// Null fields, as passed for yield and resume, become an empty object. The two common members are
// set last and so win over a caller's member of the same name.
void autopilot::DecisionLog::operator()(const char* decision, nlohmann::json fields) const {
    if (!engine::Events::Enabled()) return;
    if (!fields.is_object()) fields = nlohmann::json::object();
    fields["decision"] = decision;
    fields["style"] = style_ == AutopilotStyle::Human ? "human" : "demo";
    engine::Events::Emit("autopilot", std::move(fields));
}

Autopilot::Autopilot(AutopilotStyle style, uint64_t seed, bool answerAds)
    : style_(style),
      tuning_(AutopilotTuning::For(style)),
      rng_(seed ^ 0x6a09e667f3bcc908ULL),
      field_(std::make_unique<autopilot::FieldView>()),
      log_(style),
      screens_(tuning_, log_, answerAds) {}

Autopilot::~Autopilot() = default;

// A zero deviation returns before drawing, because normal_distribution requires a positive one;
// the generator is then left untouched.
float Autopilot::Noise(double sd) {
    if (sd <= 0) return 0;
    std::normal_distribution<double> d(0.0, sd);
    return static_cast<float>(d(rng_));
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
        if (!yielded_) log_("yield", nullptr);
        yielded_ = true;
        Lift();
        // Pushed forward on each frame another finger is down, so the wait counts from the last
        // such frame.
        handBackAt_ = now + HAND_BACK_SECONDS;
        return;
    }
    if (now < handBackAt_) return;
    if (yielded_) {
        yielded_ = false;
        log_("resume", nullptr);
    }
    const GameManager* gm = SessionView::Find();
    if (!gm) return;  // the loading scene
    SessionView session(*gm);
    if (!checkedInstall_) {
        // A player's first tap comes a moment after the screen appears; so the session has
        // started by then.
        checkedInstall_ = true;
        screens_.Begin(now, !engine::Prefs::HasKey(std::string(PrefKeys::BestScore.name)) &&
                                !engine::Prefs::HasKey(std::string(PrefKeys::Level.name)));
    }
    if (auto* ads = sdk::ads::AdHost::Find(); ads && ads->FullScreenShown()) {
        // A full-screen ad covers the game and takes every touch.
        Lift();
        screens_.OnAd(now);
        return;
    }
    if (session.Playing()) {
        Play(session, now);
        return;
    }
    Lift();
    // Waiting plans were made for a field that may be gone; kept, they could steer the car when
    // play starts again.
    hasPlan_ = false;
    pending_.clear();
    // EndRound clears inRound_, so a round is reported once. If neither state holds, the round
    // stays open and Play later goes on with it without a new round-start.
    if (inRound_ && session.Cleared()) EndRound(session, true);
    if (inRound_ && session.Is(autopilot::Shown::GameOver)) EndRound(session, false);
    screens_.Step(session, now);
}

namespace {

// The ball that ended the round: the one the car reports (with where the car stood and the
// ball met it, for telling the kinds of losses apart), else the nearest to the car.
int Killer(const PlayerController* car, nlohmann::json& where) {
    // The position details are filled in only when the car names its ball; the nearest-ball search
    // below gives just a size. -1 means there was no car or no ball to blame.
    if (!car) return -1;
    if (car->culprit)
        if (auto* it = car->culprit->GetComponent<ItemController>()) {
            engine::Vec3 p = it->transform().Position();
            Vec2 v = it->body() ? it->body()->velocity() : Vec2{};
            where = {{"carX", std::round(car->transform().Position().x * 100) / 100},
                     {"ballX", std::round(p.x * 100) / 100},
                     {"ballY", std::round(p.y * 100) / 100},
                     {"ballVy", std::round(v.y * 100) / 100}};
            return it->indexScale;
        }
    auto* gen = ObjectGenerator::Instance();
    if (!gen) return -1;
    int killer = -1;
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
    return killer;
}

}  // namespace

void Autopilot::EndRound(const SessionView& session, bool cleared) {
    inRound_ = false;
    screens_.RoundPlayed();
    auto* level = LevelController::Instance();
    double percent = cleared ? 100.0 : (level ? level->GetPercentLevelOver() : 0.0);
    // Starts as an object because Killer may leave it untouched and update() below throws on a
    // null argument.
    nlohmann::json where = nlohmann::json::object();
    int killer = cleared ? -1 : Killer(PlayerController::Instance(), where);
    nlohmann::json fields = {{"level", roundLevel_},
                             {"killerSize", killer},
                             {"cleared", cleared},
                             {"progress", static_cast<int>(percent)},
                             {"seconds", engine::Time::UnscaledTime() - roundStart_},
                             {"coin", session.Coins()},
                             {"paramSpeed", session.FireRate()},
                             {"paramDamage", session.Damage()}};
    fields.update(where);
    log_("round", std::move(fields));
}

void Autopilot::Play(const SessionView& session, double now) {
    if (!PlayerController::Instance()) return;
    screens_.Playing();
    if (!inRound_) {
        inRound_ = true;
        auto* level = LevelController::Instance();
        roundLevel_ = level ? level->level : 0;
        roundStart_ = now;
        nextLook_ = now;
        log_("round-start", {{"level", roundLevel_}});
    }
    // The small allowance absorbs rounding in the times. The next look is counted from this one,
    // so a long frame is not made up for by extra looks. With 0.083 s between looks at 60 frames a
    // second, five frames make 0.0833 s, so every fifth frame looks.
    if (now + 1e-9 >= nextLook_) {
        Look(session, now);
        nextLook_ = now + tuning_.lookSeconds;
    }
    // The delay is the same for every look, so the queue is in order of due time; a look at 1.000
    // with a delay of 0.150 is due at 1.150. If several are due after a long frame, the newest
    // wins.
    while (!pending_.empty() && pending_.front().due <= now + 1e-9) {
        plan_ = pending_.front();
        pending_.pop_front();
        hasPlan_ = true;
    }
    Steer(now);
}

// Chooses an aim, then a place: holding still is the fallback, a threat replaces it, and a low
// coin replaces that when the field is calm. BestPlace then settles the place from that aim, and
// the clamp keeps it inside the field's limits.
void Autopilot::Look(const SessionView& session, double now) {
    autopilot::FieldView& f = *field_;
    autopilot::Observe(session, *PlayerController::Instance(), tuning_, f);
    Plan plan;
    plan.due = now + tuning_.reactSeconds;
    const autopilot::BallView* threat = autopilot::Threat(f, tuning_.horizon);
    float aim = f.carX;
    plan.reason = "hold";
    if (threat) {
        // The aim is a car position, so the muzzle's offset is taken off: AimAt 2.0 with an offset
        // of 0.5 puts the car at 1.5.
        aim = autopilot::AimAt(f, *threat) - f.muzzleDX;
        plan.reason = "aim";
        plan.family = threat->family;
    }
    // A coin lying low pays when nothing is about to come down; the bot lets a coin go rather
    // than walk under a ball for it.
    if (autopilot::Calm(f, threat, tuning_)) {
        autopilot::SeeCoins(session.world(), f);
        if (const Vec2* coin = autopilot::NearestLowCoin(f)) {
            aim = coin->x;
            plan.reason = "coin";
            plan.family = -1;
        }
    }
    // The error goes in before BestPlace, so the place is chosen for the blurred aim; added
    // afterwards, it would shift a place already chosen.
    aim += Noise(tuning_.aimError);
    double escape = f.escape;
    float bestX = autopilot::BestPlace(f, aim, tuning_, escape, places_);
    // Changes only the reason given: the target comes from BestPlace either way, and a coin run
    // keeps its own name.
    if (autopilot::InDanger(f, aim, tuning_, escape) && plan.reason != "coin")
        plan.reason = "dodge";
    plan.targetX = std::clamp(bestX, f.xMin, f.xMax);
    // Logged only when the reason or the ball family changes, since a style that looks every frame
    // would otherwise flood the stream.
    if (plan.reason != lastReason_ || plan.family != lastFamily_) {
        if (engine::Events::Enabled())
            log_(std::string(plan.reason).c_str(), {{"x", std::round(plan.targetX * 100) / 100},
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
    // orthographicSize is half the view's height in world units, so a screen 1920 pixels high with
    // size 5 gives 1920 / 10 = 192 pixels per unit.
    float ppu = static_cast<float>(engine::Screen::Height()) / (2 * cam->orthographicSize);
    if (!down_) {
        // The finger goes down just under the car, on the strip the screens keep clear.
        engine::Vec3 s = cam->WorldToScreenPoint({c.x, c.y - 0.3f, 0});
        finger_ = {s.x, s.y};
        engine::Input::FingerDown(FINGER, finger_);
        down_ = true;
        fingerSince_ = now;
        log_("touch", {{"x", std::round(c.x * 100) / 100}});
        return;
    }
    // A finger that went down while the car could not take it (a panel, a frozen field) is
    // lifted and put down again.
    if (!car->isMouse && now - fingerSince_ > 0.1) {
        Lift();
        return;
    }
    if (!hasPlan_) return;
    // The drag is relative: the finger travels the distance the car still lacks, not to the target
    // itself. At 12 units a second and 1/60 s a frame, one step is at most 0.2 units.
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

}  // namespace app

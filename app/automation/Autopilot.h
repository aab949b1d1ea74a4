#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Math.h"

class GameManager;

namespace app {

/// What the autopilot last saw of the field, kept between looks so a look allocates nothing.
struct FieldView;

/// How the autopilot plays.
enum class AutopilotStyle {
    /// `--autoplay`: looks every frame, reacts at once, aims true, continues by video.
    Demo,
    /// `--autoplay-human`: a reasonable newcomer: looks about every 83 ms, acts about 150 ms
    /// after it looked, aims with a little error, declines the continue video, and from a
    /// fresh install plays its first round before touching anything else; it lets a coin lie
    /// while a ball is about to come down and keeps a wide berth from balls bouncing nearby.
    Human,
};

/// The numbers that make a style.
struct AutopilotTuning {
    double lookSeconds = 0;   ///< time between two looks at the field
    double reactSeconds = 0;  ///< delay from a look to acting on it
    double aimError = 0;      ///< standard deviation of the aim, world units
    double fingerSpeed = 40;  ///< fastest the finger slides, world units per second
    double horizon = 1.6;     ///< how far ahead the balls' flights are predicted, seconds
    double margin = 0.06;     ///< air kept between a ball and the car, world units
    /// Air the bot likes to keep between any ball and the car over the time it could not
    /// react in, world units, and the cost per unit short of it against a unit of aim.
    double clearanceWanted = 0.35;
    double clearanceCost = 4;
    double tapSeconds = 0.12;  ///< time between two taps on controls
    /// A coin is fetched only when no ball comes low over the car within this many seconds
    /// (0: when every ball is above that height now).
    double coinCalmSeconds = 0;
    bool continueByVideo = true;
    bool firstRoundAtOnce = false;

    static AutopilotTuning For(AutopilotStyle style);
};

/// A bot that plays the game through the same input a player has: touches on the field for
/// the car and taps on shown controls (the automation tap, which clicks only what a finger
/// could reach) for the screens. It reads the field and the session, never changes them.
/// Each frame, before input is read, Frame() looks (when a look is due), decides and moves its
/// finger. Its decisions go to the event stream as "autopilot" events. A touch of any other
/// finger (a player, a script) takes over: the bot lifts its finger and waits until the
/// screen has been free of other fingers for a few seconds. Deterministic for a given seed.
class Autopilot {
  public:
    /// The finger id the bot touches with (scripts and the window use small ids).
    static constexpr int FINGER = 90;
    /// Seconds without another finger before the bot plays again.
    static constexpr double HAND_BACK_SECONDS = 3.0;

    /// `answerAds`: answer rewarded videos itself (headless, through the ad automation hook).
    Autopilot(AutopilotStyle style, uint64_t seed, bool answerAds);
    ~Autopilot();
    Autopilot(const Autopilot&) = delete;
    Autopilot& operator=(const Autopilot&) = delete;

    /// One frame: call at the start of the frame, before input is read.
    void Frame();

    AutopilotStyle style() const { return style_; }
    const AutopilotTuning& tuning() const { return tuning_; }

  private:
    struct Plan {
        double due = 0;  // time at which the plan takes effect
        float targetX = 0;
        std::string_view reason;  // one of the decision names (static text)
        int family = -1;
    };

    bool OtherFingerDown() const;
    void Lift();
    void Play(GameManager& gm, double now);
    void Look(GameManager& gm, double now);
    void Steer(double now);
    void Screens(GameManager& gm, double now);
    void OnAd(double now);
    bool Tap(std::string_view operation, int index = 0);
    bool Spend(GameManager& gm);
    bool Shop(GameManager& gm);
    void EndRound(GameManager& gm, bool cleared);
    void Decide(const char* decision, nlohmann::json fields);
    float Noise(double sd);

    AutopilotStyle style_;
    AutopilotTuning tuning_;
    bool answerAds_;
    std::mt19937_64 rng_;
    std::unique_ptr<FieldView> field_;

    // The finger.
    bool down_ = false;
    engine::Vec2 finger_;  // screen pixels, origin bottom left
    double fingerSince_ = 0;
    double handBackAt_ = -1;
    bool yielded_ = false;

    // Play.
    double nextLook_ = 0;
    std::deque<Plan> pending_;
    Plan plan_;
    bool hasPlan_ = false;
    std::string lastReason_;
    int lastFamily_ = -2;
    bool inRound_ = false;
    int roundLevel_ = 0;
    double roundStart_ = 0;

    // Screens.
    double nextTap_ = 0;
    bool videoAsked_ = false;
    bool roundPlayed_ = false;
    bool freshInstall_ = false;
    bool checkedInstall_ = false;
    int shopSteps_ = 0;
};

}  // namespace app

#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/autopilot/DecisionLog.h"
#include "app/autopilot/ScreenPolicy.h"
#include "app/autopilot/SessionView.h"
#include "app/autopilot/Tuning.h"
#include "engine/scene/Math.h"

namespace app {

namespace autopilot {
struct FieldView;
}

/// A bot that plays the game through the same input a player has: touches on the field for
/// the car and taps on shown controls (the automation tap, which clicks only what a finger
/// could reach) for the screens. It reads the field and the session, never changes them.
/// Its parts: observing the field (autopilot/Observe.h), predicting the balls' flights
/// (Predict.h), deciding where to stand (Decide.h), the screens (ScreenPolicy.h), the session
/// as it reads it (SessionView.h).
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
    void Play(const autopilot::SessionView& session, double now);
    void Look(const autopilot::SessionView& session, double now);
    void Steer(double now);
    void EndRound(const autopilot::SessionView& session, bool cleared);
    float Noise(double sd);

    AutopilotStyle style_;
    AutopilotTuning tuning_;
    std::mt19937_64 rng_;
    std::unique_ptr<autopilot::FieldView> field_;
    std::vector<float> places_;  // the places weighed at a look, kept from look to look
    autopilot::DecisionLog log_;
    autopilot::ScreenPolicy screens_;

    // The finger.
    engine::Vec2 finger_;  // screen pixels, origin bottom left
    double fingerSince_ = 0;
    double handBackAt_ = -1;
    bool down_ = false;
    bool yielded_ = false;

    // Play.
    double nextLook_ = 0;
    std::deque<Plan> pending_;
    Plan plan_;
    std::string lastReason_;
    double roundStart_ = 0;
    int lastFamily_ = -2;
    int roundLevel_ = 0;
    bool hasPlan_ = false;
    bool inRound_ = false;
    bool checkedInstall_ = false;
};

}  // namespace app

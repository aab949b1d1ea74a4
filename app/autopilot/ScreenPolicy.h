#pragma once
// The screen policy: what the bot taps when no round is being played (the menu, the level
// cleared, the game over, the continue offer, the shop, the upgrades, the ads), one tap at a
// time, as a player would.
#include <string_view>

#include "app/autopilot/DecisionLog.h"
#include "app/autopilot/SessionView.h"
#include "app/autopilot/Tuning.h"

namespace app::autopilot {

class ScreenPolicy {
  public:
    /// `answerAds`: answer the continue video itself (headless, through the ad automation hook).
    ScreenPolicy(const AutopilotTuning& tuning, const DecisionLog& log, bool answerAds)
        : tuning_(tuning), log_(log), answerAds_(answerAds) {}

    /// The session has appeared: the first tap comes a second later, as a player's would.
    void Begin(double now, bool freshInstall);
    /// A round is being played (a continue video asked for before it is done with).
    void Playing() { videoAsked_ = false; }
    /// A round has ended.
    void RoundPlayed() { roundPlayed_ = true; }

    /// A full-screen ad covers the game: the continue video asked for is watched to the end, an
    /// interstitial is closed as soon as it offers its close control.
    void OnAd(double now);
    /// One frame on the screens: at most one tap, at the style's pace.
    void Step(const SessionView& s, double now);

  private:
    bool Tap(std::string_view operation, int index = 0);
    void OnMenu(const SessionView& s, double now);
    void OnGameOver(const SessionView& s);
    void OnContinue();
    bool Spend(const SessionView& s);
    bool BuyUpgrade(const SessionView& s);
    bool Shop(const SessionView& s);

    const AutopilotTuning& tuning_;
    const DecisionLog& log_;
    bool answerAds_;
    double nextTap_ = 0;
    bool videoAsked_ = false;
    bool roundPlayed_ = false;
    bool freshInstall_ = false;
    int shopSteps_ = 0;
};

}  // namespace app::autopilot

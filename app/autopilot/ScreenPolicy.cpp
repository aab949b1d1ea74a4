#include "app/autopilot/ScreenPolicy.h"

#include "engine/automation/AdAutomation.h"
#include "engine/automation/Events.h"
#include "game/session/Scrollview.h"

namespace app::autopilot {
namespace {

constexpr double GIFT_WAIT = 3.0;  // seconds for the gift's flying coins to land
constexpr int SHOP_PATIENCE = 40;  // taps in the shop before giving up on it
constexpr int MOST_CONTROLS = 10;  // the shop's controls bound to one operation, at most

}  // namespace

void ScreenPolicy::Begin(double now, bool freshInstall) {
    nextTap_ = now + 1.0;
    freshInstall_ = freshInstall;
}

bool ScreenPolicy::Tap(std::string_view operation, int index) {
    engine::TapResult r = engine::Controls::Tap(operation, index);
    if (r.clicked) log_("tap", {{"operation", operation}, {"index", index}});
    return r.clicked;
}

void ScreenPolicy::OnAd(double now) {
    if (videoAsked_) {
        // Headless it answers the ad as a script's "ad" step does; in the window the video's
        // own countdown ends it.
        if (answerAds_ && engine::AdAutomation::Answer(engine::AdAnswer::Finish))
            log_("ad", {{"answer", "finish"}});
        return;
    }
    if (now < nextTap_) return;
    nextTap_ = now + tuning_.tapSeconds;
    Tap("CloseAd");
}

bool ScreenPolicy::Shop(const SessionView& s) {
    auto* view = Scrollview::Instance();
    if (!view || ++shopSteps_ > SHOP_PATIENCE) {
        shopSteps_ = 0;
        return Tap("CancelShop");
    }
    int want = s.AffordableCar();
    if (want < 0) {
        // Bought (or nothing to buy): drive the selected card's car.
        shopSteps_ = 0;
        if (s.Is(Shown::PlayButton)) return Tap("SelectCar_Play");
        return Tap("CancelShop");
    }
    if (view->imageIdexSelecter != want || view->dragging) {
        // The right arrow is the last shown control bound to GoToButton (the cards come first).
        for (int i = MOST_CONTROLS - 1; i >= 0; --i)
            if (engine::Controls::Tap("GoToButton", i).clicked) {
                log_("tap", {{"operation", "GoToButton"}, {"index", i}});
                return true;
            }
        return false;
    }
    if (s.Is(Shown::BuyButton)) return Tap("BuyCoin");
    return false;
}

// The cheaper upgrade when the coins pay for it: its detail opened (the other closed), then
// bought. With nothing to buy, what is open is closed, so it covers nothing.
bool ScreenPolicy::BuyUpgrade(const SessionView& s) {
    bool speedFirst = s.Price(Upgrade::FireRate) <= s.Price(Upgrade::Damage);
    int price = s.Price(speedFirst ? Upgrade::FireRate : Upgrade::Damage);
    Shown detail = speedFirst ? Shown::SpeedDetail : Shown::DamageDetail;
    Shown other = speedFirst ? Shown::DamageDetail : Shown::SpeedDetail;
    const char* toggle =
        speedFirst ? "ClickButtonImageUpgradeSpeed" : "ClickButtonImageUpgradeDamage";
    const char* otherToggle =
        speedFirst ? "ClickButtonImageUpgradeDamage" : "ClickButtonImageUpgradeSpeed";
    if (s.Coins() >= price) {
        if (s.Is(other)) return Tap(otherToggle);
        if (!s.Is(detail)) return Tap(toggle);
        return Tap(speedFirst ? "UpgradeSpeed" : "UpgradeDamage");
    }
    if (s.Is(Shown::SpeedDetail)) return Tap("ClickButtonImageUpgradeSpeed");
    if (s.Is(Shown::DamageDetail)) return Tap("ClickButtonImageUpgradeDamage");
    return false;
}

// A car the coins pay for, from the menu's shop; else an upgrade. Whether it tapped.
bool ScreenPolicy::Spend(const SessionView& s) {
    if (s.Is(Shown::Menu) && s.AffordableCar() >= 0) return Tap("ShowShop");
    if (!s.Is(Shown::Upgrades)) return false;
    return BuyUpgrade(s);
}

void ScreenPolicy::OnContinue() {
    if (!tuning_.continueByVideo) {
        log_("decline-continue", nullptr);
        Tap("HideGameOver2");
    } else if (!videoAsked_) {
        videoAsked_ = Tap("ShowRewardVideoPlayOver");
    }
    // With no video to show, the countdown runs out.
}

void ScreenPolicy::OnGameOver(const SessionView& s) {
    // The first game over keeps the menu closed until the fire-rate upgrade is opened.
    if (s.UpgradeHintPending() && !s.Is(Shown::SpeedDetail)) {
        Tap("ClickButtonImageUpgradeSpeed");
        return;
    }
    if (!Spend(s)) Tap("ContinueGame_Over");
}

void ScreenPolicy::OnMenu(const SessionView& s, double now) {
    if (tuning_.firstRoundAtOnce && freshInstall_ && !roundPlayed_) {
        Tap("StarGame");
        return;
    }
    if (s.Is(Shown::GiftButton) && Tap("Reward")) {
        nextTap_ = now + GIFT_WAIT;
        return;
    }
    if (!Spend(s)) Tap("StarGame");
}

void ScreenPolicy::Step(const SessionView& s, double now) {
    if (!s.Is(Shown::Continue)) videoAsked_ = false;
    if (now < nextTap_) return;
    nextTap_ = now + tuning_.tapSeconds;
    // A pause is a player's own choice; the bot never pauses and leaves one alone.
    if (s.Paused()) return;
    if (s.Is(Shown::Rate)) {
        Tap("CancelRate_GameOver");
    } else if (s.Is(Shown::BestScore)) {
        Tap("HidePanelBestScore");
    } else if (s.Is(Shown::Continue)) {
        OnContinue();
    } else if (s.Is(Shown::Shop)) {
        Shop(s);
    } else {
        shopSteps_ = 0;
        if (s.Is(Shown::Complete)) {
            if (!Spend(s)) Tap("GameContinue");
        } else if (s.Is(Shown::GameOver)) {
            OnGameOver(s);
        } else if (s.Is(Shown::Menu)) {
            OnMenu(s, now);
        }
    }
}

}  // namespace app::autopilot

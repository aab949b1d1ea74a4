/*
 * Answers the bot's questions from GameManager's fields and the stored preferences, read afresh on
 * each call. Nothing is cached, so two calls can differ once the game has moved on. A view holds
 * only a reference: check the pointer from Find for null before building one, and don't let the
 * view outlive the session.
 */
#include "app/autopilot/SessionView.h"

#include <string>

#include "engine/prefs/Prefs.h"
#include "game/core/PrefKeys.h"
#include "game/session/GameManager.h"

namespace app::autopilot {
namespace {

// An unset reference counts as not shown, and so does an object whose parent is inactive.
bool Active(const engine::Ref<engine::GameObject>& o) {
    return o && o->activeInHierarchy();
}

}  // namespace

const GameManager* SessionView::Find() {
    return GameManager::Instance();
}

bool SessionView::Playing() const {
    return gm_.gameState == GameState::Play && !gm_.isPause && !Is(Shown::Continue);
}

bool SessionView::Cleared() const {
    return gm_.gameState == GameState::GameComplete;
}

bool SessionView::Paused() const {
    return gm_.isPause;
}

bool SessionView::Is(Shown what) const {
    switch (what) {
        case Shown::Menu:
            return Active(gm_.panelGameMenu);
        case Shown::Shop:
            return Active(gm_.panelShop);
        case Shown::Complete:
            return Active(gm_.panelComplete);
        case Shown::GameOver:
            return Active(gm_.panelGameOver);
        case Shown::Continue:
            return Active(gm_.panelGameOver2);
        case Shown::Rate:
            return Active(gm_.panelRate);
        case Shown::BestScore:
            return Active(gm_.panelBestScore);
        case Shown::Upgrades:
            return Active(gm_.Upgrade);
        case Shown::SpeedDetail:
            return Active(gm_.imageUpgradeSpeed);
        case Shown::DamageDetail:
            return Active(gm_.imageUpgradeDamage);
        case Shown::PlayButton:
            return Active(gm_.buttonPlay);
        case Shown::BuyButton:
            return Active(gm_.buttonBuyCoin);
        case Shown::GiftButton:
            return Active(gm_.buttonReward);
    }
    return false;
}

int SessionView::Coins() const {
    return gm_.coin;
}

int SessionView::FireRate() const {
    return gm_.paramSpeed;
}

int SessionView::Damage() const {
    return gm_.paramDamage;
}

int SessionView::Price(Upgrade u) const {
    return u == Upgrade::FireRate ? gm_.coinUpgraeSpeed : gm_.coinUpgradeDamage;
}

int SessionView::AffordableCar() const {
    // Index 0, the starting car, is skipped. Preference keys count from 1, so index 1 is looked up
    // as car 2. The first match in list order wins, even if a later car is cheaper; a price equal
    // to the coins is enough.
    for (size_t k = 1; k < gm_.carPrefabs.size(); ++k)
        if (!engine::Prefs::HasKey(PrefKeys::ImageCarKey(static_cast<int>(k) + 1)) &&
            gm_.carPrefabs[k].coinBuy <= static_cast<float>(gm_.coin))
            return static_cast<int>(k);
    return -1;
}

bool SessionView::UpgradeHintPending() const {
    // With nothing stored, the key's default decides; any stored value other than 0 ends the hint.
    return engine::Prefs::GetInt(gm_.strHand, PrefKeys::Hand.def) == 0;
}

const engine::Ref<engine::GameObject>& SessionView::LeftWall() const {
    return gm_.quad1;
}

const engine::Ref<engine::GameObject>& SessionView::RightWall() const {
    return gm_.quad2;
}

engine::World& SessionView::world() const {
    return gm_.gameObject().world();
}

}  // namespace app::autopilot

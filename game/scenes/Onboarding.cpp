/*
 * Gives the player three kinds of visual cue: a moving drag hint, a kick on the controls tied to a
 * refused action, and price tags dimmed while coins are short. DragHint and PriceTag read
 * GameManager at every update, while RefusalCues subscribes once to its onRefused event and reacts
 * from there.
 */
#include "game/scenes/Onboarding.h"

#include <cmath>

#include "engine/prefs/Prefs.h"
#include "engine/time/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameManager.h"
#include "game/core/ImageCar.h"
#include "game/core/PrefKeys.h"
#include "game/core/Screens.h"
#include "game/core/Scrollview.h"
#include "game/field/PlayerController.h"
#include "game/scenes/UiMotion.h"

namespace {
constexpr float PI = 3.14159265f;
// A disabled price: its colours darkened and a little see-through.
constexpr engine::Color DISABLED_TINT{0.55f, 0.55f, 0.62f, 0.8f};
}  // namespace

// ---- DragHint ----

void DragHint::Update() {
    GameManager* gm = GameManager::Instance();
    bool playing = gm && gm->gameState == GameState::Play && !gm->isPause;
    // Nothing in this method clears touched_, so the hint stays away after the first touch. It is
    // updated before shown is computed, which hides the hint in the same update.
    if (auto* car = PlayerController::Instance(); playing && car && car->isMouse) touched_ = true;
    // The best score is stored at every game over, so while it is missing this is the first
    // game of the install.
    bool first = !engine::Prefs::HasKey(std::string(PrefKeys::BestScore.name));
    bool shown = playing && first && !touched_;
    UpdateScreen(hint, shown);
    if (!shown) {
        // The next showing starts its sweep from the middle, as sin(0) is 0.
        time_ = 0;
        return;
    }
    time_ += engine::Time::UnscaledDeltaTime();
    // The hand swings about x = 0 with its y kept: a quarter of period puts it at +reach, half
    // brings it back to 0, three quarters gives -reach.
    if (auto* h = hand.Get())
        if (auto* r = h->GetComponent<engine::RectTransform>())
            r->SetAnchoredPosition(
                {reach * std::sin(time_ / period * 2 * PI), r->anchoredPosition().y});
}

// ---- RefusalCues ----

void RefusalCues::Start() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // The listener may be called after this component is gone, so it holds a Ref and tests it; a
    // captured raw pointer could dangle.
    engine::Ref<RefusalCues> self(this);
    gm->onRefused.AddListener([self](Refusal why) {
        RefusalCues* c = self.Get();
        if (!c) return;
        auto kick = [](auto& ref) {
            if (auto* m = ref.Get()) m->Kick();
        };
        switch (why) {
            case Refusal::Menu:
                kick(c->hand);
                kick(c->fireRateGlow);
                break;
            case Refusal::UpgradeSpeed:
                kick(c->speedPrice);
                break;
            case Refusal::UpgradeDamage:
                kick(c->damagePrice);
                break;
            case Refusal::Car:
                kick(c->carPrice);
                break;
        }
    });
}

// ---- PriceTag ----

void PriceTag::Awake() {
    std::vector<engine::Graphic*> found;
    gameObject().GetComponentsInChildren(found, true);
    // The original colours are stored as the base for later tints. Tinting the current colour
    // instead would compound: an alpha of 1 would go to 0.8, then 0.64.
    for (engine::Graphic* g : found) parts_.push_back({g, g->color});
}

void PriceTag::Update() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    float price = 0;
    switch (of) {
        case Of::UpgradeSpeed:
            price = static_cast<float>(gm->coinUpgraeSpeed);
            break;
        case Of::UpgradeDamage:
            price = static_cast<float>(gm->coinUpgradeDamage);
            break;
        case Of::Car:
            if (auto* view = Scrollview::Instance()) price = view->carSelecter.coinBuy;
            break;
    }
    // A balance equal to the price is enough: 100 coins against 100 leaves the tag enabled, 99
    // disables it. Without a Scrollview the car price stays 0.
    bool disabled = static_cast<float>(gm->coin) < price;
    if (disabled == disabled_) return;
    disabled_ = disabled;
    for (Part& p : parts_)
        if (auto* g = p.graphic.Get()) g->color = disabled ? p.color * DISABLED_TINT : p.color;
}

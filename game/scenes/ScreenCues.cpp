/*
 * Drives the small on-screen cues that answer the player and the state of the game. Most
 * components poll the game in Update and adjust their graphics, while CoinFlights and RefusalCues
 * subscribe to GameManager events in Start and so need the manager to exist by then. Motion runs
 * on unscaled time, which keeps it independent of the game's time scale. Field positions pass
 * through the main camera to screen pixels, the space in which interface objects are placed.
 */
#include "game/scenes/ScreenCues.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "game/core/PrefKeys.h"
#include "game/core/Screens.h"
#include "game/field/ItemController.h"
#include "game/field/PlayerController.h"
#include "game/scenes/GameContent.h"
#include "game/scenes/UiMotion.h"
#include "game/session/GameManager.h"
#include "game/session/ImageCar.h"
#include "game/session/Scrollview.h"

namespace {
constexpr float PI = 3.14159265f;
constexpr float ARRIVAL_PIXELS = 8;  // a flying coin this close to the counter has arrived
// A disabled price: its colours darkened and a little see-through.
constexpr engine::Color DISABLED_TINT{0.55f, 0.55f, 0.62f, 0.8f};
}  // namespace

// ---- DragHint ----

void DragHint::Update() {
    GameManager* gm = GameManager::Instance();
    bool playing = gm && gm->gameState == GameState::Play && !gm->isPause;
    // A finger on the field (not on a control) is the first touch, in the frame it lands; the
    // car may read it later in the same frame.
    bool onField = engine::Input::TouchCount() > 0 && !engine::UI::IsPointerOverControl();
    // Nothing in this method clears touched_, so one touch during play hides the hint from then
    // on.
    if (auto* car = PlayerController::Instance(); playing && (onField || (car && car->isMouse)))
        touched_ = true;
    // The best score is stored at every game over, so while it is missing this is the first
    // game of the install.
    bool shown = playing && !touched_ && !engine::Prefs::HasKey(PrefKeys::BestScore.name);
    UpdateScreen(hint, shown);
    if (!shown) {
        // Starting again from 0 makes the hand begin its next showing at the centre of the swing.
        time_ = 0;
        return;
    }
    time_ += engine::Time::UnscaledDeltaTime();
    // The hand swings sideways about x = 0 and keeps its y: a quarter of `period` puts it at
    // +reach, three quarters at -reach. `period` must not be 0.
    if (auto* h = hand.Get())
        if (auto* r = h->GetComponent<engine::RectTransform>())
            r->SetAnchoredPosition(
                {reach * std::sin(time_ / period * 2 * PI), r->anchoredPosition().y});
}

// ---- CulpritMarker ----

void CulpritMarker::Update() {
    auto* car = PlayerController::Instance();
    engine::GameObject* obj = car ? car->culprit.Get() : nullptr;
    auto* item = obj ? obj->GetComponent<ItemController>() : nullptr;
    engine::Camera* cam = engine::Camera::main();
    // A non-null item implies a non-null obj, so the last test can use obj without a check of its
    // own.
    marking_ = item && cam && obj->activeInHierarchy();
    for (auto* g :
         {static_cast<engine::Component*>(ball.Get()), static_cast<engine::Component*>(ring.Get()),
          static_cast<engine::Component*>(number.Get())})
        if (g) g->gameObject().SetActive(marking_);
    if (!marking_) return;
    time_ += engine::Time::UnscaledDeltaTime();
    // World units -> screen pixels (the interface's world) -> canvas units.
    engine::Vec3 at = cam->WorldToScreenPoint(obj->transform().Position());
    // The canvas is 720 units wide, so a 1440-pixel screen gives 0.5. The lower bound of 1
    // prevents a division by zero.
    float canvasPerPixel = 720.0f / static_cast<float>(std::max(1, engine::Screen::Width()));
    engine::SpriteRenderer* sr = item->spriteRenderer();
    // Positions are set in pixels but sizes in canvas units: a ball 1 unit wide at 100 pixels per
    // unit and a factor of 0.5 gets a side of 50.
    float side = (sr ? sr->Size().x : 1.0f) * cam->PixelsPerUnit() * canvasPerPixel;
    transform().SetPosition({at.x, at.y, 0});
    if (auto* b = ball.Get()) {
        b->sprite = sr ? sr->sprite : nullptr;
        // Overrides the activation above, so a ball without a sprite shows no blank picture.
        b->gameObject().SetActive(b->sprite != nullptr);
        b->rectTransform().SetSizeDelta({side, side});
    }
    if (auto* r = ring.Get()) {
        // The ring breathes between 1.22 and 1.38 times the ball's size, 1.5 times a second.
        float pulse = 1.3f + 0.08f * std::sin(time_ * 2 * PI * 1.5f);
        r->rectTransform().SetSizeDelta({side * pulse, side * pulse});
    }
    if (auto* n = number.Get()) {
        n->text = std::to_string(item->index);
        n->fontSize = side * 0.42f;
        n->rectTransform().SetSizeDelta({side, side * 0.6f});
    }
}

// ---- CoinFlights ----

void CoinFlights::Start() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // The listener holds a Ref instead of `this`, because the event may fire after this component
    // is gone; Get then gives null and the pickup is ignored.
    engine::Ref<CoinFlights> self(this);
    gm->onCoinPicked.AddListener([self](engine::Vec3 at) {
        CoinFlights* c = self.Get();
        engine::Camera* cam = engine::Camera::main();
        if (!c || !cam || !c->target) return;
        engine::Vec3 screen = cam->WorldToScreenPoint(at);
        CoinFlight& flight = c->FreeIcon();
        flight.transform().SetPosition({screen.x, screen.y, 0});
        flight.target = c->target;
        flight.speed = c->speed;
    });
}

// An icon that has landed is kept for the next pickup: a level's coins make no new objects.
CoinFlight& CoinFlights::FreeIcon() {
    // Inactive children serve as the store of free icons. A new one is made only when all are in
    // flight, so the number grows to the most coins ever flying at once.
    for (engine::GameObject* child : gameObject().children()) {
        if (child->activeSelf()) continue;
        if (auto* flight = child->GetComponent<CoinFlight>()) {
            child->SetActive(true);
            return *flight;
        }
    }
    engine::GameObject& icon =
        engine::UI::CreateObject(gameObject(), "CoinFlight", {{0, 0}, {0, 0}, {size, size}});
    auto& img = icon.AddComponent<engine::Image>(GameContent::Ui("ui/icon_coin"));
    // Keeps a passing icon from catching touches meant for the controls under it.
    img.raycastTarget = false;
    return icon.AddComponent<CoinFlight>();
}

void CoinFlight::Update() {
    engine::GameObject* to = target.Get();
    if (!to) {
        gameObject().world().Destroy(gameObject());
        return;
    }
    engine::Vec3 from = transform().Position(), goal = to->transform().Position();
    // Each frame covers a share of the remaining way, so the icon slows as it nears. At speed 6
    // and 60 frames a second the share is 0.1; a half-second frame would give 3, and the clamp
    // makes it land on the goal instead of beyond.
    float t = std::clamp(speed * engine::Time::UnscaledDeltaTime(), 0.0f, 1.0f);
    engine::Vec3 now = from + (goal - from) * t;
    transform().SetPosition(now);
    // A shrinking share may never reach the goal exactly, hence the distance test: from 100 pixels
    // at 0.1 a frame it ends after 24 frames. Deactivating hands the icon back to FreeIcon.
    if (engine::Vec3::Distance(now, goal) < ARRIVAL_PIXELS) gameObject().SetActive(false);
}

// ---- RefusalCues ----

void RefusalCues::Start() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    engine::Ref<RefusalCues> self(this);
    gm->onRefused.AddListener([self](Refusal why) {
        RefusalCues* c = self.Get();
        if (!c) return;
        // Generic so that it accepts a Ref to any type with Kick; an unset or expired one is
        // skipped.
        auto kick = [](auto& ref) {
            if (auto* m = ref.Get()) m->Kick();
        };
        switch (why) {
            case Refusal::Menu:
                kick(c->hand);
                kick(c->handCaption);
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

// ---- CoinVideoOffer ----

void CoinVideoOffer::Update() {
    GameManager* gm = GameManager::Instance();
    int gain = gm ? gm->XCoinReward() : 0;
    if (gain == shownGain_) return;
    // A negative shownGain_ means nothing has been shown yet, so the first pass reports to onShown
    // even when there is no offer. Later a change from 50 to 60 only rewrites the label, while 50
    // to 0 hides the button and calls onShown.
    bool first = shownGain_<0, wasShown = shownGain_> 0;
    shownGain_ = gain;
    if (auto* b = button.Get()) b->SetActive(gain > 0);
    if (onShown && (first || wasShown != (gain > 0))) onShown(gain > 0);
    if (auto* t = label.Get(); t && gain > 0) t->text = "+" + std::to_string(gain) + " COINS";
}

// ---- PriceTag ----

void PriceTag::Awake() {
    std::vector<engine::Graphic*> found;
    gameObject().GetComponentsInChildren(found, true);
    // The colours found here are the reference for both states; graphics added later are not
    // dimmed.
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
            // Without a Scrollview the price stays 0, so the tag is not dimmed for any balance of
            // 0 or more.
            if (auto* view = Scrollview::Instance()) price = view->carSelecter.coinBuy;
            break;
    }
    // A balance equal to the price is enough: 100 coins for a price of 100 stays enabled, 99 does
    // not.
    bool disabled = static_cast<float>(gm->coin) < price;
    if (disabled == disabled_) return;
    disabled_ = disabled;
    // The tint is applied to the stored colour, not the current one, so repeated changes do not
    // darken it further.
    for (Part& p : parts_)
        if (auto* g = p.graphic.Get()) g->color = disabled ? p.color * DISABLED_TINT : p.color;
}

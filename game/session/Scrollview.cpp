/*
 * Runs a carousel of car cards: each frame it scales the cards, picks a target, glides the strip
 * there and selects the target card. OnStrip and AddCard build it and must finish before Start,
 * which sizes the distance list to the cards. Dragging, a tap or the stored choice only changes
 * the flags and the target index; Update does the moving. The selected card then brings up the
 * session's play or buy control.
 */
#include "game/session/Scrollview.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Fields.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/DragStrip.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"
#include "game/core/PrefKeys.h"
#include "game/session/ImageCar.h"

namespace {

float WorldX(const engine::Ref<engine::GameObject>& o) {
    return o ? o->transform().Position().x : 0.0f;
}

// A critically damped spring toward `target` that takes about `smoothTime` seconds to get
// there and never overshoots it; `velocity` carries its state from one call to the next.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps omega finite when the smoothing time is 0.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    // Approximates exp(-x) without calling it: x = 0.2 gives about 0.819.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // True once the step reaches or crosses the target; the position is pinned there and the
    // velocity becomes 0. Glide has already ruled out dt = 0.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = (out - target) / dt;
    }
    return out;
}

}  // namespace

int Scrollview::ClampIndex(int index) const {
    int last = static_cast<int>(bttn.size()) - 1;
    // An empty list makes last -1; raising it to 0 keeps the clamp range valid and yields 0.
    return std::clamp(index, 0, std::max(last, 0));
}

void Scrollview::Start() {
    if (bttn.size() < 2 || !bttn[0] || !bttn[1] || !panel || !centerObject) {
        engine::Log("Scrollview: needs a strip, a centre marker and at least two cards");
        // ready_ stays false, so Update does nothing on an incomplete carousel.
        return;
    }
    arrDistances.assign(bttn.size(), 0.0f);
    auto* r0 = bttn[0]->GetComponent<engine::RectTransform>();
    auto* r1 = bttn[1]->GetComponent<engine::RectTransform>();
    if (r0 && r1)
        bttnDistance =
            static_cast<int>(std::fabs(r1->anchoredPosition().x - r0->anchoredPosition().x));
    // Measured separately from the strip spacing because scaling compares world positions, while
    // the glide works in strip units.
    bttnDistance1 = static_cast<int>(std::fabs(WorldX(bttn[1]) - WorldX(bttn[0])));
    panel->SetAnchoredPosition(centerObject->anchoredPosition());
    // Every card starts at the size of one a spacing or more away: the spacing above is cut to
    // whole units, so a neighbour at exactly one spacing may lie just outside the scaled range
    // and would otherwise keep whatever size it was built with.
    for (const auto& card : bttn)
        if (card) {
            engine::Vec3 scale = card->transform().LocalScale();
            card->transform().SetLocalScale({FAR_SCALE, FAR_SCALE, scale.z});
        }
    // The stored index may lie beyond the present list, so it is brought into range.
    minButtonNum = ClampIndex(engine::Prefs::GetInt(strImageSelecter, PrefKeys::ImageSelecter.def));
    targetNearestButton = true;
    ready_ = true;
}

void Scrollview::Update() {
    if (!ready_) return;
    // Must come first: it fills arrDistances, which FindNearest reads.
    ScaleCards();
    if (!targetNearestButton) FindNearest();
    // While the strip is held, the target follows the nearest card but the selection stays as it
    // was until release.
    if (dragging) return;
    Glide();
    SelectTarget();
}

void Scrollview::ScaleCards() {
    float centre = centerObject->transform().Position().x;
    float own = transform().Position().x;
    for (size_t i = 0; i < bttn.size(); ++i) {
        engine::GameObject* card = bttn[i].Get();
        if (!card) continue;
        float x = card->transform().Position().x;
        float d = std::fabs(centre - x);
        // Cards farther than one spacing keep the scale they last had.
        if (d <= static_cast<float>(bttnDistance1)) {
            // With a spacing of 260, a card 130 away gets 1 - 0.5 * 0.5 = 0.75. The test for 0
            // also avoids 0 / 0 when the spacing truncates to 0.
            float s = d == 0.0f ? 1.0f : 1.0f - FAR_SCALE * d / static_cast<float>(bttnDistance1);
            engine::Vec3 scale = card->transform().LocalScale();
            card->transform().SetLocalScale({s, s, scale.z});
        }
        arrDistances[i] = std::fabs(own - x);
    }
}

void Scrollview::FindNearest() {
    float nearest = *std::min_element(arrDistances.begin(), arrDistances.end());
    // Walking from the end lets the later of two equally near cards win.
    for (size_t i = arrDistances.size(); i-- > 0;)
        if (arrDistances[i] == nearest) {
            minButtonNum = static_cast<int>(i);
            return;
        }
}

void Scrollview::Glide() {
    float dt = engine::Time::DeltaTime();
    if (dt <= 0.0f) return;  // frozen time: the strip stays where it is
    engine::Vec2 at = panel->anchoredPosition();
    // Assumes evenly spaced cards: with a spacing of 260, card 2 is centred at -520.
    float target = -static_cast<float>(bttnDistance) * static_cast<float>(minButtonNum);
    // The smoothing time is a multiple of the frame time, so at lerpSpeed 10 omega * dt is 2 / 10
    // = 0.2 at ordinary frame rates. The glide therefore advances by frames rather than by
    // seconds.
    float x = SmoothDamp(at.x, target, velocity, dt * lerpSpeed, dt);
    if (std::fabs(x - target) <= SNAP_DISTANCE) x = target;
    panel->SetAnchoredPosition({x, at.y});
}

void Scrollview::SelectTarget() {
    imageIdexSelecter = minButtonNum;
    engine::GameObject* card = bttn[static_cast<size_t>(minButtonNum)].Get();
    ImageCar* selected = card ? card->GetComponent<ImageCar>() : nullptr;
    if (!selected) return;
    // The car template is copied only when the selection changes, though the play or buy control
    // is refreshed every frame.
    if (imageCar.Get() != selected) {
        imageCar = selected;
        carSelecter = selected->car;
    }
    selected->GetButtonPlay_Buy();
}

Scrollview& Scrollview::OnStrip(engine::DragStrip& strip, float markerSize) {
    auto& view = strip.gameObject().AddComponent<Scrollview>();
    // The listeners hold a handle, so a drag event after the carousel is gone does nothing.
    engine::Ref<Scrollview> carousel(&view);
    strip.onBeginDrag.AddListener([carousel] {
        if (auto* v = carousel.Get()) v->StartDrag();
    });
    strip.onEndDrag.AddListener([carousel] {
        if (auto* v = carousel.Get()) v->EndDrag();
    });
    view.panel = strip.content;
    view.centerObject = engine::UI::CreateObject(strip.gameObject(), "centerObject",
                                                 {{0.5f, 0.5f}, {0, 0}, {markerSize, markerSize}})
                            .GetComponent<engine::RectTransform>();
    return view;
}

void Scrollview::AddCard(engine::Button& card) {
    // Taken before the card is appended, so the first card gets 0.
    const int index = static_cast<int>(bttn.size());
    bttn.push_back(&card.gameObject());
    engine::Ref<Scrollview> carousel(this);
    card.onClick.AddListener([carousel, index] {
        if (auto* v = carousel.Get()) v->GoToButton(index);
    });
}

void Scrollview::StartDrag() {
    dragging = true;
    // Stays false after the drag ends, so the nearest card remains the target until GoToButton
    // fixes one.
    targetNearestButton = false;
}

void Scrollview::EndDrag() {
    dragging = false;
}

void Scrollview::GoToButton(int buttonIndex) {
    targetNearestButton = true;
    minButtonNum = ClampIndex(buttonIndex);
}

void Scrollview::SetPrefsImage() {
    engine::Prefs::SetInt(strImageSelecter, imageIdexSelecter);
}

void Scrollview::DumpState(nlohmann::json& out) const {
    engine::DumpFields(out, *this,
                       VX_FIELDS(Scrollview, minButtonNum, imageIdexSelecter, dragging,
                                 targetNearestButton, bttnDistance, bttnDistance1, velocity));
    nlohmann::json blocked = nlohmann::json::array();
    for (const auto& card : bttn) {
        ImageCar* c = card ? card->GetComponent<ImageCar>() : nullptr;
        // A card without an ImageCar is reported as blocked.
        blocked.push_back(c ? c->isBlock : true);
    }
    out["isBlock"] = std::move(blocked);
    out["panelX"] = panel ? panel.Get()->anchoredPosition().x : 0.0f;
}

#include "game/scenes/UiMotion.h"

#include <algorithm>
#include <cmath>

#include "engine/time/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace UiMotion {

namespace {

constexpr float PI = 3.14159265f;

float Step() {
    return engine::Time::UnscaledDeltaTime();
}

engine::RectTransform* RectOf(engine::Component& c) {
    return c.gameObject().GetComponent<engine::RectTransform>();
}

// Overshoots a little past 1 and settles back (t from 0 to 1).
float EaseOutBack(float t) {
    // With this value the curve peaks at about 1.10 near t = 0.58. A PopIn starting from 0.55
    // therefore swells to about 1.045 of its size before settling.
    constexpr float k = 1.7f;
    float u = t - 1;
    return 1 + (k + 1) * u * u * u + k * u * u;
}

}  // namespace

// ---- Nudge, Bounce ----

void Nudge::Kick() {
    if (auto* r = RectOf(*this); r && !moved_) rest_ = r->anchoredPosition();
    moved_ = true;
    left_ = Duration();
}

void Nudge::Update() {
    auto* r = RectOf(*this);
    if (!r || !moved_) return;
    left_ = std::max(0.0f, left_ - Step());
    r->SetAnchoredPosition(rest_ + OffsetAt(left_));
    if (left_ <= 0) moved_ = false;
}

void Nudge::OnDisable() {
    if (auto* r = RectOf(*this); r && moved_) r->SetAnchoredPosition(rest_);
    moved_ = false;
    left_ = 0;
}

engine::Vec2 Bounce::OffsetAt(float left) const {
    // Each bounce is half a sine: up and back down to the rest place.
    float phase = std::fmod(left, period) / period;
    return offset * std::sin(phase * PI);
}

// ---- Glow ----

void Glow::Awake() {
    image_ = gameObject().GetComponent<engine::Image>();
    if (image_) image_->color.a = 0;
}

void Glow::Kick() {
    left_ = period * static_cast<float>(pulses);
}

float Glow::Alpha() const {
    if (left_ <= 0) return 0;
    float phase = std::fmod(left_, period) / period;
    return peak * std::sin(phase * PI);
}

void Glow::Update() {
    left_ = std::max(0.0f, left_ - Step());
    if (image_) image_->color.a = Alpha();
}

// ---- Shake ----

engine::Vec2 Shake::OffsetAt(float left) const {
    float elapsed = seconds - left;
    float decay = seconds > 0 ? left / seconds : 0;
    return {amplitude * decay * std::sin(elapsed * frequency * 2 * PI), 0};
}

// ---- PopIn ----

void PopIn::Awake() {
    // Must be read before the first Pose, which shrinks the object.
    restScale_ = transform().LocalScale();
}

void PopIn::OnEnable() {
    // The graphics and their own alphas are read once, when first shown (the screens are
    // complete by then); a label whose alpha changes later keeps the fade's share of it.
    if (!captured_) {
        std::vector<engine::Graphic*> found;
        gameObject().GetComponentsInChildren(found, true);
        for (engine::Graphic* g : found) graphics_.push_back({g, g->color.a});
        captured_ = true;
    }
    time_ = 0;
    // Posed at once, so the object does not flash at full size before the first Update.
    Pose(0);
}

float PopIn::Progress() const {
    return std::clamp((time_ - delay) / seconds, 0.0f, 1.0f);
}

void PopIn::Update() {
    // Once settled, scale and alpha are no longer written, and other code can change them until
    // the next showing.
    if (Progress() >= 1) return;
    time_ += Step();
    Pose(Progress());
}

void PopIn::Pose(float t) {
    float s = from + (1 - from) * EaseOutBack(t);
    transform().SetLocalScale({restScale_.x * s, restScale_.y * s, restScale_.z});
    // Fading finishes at t = 0.4, well before the growth does.
    float a = std::min(1.0f, t * 2.5f);
    for (Tinted& g : graphics_)
        if (auto* graphic = g.graphic.Get()) graphic->color.a = g.alpha * a;
}

// ---- Sparkle ----

void Sparkle::Update() {
    time_ += Step();
    const auto& kids = gameObject().children();
    size_t n = kids.size();
    for (size_t i = 0; i < n; ++i) {
        // Evenly staggered beats: one star peaks while the others wane.
        float phase =
            std::fmod(time_ / period + static_cast<float>(i) / static_cast<float>(n), 1.0f);
        // With two stars at time 0 the phases are 0 and 0.5, so one is invisible while the other
        // is at its peak. Scale and alpha are overwritten outright, whatever the children had
        // before.
        float s = std::sin(phase * PI);
        kids[i]->transform().SetLocalScale({s, s, 1});
        if (auto* img = kids[i]->GetComponent<engine::Image>()) img->color.a = s;
    }
}

}  // namespace UiMotion

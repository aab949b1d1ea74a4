/*
 * Derives scale and alpha from the elapsed share of the lifetime; every restart and frame ends in
 * Pose.
 */
#include "game/field/EffectMotion.h"

#include <algorithm>
#include <cmath>

#include "engine/render/SpriteRenderer.h"
#include "engine/time/Time.h"

void EffectMotion::Awake() {
    sr_ = gameObject().GetComponent<engine::SpriteRenderer>();
    // Kept because Pose overwrites the live colour and scale; OnEnable restarts from these.
    baseColor_ = sr_ ? sr_->color : engine::Color::White();
    baseSize_ = transform().LocalScale().x;
}

void EffectMotion::OnEnable() {
    Play(baseColor_, baseSize_);
}

void EffectMotion::Play(engine::Color color, float size) {
    color_ = color;
    size_ = size;
    time_ = 0;
    Pose();
}

float EffectMotion::Progress() const {
    // A lifetime of zero counts as finished, avoiding a division by zero.
    return lifetime > 0 ? std::clamp(time_ / lifetime, 0.0f, 1.0f) : 1.0f;
}

void EffectMotion::Update() {
    time_ += engine::Time::DeltaTime();
    Pose();
}

void EffectMotion::Pose() {
    float k = Progress();
    float out = 1 - (1 - k) * (1 - k);  // fast first, easing out
    // Halfway, out is 0.75, so grow 2 draws 1.75 times the size; the fade leaves 0.375 of the
    // alpha.
    float s = size_ * (1 + (grow - 1) * out);
    engine::Vec3 ls = transform().LocalScale();
    transform().SetLocalScale({s, s, ls.z});
    if (!sr_) return;
    engine::Color c = color_;
    if (fade) c.a *= (1 - k) * (1 - k * 0.5f);
    sr_->color = c;
}

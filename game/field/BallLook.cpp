#include "game/field/BallLook.h"

#include <algorithm>
#include <cmath>

#include "engine/image/Picture.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/time/Time.h"

namespace {
constexpr float PI = 3.14159265f;
// A digit of the number font is about this share of the line height wide.
constexpr float DIGIT_WIDTH = 0.58f;
// Space kept between two twins' numbers, in shares of the line height.
constexpr float NUMBER_GAP = 0.6f;
constexpr float NUMBER_DEPTH = -0.01f;

float Width(const engine::TextMesh& t, float scale) {
    return static_cast<float>(t.text.size()) * DIGIT_WIDTH * t.size * scale;
}
}  // namespace

engine::Color BallLook::CentreColor(const engine::Sprite* sprite) {
    if (!sprite || !sprite->picture) return engine::Color::White();
    const engine::PixelRect& r = sprite->region;
    uint32_t p = sprite->picture->PixelAt(r.x + r.w / 2, r.y + r.h / 2);
    return engine::Color::Bytes(static_cast<uint8_t>(p >> 24), static_cast<uint8_t>(p >> 16),
                                static_cast<uint8_t>(p >> 8), 255);
}

void BallLook::Awake() {
    if (auto* f = flash.Get()) f->color.a = 0;
}

void BallLook::OnEnable() {
    // A ball taken again from its pool starts at rest, with no twin.
    sinceHit_ = 1e9f;
    shift_ = 0;
    twin_ = nullptr;
    side_ = 0;
    Pose();
}

void BallLook::Hit() {
    sinceHit_ = 0;
    Pose();
}

void BallLook::Split(BallLook& twin, float side) {
    twin_ = &twin;
    side_ = side;
}

float BallLook::FlashAlpha() const {
    return sinceHit_ < FLASH_SECONDS ? FLASH_ALPHA : 0.0f;
}

engine::Vec2 BallLook::Squash() const {
    if (sinceHit_ >= SQUASH_SECONDS) return {1, 1};
    // One quick squash and back: wider and flatter, easing out.
    float k = SQUASH * std::sin(sinceHit_ / SQUASH_SECONDS * PI);
    return {1 + k, 1 - k};
}

float BallLook::NumberScale() const {
    if (sinceHit_ >= POP_SECONDS) return 1;
    return 1 + POP * (1 - sinceHit_ / POP_SECONDS);
}

void BallLook::Update() {
    sinceHit_ += engine::Time::DeltaTime();
    shift_ = 0;
    BallLook* twin = twin_.Get();
    engine::TextMesh* mine = number.Get();
    if (twin && mine && twin->gameObject().activeInHierarchy() && twin->number.Get()) {
        float scale = transform().LossyScale().y;
        float twinScale = twin->transform().LossyScale().y;
        engine::Vec3 a = transform().Position(), b = twin->transform().Position();
        float dx = a.x - b.x, dy = a.y - b.y;
        float lineHeight = mine->size * scale;
        float need = (Width(*mine, scale) + Width(*twin->number, twinScale)) * 0.5f +
                     NUMBER_GAP * lineHeight;
        if (std::fabs(dy) < lineHeight && std::fabs(dx) < need) {
            float away = std::fabs(dx) > 1e-4f ? (dx > 0 ? 1.0f : -1.0f) : side_;
            shift_ = away * (need - std::fabs(dx)) * 0.5f;
        } else if (std::fabs(dx) >= need) {
            twin_ = nullptr;  // apart for good: they drift apart from here on
        }
    } else {
        twin_ = nullptr;
    }
    Pose();
}

void BallLook::Pose() {
    engine::Vec2 squash = Squash();
    if (auto* b = body.Get()) b->drawScale = squash;
    if (auto* f = flash.Get()) {
        f->drawScale = squash;
        f->color.a = FlashAlpha();
    }
    if (auto* t = number.Get()) {
        // Dark on the white flash, so the number stays readable through it.
        if (!numberColorKept_) {
            numberColor_ = t->color;
            numberColorKept_ = true;
        }
        t->color = FlashAlpha() > 0 ? FLASH_NUMBER_COLOR : numberColor_;
        float s = NumberScale();
        float scale = transform().LossyScale().x;
        t->transform().SetLocalScale({s, s, 1});
        t->transform().SetLocalPosition({scale != 0 ? shift_ / scale : 0, 0, NUMBER_DEPTH});
    }
}

#include "game/field/BackGround.h"

#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Fields.h"

void BackGround::Awake() {
    if (!RegisterPersistent()) return;
    spriteRenderer = gameObject().GetComponent<engine::SpriteRenderer>();
    engine::Vec2 size = spriteRenderer ? spriteRenderer->Size() : engine::Vec2{};
    sizeBgX = size.x * 0.5f;
    sizeBgY = size.y * 0.5f;
    // Without a picture (its file or manifest entry was reported where it was read) the camera
    // keeps its size.
}

float BackGround::getSizeCamera() {
    float hx = sizeBgX, hy = sizeBgY;
    auto W = static_cast<float>(engine::Screen::Width());
    auto H = static_cast<float>(engine::Screen::Height());
    // Without a measured picture or a screen there is nothing to fit; a zero would collapse the
    // view.
    if (hx <= 0 || hy <= 0 || W <= 0 || H <= 0) return hy > 0 ? hy : 5.0f;
    engine::Transform& t = transform();
    engine::Vec3 scale = t.LocalScale();
    // The picture is wider in proportion than the screen, so its width sets the view and its
    // height is stretched. With half-sizes 4 and 5 on a 1000 by 2000 screen, half is 8 and the y
    // scale 1.6.
    if (hx / hy > W / H) {
        float half = hx * H / W;
        t.SetLocalScale({1, half / hy, scale.z});
        return half;
    }
    // Here the height sets the view: half-sizes 2 and 5 on that screen need a half-width of 2.5,
    // so x scales by 1.25.
    t.SetLocalScale({(hy * W / H) / hx, 1, scale.z});
    return hy;
}

void BackGround::GetBackGround() {
    if (arrSprite.empty() || !spriteRenderer) return;
    int r = engine::Random::Range(0, static_cast<int>(arrSprite.size()));
    spriteRenderer->sprite = arrSprite[static_cast<size_t>(r)];
}

void BackGround::DumpState(nlohmann::json& out) const {
    engine::DumpFields(out, *this, VX_FIELDS(BackGround, sizeBgX, sizeBgY));
    const auto* sr = spriteRenderer.Get();
    out["sprite"] = sr && sr->sprite ? sr->sprite->name : "";
    out["scale"] = {transform().LocalScale().x, transform().LocalScale().y};
}

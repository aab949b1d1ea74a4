#include "game/field/BackGroundFit.h"

#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"

#if __has_include("game/field/BackGround.h")
#include "game/field/BackGround.h"
#define VORMIX_HAS_BACKGROUND 1
#else
#define VORMIX_HAS_BACKGROUND 0
#endif

namespace {

float ViewHalfWidth() {
    engine::Camera* cam = engine::Camera::main();
    return cam ? cam->HalfWidth() : 3.0f;
}

#if VORMIX_HAS_BACKGROUND
engine::SpriteRenderer* BackGroundRenderer() {
    auto* bg = BackGround::Instance();
    return bg ? bg->gameObject().GetComponent<engine::SpriteRenderer>() : nullptr;
}
#endif

}  // namespace

float BackGroundFit::SizeCamera() {
#if VORMIX_HAS_BACKGROUND
    if (auto* bg = BackGround::Instance()) return bg->getSizeCamera();
#endif
    engine::Camera* cam = engine::Camera::main();
    return cam ? cam->orthographicSize : 5.0f;
}

float BackGroundFit::HalfWidth() {
#if VORMIX_HAS_BACKGROUND
    if (auto* sr = BackGroundRenderer())
        return sr->SpriteSize().x * 0.5f * sr->transform().LocalScale().x;
#endif
    return ViewHalfWidth();
}

float BackGroundFit::DrawnHalfWidth() {
#if VORMIX_HAS_BACKGROUND
    if (auto* sr = BackGroundRenderer()) return sr->Size().x * 0.5f;
#endif
    return ViewHalfWidth();
}

void BackGroundFit::ShowRandom() {
#if VORMIX_HAS_BACKGROUND
    if (auto* bg = BackGround::Instance()) bg->GetBackGround();
#endif
}

/*
 * Answers size questions about the background through its singleton, falling back to the main
 * camera and then to fixed numbers. SizeCamera also rescales the background, so HalfWidth, which
 * reads that scale, gives the fitted width only after it.
 */
#include "game/field/BackGroundFit.h"

#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/field/BackGround.h"

namespace {

float ViewHalfWidth() {
    engine::Camera* cam = engine::Camera::main();
    return cam ? cam->HalfWidth() : 3.0f;
}

engine::SpriteRenderer* BackGroundRenderer() {
    auto* bg = BackGround::Instance();
    return bg ? bg->gameObject().GetComponent<engine::SpriteRenderer>() : nullptr;
}

}  // namespace

float BackGroundFit::SizeCamera() {
    if (auto* bg = BackGround::Instance()) return bg->getSizeCamera();
    engine::Camera* cam = engine::Camera::main();
    return cam ? cam->orthographicSize : 5.0f;
}

float BackGroundFit::HalfWidth() {
    // Built from the sprite's size and the local scale, not from Size(), which DrawnHalfWidth uses
    // for the drawn bounds.
    if (auto* sr = BackGroundRenderer())
        return sr->SpriteSize().x * 0.5f * sr->transform().LocalScale().x;
    return ViewHalfWidth();
}

float BackGroundFit::DrawnHalfWidth() {
    if (auto* sr = BackGroundRenderer()) return sr->Size().x * 0.5f;
    return ViewHalfWidth();
}

void BackGroundFit::ShowRandom() {
    if (auto* bg = BackGround::Instance()) bg->GetBackGround();
}

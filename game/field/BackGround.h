#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/core/Singleton.h"

namespace engine {
struct Sprite;
}

/// The background picture. Created in the loading scene, it registers itself as persistent and
/// lives for the whole run; it measures its drawn size once, fits the camera and itself to the
/// screen's aspect, and shows a randomly chosen picture.
class BackGround : public Singleton<BackGround> {
  public:
    /// Half the background's drawn width in world units, measured at creation.
    float sizeBgX = 0;
    /// Half its drawn height, measured at creation.
    float sizeBgY = 0;
    /// The background pictures (a scene setting); all share the first picture's size.
    std::vector<std::shared_ptr<engine::Sprite>> arrSprite;
    /// The sprite renderer on the background's object, found at creation.
    engine::Ref<engine::SpriteRenderer> spriteRenderer;

    /// The camera half-height (world units) that fits the background to the screen; stretches
    /// the background along the other axis until it fills the screen. Repeated calls give the
    /// same result: the measured half-sizes never change.
    float getSizeCamera();
    /// Shows a picture of arrSprite chosen uniformly at random; nothing when it is empty.
    void GetBackGround();

    void Awake() override;
    std::string_view TypeName() const override { return "BackGround"; }
    void DumpState(nlohmann::json& out) const override;
};

#pragma once
#include <memory>

#include "engine/render/Sprite.h"
#include "engine/ui/FillGeometry.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// A sprite drawn in its RectTransform. A sprite with slice borders is drawn 9-sliced (the
/// borders keep their size: one sprite pixel is 100 / ppu canvas units). A filled image shows
/// `fillAmount` of itself: horizontally (bars) or as a clockwise or counter-clockwise sweep
/// (rings, drawn as a triangle fan). Without a sprite it is a plain rectangle of `color`.
class Image : public Graphic {
  public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Radial360 };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;
    bool fillClockwise = true;                      ///< radial: sweep direction
    FillOrigin360 fillOrigin = FillOrigin360::Top;  ///< radial: where the sweep starts
    bool fillFromLeft = true;                       ///< horizontal: which end is kept
    bool preserveAspect = false;                    ///< fit the sprite's aspect inside the rect
    /// Drawn instead of `sprite` while set (a pressed button's sprite).
    std::shared_ptr<Sprite> overrideSprite;

    Image() = default;
    explicit Image(std::shared_ptr<Sprite> s, Color c = {}) : sprite(std::move(s)) { color = c; }

    /// Sizes the RectTransform to the sprite's own size in canvas units.
    void SetNativeSize();
    void Draw(UiDrawState& state) override;

  private:
    void DrawSliced(UiDrawState& state, const Sprite& s, const UiRect& r, const struct UiXform& xf);
};

}  // namespace engine

#pragma once
#include <memory>
#include <string>

#include "engine/scene/Math.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Font;

/// Where text sits inside its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

/// A text label in its RectTransform. Sizes are canvas units. The text is drawn from a cached
/// texture per (text, font, pixel size, outline), so an unchanged label costs one cache lookup
/// a frame and a colour change costs nothing. Not a raycast target unless asked.
class Text : public Graphic {
  public:
    std::string text;
    float fontSize = 32;
    std::shared_ptr<Font> font;  ///< nullptr: the default font
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = false;         ///< break lines at the rectangle's width
    bool shrinkToFit = false;  ///< scale a too-wide text down to the rectangle's width
    float outlineWidth = 0;    ///< 0: no outline
    Color outlineColor = Color::Black();
    Vec2 shadowOffset{0, 0};  ///< zero: no shadow
    Color shadowColor{0, 0, 0, 0.5f};

    Text() { raycastTarget = false; }
    explicit Text(std::string t, float size = 32, Color c = {})
        : text(std::move(t)), fontSize(size) {
        color = c;
        raycastTarget = false;
    }

    void Draw(UiDrawState& state) override;
};

}  // namespace engine

#pragma once
#include <memory>
#include <string>

#include "engine/render/Color.h"
#include "engine/render/Renderer.h"

namespace engine {

class Font;

/// World-space text (the numbers on the balls): one line centred on the object's position,
/// `size` world units tall (the font's line height), rotated with the object. Drawn glyph by
/// glyph from a per-size glyph cache, so a changing number costs no text rendering.
class TextMesh : public Renderer {
  public:
    std::string text;
    float size = 0.5f;  ///< line height in world units (before the transform's scale)
    Color color;
    std::shared_ptr<Font> font;  ///< nullptr: the default font

    TextMesh() = default;
    explicit TextMesh(std::string t, float s = 0.5f, Color c = {})
        : text(std::move(t)), size(s), color(c) {}

    void Draw(RenderContext& context, const Camera& camera) override;
};

}  // namespace engine

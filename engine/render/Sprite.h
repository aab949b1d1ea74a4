#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/image/Picture.h"
#include "engine/scene/Math.h"

namespace engine {

/// A rectangle of whole pixels (x, y from the top left of a picture).
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const PixelRect&) const = default;
};

/// 9-slice borders in pixels of the sprite's picture.
struct SliceBorder {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool IsZero() const { return left <= 0 && top <= 0 && right <= 0 && bottom <= 0; }
};

/// A region of a picture with its pixels per world unit and its pivot. In the world its size
/// is region pixels / ppu (times the transform's scale); on the UI canvas one sprite pixel is
/// 100 / ppu canvas units. Sprites are shared and immutable once made.
struct Sprite {
    std::string name;
    std::shared_ptr<Picture> picture;
    PixelRect region;
    float ppu = 100;
    Vec2 pivot{0.5f, 0.5f};  ///< 0..1 of the region, from its bottom left
    SliceBorder border;

    /// A sprite of the whole picture; nullptr when `picture` is null.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Picture> picture, float ppu = 100,
                                          Vec2 pivot = {0.5f, 0.5f}, std::string name = {});
    /// Size in world units (before any scale).
    Vec2 WorldSize() const {
        return {static_cast<float>(region.w) / ppu, static_cast<float>(region.h) / ppu};
    }
    bool IsSliced() const { return !border.IsZero(); }
};

/// The game's sprites by name, read from a manifest of the form
/// {"sprites": {"name": {"file": "path.png", "ppu": 200, "pivot": [0.5, 0.5], "slice": [l,t,r,b]}}}
/// with files relative to the manifest's folder. Pictures are decoded on first use and shared.
class Sprites {
  public:
    /// Reads the manifest (replacing earlier entries of the same names); false and a log line
    /// when it is missing or malformed.
    static bool LoadManifest(const std::filesystem::path& manifest);
    /// The sprite named `name`, decoded on first use; nullptr (and one log line per name) when
    /// it is unknown or its picture does not decode.
    static std::shared_ptr<Sprite> Get(std::string_view name);
    /// True when the manifest names `name` (without decoding it).
    static bool Has(std::string_view name);
    /// Registers a sprite made in code under its name (replaces one of the same name).
    static void Add(std::shared_ptr<Sprite> sprite);
    /// A picture file read once and shared by every later request for the same path (a PNG
    /// is decoded when its pixels are first needed).
    static std::shared_ptr<Picture> LoadFile(const std::filesystem::path& file);
    /// A 4×4 white sprite (ppu 4: one world unit square) for plain coloured shapes.
    static std::shared_ptr<Sprite> White();
    /// Forgets every sprite and cached picture.
    static void Clear();
};

}  // namespace engine

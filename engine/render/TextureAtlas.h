#pragma once
#include <SDL.h>

#include <vector>

namespace engine {

/// Where an uploaded image lies: a texture (its own, or an atlas page shared with others) and
/// the place of its pixels in it.
struct TextureSlice {
    SDL_Texture* texture = nullptr;
    int x = 0, y = 0;           ///< top left of the image in the texture
    int width = 0, height = 0;  ///< size of the image
    int textureWidth = 0, textureHeight = 0;
    int page = -1;  ///< the atlas page holding it; -1 for a texture of its own

    explicit operator bool() const { return texture != nullptr; }
    /// The rectangle `r` of the image (pixels, top left origin) in texture pixels.
    SDL_Rect Of(const SDL_Rect& r) const { return {r.x + x, r.y + y, r.w, r.h}; }
    /// The whole image in texture pixels.
    SDL_Rect Whole() const { return {x, y, width, height}; }
};

/// Square textures ("pages") into which many small images are packed in rows, so draws of
/// different images can share one texture and the renderer sends a run of them as one batch.
/// Each image is surrounded by a copy of its edge pixels, so linear filtering at its border
/// samples what it would sample from a texture of its own (clamped at the edge).
class TextureAtlas {
  public:
    /// Pages of `pageSize` × `pageSize` pixels in `format` made with `renderer` (not owned),
    /// for images of at most `maxSide` pixels a side. The format should be that of the images
    /// added: it is the one a texture of their own would have, and renderers (SDL's software
    /// one) may blend differently by format.
    TextureAtlas(SDL_Renderer* renderer, int pageSize, int maxSide, Uint32 format);
    ~TextureAtlas();
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;

    /// True when an image of `width` × `height` is small enough to be packed.
    bool Fits(int width, int height) const;
    /// Copies `surface` into a page (a new one when none has room); an empty slice when it
    /// does not fit or the upload fails.
    TextureSlice Add(SDL_Surface* surface);
    /// Marks the image in `slice` as no longer needed; a page none of whose images is needed
    /// is freed.
    void Remove(const TextureSlice& slice);
    /// Frees every page.
    void Clear();
    /// Pages in use.
    size_t Pages() const;
    int pageSize() const { return pageSize_; }

  private:
    struct Shelf {
        int y = 0, height = 0, used = 0;  // used: the width taken from the left
    };
    struct Page {
        SDL_Texture* texture = nullptr;
        std::vector<Shelf> shelves;
        int bottom = 0;  // the first row below every shelf
        int images = 0;
    };
    bool Place(Page& page, int w, int h, int* x, int* y);
    int NewPage();

    SDL_Renderer* renderer_;
    int pageSize_;
    int maxSide_;
    Uint32 format_;
    std::vector<Page> pages_;  // a freed page keeps its place with a null texture
    std::vector<Uint32> scratch_;
};

}  // namespace engine

#pragma once
#include <SDL.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/Color.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureAtlas.h"

namespace engine {

class Font;

/// A text drawn into a texture: white pixels, tinted when drawn.
using TextTexture = TextureSlice;
/// A glyph of a font at one pixel size, for text drawn glyph by glyph (the ball numbers).
using GlyphTexture = TextureSlice;

/// Backend side of drawing: one SDL renderer with the caches of everything uploaded to it
/// (picture textures, rendered texts, glyphs). Owned by a platform or an offscreen target;
/// coordinates passed in are SDL pixels of the game area (origin top left). Not for game code.
///
/// With packing on, small pictures share atlas pages, so a run of draws from one page is one
/// batch for the renderer (SDL joins consecutive draws of one texture). Worth it where each
/// draw call costs (OpenGL); the pixels drawn are the same either way. Texts and glyphs keep
/// textures of their own: new ones come every frame (a score, a number popping through sizes),
/// and writing into a page that frames still being drawn use makes OpenGL wait for them (on
/// Mesa's llvmpipe, packing them more than doubled the heaviest field's frame).
class RenderContext {
  public:
    static constexpr size_t TEXT_CACHE_LIMIT = 512;
    static constexpr size_t GLYPH_CACHE_LIMIT = 4096;
    /// Side of a picture atlas page and of the largest picture packed, pixels: bullets, coins,
    /// effects and the small UI pictures; a page costs its full size in texture memory, so
    /// larger pictures keep textures of their own.
    static constexpr int PICTURE_PAGE = 512, PICTURE_MOST = 128;

    /// Draws with `renderer` (not owned) on an area of `width` × `height` pixels; with
    /// `pack`, uploads go into atlas pages where they fit.
    RenderContext(SDL_Renderer* renderer, int width, int height, bool pack = false);
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }
    int width() const { return width_; }
    int height() const { return height_; }
    /// Sets the size of the area drawn on (the letterboxed game area).
    void SetSize(int width, int height);

    /// Where `picture` lies in the textures, uploaded on first use; empty when the upload fails.
    TextureSlice TextureOf(const std::shared_ptr<Picture>& picture);
    /// `text` in `font` at `pixelSize` with an outline of `outline` pixels (0: none), wrapped
    /// at `wrapWidth` pixels (0: one line; wrapped lines aligned 0 left, 1 centre, 2 right),
    /// from the bounded (LRU) text cache; empty on failure.
    TextTexture Text(Font& font, int pixelSize, int outline, int wrapWidth, int wrapAlign,
                     std::string_view text);
    /// One glyph (a code point) of `font` at `pixelSize`, cached.
    GlyphTexture Glyph(Font& font, int pixelSize, uint32_t codepoint);

    /// Draws `src` of `texture` into `dst`, rotated by `angle` degrees clockwise about `center`
    /// (relative to dst), tinted by `color`.
    void Copy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, double angle,
              SDL_FPoint center, SDL_RendererFlip flip, Color color);
    /// Draws textured triangles (vertex colours already set); indices may be empty.
    void Geometry(SDL_Texture* texture, const std::vector<SDL_Vertex>& vertices,
                  const std::vector<int>& indices);
    /// Starts a frame (before its first draw call).
    void BeginFrame();
    /// Restricts drawing to `rect` (game-area pixels, top left origin); nullptr lifts it.
    void SetClip(const SDL_Rect* rect);
    /// Fills the viewport with `color` (opaque).
    void Fill(Color color);

    /// From now until EndSignature nothing reaches the renderer: each draw call above only adds
    /// its arguments to a signature of the frame. Two frames with the same signature put the
    /// same pixels on the screen, so a window can skip drawing a frame that did not change.
    void BeginSignature();
    /// Ends the signature pass and returns the signature.
    uint64_t EndSignature();

    /// Releases textures whose pictures are gone (run now and then, not every frame).
    void Trim();
    size_t CachedTexts() const { return textLru_.size(); }
    /// Counts text cache misses, for tests and benchmarks.
    uint64_t textRenders() const { return textRenders_; }
    /// Counts batches sent so far: draws whose texture differs from the draw before, or that
    /// follow a clip change or a fill (each of which ends SDL's run). For tests and benchmarks.
    uint64_t batches() const { return batches_; }
    /// Atlas pages in use; 0 without packing.
    size_t PicturePages() const { return pictureAtlas_ ? pictureAtlas_->Pages() : 0; }

  private:
    struct PictureTexture {
        TextureSlice slice;
        std::weak_ptr<Picture> owner;
    };
    struct TextEntry {
        TextTexture tex;
        std::list<std::string>::iterator lru;
    };
    // Into `atlas` when there is one and the surface fits, else a texture of its own.
    TextureSlice Upload(SDL_Surface* surface, TextureAtlas* atlas);
    void Free(const TextureSlice& slice, TextureAtlas* atlas);
    void CountDraw(SDL_Texture* texture);
    void Sign(const void* data, size_t size);
    template <class T>
    void Sign(const T& value) {
        // For a pointer it is the pointer's own value that is signed, not what it points to.
        Sign(&value, sizeof value);  // NOLINT(bugprone-sizeof-expression)
    }

    SDL_Renderer* renderer_;
    int width_, height_;
    std::unique_ptr<TextureAtlas> pictureAtlas_;  // null without packing
    std::unordered_map<uint64_t, PictureTexture> pictures_;
    std::unordered_map<std::string, TextEntry> texts_;
    std::list<std::string> textLru_;  // front: most recently used
    std::unordered_map<uint64_t, GlyphTexture> glyphs_;
    std::string keyScratch_;
    uint64_t textRenders_ = 0;
    uint64_t batches_ = 0;
    SDL_Texture* lastDrawn_ = nullptr;  // the texture of the run being sent; null after a break
    bool signing_ = false;
    uint64_t signature_ = 0;
};

}  // namespace engine

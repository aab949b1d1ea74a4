/*
 * Packs small images into shared square textures and hands back slices that say where each one
 * lies. Add tries the existing pages in order, makes a new one if none has room, then uploads the
 * image with a one-pixel border of repeated edges. Each page is divided into shelves filled from
 * left to right, and space is never reclaimed within a page. Remove only counts images down and
 * frees the page when the count reaches zero, so each slice must be removed once at most.
 */
#include "engine/render/TextureAtlas.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace {
constexpr int PAD = 1;  // edge pixels repeated on each side
}  // namespace

// maxSide is lowered so that an image with its padding always fits on an empty page: 256-pixel
// pages take at most 254 pixels a side.
TextureAtlas::TextureAtlas(SDL_Renderer* renderer, int pageSize, int maxSide, Uint32 format)
    : renderer_(renderer),
      pageSize_(pageSize),
      maxSide_(std::min(maxSide, pageSize - 2 * PAD)),
      format_(format) {}

TextureAtlas::~TextureAtlas() {
    // SDL_DestroyRenderer frees its textures too, so the atlas must be cleared or destroyed while
    // the renderer is alive.
    Clear();
}

bool TextureAtlas::Fits(int width, int height) const {
    return width > 0 && height > 0 && width <= maxSide_ && height <= maxSide_;
}

bool TextureAtlas::Place(Page& page, int w, int h, int* x, int* y) {
    // The lowest shelf that takes the image without wasting much of its height.
    Shelf* best = nullptr;
    // A shelf may exceed the image by a quarter plus 2 pixels: a padded height of 20 accepts
    // shelves from 20 to 27. Anything else opens a new shelf below the others.
    for (Shelf& s : page.shelves)
        if (s.height >= h && s.height <= h + h / 4 + 2 && s.used + w <= pageSize_ &&
            (!best || s.height < best->height))
            best = &s;
    if (!best) {
        if (page.bottom + h > pageSize_) return false;
        page.shelves.push_back({page.bottom, h, 0});
        page.bottom += h;
        best = &page.shelves.back();
    }
    *x = best->used;
    *y = best->y;
    best->used += w;
    return true;
}

int TextureAtlas::NewPage() {
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STATIC, pageSize_, pageSize_);
    if (!t) {
        Log(std::string("render: atlas page not made: ") + SDL_GetError());
        return -1;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    // Slots of freed pages are reused rather than erased, because slices store page indices that
    // must not shift.
    for (size_t i = 0; i < pages_.size(); ++i)
        if (!pages_[i].texture) {
            pages_[i] = Page{t, {}, 0, 0};
            return static_cast<int>(i);
        }
    pages_.push_back(Page{t, {}, 0, 0});
    return static_cast<int>(pages_.size() - 1);
}

TextureSlice TextureAtlas::Add(SDL_Surface* surface) {
    if (!surface || !Fits(surface->w, surface->h)) return {};
    // Pixels are copied below as Uint32 with a pitch of pw * 4, so format_ has to be a 32-bit
    // format.
    SDL_Surface* own = surface->format->format == format_
                           ? surface
                           : SDL_ConvertSurfaceFormat(surface, format_, 0);
    if (!own) return {};
    const int w = own->w, h = own->h, pw = w + 2 * PAD, ph = h + 2 * PAD;
    int page = -1, x = 0, y = 0;
    for (size_t i = 0; i < pages_.size() && page < 0; ++i)
        if (pages_[i].texture && Place(pages_[i], pw, ph, &x, &y)) page = static_cast<int>(i);
    // On a fresh page Place succeeds for whatever passed Fits.
    if (page < 0 && (page = NewPage()) >= 0 && !Place(pages_[page], pw, ph, &x, &y)) page = -1;
    if (page >= 0) {
        // The image with its edge rows and columns repeated once around it.
        scratch_.resize(static_cast<size_t>(pw) * static_cast<size_t>(ph));
        SDL_LockSurface(own);
        for (int row = 0; row < ph; ++row) {
            // Rows outside the image take the nearest edge row: for h = 3, the five padded rows
            // read 0, 0, 1, 2, 2. The first and last columns are repeated the same way, which also
            // fills the corners.
            int sy = std::clamp(row - PAD, 0, h - 1);
            auto* src = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(own->pixels) +
                                                        ptrdiff_t{sy} * own->pitch);
            Uint32* dst = scratch_.data() + static_cast<ptrdiff_t>(row) * pw;
            dst[0] = src[0];
            std::copy(src, src + w, dst + PAD);
            dst[pw - 1] = src[w - 1];
        }
        SDL_UnlockSurface(own);
        // The area includes the padding, while the returned slice is moved in by PAD to cover only
        // the image.
        SDL_Rect area{x, y, pw, ph};
        if (SDL_UpdateTexture(pages_[page].texture, &area, scratch_.data(), pw * 4) != 0) {
            Log(std::string("render: atlas upload failed: ") + SDL_GetError());
            page = -1;
        }
    }
    // Only a converted copy belongs to this method; the caller keeps its own surface.
    if (own != surface) SDL_FreeSurface(own);
    if (page < 0) return {};
    ++pages_[page].images;
    return {pages_[page].texture, x + PAD, y + PAD, w, h, pageSize_, pageSize_, page};
}

void TextureAtlas::Remove(const TextureSlice& slice) {
    // Slices with a texture of their own have page -1 and are ignored here.
    if (slice.page < 0 || static_cast<size_t>(slice.page) >= pages_.size()) return;
    Page& p = pages_[slice.page];
    if (!p.texture || slice.texture != p.texture) return;
    if (--p.images > 0) return;
    // Rows cannot give back the space of one image; an empty page goes as a whole.
    SDL_DestroyTexture(p.texture);
    // Resetting the slot also drops its shelves and marks it free for NewPage.
    p = Page{};
}

void TextureAtlas::Clear() {
    for (Page& p : pages_)
        if (p.texture) SDL_DestroyTexture(p.texture);
    // Slices handed out earlier now point at destroyed textures and must not be drawn.
    pages_.clear();
}

size_t TextureAtlas::Pages() const {
    return static_cast<size_t>(
        std::count_if(pages_.begin(), pages_.end(), [](const Page& p) { return p.texture; }));
}

}  // namespace engine

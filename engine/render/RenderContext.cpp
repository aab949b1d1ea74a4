/*
 * Turns pictures, texts and glyphs into cached textures and sends draw calls to SDL. Callers fetch
 * a slice from a cache, then pass its texture to Copy or Geometry. Between BeginSignature and
 * EndSignature the same calls are hashed instead of sent, so both passes must make them in the
 * same order. A slice with a negative page owns its texture; the others belong to the atlas. The
 * renderer must outlive the context, whose destructor destroys textures.
 */
#include "engine/render/RenderContext.h"

#include <SDL_ttf.h>

#include <charconv>

#include "engine/core/Log.h"
#include "engine/render/Font.h"

namespace engine {
namespace {
// The colon ends each number, so 1 then 23 gives "1:23:" while 12 then 3 gives "12:3:". The buffer
// is ample for a 64-bit value, sign included.
void AppendNumber(std::string& s, long long v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
    s.push_back(':');
}
}  // namespace

RenderContext::RenderContext(SDL_Renderer* renderer, int width, int height, bool pack)
    : renderer_(renderer), width_(width), height_(height) {
    // Text builds its key in this string on each lookup; reserved once, it lets usual cache hits
    // go without allocating.
    keyScratch_.reserve(256);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (pack) {
        // In the pictures' own format (RGBA), as a texture of their own would be.
        pictureAtlas_ = std::make_unique<TextureAtlas>(renderer_, PICTURE_PAGE, PICTURE_MOST,
                                                       SDL_PIXELFORMAT_RGBA32);
    }
}

RenderContext::~RenderContext() {
    // Atlas pages go with the atlases; only textures of their own are destroyed here.
    auto own = [](const TextureSlice& t) {
        if (t.page < 0 && t.texture) SDL_DestroyTexture(t.texture);
    };
    for (auto& [id, t] : pictures_) own(t.slice);
    for (auto& [key, t] : texts_) own(t.tex);
    for (auto& [key, g] : glyphs_) own(g);
}

void RenderContext::SetSize(int width, int height) {
    width_ = width;
    height_ = height;
}

TextureSlice RenderContext::Upload(SDL_Surface* surface, TextureAtlas* atlas) {
    if (!surface) return {};
    // An atlas that returns an empty slice is no failure: the surface then gets a texture of its
    // own below.
    if (atlas && atlas->Fits(surface->w, surface->h))
        if (TextureSlice packed = atlas->Add(surface)) return packed;
    // Linear filtering is chosen per texture at creation time.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
    if (!t) {
        Log(std::string("render: texture upload failed: ") + SDL_GetError());
        return {};
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // The closing -1 is the page, which marks the texture as owned by the slice for Free and the
    // destructor.
    return {t, 0, 0, surface->w, surface->h, surface->w, surface->h, -1};
}

void RenderContext::Free(const TextureSlice& slice, TextureAtlas* atlas) {
    if (!slice.texture) return;
    if (slice.page < 0)
        SDL_DestroyTexture(slice.texture);
    else if (atlas)
        atlas->Remove(slice);
}

TextureSlice RenderContext::TextureOf(const std::shared_ptr<Picture>& picture) {
    if (!picture) return {};
    auto it = pictures_.find(picture->id());
    if (it != pictures_.end()) return it->second.slice;
    PictureTexture entry{Upload(picture->surface(), pictureAtlas_.get()), picture};
    // Stored even when the upload failed, so a bad picture is not uploaded again on each draw. The
    // weak pointer lets Trim see when the picture is gone without keeping it alive.
    pictures_.emplace(picture->id(), entry);
    // The texture holds the pixels now; a picture that can decode again drops its own copy.
    if (entry.slice) picture->ReleasePixels();
    return entry.slice;
}

TextTexture RenderContext::Text(Font& font, int pixelSize, int outline, int wrapWidth,
                                int wrapAlign, std::string_view text) {
    if (text.empty()) return {};
    keyScratch_.clear();
    AppendNumber(keyScratch_, font.id());
    AppendNumber(keyScratch_, pixelSize);
    AppendNumber(keyScratch_, outline);
    AppendNumber(keyScratch_, wrapWidth);
    // Alignment has no effect without wrapping, so single lines share one entry whatever alignment
    // was asked for.
    AppendNumber(keyScratch_, wrapWidth > 0 ? wrapAlign : 0);
    keyScratch_.append(text);
    if (auto it = texts_.find(keyScratch_); it != texts_.end()) {
        // Splicing relinks the node to the front without copying the string, and the iterator held
        // by the map entry stays valid.
        textLru_.splice(textLru_.begin(), textLru_, it->second.lru);
        return it->second.tex;
    }
    TTF_Font* f = font.AtSize(pixelSize);
    if (!f) return {};
    ++textRenders_;
    // A string_view need not end in a zero, which SDL_ttf requires.
    std::string zText(text);
    SDL_Color white{255, 255, 255, 255};
    TTF_SetFontOutline(f, outline);
    if (wrapWidth > 0)
        TTF_SetFontWrappedAlign(f, wrapAlign == 1   ? TTF_WRAPPED_ALIGN_CENTER
                                   : wrapAlign == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                    : TTF_WRAPPED_ALIGN_LEFT);
    SDL_Surface* s = wrapWidth > 0 ? TTF_RenderUTF8_Blended_Wrapped(f, zText.c_str(), white,
                                                                    static_cast<Uint32>(wrapWidth))
                                   : TTF_RenderUTF8_Blended(f, zText.c_str(), white);
    // The outline is state of the shared font handle, and Glyph sets none itself; left on, it
    // would thicken the glyphs drawn next.
    TTF_SetFontOutline(f, 0);
    TextTexture tex;
    if (s) {
        tex = Upload(s, nullptr);
        SDL_FreeSurface(s);
    }
    // Failures are not cached here, unlike in Glyph, so the same text is tried again on the next
    // call.
    if (!tex.texture) return {};
    // Runs only after a successful render, so a failure evicts nothing. List and map hold the same
    // keys: with 512 entries cached, the 513th first drops the one at the list's back. The map
    // lookup needs that key, so the list node goes last.
    if (texts_.size() >= TEXT_CACHE_LIMIT) {
        auto last = texts_.find(textLru_.back());
        Free(last->second.tex, nullptr);
        texts_.erase(last);
        textLru_.pop_back();
    }
    textLru_.push_front(keyScratch_);
    // The list node must already be in front, since the entry keeps an iterator to it.
    texts_.emplace(keyScratch_, TextEntry{tex, textLru_.begin()});
    // The slice does not own its texture, and a later miss may evict it, so fetch it again for
    // each frame instead of keeping it.
    return tex;
}

GlyphTexture RenderContext::Glyph(Font& font, int pixelSize, uint32_t codepoint) {
    // Font id from bit 40, size in bits 24 to 39, code point in the low 24, which is enough for
    // all of Unicode. Font 1 at size 32 with code point 65 gives 0x10020000041.
    uint64_t key =
        (uint64_t(font.id()) << 40) | (uint64_t(pixelSize & 0xffff) << 24) | (codepoint & 0xffffff);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    if (glyphs_.size() >= GLYPH_CACHE_LIMIT) {
        // Many sizes seen (a scaling animation): start over rather than grow without bound.
        for (auto& [k, old] : glyphs_) Free(old, nullptr);
        glyphs_.clear();
    }
    GlyphTexture g;
    if (TTF_Font* f = font.AtSize(pixelSize)) {
        SDL_Surface* s = TTF_RenderGlyph32_Blended(f, codepoint, SDL_Color{255, 255, 255, 255});
        if (s) {
            g = Upload(s, nullptr);
            SDL_FreeSurface(s);
        }
    }
    glyphs_.emplace(key, g);  // a failed glyph is remembered as empty
    return g;
}

void RenderContext::Copy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst,
                         double angle, SDL_FPoint center, SDL_RendererFlip flip, Color color) {
    if (!texture || color.a <= 0) return;
    if (signing_) {
        // The texture's address stands for its content, so uploads still happen while signing.
        Sign(texture);
        Sign(src);
        Sign(dst);
        Sign(angle);
        Sign(center);
        Sign(flip);
        Sign(color);
        return;
    }
    CountDraw(texture);
    // SDL keeps these on the texture, which many draws share, so they are set for each draw and
    // not restored.
    SDL_SetTextureColorMod(texture, ColorByte(color.r), ColorByte(color.g), ColorByte(color.b));
    SDL_SetTextureAlphaMod(texture, ColorByte(color.a));
    if (angle == 0 && flip == SDL_FLIP_NONE)
        SDL_RenderCopyF(renderer_, texture, &src, &dst);
    else
        SDL_RenderCopyExF(renderer_, texture, &src, &dst, angle, &center, flip);
}

void RenderContext::Geometry(SDL_Texture* texture, const std::vector<SDL_Vertex>& vertices,
                             const std::vector<int>& indices) {
    if (vertices.empty()) return;
    if (signing_) {
        Sign(texture);
        Sign(vertices.data(), vertices.size() * sizeof(SDL_Vertex));
        Sign(indices.data(), indices.size() * sizeof(int));
        return;
    }
    CountDraw(texture);
    if (texture) {
        // The tint is already in the vertex colours; one left by an earlier Copy would be
        // multiplied in as well.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    SDL_RenderGeometry(renderer_, texture, vertices.data(), static_cast<int>(vertices.size()),
                       indices.empty() ? nullptr : indices.data(),
                       static_cast<int>(indices.size()));
}

void RenderContext::SetClip(const SDL_Rect* rect) {
    if (signing_) {
        // Lifting the clip needs a value of its own in the signature, and no usable rectangle has
        // a negative size.
        Sign(rect ? *rect : SDL_Rect{-1, -1, -1, -1});
        return;
    }
    SDL_RenderSetClipRect(renderer_, rect);
    lastDrawn_ = nullptr;
}

void RenderContext::Fill(Color color) {
    if (signing_) {
        Sign(color);
        return;
    }
    SDL_SetRenderDrawColor(renderer_, ColorByte(color.r), ColorByte(color.g), ColorByte(color.b),
                           255);
    // The colour is opaque: written, not blended, so the renderer need not read what was
    // there; over the whole target (no letterbox bars) a clear does it cheaper still.
    int outW = 0, outH = 0;
    SDL_Rect view{};
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    SDL_RenderGetViewport(renderer_, &view);
    // A clear ignores viewport and clip, so it is right only when the view covers the whole
    // output. With a 1440 pixel wide game area centred in 1920, view.x is 240 and a clear would
    // paint over the bars.
    if (view.x == 0 && view.y == 0 && view.w == outW && view.h == outH &&
        !SDL_RenderIsClipEnabled(renderer_)) {
        SDL_RenderClear(renderer_);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(renderer_, nullptr);
        // Blending is the mode set in the constructor, so it is put back for later draws.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    lastDrawn_ = nullptr;
}

void RenderContext::CountDraw(SDL_Texture* texture) {
    // Textures A, A, B, A count as three batches. Draws without a texture each count as one.
    if (texture == lastDrawn_ && texture) return;
    ++batches_;
    lastDrawn_ = texture;
}

void RenderContext::BeginFrame() {
    // Without this, a frame opening with the texture the last one ended on would miss a batch.
    lastDrawn_ = nullptr;
}

void RenderContext::BeginSignature() {
    signing_ = true;
    signature_ = 14695981039346656037ull;  // FNV-1a
    // The size goes in first, so a resize changes the signature even when the draw calls stay the
    // same.
    Sign(width_);
    Sign(height_);
}

uint64_t RenderContext::EndSignature() {
    signing_ = false;
    return signature_;
}

void RenderContext::Sign(const void* data, size_t size) {
    auto* bytes = static_cast<const unsigned char*>(data);
    // Each byte is mixed in before the multiply, so order counts: the same draws in another order
    // give another signature.
    for (size_t i = 0; i < size; ++i) signature_ = (signature_ ^ bytes[i]) * 1099511628211ull;
}

void RenderContext::Trim() {
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        // Only pictures need this; texts and glyphs are bounded by their limits. The texture is
        // freed before its entry goes, and erase returns the next valid iterator.
        if (it->second.owner.expired()) {
            Free(it->second.slice, pictureAtlas_.get());
            it = pictures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine

#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/image/PictureCheck.h"

struct SDL_Surface;

namespace engine {

/// Decoded pixels in memory (RGBA, 8 bits a channel), the source of textures and sprites.
/// Kept on the CPU so every renderer (window, offscreen) can upload its own texture of it.
class Picture {
  public:
    /// Takes ownership of `surface` (converted to RGBA32 if needed); nullptr when it is null.
    static std::shared_ptr<Picture> FromSurface(SDL_Surface* surface);
    /// A picture of `width` × `height` filled with a colour (0xRRGGBBAA).
    static std::shared_ptr<Picture> Solid(int width, int height, uint32_t rgba);
    /// A PNG file whose size is read from its header now and whose pixels are decoded when
    /// first asked for (a run that draws nothing never decodes them); nullptr when the file
    /// cannot be read or is no PNG of at least 1 × 1. Pixels that then fail to decode are
    /// logged once and read as transparent.
    static std::shared_ptr<Picture> DeferredPng(const std::filesystem::path& file);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    int width() const;
    int height() const;
    /// Frees the decoded pixels of a picture read from a file (DeferredPng); they are decoded
    /// again when next asked for. Other pictures keep theirs.
    void ReleasePixels() const;
    /// The pixels (owned by the picture; valid until it dies or ReleasePixels), decoded on
    /// first use.
    SDL_Surface* surface() const { return surface_ ? surface_ : Decode(); }
    /// A number that tells pictures apart for the texture caches (never reused in a run).
    uint64_t id() const { return id_; }
    /// Reads pixel (x, y), y counted from the top, as 0xRRGGBBAA; 0 outside the picture.
    uint32_t PixelAt(int x, int y) const;

    /// Writes a PNG file; false (and a log line) when the file cannot be written.
    bool SavePng(const std::filesystem::path& file) const;
    /// Writes a JPEG file at `quality` (0..100); false (and a log line) on failure.
    bool SaveJpeg(const std::filesystem::path& file, int quality = 75) const;
    /// Encodes as JPEG into memory; empty (and a log line) on failure.
    std::vector<uint8_t> EncodeJpeg(int quality = 75) const;

  private:
    explicit Picture(SDL_Surface* surface);
    Picture(std::filesystem::path file, int width, int height);
    SDL_Surface* Decode() const;
    mutable SDL_Surface* surface_;
    std::filesystem::path deferred_;  // the file still to decode
    int width_, height_;
    uint64_t id_;
};

/// The outcome of decoding a picture: the picture, or why there is none.
struct DecodeResult {
    std::shared_ptr<Picture> picture;
    std::string error;  ///< empty on success
    bool ok() const { return picture != nullptr; }
};

/// Decodes PNG or JPEG bytes (`what` names the source in the log line). Bytes that
/// CheckPicture refuses are never handed to a decoder; a refusal or a failed decode gives a
/// result without a picture and one log line "image: WHAT does not decode: WHY". Any thread
/// (the log is the only shared state); downloaded pictures are decoded off the main thread.
DecodeResult DecodePicture(std::span<const uint8_t> bytes, std::string_view what = "picture");
/// DecodePicture without the log line: the caller reports `error`.
DecodeResult DecodePictureQuietly(std::span<const uint8_t> bytes);
/// Reads (only a regular file, see Files::ReadFile) and decodes a picture file; same failure
/// rules.
DecodeResult LoadPicture(const std::filesystem::path& file);

}  // namespace engine

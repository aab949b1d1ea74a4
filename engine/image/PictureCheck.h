#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace engine {

/// The largest picture decoded, on either side, in pixels: a 20,000 × 20,000 one would take
/// 1.6 GB.
inline constexpr int MAX_PICTURE_SIDE = 4096;
/// The largest picture file or download decoded, in bytes.
inline constexpr size_t MAX_PICTURE_BYTES = size_t{8} << 20;
/// The most scans a progressive JPEG may have: each scan walks the whole picture again, so a
/// file of thousands of tiny scans takes minutes. Encoders write about ten.
inline constexpr int MAX_JPEG_SCANS = 64;

/// The format the first bytes announce.
enum class PictureKind : uint8_t { Unknown, Png, Jpeg, Svg };

/// What a picture's bytes say about it before anything is decoded.
struct PictureCheck {
    PictureKind kind = PictureKind::Unknown;
    long width = 0, height = 0;  ///< from the header (0 when unread)
    std::string refusal;         ///< why the bytes are not to be decoded; empty when they may be
    bool ok() const { return refusal.empty(); }
};

/// Checks picture bytes from their headers and structure without allocating any pixels: the
/// format is PNG or JPEG (the game's art and the services' pictures; an SVG or any other format
/// SDL_image knows is refused, so its decoder never runs); the byte count is at most
/// MAX_PICTURE_BYTES; the size from the header is 1..MAX_PICTURE_SIDE a side; a PNG's chunks are
/// whole and its pixel data inflates (counted, never kept) to no more than its size needs; a JPEG
/// has a frame header and at most MAX_JPEG_SCANS scans. So the decoder that follows has bounded
/// work and memory. Any thread.
PictureCheck CheckPicture(std::span<const uint8_t> bytes);

}  // namespace engine

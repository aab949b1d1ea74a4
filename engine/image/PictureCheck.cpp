#include "engine/image/PictureCheck.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
namespace {

using Bytes = std::span<const uint8_t>;

uint32_t Be32(Bytes b, size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 |
           uint32_t{b[at + 3]};
}
uint32_t Be16(Bytes b, size_t at) {
    return uint32_t{b[at]} << 8 | uint32_t{b[at + 1]};
}

std::string SizeRefusal(long width, long height) {
    if (width < 1 || height < 1)
        return "an empty picture (" + std::to_string(width) + " x " + std::to_string(height) + ")";
    if (width > MAX_PICTURE_SIDE || height > MAX_PICTURE_SIDE)
        return std::to_string(width) + " x " + std::to_string(height) + " pixels, more than " +
               std::to_string(MAX_PICTURE_SIDE) + " on a side";
    return {};
}

// ---- PNG ----

constexpr std::array<uint8_t, 8> PNG_SIGNATURE = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

struct PngHeader {
    uint32_t width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
};

// Samples per pixel of a colour type; 0 when the type and depth do not go together.
int PngChannels(int colour, int depth) {
    auto any = [depth](std::initializer_list<int> ok) {
        return std::find(ok.begin(), ok.end(), depth) != ok.end();
    };
    switch (colour) {
        case 0:
            return any({1, 2, 4, 8, 16}) ? 1 : 0;
        case 2:
            return any({8, 16}) ? 3 : 0;
        case 3:
            return any({1, 2, 4, 8}) ? 1 : 0;
        case 4:
            return any({8, 16}) ? 2 : 0;
        case 6:
            return any({8, 16}) ? 4 : 0;
        default:
            return 0;
    }
}

// The bytes the pixel data inflates to: each row of each pass, with its filter byte.
uint64_t PngRawSize(const PngHeader& h) {
    const uint64_t bits = uint64_t(PngChannels(h.colour, h.depth)) * uint64_t(h.depth);
    auto rows = [bits](uint64_t width, uint64_t height) {
        return width == 0 || height == 0 ? 0 : height * (1 + (width * bits + 7) / 8);
    };
    if (h.interlace == 0) return rows(h.width, h.height);
    // Adam7: each pass's first column and row, and its steps.
    static constexpr int X0[] = {0, 4, 0, 2, 0, 1, 0}, Y0[] = {0, 0, 4, 0, 2, 0, 1};
    static constexpr int DX[] = {8, 8, 4, 4, 2, 2, 1}, DY[] = {8, 8, 8, 4, 4, 2, 2};
    uint64_t total = 0;
    for (int p = 0; p < 7; ++p) {
        uint64_t w = h.width > uint32_t(X0[p]) ? (h.width - X0[p] + DX[p] - 1) / DX[p] : 0;
        uint64_t ht = h.height > uint32_t(Y0[p]) ? (h.height - Y0[p] + DY[p] - 1) / DY[p] : 0;
        total += rows(w, ht);
    }
    return total;
}

// Inflates the pixel data into a small scratch buffer only to count it: more than `expected`
// bytes would be work (and, in some decoders, memory) the picture's size does not justify.
std::string InflateRefusal(const std::vector<Bytes>& idat, uint64_t expected) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return "PNG: the inflater cannot start";
    std::array<uint8_t, 32768> scratch{};
    uint64_t total = 0;
    int status = Z_OK;
    for (size_t i = 0; i < idat.size() && status != Z_STREAM_END; ++i) {
        z.next_in = const_cast<Bytef*>(idat[i].data());
        z.avail_in = static_cast<uInt>(idat[i].size());
        while (z.avail_in > 0 && status != Z_STREAM_END && total <= expected) {
            z.next_out = scratch.data();
            z.avail_out = static_cast<uInt>(scratch.size());
            status = inflate(&z, Z_NO_FLUSH);
            total += scratch.size() - z.avail_out;
            if (status != Z_OK && status != Z_STREAM_END) {
                inflateEnd(&z);
                return "PNG: its pixel data is corrupt";
            }
        }
        if (total > expected) break;
    }
    inflateEnd(&z);
    if (total > expected)
        return "PNG: its pixel data inflates to more than the " + std::to_string(expected) +
               " bytes its size needs";
    if (status != Z_STREAM_END || total < expected) return "PNG: its pixel data is cut short";
    return {};
}

PictureCheck CheckPng(Bytes b) {
    PictureCheck c{PictureKind::Png, 0, 0, {}};
    // The signature, then IHDR: length 13, type, width, height, depth, colour, 3 more, CRC.
    if (b.size() < 33 || Be32(b, 8) != 13 ||
        std::string_view(reinterpret_cast<const char*>(&b[12]), 4) != "IHDR") {
        c.refusal = b.size() < 33 ? "PNG: cut short in its header" : "PNG: no header chunk";
        return c;
    }
    PngHeader h{Be32(b, 16), Be32(b, 20), b[24], b[25], b[28]};
    c.width = static_cast<long>(h.width);
    c.height = static_cast<long>(h.height);
    if (c.refusal = SizeRefusal(c.width, c.height); !c.ok()) return c;
    if (PngChannels(h.colour, h.depth) == 0 || h.interlace > 1 || b[26] != 0 || b[27] != 0) {
        c.refusal = "PNG: a bit depth, colour type or method it cannot have";
        return c;
    }
    std::vector<Bytes> idat;
    bool end = false;
    for (size_t at = 8; !end;) {
        if (b.size() - at < 12) {
            c.refusal = "PNG: cut short";
            return c;
        }
        const uint32_t length = Be32(b, at);
        if (length > b.size() - at - 12) {
            c.refusal = "PNG: cut short";
            return c;
        }
        const std::string_view type(reinterpret_cast<const char*>(&b[at + 4]), 4);
        // An empty one is legal but has stb_image copy into a buffer it has not allocated yet
        // (found by fuzzing); encoders never write one.
        if (type == "IDAT" && length == 0) {
            c.refusal = "PNG: an empty pixel data chunk";
            return c;
        }
        if (type == "IDAT") idat.push_back(b.subspan(at + 8, length));
        end = type == "IEND";
        at += size_t{length} + 12;
    }
    if (idat.empty()) {
        c.refusal = "PNG: no pixel data";
        return c;
    }
    c.refusal = InflateRefusal(idat, PngRawSize(h));
    return c;
}

// ---- JPEG ----

bool IsFrameHeader(uint8_t marker) {
    // SOF0..SOF15 but DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

enum class JpegStep { Next, Stop, Refused };

// The walk over a JPEG's marker segments and, after each start of scan, the entropy-coded data
// up to the next marker: where it is, the scans counted and the frame header's size.
struct JpegWalk {
    Bytes b;
    PictureCheck& c;
    size_t at = 2;
    int scans = 0;
    bool frame = false;
    bool end = false;

    JpegStep Refuse(std::string why) {
        c.refusal = std::move(why);
        return JpegStep::Refused;
    }

    // The next marker (fill bytes skipped) and its segment, if it has one.
    JpegStep Marker() {
        while (at < b.size() && b[at] == 0xff && at + 1 < b.size() && b[at + 1] == 0xff) ++at;
        if (at + 1 >= b.size()) return JpegStep::Stop;
        if (b[at] != 0xff) return Refuse("JPEG: a marker is missing");
        const uint8_t marker = b[at + 1];
        at += 2;
        if (marker == 0xd9) {
            end = true;
            return JpegStep::Next;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
            return JpegStep::Next;  // markers without a segment
        return Segment(marker);
    }

    JpegStep Segment(uint8_t marker) {
        if (at + 2 > b.size() || Be16(b, at) < 2 || Be16(b, at) > b.size() - at)
            return JpegStep::Stop;
        const uint32_t length = Be16(b, at);
        if (IsFrameHeader(marker) && !FrameHeader(length)) return JpegStep::Refused;
        at += length;
        if (marker != 0xda) return JpegStep::Next;
        if (++scans > MAX_JPEG_SCANS)
            return Refuse("JPEG: more than " + std::to_string(MAX_JPEG_SCANS) + " scans");
        SkipEntropyCodedData();
        return JpegStep::Next;
    }

    // The decoder sizes its pixels by the first; a later one would have been the one checked.
    // Found by fuzzing: 15475 x 30311 behind a second frame header.
    bool FrameHeader(uint32_t length) {
        if (frame || length < 8) {
            c.refusal =
                frame ? "JPEG: more than one frame header" : "JPEG: a frame header cut short";
            return false;
        }
        frame = true;
        c.height = Be16(b, at + 3);
        c.width = Be16(b, at + 5);
        return true;
    }

    // 0xff is followed by 0 (a stuffed byte) or a restart inside the data.
    void SkipEntropyCodedData() {
        while (at + 1 < b.size() &&
               !(b[at] == 0xff && b[at + 1] != 0 && (b[at + 1] < 0xd0 || b[at + 1] > 0xd7)))
            ++at;
    }
};

// Counts the scans and reads the frame header's size (see JpegWalk).
PictureCheck CheckJpeg(Bytes b) {
    PictureCheck c{PictureKind::Jpeg, 0, 0, {}};
    JpegWalk walk{b, c};
    JpegStep step = JpegStep::Next;
    while (step == JpegStep::Next && !walk.end) step = walk.Marker();
    if (step == JpegStep::Refused) return c;
    if (!walk.frame) {
        c.refusal = "JPEG: no frame header";
    } else if (c.refusal = SizeRefusal(c.width, c.height);
               c.ok() && (!walk.end || walk.scans == 0)) {
        c.refusal = "JPEG: cut short";
    }
    return c;
}

// ---- SVG ----

bool LooksLikeSvg(Bytes bytes) {
    // SDL_image's own test: "<svg" within the first 4 KiB.
    std::string_view head(reinterpret_cast<const char*>(bytes.data()),
                          std::min<size_t>(bytes.size(), 4096));
    return head.find("<svg") != std::string_view::npos;
}

}  // namespace

PictureCheck CheckPicture(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return {PictureKind::Unknown, 0, 0, "no bytes"};
    if (bytes.size() > MAX_PICTURE_BYTES)
        return {PictureKind::Unknown, 0, 0,
                std::to_string(bytes.size()) + " bytes, more than " +
                    std::to_string(MAX_PICTURE_BYTES >> 20) + " MiB"};
    if (bytes.size() >= PNG_SIGNATURE.size() &&
        std::equal(PNG_SIGNATURE.begin(), PNG_SIGNATURE.end(), bytes.begin()))
        return CheckPng(bytes);
    if (bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff)
        return CheckJpeg(bytes);
    // SDL_image would rasterise an SVG without bound on time (filters over a large canvas take
    // minutes) and leaks on some malformed ones; the game's art and the services' pictures are
    // PNG and JPEG.
    if (LooksLikeSvg(bytes))
        return {PictureKind::Svg, 0, 0, "an SVG; only PNG and JPEG pictures are read"};
    return {PictureKind::Unknown, 0, 0, "not a PNG or JPEG picture"};
}

}  // namespace engine

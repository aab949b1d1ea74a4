/*
 * Decodes PNG and JPEG data into RGBA32 surfaces, reads pixels from them and encodes them again.
 * LoadPicture reads a file and hands its bytes through DecodePicture to DecodePictureQuietly,
 * which checks them before a decoder runs and wraps the surface with FromSurface. A deferred
 * picture holds just a path and a size until surface() calls Decode, which goes through
 * LoadPicture and takes over the pixels. Decode and ReleasePixels change the surface pointer
 * without a lock, so they must not overlap for one picture on several threads.
 */
#include "engine/image/Picture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <stb_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/files/Files.h"

namespace engine {
namespace {
// Atomic because pictures may be built on several threads at once. Counting starts at 1, so the
// first picture does not get 0.
std::atomic<uint64_t> nextId{1};

// Consumes `s`: it comes back unchanged when already RGBA32, else it is freed even if the
// conversion fails and null is returned. Callers must not touch the old pointer afterwards.
SDL_Surface* ToRgba(SDL_Surface* s) {
    if (!s || s->format->format == SDL_PIXELFORMAT_RGBA32) return s;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    return converted;
}

// SDL_RWops that appends everything written to a byte vector.
size_t WriteToVector(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1);
    auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size * count);
    return count;
}
Sint64 VectorSize(SDL_RWops* rw) {
    return static_cast<Sint64>(
        static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1)->size());
}
// Moves nothing: writes append, so the position is the end whatever offset is asked for.
Sint64 VectorSeek(SDL_RWops* rw, Sint64, int) {
    return VectorSize(rw);
}
// Frees the stream object alone; the vector belongs to EncodeJpeg, which still returns it.
int CloseVector(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}
}  // namespace

// Reads the size through `surface`, so it must not be null; FromSurface checks that first.
Picture::Picture(SDL_Surface* surface)
    : surface_(surface), width_(surface->w), height_(surface->h), id_(nextId++) {}

Picture::Picture(std::filesystem::path file, int width, int height)
    : surface_(nullptr),
      deferred_(std::move(file)),
      width_(width),
      height_(height),
      id_(nextId++) {}

namespace {

// Whether the PNG's chunks, from the one after the signature, lead to an IEND chunk inside the
// file: a few reads of chunk headers, none of the data.
bool ChunksReachTheEnd(const std::filesystem::path& file) {
    // O_NONBLOCK lets the open return even if a FIFO has taken the file's place; fstat below then
    // rejects it.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    bool ended = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const auto size = static_cast<uint64_t>(st.st_size);
        uint64_t at = 8;
        unsigned char head[8];
        // A chunk takes at least 12 bytes: 4 of length, 4 of type and 4 of CRC around its data. An
        // IHDR at 8 with 13 data bytes puts the next chunk at 8 + 12 + 13 = 33.
        while (at + 12 <= size &&
               ::pread(fd, head, sizeof head, static_cast<off_t>(at)) == ssize_t{sizeof head}) {
            const uint64_t length = (uint64_t{head[0]} << 24) | (uint64_t{head[1]} << 16) |
                                    (uint64_t{head[2]} << 8) | uint64_t{head[3]};
            at += 12 + length;
            // The chunk must fit in the file before its type counts, so an IEND that lacks its CRC
            // is not accepted. The 64-bit offset cannot wrap from adding a 32-bit length.
            if (at > size) break;
            if (std::memcmp(head + 4, "IEND", 4) == 0) {
                ended = true;
                break;
            }
        }
    }
    ::close(fd);
    return ended;
}

}  // namespace

std::shared_ptr<Picture> Picture::DeferredPng(const std::filesystem::path& file) {
    // Signature, then the IHDR chunk: length, type, width and height big-endian.
    // Anything but a regular file goes to the eager path, which says once why it is refused.
    if (!Files::RegularFileProblem(file).empty()) return nullptr;
    const std::optional<std::string> bytes = Files::ReadHead(file, 24);
    if (!bytes || bytes->size() < 24) return nullptr;
    const auto* head = reinterpret_cast<const unsigned char*>(bytes->data());
    static const unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(head, SIGNATURE, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return nullptr;
    auto be32 = [&](int at) {
        return (uint32_t(head[at]) << 24) | (uint32_t(head[at + 1]) << 16) |
               (uint32_t(head[at + 2]) << 8) | uint32_t(head[at + 3]);
    };
    // Width follows the 8-byte signature, 4-byte length and 4-byte type, so it starts at 16 and
    // height at 20. Bytes 00 00 01 40 read as 320.
    uint32_t w = be32(16), h = be32(20);
    // Beyond what a texture can hold anyway: let the eager path report it.
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return nullptr;
    // A file cut short keeps its header: the eager path reports it now rather than at its
    // first draw.
    if (!ChunksReachTheEnd(file)) return nullptr;
    return std::shared_ptr<Picture>(new Picture(file, static_cast<int>(w), static_cast<int>(h)));
}

void Picture::ReleasePixels() const {
    // An empty `deferred_` marks a picture with no file to decode again, so its pixels must stay.
    if (deferred_.empty() || !surface_) return;
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

SDL_Surface* Picture::Decode() const {
    DecodeResult r = LoadPicture(deferred_);
    SDL_Surface* s = nullptr;
    // The header's size was already given out by width() and height(), so pixels of another size
    // are not accepted.
    if (r.picture && r.picture->width() == width_ && r.picture->height() == height_) {
        // Take the pixels over from the temporary picture.
        s = r.picture->surface_;
        // Without this the temporary picture's destructor would free the surface now kept here.
        r.picture->surface_ = nullptr;
    } else {
        if (r.picture) Log("image: " + deferred_.string() + " changed size since it was read");
        // A blank surface of the promised size stands in, so later calls find pixels and do not
        // decode again. If even this allocation fails, `surface_` stays null and the next
        // surface() call retries.
        s = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
        if (s) SDL_FillRect(s, nullptr, 0);
    }
    surface_ = s;
    return surface_;
}

Picture::~Picture() {
    SDL_FreeSurface(surface_);
}

std::shared_ptr<Picture> Picture::FromSurface(SDL_Surface* surface) {
    surface = ToRgba(surface);
    if (!surface) return nullptr;
    return std::shared_ptr<Picture>(new Picture(surface));
}

std::shared_ptr<Picture> Picture::Solid(int width, int height, uint32_t rgba) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    // Splits the colour from the top byte down: 0xFF800040 gives red 255, green 128, blue 0 and
    // alpha 64.
    SDL_FillRect(
        s, nullptr,
        SDL_MapRGBA(s->format, rgba >> 24, (rgba >> 16) & 255, (rgba >> 8) & 255, rgba & 255));
    return FromSurface(s);
}

int Picture::width() const {
    return width_;
}
int Picture::height() const {
    return height_;
}

uint32_t Picture::PixelAt(int x, int y) const {
    SDL_Surface* pixels = surface();
    if (!pixels || x < 0 || y < 0 || x >= pixels->w || y >= pixels->h) return 0;
    // Rows are `pitch` bytes apart, which may be more than width times 4.
    auto* row = static_cast<const uint8_t*>(pixels->pixels) + ptrdiff_t{y} * pixels->pitch;
    const uint8_t* p = row + ptrdiff_t{x} * 4;  // RGBA32 is byte order R, G, B, A
    // Bytes 10 20 30 FF in memory give 0x102030FF, the same order Solid takes.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

bool Picture::SavePng(const std::filesystem::path& file) const {
    if (IMG_SavePNG(surface(), file.string().c_str()) != 0) {
        Log("image: cannot write " + file.string() + ": " + SDL_GetError());
        return false;
    }
    return true;
}

bool Picture::SaveJpeg(const std::filesystem::path& file, int quality) const {
    if (IMG_SaveJPG(surface(), file.string().c_str(), quality) != 0) {
        Log("image: cannot write " + file.string() + ": " + SDL_GetError());
        return false;
    }
    return true;
}

std::vector<uint8_t> Picture::EncodeJpeg(int quality) const {
    std::vector<uint8_t> out;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return out;
    rw->type = SDL_RWOPS_UNKNOWN;
    // The stream points at the local vector, so it must be closed before this method returns.
    rw->hidden.unknown.data1 = &out;
    rw->write = WriteToVector;
    rw->size = VectorSize;
    rw->seek = VectorSeek;
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->close = CloseVector;
    // The 1 makes SDL_image close the stream, which runs CloseVector; closing it here as well
    // would free it twice.
    if (IMG_SaveJPG_RW(surface(), rw, 1, quality) != 0) {
        Log(std::string("image: JPEG encoding failed: ") + SDL_GetError());
        // Drops a partly written JPEG, so that an empty result means failure.
        out.clear();
    }
    return out;
}

namespace {

// stb_image's PNG decoder reports through a return value and says nothing on stderr; the
// bytes were checked before, so its work and memory are bounded by the picture's size.
SDL_Surface* DecodePng(std::span<const uint8_t> bytes, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // The last argument asks for 4 channels whatever the file holds, so each source row is w * 4
    // bytes.
    stbi_uc* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) {
        const char* why = stbi_failure_reason();
        error = std::string("PNG: ") + (why && *why ? why : "corrupt");
        return nullptr;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (s) {
        // Copied row by row because the surface's pitch may include padding that stb_image's
        // tightly packed rows lack.
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(s->pixels) + ptrdiff_t{y} * s->pitch,
                        pixels + ptrdiff_t{y} * w * 4, size_t(w) * 4);
    } else {
        error = std::string("no memory for the pixels: ") + SDL_GetError();
    }
    stbi_image_free(pixels);
    return s;
}

// SDL_image's JPEG loader, never its guess among every format it knows: those include formats
// whose headers nothing here checks. It keeps libjpeg's messages off stderr.
SDL_Surface* DecodeJpeg(std::span<const uint8_t> bytes, std::string& error) {
    // SDL keeps its last error until it is replaced, so an older message could otherwise be
    // reported for this picture.
    SDL_ClearError();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* s = rw ? IMG_LoadJPG_RW(rw) : nullptr;
    // IMG_LoadJPG_RW leaves the stream open, so it is closed here on success and failure alike.
    if (rw) SDL_RWclose(rw);
    if (!s) {
        const char* why = SDL_GetError();
        error = std::string("JPEG: ") + (why && *why ? why : "corrupt");
    }
    return s;
}

DecodeResult Failed(std::string error) {
    return {nullptr, std::move(error)};
}

}  // namespace

DecodeResult DecodePicture(std::span<const uint8_t> bytes, std::string_view what) {
    DecodeResult r = DecodePictureQuietly(bytes);
    if (!r.ok()) Log("image: " + std::string(what) + " does not decode: " + r.error);
    return r;
}

DecodeResult DecodePictureQuietly(std::span<const uint8_t> bytes) {
    PictureCheck check = CheckPicture(bytes);
    if (!check.ok()) return Failed(std::move(check.refusal));
    std::string error;
    // CheckPicture gives a refusal with every kind but PNG and JPEG, so what is not PNG here is
    // JPEG.
    SDL_Surface* s =
        check.kind == PictureKind::Png ? DecodePng(bytes, error) : DecodeJpeg(bytes, error);
    // Tests the size the decoder really produced, not the one read from the header.
    if (s && (s->w < 1 || s->h < 1 || s->w > MAX_PICTURE_SIDE || s->h > MAX_PICTURE_SIDE)) {
        error = s->w < 1 || s->h < 1 ? "empty picture" : "more than 4096 pixels on a side";
        // No Picture owns the surface yet, so it has to be freed by hand.
        SDL_FreeSurface(s);
        s = nullptr;
    }
    if (!s) return Failed(std::move(error));
    DecodeResult result;
    // FromSurface takes `s` over even when it fails, so the failure return below has nothing to
    // free.
    result.picture = Picture::FromSurface(s);
    if (!result.picture) return Failed("conversion failed");
    return result;
}

DecodeResult LoadPicture(const std::filesystem::path& file) {
    std::optional<std::string> bytes = Files::ReadFile(file, MAX_PICTURE_BYTES);
    if (!bytes) {
        // ReadFile logs everything but a missing file.
        std::error_code ec;
        // Logs just when the file is surely missing; if the existence test itself fails, `ec` is
        // set and no second line is added.
        if (!std::filesystem::exists(file, ec) && !ec) Log("image: cannot read " + file.string());
        return {nullptr, "cannot read"};
    }
    const std::string& data = *bytes;
    return DecodePicture(std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()),
                         file.string());
}

}  // namespace engine

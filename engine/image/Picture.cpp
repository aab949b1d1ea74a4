#include "engine/image/Picture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <stb_image.h>

#include <atomic>
#include <cstring>
#include <fstream>

#include "engine/core/Log.h"

namespace engine {
namespace {
std::atomic<uint64_t> nextId{1};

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
Sint64 VectorSeek(SDL_RWops* rw, Sint64, int) {
    return VectorSize(rw);
}
int CloseVector(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}
}  // namespace

Picture::Picture(SDL_Surface* surface)
    : surface_(surface), width_(surface->w), height_(surface->h), id_(nextId++) {}

Picture::Picture(std::filesystem::path file, int width, int height)
    : surface_(nullptr),
      deferred_(std::move(file)),
      width_(width),
      height_(height),
      id_(nextId++) {}

std::shared_ptr<Picture> Picture::DeferredPng(const std::filesystem::path& file) {
    // Signature, then the IHDR chunk: length, type, width and height big-endian.
    unsigned char head[24];
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return nullptr;
    static const unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(head, SIGNATURE, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return nullptr;
    auto be32 = [&](int at) {
        return (uint32_t(head[at]) << 24) | (uint32_t(head[at + 1]) << 16) |
               (uint32_t(head[at + 2]) << 8) | uint32_t(head[at + 3]);
    };
    uint32_t w = be32(16), h = be32(20);
    // Beyond what a texture can hold anyway: let the eager path report it.
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return nullptr;
    return std::shared_ptr<Picture>(new Picture(file, static_cast<int>(w), static_cast<int>(h)));
}

SDL_Surface* Picture::Decode() const {
    DecodeResult r = LoadPicture(deferred_);
    SDL_Surface* s = nullptr;
    if (r.picture && r.picture->width() == width_ && r.picture->height() == height_) {
        // Take the pixels over from the temporary picture.
        s = r.picture->surface_;
        r.picture->surface_ = nullptr;
    } else {
        if (r.picture) Log("image: " + deferred_.string() + " changed size since it was read");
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
    auto* row = static_cast<const uint8_t*>(pixels->pixels) + y * pixels->pitch;
    const uint8_t* p = row + x * 4;  // RGBA32 is byte order R, G, B, A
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
    rw->hidden.unknown.data1 = &out;
    rw->write = WriteToVector;
    rw->size = VectorSize;
    rw->seek = VectorSeek;
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->close = CloseVector;
    if (IMG_SaveJPG_RW(surface(), rw, 1, quality) != 0) {
        Log(std::string("image: JPEG encoding failed: ") + SDL_GetError());
        out.clear();
    }
    return out;
}

namespace {
// True when the header names a size over the limit (formats stb cannot read pass here).
bool TooLarge(std::span<const uint8_t> bytes) {
    int w = 0, h = 0, comp = 0;
    if (bytes.empty() || bytes.size() > INT32_MAX) return false;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &comp))
        return false;
    return w > MAX_PICTURE_SIDE || h > MAX_PICTURE_SIDE;
}
}  // namespace

DecodeResult DecodePicture(std::span<const uint8_t> bytes, std::string_view what) {
    DecodeResult result;
    if (TooLarge(bytes)) {
        result.error = "larger than " + std::to_string(MAX_PICTURE_SIDE) + " pixels a side";
        Log("image: " + std::string(what) + " does not decode: " + result.error);
        return result;
    }
    SDL_RWops* rw =
        bytes.empty() ? nullptr : SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (s && (s->w < 1 || s->h < 1)) {
        SDL_FreeSurface(s);
        s = nullptr;
        SDL_SetError("empty picture");
    }
    if (!s) {
        result.error = bytes.empty() ? "no bytes" : SDL_GetError();
        Log("image: " + std::string(what) + " does not decode: " + result.error);
        return result;
    }
    result.picture = Picture::FromSurface(s);
    if (!result.picture) {
        result.error = "conversion failed";
        Log("image: " + std::string(what) + " does not decode: " + result.error);
    }
    return result;
}

DecodeResult LoadPicture(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log("image: cannot read " + file.string());
        return {nullptr, "cannot read"};
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    return DecodePicture(bytes, file.string());
}

}  // namespace engine

#include "engine/image/Picture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <stb_image.h>

#include <atomic>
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

Picture::Picture(SDL_Surface* surface) : surface_(surface), id_(nextId++) {}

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
    return surface_->w;
}
int Picture::height() const {
    return surface_->h;
}

uint32_t Picture::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
    auto* row = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch;
    const uint8_t* p = row + x * 4;  // RGBA32 is byte order R, G, B, A
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

bool Picture::SavePng(const std::filesystem::path& file) const {
    if (IMG_SavePNG(surface_, file.string().c_str()) != 0) {
        Log("image: cannot write " + file.string() + ": " + SDL_GetError());
        return false;
    }
    return true;
}

bool Picture::SaveJpeg(const std::filesystem::path& file, int quality) const {
    if (IMG_SaveJPG(surface_, file.string().c_str(), quality) != 0) {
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
    if (IMG_SaveJPG_RW(surface_, rw, 1, quality) != 0) {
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

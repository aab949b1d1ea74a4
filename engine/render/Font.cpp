#include "engine/render/Font.h"

#include <SDL_ttf.h>

#include <system_error>

#include "engine/core/Log.h"
#include "engine/files/Files.h"

namespace engine {
namespace {
uint32_t nextFontId = 1;
std::shared_ptr<Font>& DefaultFont() {
    static std::shared_ptr<Font> font;
    return font;
}
const char* SYSTEM_FALLBACK = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool EnsureTtf() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        Log(std::string("font: SDL_ttf does not start: ") + TTF_GetError());
        return false;
    }
    return true;
}
}  // namespace

Font::Font(std::filesystem::path file) : file_(std::move(file)), id_(nextFontId++) {}

Font::~Font() {
    // Fonts can outlive TTF_Quit at shutdown; closing then would touch freed state.
    if (font_ && TTF_WasInit()) TTF_CloseFont(font_);
}

std::shared_ptr<Font> Font::Load(const std::filesystem::path& file) {
    if (const std::string why = Files::RegularFileProblem(file); !why.empty()) {
        Log("font: cannot read " + file.string() + ": " + why);
        return nullptr;
    }
    return std::shared_ptr<Font>(new Font(file));
}

std::shared_ptr<Font> Font::Default() {
    auto& f = DefaultFont();
    if (!f) f = Load(SYSTEM_FALLBACK);
    return f;
}

bool Font::SetDefault(const std::filesystem::path& file) {
    auto f = Load(file);
    if (!f) return false;
    DefaultFont() = std::move(f);
    return true;
}

TTF_Font* Font::AtSize(int pixelSize) {
    pixelSize = pixelSize < 1 ? 1 : (pixelSize > 512 ? 512 : pixelSize);
    if (failed_) return nullptr;
    if (!font_) {
        if (!EnsureTtf()) return nullptr;
        font_ = TTF_OpenFont(file_.string().c_str(), pixelSize);
        failed_ = font_ == nullptr;  // reported once
        if (failed_) Log("font: cannot open " + file_.string() + ": " + TTF_GetError());
        size_ = pixelSize;
        return font_;
    }
    if (pixelSize != size_ && TTF_SetFontSize(font_, pixelSize) == 0) size_ = pixelSize;
    return font_;
}

}  // namespace engine

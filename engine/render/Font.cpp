#include "engine/render/Font.h"

#include <SDL_ttf.h>

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/files/Files.h"

namespace engine {
namespace {
// Ids only count up, so cache keys built from them do not confuse a new font with a destroyed one.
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
uint32_t Be32(const std::string& b, size_t at) {
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
           (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}

// Why the file is no TrueType/OpenType font (or collection), from its header and table
// directory: every table must lie inside the file. Empty when it looks whole.
std::string FontFileProblem(const std::filesystem::path& file) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(file, ec);
    const std::optional<std::string> head = Files::ReadHead(file, 12 + 16 * 64);
    if (ec || !head || head->size() < 12) return "too short";
    const uint32_t tag = Be32(*head, 0);
    if (tag == 0x74746366) return {};  // 'ttcf': a collection, its fonts checked by the library
    if (tag != 0x00010000 && tag != 0x4f54544f && tag != 0x74727565)  // 1.0, 'OTTO', 'true'
        return "unknown header";
    const size_t tables = (uint8_t((*head)[4]) << 8) | uint8_t((*head)[5]);
    if (tables == 0 || tables > 64 || head->size() < 12 + 16 * tables)
        return "damaged table directory";
    for (size_t i = 0; i < tables; ++i) {
        const uint64_t offset = Be32(*head, 12 + 16 * i + 8),
                       length = Be32(*head, 12 + 16 * i + 12);
        if (offset + length > size) return "a table lies past the end of the file";
    }
    return {};
}

}  // namespace

Font::Font(std::filesystem::path file) : file_(std::move(file)), id_(nextFontId++) {}

Font::~Font() {
    // Fonts can outlive TTF_Quit at shutdown; closing then would touch freed state.
    if (font_ && TTF_WasInit()) TTF_CloseFont(font_);
}

std::shared_ptr<Font> Font::Load(const std::filesystem::path& file) {
    if (const std::string why = Files::RegularFileProblem(file); !why.empty()) {
        Files::ReportOnce(file, "font: cannot read " + file.string() + ": " + why);
        return nullptr;
    }
    // The face opens lazily at first draw, which a headless run never reaches; its table
    // directory is checked now, so a damaged font is reported at start.
    if (const std::string why = FontFileProblem(file); !why.empty()) {
        Files::ReportOnce(file, "font: " + file.string() + " is not a font: " + why);
        return nullptr;
    }
    return std::shared_ptr<Font>(new Font(file));
}

std::shared_ptr<Font> Font::Default() {
    auto& f = DefaultFont();
    // A failed load leaves the pointer null, so the next call tries again.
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
    // The recorded size changes only when SDL_ttf accepts it, so a refused size is tried again
    // next time.
    if (pixelSize != size_ && TTF_SetFontSize(font_, pixelSize) == 0) size_ = pixelSize;
    return font_;
}

}  // namespace engine

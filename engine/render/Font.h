#pragma once
#include <filesystem>
#include <memory>

typedef struct _TTF_Font TTF_Font;  // NOLINT(bugprone-reserved-identifier): SDL_ttf's name

namespace engine {

/// A TrueType font file (SDL2_ttf), opened once and switched to each pixel size it is asked
/// for. Shared by the labels that use it; the renderers cache what it draws, so the font is
/// touched only when something new is drawn.
class Font {
  public:
    /// Opens `file`; nullptr and a log line when it cannot be read.
    static std::shared_ptr<Font> Load(const std::filesystem::path& file);
    /// The font used when a label names none: the one set with SetDefault, else DejaVu Sans
    /// from the system fonts; nullptr when neither can be opened.
    static std::shared_ptr<Font> Default();
    /// Makes `file` the default font; false and a log line when it cannot be opened.
    static bool SetDefault(const std::filesystem::path& file);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// The font set to `pixelSize` (clamped to 1..512), opened on first use; nullptr on
    /// failure. Valid until the next call (one size at a time).
    TTF_Font* AtSize(int pixelSize);
    /// Distinguishes fonts in caches (never reused in a run).
    uint32_t id() const { return id_; }
    const std::filesystem::path& file() const { return file_; }

  private:
    explicit Font(std::filesystem::path file);
    std::filesystem::path file_;
    uint32_t id_;
    TTF_Font* font_ = nullptr;
    int size_ = 0;
    bool failed_ = false;
};

}  // namespace engine

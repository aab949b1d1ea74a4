#pragma once
#include <filesystem>
#include <map>
#include <memory>

typedef struct _TTF_Font TTF_Font;

namespace engine {

/// A TrueType font file, opened at each pixel size it is asked for (SDL2_ttf). Shared by the
/// labels that use it; the renderers cache what it draws.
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

    /// The font at `pixelSize` (clamped to 1..512), opened on first use; nullptr on failure.
    TTF_Font* AtSize(int pixelSize);
    /// Distinguishes fonts in caches (never reused in a run).
    uint32_t id() const { return id_; }
    const std::filesystem::path& file() const { return file_; }

private:
    explicit Font(std::filesystem::path file);
    std::filesystem::path file_;
    uint32_t id_;
    std::map<int, TTF_Font*> sizes_;
};

}  // namespace engine

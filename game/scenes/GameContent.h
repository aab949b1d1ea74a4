#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class Font;
struct Sprite;
}  // namespace engine

/// The assets both scenes draw on: the sprite manifest, the fonts and the scene
/// settings files under "scene/". Everything is read from the current assets folder
/// (engine::Files::Assets()) and kept until Reset or until the folder changes. Main thread only.
class GameContent {
  public:
    static constexpr std::string_view MANIFEST = "sprites/manifest.json";
    static constexpr std::string_view FONT_TITLE = "fonts/Dosis-ExtraBold.otf";
    static constexpr std::string_view FONT_TEXT = "fonts/Dosis-Bold.otf";
    static constexpr std::string_view FONT_NUMBER = "fonts/LeagueSpartan-ExtraBold.otf";
    static constexpr std::string_view SOUNDS = "sounds";

    /// Reads the sprite manifest and makes the number font the default font (once per assets
    /// folder). False, with a log line, when the manifest cannot be read.
    static bool LoadBasics();
    /// Dosis ExtraBold: titles, buttons. nullptr when it cannot be opened.
    static std::shared_ptr<engine::Font> TitleFont();
    /// Dosis Bold: smaller text. nullptr when it cannot be opened.
    static std::shared_ptr<engine::Font> TextFont();
    /// League Spartan ExtraBold: numbers (its zero has no inner mark). nullptr when it cannot
    /// be opened.
    static std::shared_ptr<engine::Font> NumberFont();
    /// A canvas sprite by manifest name (its ppu is pixels per canvas unit), decoded on first
    /// use. nullptr when unknown (logged).
    static std::shared_ptr<engine::Sprite> Ui(std::string_view name);
    /// Decodes the named sprites now, so later frames only draw them.
    static void Warm(const std::vector<std::string>& names);
    /// The settings file "scene/<name>.json" (read and parsed on first use). An unreadable or
    /// malformed file gives an empty object and one log line; the scene then uses its defaults.
    static const nlohmann::json& SceneFile(std::string_view name);
    /// True when that scene file could not be read or parsed (its one line was logged).
    static bool SceneFileReported(std::string_view name);
    /// Forgets every cached file, font and sprite copy (a new assets folder, tests).
    static void Reset();
};

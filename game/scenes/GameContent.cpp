#include "game/scenes/GameContent.h"

#include <filesystem>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/files/Files.h"
#include "engine/render/Font.h"
#include "engine/render/Sprite.h"

namespace {

struct Cache {
    std::filesystem::path assets;  // the folder the cache was filled from
    bool basics = false;
    bool basicsTried = false;
    std::shared_ptr<engine::Font> title, text, number;
    bool titleTried = false, textTried = false, numberTried = false;
    std::map<std::string, nlohmann::json, std::less<>> files;
    std::set<std::string, std::less<>> reported;  // scene files that did not read or parse
};

Cache& C() {
    static Cache c;
    // A different assets folder (another test, --assets) must not see the last one's content.
    if (c.assets != engine::Files::Assets()) {
        c = Cache{};
        c.assets = engine::Files::Assets();
    }
    return c;
}

std::shared_ptr<engine::Font> OpenFont(std::shared_ptr<engine::Font>& slot, bool& tried,
                                       std::string_view file) {
    if (!tried) {
        tried = true;
        slot = engine::Font::Load(engine::Files::AssetPath(file));
    }
    return slot;
}

}  // namespace

bool GameContent::LoadBasics() {
    Cache& c = C();
    // A manifest that does not load is reported once, not at every scene built after it.
    if (c.basics || c.basicsTried) return c.basics;
    c.basicsTried = true;
    if (!engine::Sprites::LoadManifest(engine::Files::AssetPath(MANIFEST))) return false;
    c.basics = true;
    // Ball numbers (world text) and any label that names no font use the number font.
    engine::Font::SetDefault(engine::Files::AssetPath(FONT_NUMBER));
    return true;
}

std::shared_ptr<engine::Font> GameContent::TitleFont() {
    Cache& c = C();
    return OpenFont(c.title, c.titleTried, FONT_TITLE);
}

std::shared_ptr<engine::Font> GameContent::TextFont() {
    Cache& c = C();
    return OpenFont(c.text, c.textTried, FONT_TEXT);
}

std::shared_ptr<engine::Font> GameContent::NumberFont() {
    Cache& c = C();
    return OpenFont(c.number, c.numberTried, FONT_NUMBER);
}

std::shared_ptr<engine::Sprite> GameContent::Ui(std::string_view name) {
    return engine::Sprites::Get(name);
}

void GameContent::Warm(const std::vector<std::string>& names) {
    for (const auto& n : names) engine::Sprites::Get(n);
}

const nlohmann::json& GameContent::SceneFile(std::string_view name) {
    Cache& c = C();
    if (auto it = c.files.find(name); it != c.files.end()) return it->second;
    const std::filesystem::path file =
        engine::Files::AssetPath("scene/" + std::string(name) + ".json");
    nlohmann::json parsed = nlohmann::json::object();
    std::string why;
    if (auto text = engine::Files::ReadFile(file, SIZE_MAX, why)) {
        nlohmann::json j = engine::ParseJson(*text, &why);
        if (j.is_object())
            parsed = std::move(j);
        else
            engine::Log(file.string() + ": " + (why.empty() ? "not a JSON object" : why) +
                        "; the scene uses its defaults");
    } else {
        engine::Log(file.string() + ": cannot be read (" + why + "); the scene uses its defaults");
    }
    // Readers of the file can tell a file that was reported from one that holds no such part.
    if (!why.empty()) c.reported.insert(std::string(name));
    return c.files.emplace(std::string(name), std::move(parsed)).first->second;
}

bool GameContent::SceneFileReported(std::string_view name) {
    SceneFile(name);
    return C().reported.contains(name);
}

void GameContent::Reset() {
    C() = Cache{};
}

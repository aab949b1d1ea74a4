/*
 * Finds sprites by name and builds them on first request. LoadManifest only records each entry's
 * file and settings; Get later loads the picture, makes the sprite and keeps it in the entry. All
 * of this lives in one shared library object, which also remembers failures so that each is
 * reported once. Add puts ready-made sprites under the same names, and Clear forgets everything.
 */
#include "engine/render/Sprite.h"

#include <fstream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/files/Files.h"

namespace engine {
namespace {
// One named sprite: the settings from the manifest, plus the outcome of building it. Until the
// first Get, sprite is null and failed is false.
struct Entry {
    std::filesystem::path file;
    float ppu = 100;
    Vec2 pivot{0.5f, 0.5f};
    SliceBorder border;
    std::shared_ptr<Sprite> sprite;
    bool failed = false;
};
struct Library {
    std::map<std::string, Entry, std::less<>> entries;
    // Keyed by the path as given, so entries that name the same file share one picture.
    std::map<std::filesystem::path, std::shared_ptr<Picture>> pictures;
    std::set<std::string, std::less<>> reportedUnknown;
    std::shared_ptr<Sprite> white;
    bool manifestFailed = false;  // reported once: every name is unknown then
};
Library& Lib() {
    static Library lib;
    return lib;
}

Entry ParseEntry(const nlohmann::json& j, const std::filesystem::path& folder) {
    Entry e;
    // A missing or non-string "file" throws, and LoadManifest then skips the entry. An absolute
    // path replaces the folder.
    e.file = folder / j.at("file").get<std::string>();
    e.ppu = j.value("ppu", 100.0f);
    if (e.ppu <= 0) e.ppu = 100;
    // An array of another length is ignored and the default stays, but a non-numeric element
    // throws and costs the entry.
    if (auto p = j.find("pivot"); p != j.end() && p->is_array() && p->size() == 2)
        e.pivot = {(*p)[0].get<float>(), (*p)[1].get<float>()};
    if (auto s = j.find("slice"); s != j.end() && s->is_array() && s->size() == 4)
        e.border = {(*s)[0].get<float>(), (*s)[1].get<float>(), (*s)[2].get<float>(),
                    (*s)[3].get<float>()};
    return e;
}
}  // namespace

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Picture> picture, float ppu, Vec2 pivot,
                                       std::string name) {
    // Get relies on this null to mark an entry as failed.
    if (!picture) return nullptr;
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->region = {0, 0, picture->width(), picture->height()};
    s->picture = std::move(picture);
    s->ppu = ppu > 0 ? ppu : 100;
    s->pivot = pivot;
    return s;
}

bool Sprites::LoadManifest(const std::filesystem::path& manifest) {
    std::string why;
    std::optional<std::string> text = Files::ReadFile(manifest, SIZE_MAX, why);
    if (!text) {
        Log("sprites: cannot read manifest " + manifest.string() + ": " + why +
            "; no sprite is drawn");
        Lib().manifestFailed = true;
        return false;
    }
    nlohmann::json j = ParseJson(*text, &why);
    // find works only on an object; any other document goes straight to end() and is reported as
    // malformed below.
    const auto sprites = j.is_object() ? j.find("sprites") : j.end();
    if (j.is_discarded() || sprites == j.end() || !sprites->is_object()) {
        Log("sprites: malformed manifest " + manifest.string() + ": " +
            (why.empty() ? "no \"sprites\" object" : why) + "; no sprite is drawn");
        Lib().manifestFailed = true;
        return false;
    }
    Lib().manifestFailed = false;
    // One bad entry costs that sprite only, not the whole manifest.
    for (auto& [name, value] : sprites->items()) {
        try {
            // The right side is evaluated first, so a throw leaves the map untouched. A name
            // already present is replaced together with its built sprite, while holders of the old
            // sprite keep it.
            Lib().entries[name] = ParseEntry(value, manifest.parent_path());
        } catch (const std::exception& e) {
            Log("sprites: manifest " + manifest.string() + ": entry \"" + name +
                "\" skipped: " + e.what());
        }
    }
    return true;
}

std::shared_ptr<Picture> Sprites::LoadFile(const std::filesystem::path& file) {
    auto& pics = Lib().pictures;
    // The stored picture may be null: that is a remembered failure, and the file is not tried
    // again until Clear.
    if (auto it = pics.find(file); it != pics.end()) return it->second;
    // A PNG is decoded when first drawn; anything else (or a PNG without a readable header)
    // now, so a failure is reported at load.
    std::shared_ptr<Picture> picture = Picture::DeferredPng(file);
    if (!picture) picture = LoadPicture(file).picture;
    pics[file] = picture;  // a failure is remembered too, so it is reported once
    return picture;
}

std::shared_ptr<Sprite> Sprites::Get(std::string_view name) {
    auto& lib = Lib();
    auto it = lib.entries.find(name);
    if (it == lib.entries.end()) {
        // After a failed manifest load unknown names stay silent, as the one log line has already
        // covered them. Otherwise insert succeeds only for a new name, which limits the log to one
        // line per name.
        if (!lib.manifestFailed && lib.reportedUnknown.insert(std::string(name)).second)
            Log("sprites: unknown sprite " + std::string(name));
        return nullptr;
    }
    Entry& e = it->second;
    // Settled entries end here, with the built sprite or with null after a failure.
    if (e.sprite || e.failed) return e.sprite;
    // Create takes no border, so it is set afterwards from the entry.
    e.sprite = Sprite::Create(LoadFile(e.file), e.ppu, e.pivot, std::string(name));
    if (e.sprite)
        e.sprite->border = e.border;
    else
        e.failed = true;
    return e.sprite;
}

bool Sprites::Has(std::string_view name) {
    // Tells only that the name is known; Get can still return null if the picture does not load.
    return Lib().entries.contains(name);
}

void Sprites::Add(std::shared_ptr<Sprite> sprite) {
    if (!sprite) return;
    // The file stays empty because Get finds the sprite already set and never loads one.
    Entry e;
    e.ppu = sprite->ppu;
    e.pivot = sprite->pivot;
    e.border = sprite->border;
    e.sprite = sprite;
    Lib().entries[sprite->name] = std::move(e);
}

std::shared_ptr<Sprite> Sprites::White() {
    auto& lib = Lib();
    // Made on first use and shared by every caller until Clear drops it.
    if (!lib.white)
        lib.white = Sprite::Create(Picture::Solid(4, 4, 0xffffffffu), 4, {0.5f, 0.5f}, "white");
    return lib.white;
}

void Sprites::Clear() {
    // Sprites held elsewhere live on through their shared pointers, but their names are unknown
    // until loaded or added again.
    auto& lib = Lib();
    lib.entries.clear();
    lib.pictures.clear();
    lib.reportedUnknown.clear();
    lib.white.reset();
    lib.manifestFailed = false;
}

}  // namespace engine

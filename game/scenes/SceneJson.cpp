/*
 * Turns members of a JSON object into typed values, writing each into a variable the caller has
 * already filled with its default. A missing member is skipped silently, while one of the wrong
 * type is logged and leaves the default standing, so a faulty entry costs one value and not the
 * whole load. Child steps into nested objects and extends the path that Problem puts before each
 * message.
 */
#include "game/scenes/SceneJson.h"

#include <charconv>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"

namespace SceneJson {

namespace {

// Null means the key is absent or `j` is not an object; a member holding JSON null still gives a
// non-null pointer.
const nlohmann::json* Member(const nlohmann::json& j, std::string_view key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

bool ParseHexByte(std::string_view s, float& out) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    // from_chars stops at the first character it can't use, so the end check is what rejects "8G"
    // instead of reading it as 8.
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    out = static_cast<float>(v) / 255.0f;
    return true;
}

// "#FF8000" gives 1, 128/255 (about 0.502) and 0. With seven characters alpha keeps
// engine::Color's own default; with nine the last pair sets it. Parsing goes into a local, so
// `out` is untouched on failure.
bool ParseHexColor(std::string_view s, engine::Color& out) {
    if (s.empty() || s[0] != '#' || (s.size() != 7 && s.size() != 9)) return false;
    engine::Color c;
    bool ok = ParseHexByte(s.substr(1, 2), c.r) && ParseHexByte(s.substr(3, 2), c.g) &&
              ParseHexByte(s.substr(5, 2), c.b);
    if (ok && s.size() == 9) ok = ParseHexByte(s.substr(7, 2), c.a);
    if (ok) out = c;
    return ok;
}

bool NumbersArray(const nlohmann::json& v, size_t minSize, size_t maxSize) {
    if (!v.is_array() || v.size() < minSize || v.size() > maxSize) return false;
    for (const auto& e : v)
        if (!e.is_number()) return false;
    return true;
}

}  // namespace

// Static, so the reference stays valid after the call; Child hands it out for absent objects.
const nlohmann::json& EmptyObject() {
    static const nlohmann::json empty = nlohmann::json::object();
    return empty;
}

void Reader::Problem(std::string_view key, std::string_view problem) const {
    engine::Log(where + ": " + std::string(key) + ": " + std::string(problem));
}

// Never fails: an absent or mistyped child yields a reader over an empty object, whose reads all
// keep their defaults. Reading "window" under "dialogPBM" gives the path "dialogPBM.window".
Reader Reader::Child(std::string_view key) const {
    std::string path = where + "." + std::string(key);
    const nlohmann::json* v = Member(j, key);
    if (!v) return {EmptyObject(), path};
    if (!v->is_object()) {
        Problem(key, "expected an object; defaults used");
        return {EmptyObject(), path};
    }
    return {*v, path};
}

bool Reader::Has(std::string_view key) const {
    return Member(j, key) != nullptr;
}

void Reader::Read(std::string_view key, float& out) const {
    if (const auto* v = Member(j, key)) {
        if (v->is_number())
            out = v->get<float>();
        else
            Problem(key, "expected a number");
    }
}

void Reader::Read(std::string_view key, int& out) const {
    if (const auto* v = Member(j, key)) {
        // A number written as 4.0 is stored as floating point and is refused here; 4 is accepted.
        if (v->is_number_integer())
            out = v->get<int>();
        else
            Problem(key, "expected a whole number");
    }
}

void Reader::Read(std::string_view key, bool& out) const {
    if (const auto* v = Member(j, key)) {
        if (v->is_boolean())
            out = v->get<bool>();
        else
            Problem(key, "expected true or false");
    }
}

void Reader::Read(std::string_view key, std::string& out) const {
    if (const auto* v = Member(j, key)) {
        if (v->is_string())
            out = v->get<std::string>();
        else
            Problem(key, "expected a string");
    }
}

void Reader::Read(std::string_view key, engine::Vec2& out) const {
    if (const auto* v = Member(j, key)) {
        if (NumbersArray(*v, 2, 2))
            out = {(*v)[0].get<float>(), (*v)[1].get<float>()};
        else
            Problem(key, "expected [x, y]");
    }
}

void Reader::Read(std::string_view key, engine::Vec3& out) const {
    if (const auto* v = Member(j, key)) {
        if (NumbersArray(*v, 3, 3))
            out = {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>()};
        else
            Problem(key, "expected [x, y, z]");
    }
}

// Array components are taken as they stand, not divided by 255, and a missing fourth means alpha
// 1. A string that fails to parse is no array either, so it falls through to the message.
void Reader::Read(std::string_view key, engine::Color& out) const {
    const auto* v = Member(j, key);
    if (!v) return;
    if (v->is_string() && ParseHexColor(v->get<std::string>(), out)) return;
    if (NumbersArray(*v, 3, 4)) {
        out = {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(),
               v->size() == 4 ? (*v)[3].get<float>() : 1.0f};
        return;
    }
    Problem(key, "expected \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]");
}

void Reader::Read(std::string_view key, std::vector<std::string>& out) const {
    const auto* v = Member(j, key);
    if (!v) return;
    bool ok = v->is_array();
    if (ok)
        for (const auto& e : *v) ok = ok && e.is_string();
    if (!ok) {
        Problem(key, "expected an array of strings");
        return;
    }
    out = v->get<std::vector<std::string>>();
}

// All or nothing: one bad element keeps the whole default list, and a valid list replaces it
// instead of appending.
void Reader::Read(std::string_view key, std::vector<int>& out) const {
    const auto* v = Member(j, key);
    if (!v) return;
    bool ok = v->is_array();
    if (ok)
        for (const auto& e : *v)
            ok = ok && e.is_number_integer() &&
                 (e.is_number_unsigned()
                      ? e.get<uint64_t>() <= INT32_MAX
                      : e.get<int64_t>() >= INT32_MIN && e.get<int64_t>() <= INT32_MAX);
    if (!ok) {
        Problem(key, "expected an array of whole numbers");
        return;
    }
    out = v->get<std::vector<int>>();
}

void Reader::Read(std::string_view key, std::shared_ptr<engine::Sprite>& out) const {
    std::string name;
    Read(key, name);
    // Nothing was read: the member is absent, empty or not a string, and the last case is already
    // logged by the string overload.
    if (name.empty()) return;
    // Sprites::Get logs an unknown name itself.
    if (auto s = engine::Sprites::Get(name)) out = std::move(s);
}

}  // namespace SceneJson

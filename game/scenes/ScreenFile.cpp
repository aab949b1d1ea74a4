/*
 * Turns the JSON description of a screen into a tree of UI objects. BuildItems walks an array and
 * hands each entry to BuildItem, which creates one control through UiKit or engine::UI, lays the
 * entry's optional members over the defaults and calls BuildItems again for nested entries.
 * Buttons get their click listener on the way, from ScreenOperations. A mistake in the data is
 * reported with the path of its entry, then skipped or replaced by a default, so the rest of the
 * screen is still built. Need resolves paths both during the build and for code that looks
 * controls up afterwards.
 */
#include "game/scenes/ScreenFile.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/scenes/GameContent.h"
#include "game/scenes/ScreenOperations.h"
#include "game/scenes/UiKit.h"

using engine::GameObject;
using SceneJson::Reader;

namespace ScreenFile {

namespace {

// Used only as the prefix of messages. The content is fetched from GameContent under the key
// "screens", so changing this text does not change which file is read.
constexpr std::string_view FILE_NAME = "scene/screens.json";

// A number of a place: a number, or a value's name with an optional "+N" / "-N".
bool ReadNumber(const Reader& r, std::string_view key, const nlohmann::json& v,
                const Values& values, float& out) {
    if (v.is_number()) {
        out = v.get<float>();
        return true;
    }
    if (!v.is_string()) return false;
    const std::string& s = v.get_ref<const std::string&>();
    // The search starts at index 1, so a sign in first place belongs to the name. "rowCenter-20"
    // splits at index 9 into "rowCenter" and "20". The first sign found ends the name, so a
    // value's name must not contain one further on.
    size_t sign = s.find_first_of("+-", 1);
    std::string_view name = std::string_view(s).substr(0, sign);
    float offset = 0;
    if (sign != std::string::npos) {
        // Read as JSON reads a number (the same everywhere, whatever the locale).
        nlohmann::json n = nlohmann::json::parse(s.substr(sign + 1), nullptr, false);
        // JSON would accept "-20" as a number, so the last test is what refuses "rowCenter+-20".
        // "rowCenter+" leaves nothing to parse and is refused too.
        if (!n.is_number() || s.size() == sign + 1 || s[sign + 1] == '-') return false;
        offset = n.get<float>();
        if (s[sign] == '-') offset = -offset;
    }
    for (const auto& [n, value] : values)
        if (n == name) {
            out = sign == std::string::npos ? value : value + offset;
            return true;
        }
    // An unknown name still counts as read: it has been reported here, and returning false would
    // make ReadPair add a second, misleading message. `out` is left alone, so that coordinate
    // keeps its default.
    r.Problem(key, "no value named \"" + std::string(name) + "\" on this screen");
    return true;
}

// Works on a copy, so a malformed pair leaves `out` as it was instead of changing x alone. An
// absent key is no error and keeps the caller's default.
void ReadPair(const Reader& r, std::string_view key, const Values& values, engine::Vec2& out) {
    auto it = r.j.find(key);
    if (it == r.j.end()) return;
    engine::Vec2 v = out;
    if (it->is_array() && it->size() == 2 && ReadNumber(r, key, (*it)[0], values, v.x) &&
        ReadNumber(r, key, (*it)[1], values, v.y)) {
        out = v;
        return;
    }
    r.Problem(key, "expected [x, y] of numbers or value names");
}

// An absent or empty "style" takes the fallback silently; an unknown one is reported and takes it
// as well. The comparison is case-sensitive.
UiKit::TextStyle ReadStyle(const Reader& r, UiKit::TextStyle fallback) {
    std::string s;
    r.Read("style", s);
    if (s.empty()) return fallback;
    if (s == "title") return UiKit::TextStyle::Title;
    if (s == "number") return UiKit::TextStyle::Number;
    if (s == "body") return UiKit::TextStyle::Body;
    if (s == "bodyLight") return UiKit::TextStyle::BodyLight;
    r.Problem("style", "expected \"title\", \"number\", \"body\" or \"bodyLight\"");
    return fallback;
}

// Runs after UiKit::Label has set the colour and outline of the style, so "textColor" and
// "outline" override the style for this one label. "centre" changes nothing, because it names the
// alignment the label already has.
void ReadText(const Reader& r, engine::Text& t) {
    std::string align;
    r.Read("align", align);
    if (align == "left")
        t.alignment = engine::TextAnchor::MiddleLeft;
    else if (!align.empty() && align != "centre")
        r.Problem("align", "expected \"left\" or \"centre\"");
    r.ReadFields(t, VX_FIELDS(engine::Text, wrap));
    r.Read("textColor", t.color);
    r.Read("outline", t.outlineWidth);
}

// A text button's icon at its left ("leadIcon"), with the label moved right of it: the picture's
// name and sprite, its x and side, and where the label's left and bottom edges go.
struct LeadIcon {
    std::string name = "Icon";
    std::string sprite;
    float x = 0;
    float side = 64;
    float labelLeft = 80;
    float labelBottom = 22;
};

// Must run once the button's label exists, because it moves that label aside.
void ReadLeadIcon(const Reader& parent, engine::Button& button) {
    if (!parent.Has("leadIcon")) return;
    Reader r = parent.Child("leadIcon");
    LeadIcon icon;
    r.ReadFields(icon, VX_FIELDS(LeadIcon, name, sprite, x, side, labelLeft, labelBottom));
    GameObject& face = button.gameObject();
    UiKit::Picture(face, icon.name, icon.sprite, {{0, 0.5f}, {icon.x, 10}, {icon.side, icon.side}});
    // "Label" is the child name UiKit::TextButton gives its text; renaming it there would leave
    // the text under the icon. Stretch replaces the margins set there, so the bottom margin no
    // longer follows the button's height: the default 22 equals the kit's fifth for a button 110
    // high.
    if (GameObject* label = face.Find("Label"))
        label->GetComponent<engine::RectTransform>()->Stretch(icon.labelLeft, icon.labelBottom, 16,
                                                              6);
}

// The shared tables are searched first, so a name in `boundByCode` matters only when no table has
// it. Such a button gets no listener here and no message, since the caller attaches its own.
void Bind(const Reader& r, engine::Button& button,
          const std::vector<std::string_view>& boundByCode) {
    if (const ScreenOperation* op = ScreenOperations::Find(button.operation)) {
        button.onClick.AddListener(op->call);
        return;
    }
    for (std::string_view own : boundByCode)
        if (own == button.operation) return;
    r.Problem("operation", "\"" + button.operation + "\" is no operation of the screens");
}

// Builds one item with everything nested in it. Returns nullptr only before anything has been
// created, for a missing name or an unknown kind, so a rejected item leaves no half-built object
// and its nested items are not built either.
GameObject* BuildItem(GameObject& parent, const Reader& r, const Values& values,
                      const std::vector<std::string_view>& boundByCode) {
    std::string kind, name;
    r.Read("kind", kind);
    r.Read("name", name);
    if (name.empty()) {
        r.Problem("name", "missing; the item is left out");
        return nullptr;
    }
    // Read before the kind is known, since every kind takes the same placement members.
    engine::Placement at = ReadPlacement(r, values);
    GameObject* made = nullptr;
    if (kind == "label") {
        std::string text;
        float size = 32;
        bool titleCase = false;
        r.Read("text", text);
        r.Read("fontSize", size);
        r.Read("titleCase", titleCase);
        engine::Text& t = UiKit::Label(parent, name, text, size, at,
                                       ReadStyle(r, UiKit::TextStyle::Title), titleCase);
        ReadText(r, t);
        made = &t.gameObject();
    } else if (kind == "picture") {
        std::string sprite;
        engine::Color tint = engine::Color::White();
        r.Read("sprite", sprite);
        r.Read("color", tint);
        // No sprite: the code that builds the screen sets one later (or draws a rectangle).
        engine::Image& img = sprite.empty()
                                 ? engine::UI::CreateImage(parent, name, nullptr, at, tint)
                                 : UiKit::Picture(parent, name, sprite, at, tint);
        // Cleared first so that both ways of creating the image start alike; a picture then takes
        // touches only if the file sets "raycastTarget" to true.
        img.raycastTarget = false;
        r.ReadFields(img, VX_FIELDS(engine::Image, preserveAspect, raycastTarget));
        made = &img.gameObject();
    } else if (kind == "textButton" || kind == "iconButton") {
        std::string operation, look = "green";
        r.Read("operation", operation);
        r.Read("look", look);
        engine::Button* b = nullptr;
        if (kind == "textButton") {
            std::string label;
            float size = 48;
            r.Read("text", label);
            r.Read("fontSize", size);
            b = &UiKit::TextButton(parent, name, operation, look, at, label, size);
            ReadLeadIcon(r, *b);
        } else {
            std::string icon;
            r.Read("icon", icon);
            b = &UiKit::IconButton(parent, name, operation, look, icon, at);
        }
        Bind(r, *b, boundByCode);
        made = &b->gameObject();
    } else if (kind == "bar") {
        bool knob = false;
        r.Read("knob", knob);
        made = &UiKit::Bar(parent, name, at, knob).gameObject();
    } else if (kind == "group") {
        made = &engine::UI::CreateObject(parent, name, at);
        bool stretch = false;
        r.Read("stretch", stretch);
        if (stretch) made->GetComponent<engine::RectTransform>()->Stretch();
    } else {
        r.Problem("kind",
                  "expected \"label\", \"picture\", \"textButton\", \"iconButton\", \"bar\" or "
                  "\"group\"; the item is left out");
        return nullptr;
    }
    // Applied after creation, so it overrides whatever pivot the control was made with.
    if (r.Has("pivot")) {
        auto* rt = made->GetComponent<engine::RectTransform>();
        engine::Vec2 pivot = rt->pivot();
        r.Read("pivot", pivot);
        rt->SetPivot(pivot);
    }
    // Recurses with the item's own "items" array and the object just made as parent. The same
    // values and code-bound operations hold at every depth.
    BuildItems(*made, r, values, boundByCode);
    bool shown = true;
    r.Read("shown", shown);
    if (!shown) made->SetActive(false);
    return made;
}

std::string PathOf(const GameObject& root, std::string_view path) {
    return root.name() + "/" + std::string(path);
}

}  // namespace

// The reader carries the file's name from the start, so problems reported further down can say
// where in the file they are.
Reader Screen(std::string_view screen) {
    return Reader{GameContent::SceneFile("screens"), std::string(FILE_NAME)}.Child(screen);
}

engine::Placement ReadPlacement(const Reader& r, const Values& values) {
    engine::Placement p;
    ReadPair(r, "anchor", values, p.anchor);
    ReadPair(r, "at", values, p.position);
    ReadPair(r, "size", values, p.size);
    return p;
}

// An absent array means nothing to build and is not reported, which lets items without children
// leave it out.
void BuildItems(GameObject& parent, const Reader& r, const Values& values,
                const std::vector<std::string_view>& boundByCode, std::string_view key) {
    auto it = r.j.find(key);
    if (it == r.j.end()) return;
    if (!it->is_array()) {
        r.Problem(key, "expected an array of items");
        return;
    }
    for (size_t i = 0; i < it->size(); ++i) {
        const nlohmann::json& item = (*it)[i];
        // Spells out the entry's position for messages, for example ".items[2]" after the parent's
        // path for the third entry.
        std::string where = r.where + "." + std::string(key) + "[" + std::to_string(i) + "]";
        if (!item.is_object()) {
            engine::Log(where + ": expected an object; the item is left out");
            continue;
        }
        Reader one{item, where};
        // "in": a path to an earlier item, which this one joins (created in file order).
        std::string in;
        one.Read("in", in);
        BuildItem(in.empty() ? parent : Need(parent, in), one, values, boundByCode);
    }
}

void Missing(const GameObject& root, std::string_view path, std::string_view what) {
    // A file that could not be read or parsed was said in its one line; each control it lacks
    // then is no news.
    if (GameContent::SceneFileReported("screens")) return;
    engine::Log(std::string(FILE_NAME) + ": " + PathOf(root, path) + ": lacks " +
                std::string(what) + "; a hidden stand-in takes its place");
}

GameObject& Need(GameObject& root, std::string_view path) {
    if (GameObject* o = root.Find(path)) return *o;
    Missing(root, path, "the object the screen needs");
    size_t slash = path.rfind('/');
    std::string leaf(slash == std::string_view::npos ? path : path.substr(slash + 1));
    GameObject& stand = engine::UI::CreateObject(root, leaf);
    stand.SetActive(false);
    return stand;
}

}  // namespace ScreenFile

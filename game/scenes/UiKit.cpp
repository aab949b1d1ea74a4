/*
 * Builds the game's standard controls from engine UI objects, so screens share one set of sprites,
 * fonts, colours and margins. Label and Picture are the basic pieces; the buttons, the bar and the
 * window are put together from them and sized from the placement passed in. Pictures ignore
 * touches by default, and the controls that need touches turn them on again. Sprites are looked up
 * by names partly composed from a colour, and SpriteNames has to list the same names for loading.
 */
#include "game/scenes/UiKit.h"

#include <algorithm>

#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/scenes/GameContent.h"

namespace UiKit {

namespace {
// Outline width in canvas units per canvas unit of font size: a title keeps a firm dark rim
// at every size; capped, because a thick rim pokes into the narrow notches of big digits.
constexpr float OUTLINE_SHARE = 0.075f;
// With the share above, the lower bound holds up to font size 20 and the upper one from about 53.
// Size 46 lies between and gets 3.45.
constexpr float OUTLINE_MIN = 1.5f;
constexpr float OUTLINE_MAX = 4.0f;
// The round buttons' glyph sits a little above the centre (the lip is at the bottom).
constexpr float ICON_LIFT = 4;
}  // namespace

// The value is pulled at draw time, so the slider needs no listener to keep its fill current. Once
// the slider is gone, the last amount stays.
void SliderFill::Draw(engine::UiDrawState& state) {
    if (auto* s = slider.Get()) fillAmount = s->normalizedValue();
    Image::Draw(state);
}

// The space test looks at the original text, because `out` already holds capitals. In "BestScore"
// the "S" follows a small "t" and gets a space; in "XCOIN" no capital follows a small letter, so
// none is added. Only ASCII letters are changed, so the bytes of other UTF-8 characters pass
// through intact.
std::string TitleCase(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 4);
    auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (i > 0 && upper(c) && lower(text[i - 1])) out.push_back(' ');
        out.push_back(lower(c) ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return out;
}

// Text::Draw reads the member `text`, so the capitals are swapped in for the call and the written
// text is moved back afterwards. Without that last step, code reading the label would see the
// capitals.
void TitleText::Draw(engine::UiDrawState& state) {
    std::string written = std::move(text);
    text = TitleCase(written);
    Text::Draw(state);
    text = std::move(written);
}

engine::Text& Label(engine::GameObject& parent, std::string name, std::string text, float size,
                    engine::Placement placement, TextStyle style, bool titleCase) {
    bool outlined = style == TextStyle::Title || style == TextStyle::Number;
    engine::Color color = style == TextStyle::Body ? Palette::INK : Palette::WHITE;
    engine::GameObject& o = engine::UI::CreateObject(parent, std::move(name), placement);
    engine::Text& t = titleCase ? static_cast<engine::Text&>(o.AddComponent<TitleText>())
                                : o.AddComponent<engine::Text>();
    t.text = std::move(text);
    t.fontSize = size;
    t.color = color;
    t.font = style == TextStyle::Title    ? GameContent::TitleFont()
             : style == TextStyle::Number ? GameContent::NumberFont()
                                          : GameContent::TextFont();
    t.shrinkToFit = true;
    if (outlined) {
        // Size 32 gives 2.4 units. This is only the starting width; callers may set another on the
        // returned label.
        t.outlineWidth = std::clamp(size * OUTLINE_SHARE, OUTLINE_MIN, OUTLINE_MAX);
        t.outlineColor = Palette::INK;
    }
    return t;
}

// Touches are off so that an icon on a button does not catch the press meant for the button.
engine::Image& Picture(engine::GameObject& parent, std::string name, std::string_view sprite,
                       engine::Placement placement, engine::Color color) {
    engine::Image& img =
        engine::UI::CreateImage(parent, std::move(name), GameContent::Ui(sprite), placement, color);
    img.raycastTarget = false;
    return img;
}

engine::Image& Dim(engine::GameObject& parent, std::string name) {
    engine::Image& dim =
        engine::UI::CreatePanel(parent, std::move(name), engine::Color::White(), true);
    // The panel is tinted white so that the sprite's own colour and translucency show unchanged.
    dim.sprite = GameContent::Ui("ui/dim");
    dim.gameObject().GetComponent<engine::RectTransform>()->bleed = true;  // over the notch too
    return dim;
}

// The pressed look comes from a second sprite, so the pressed colour stays white to avoid tinting
// it as well. `color` must be one for which both sprites exist.
engine::Button& TextButton(engine::GameObject& parent, std::string name, std::string operation,
                           std::string_view color, engine::Placement placement, std::string label,
                           float fontSize) {
    std::string sprite = "ui/button_" + std::string(color);
    engine::Button& b = engine::UI::CreateButton(parent, std::move(name), std::move(operation),
                                                 GameContent::Ui(sprite), placement);
    b.pressedSprite = GameContent::Ui(sprite + "_pressed");
    b.pressedColor = engine::Color::White();
    // The face of the art's buttons sits above a lip about a fifth of their height.
    engine::Text& t = Label(b.gameObject(), "Label", std::move(label), fontSize, {});
    // The bottom margin keeps the text on the face and off the lip: a button 110 high gives 22.
    t.rectTransform().Stretch(16, placement.size.y * 0.2f, 16, 6);
    return b;
}

engine::Button& IconButton(engine::GameObject& parent, std::string name, std::string operation,
                           std::string_view color, std::string_view icon,
                           engine::Placement placement) {
    std::string sprite = "ui/button_round_" + std::string(color);
    engine::Button& b = engine::UI::CreateButton(parent, std::move(name), std::move(operation),
                                                 GameContent::Ui(sprite), placement);
    b.pressedSprite = GameContent::Ui(sprite + "_pressed");
    b.pressedColor = engine::Color::White();
    // Glyph and lift both scale with the width: a button 120 wide gets a glyph of 72 raised by 4,
    // one 90 wide gets 54 raised by 3.
    float side = placement.size.x * 0.6f;
    Picture(b.gameObject(), "Icon", icon,
            {{0.5f, 0.5f}, {0, ICON_LIFT * placement.size.x / 120}, {side, side}});
    return b;
}

// The track and the slider sit on one object, with the fill and the knob as children. The knob is
// created after the fill and so is drawn over it.
engine::Slider& Bar(engine::GameObject& parent, std::string name, engine::Placement placement,
                    bool knob) {
    engine::GameObject& o = engine::UI::CreateObject(parent, std::move(name), placement);
    auto& track = o.AddComponent<engine::Image>(GameContent::Ui("ui/bar_bg"));
    track.raycastTarget = knob;
    engine::GameObject& fillObj = engine::UI::CreateObject(o, "Fill");
    fillObj.GetComponent<engine::RectTransform>()->Stretch();
    auto& fill = fillObj.AddComponent<SliderFill>();
    fill.sprite = GameContent::Ui("ui/bar_fill");
    fill.type = engine::Image::Type::Filled;
    fill.fillMethod = engine::Image::FillMethod::Horizontal;
    fill.raycastTarget = false;
    auto& slider = o.AddComponent<engine::Slider>();
    slider.interactable = knob;
    // The link SliderFill::Draw reads; without it the fill would not follow the value.
    fill.slider = &slider;
    if (knob) {
        float h = placement.size.y * 1.5f;
        engine::Image& k = Picture(o, "Handle", "ui/slider_knob", {{0, 0.5f}, {0, 0}, {h, h}});
        // Picture switched touches off, but the knob has to be draggable. It is half as high again
        // as the bar: 45 for a bar of 30.
        k.raycastTarget = true;
        k.rectTransform().SetPivot({0.5f, 0.5f});
        slider.handleRect = &k.rectTransform();
    }
    // Starts the bar empty without calling listeners.
    slider.SetValueWithoutNotify(0);
    return slider;
}

engine::Image& Window(engine::GameObject& parent, std::string name, engine::Placement placement,
                      std::string title, engine::Text** titleLabel) {
    engine::Image& panel = Picture(parent, std::move(name), "ui/panel", placement);
    // Makes the panel itself catch touches, so a press between its controls does not reach what
    // lies beneath.
    panel.raycastTarget = true;
    // Leaves 20 units free on each side of a narrow panel and stops at 480: a panel 400 wide gets
    // a ribbon of 360, and from 520 on the width stays 480.
    float ribbonW = std::min(placement.size.x - 40, 480.0f);
    engine::Image& ribbon =
        Picture(panel.gameObject(), "Header", "ui/header", {{0.5f, 1}, {0, 40}, {ribbonW, 100}});
    // With the pivot on its top edge, the 100-unit ribbon stands 40 above the panel and covers the
    // panel's top 60, so content should start below that.
    ribbon.rectTransform().SetPivot({0.5f, 1});
    engine::Text& t =
        Label(ribbon.gameObject(), "Title", std::move(title), 46, {}, TextStyle::Title, true);
    t.rectTransform().Stretch(70, 30, 70, 14);
    // Gives callers the label so they can change the title later; they may pass nullptr when it is
    // fixed.
    if (titleLabel) *titleLabel = &t;
    return panel;
}

// The list is built once, on the first call, and the reference stays valid for the rest of the
// program. It is kept by hand: a new button colour needs its entry here, because TextButton and
// IconButton compose the name at run time. The two colour sets differ: "grey" exists only for text
// buttons and "cream" only for round ones.
const std::vector<std::string>& SpriteNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n = {
            "ui/panel",   "ui/panel_plain", "ui/panel_dark",  "ui/header",      "ui/dim",
            "ui/bar_bg",  "ui/bar_fill",    "ui/slider_knob", "ui/logo",        "ui/hand",
            "ui/ring_bg", "ui/ring_fill",   "ui/ring_center", "ui/icon_notice", "ui/card",
            "ui/glow",    "ui/sparkle",     "ui/drag_track"};
        for (const char* c : {"green", "blue", "orange", "red", "violet", "grey"}) {
            n.push_back(std::string("ui/button_") + c);
            n.push_back(std::string("ui/button_") + c + "_pressed");
        }
        for (const char* c : {"green", "blue", "orange", "red", "violet", "cream"}) {
            n.push_back(std::string("ui/button_round_") + c);
            n.push_back(std::string("ui/button_round_") + c + "_pressed");
        }
        for (const char* i :
             {"pause",  "close", "play",  "music",       "speaker", "settings",   "home",
              "replay", "shop",  "coin",  "video",       "trophy",  "firerate",   "damage",
              "star",   "gift",  "share", "leaderboard", "lock",    "arrow_left", "arrow_right"})
            n.push_back(std::string("ui/icon_") + i);
        return n;
    }();
    return names;
}

}  // namespace UiKit

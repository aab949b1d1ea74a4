#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/Color.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"

namespace engine {
class Button;
class Slider;
}  // namespace engine

/// The look of the game's screens in one place: the palette, Dosis labels with outlines, the
/// art's 9-slice panels and buttons, round icon buttons and progress bars. Sizes are canvas
/// units of the 720-wide reference canvas.
namespace UiKit {

namespace Palette {
inline constexpr engine::Color INK = engine::Color::Bytes(0x2B, 0x2D, 0x42);
inline constexpr engine::Color NAVY = engine::Color::Bytes(0x3A, 0x3F, 0x78);
inline constexpr engine::Color CREAM = engine::Color::Bytes(0xFF, 0xF7, 0xE8);
inline constexpr engine::Color GOLD = engine::Color::Bytes(0xFF, 0xC9, 0x3C);
inline constexpr engine::Color ORANGE = engine::Color::Bytes(0xFF, 0x9A, 0x2E);
inline constexpr engine::Color GREEN = engine::Color::Bytes(0x3C, 0xC4, 0x6E);
inline constexpr engine::Color BLUE = engine::Color::Bytes(0x3D, 0x8B, 0xF2);
inline constexpr engine::Color WHITE = engine::Color::White();
}  // namespace Palette

/// A slider's fill drawn as a horizontally filled image that shows the slider's value at the
/// moment it is drawn (a sliced fill keeps its rounded ends at any value).
class SliderFill : public engine::Image {
  public:
    engine::Ref<engine::Slider> slider;
    void Draw(engine::UiDrawState& state) override;
};

/// Text styles: a title in Dosis ExtraBold or a number in League Spartan ExtraBold (both white
/// with a dark outline), or body text in Dosis Bold (dark, no outline).
enum class TextStyle { Title, Number, Body, BodyLight };

/// How a title shows its text: in capitals, with a space put between two words written
/// together in camel case ("Level 1 Clear" -> "LEVEL 1 CLEAR", "BestScore: 5" ->
/// "BEST SCORE: 5"), so every title reads the same way whatever its text says.
std::string TitleCase(std::string_view text);

/// A label that draws its text through TitleCase; its `text` stays as written (the session
/// and automation read it).
class TitleText : public engine::Text {
  public:
    void Draw(engine::UiDrawState& state) override;
};

/// A label in `style`; `size` is the font size in canvas units. With `titleCase` it is a
/// TitleText.
engine::Text& Label(engine::GameObject& parent, std::string name, std::string text, float size,
                    engine::Placement placement, TextStyle style = TextStyle::Title,
                    bool titleCase = false);
/// A 9-slice (or plain) image by sprite name.
engine::Image& Picture(engine::GameObject& parent, std::string name, std::string_view sprite,
                       engine::Placement placement, engine::Color color = engine::Color::White());
/// A stretched translucent backdrop that blocks touches to what lies below.
engine::Image& Dim(engine::GameObject& parent, std::string name = "Dim");
/// A rounded text button: `color` picks ui/button_<color> and its pressed look.
engine::Button& TextButton(engine::GameObject& parent, std::string name, std::string operation,
                           std::string_view color, engine::Placement placement, std::string label,
                           float fontSize = 48);
/// A round button (ui/button_round_<color>) with the icon sprite `icon` on it.
engine::Button& IconButton(engine::GameObject& parent, std::string name, std::string operation,
                           std::string_view color, std::string_view icon,
                           engine::Placement placement);
/// A progress bar (track and fill); interactable with a knob when `knob`, else a display that
/// lets touches through.
engine::Slider& Bar(engine::GameObject& parent, std::string name, engine::Placement placement,
                    bool knob = false);
/// A panel of the art (cream face, blue frame) with an orange title ribbon; returns the panel.
engine::Image& Window(engine::GameObject& parent, std::string name, engine::Placement placement,
                      std::string title, engine::Text** titleLabel = nullptr);

/// Every canvas sprite the kit and the screens use (decoded during loading).
const std::vector<std::string>& SpriteNames();

}  // namespace UiKit

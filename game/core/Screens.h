#pragma once
#include <string>

#include "engine/scene/GameObject.h"

namespace engine {
class Text;
class Slider;
class Image;
}  // namespace engine

/// Shows or hides a screen object (a panel, a bar, a label's object) and reports it to
/// automation as a "screen" event with the object's name. An unset object is ignored.
void ShowScreen(const engine::Ref<engine::GameObject>& screen, bool shown);
/// ShowScreen for callers that run every frame: does nothing, and reports nothing, when the
/// object already is in that state.
void UpdateScreen(const engine::Ref<engine::GameObject>& screen, bool shown);

/// Sets the text a UI label shows; an unset label is ignored.
void SetLabel(const engine::Ref<engine::Text>& label, std::string text);
/// Sets a UI label to the decimal digits of `value`, reusing the text's storage; an unset label
/// is ignored.
void SetLabelNumber(const engine::Ref<engine::Text>& label, long long value);
/// The text a UI label shows; empty for an unset label.
std::string LabelText(const engine::Ref<engine::Text>& label);
/// The object of a UI label (to show or hide it as a screen); unset for an unset label.
engine::Ref<engine::GameObject> LabelObject(const engine::Ref<engine::Text>& label);
/// Sets a slider's value (0 to 1); an unset slider is ignored.
void SetSliderValue(const engine::Ref<engine::Slider>& slider, float value);
/// A slider's value; 0 for an unset slider.
float SliderValue(const engine::Ref<engine::Slider>& slider);
/// Sets an image's fill amount (0 to 1); an unset image is ignored.
void SetFillAmount(const engine::Ref<engine::Image>& image, float amount);

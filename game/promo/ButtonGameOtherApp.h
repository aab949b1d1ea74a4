#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tasks/Task.h"

namespace engine {
class Image;
}

/// The component on each other-game button: at start it asks the image cache for the game's
/// picture (taking over the list's own fetch of it when that is still under way, OtherApp) and
/// shows it once it is on disk and decoded (off the main thread). A cached file that no longer
/// decodes, or decodes to less than 1 × 1, leaves the template's picture, is dropped from the
/// cache and fetched once more. A press opens the game's download link.
class ButtonGameOtherApp : public engine::Component {
  public:
    std::string link;   ///< the game's download link
    std::string image;  ///< the game's picture URL
    /// The image that shows the picture (scene setting); unset: the object's own image.
    engine::Ref<engine::Image> picture;

    /// Sets both fields.
    void SetParam(std::string link, std::string image);
    /// The image cache's callback: decodes the picture in `fullName` and, in a later frame,
    /// shows it as the button's image (pivot at its lower-left corner, 100 pixels per world
    /// unit).
    void ReadImage(const std::string& fullName);
    /// The button's press: plays "ClickButton", then opens `link`.
    void Onclick();

    /// True once a downloaded picture replaced the template's.
    bool pictureShown() const { return pictureShown_; }

    void Start() override;
    std::string_view TypeName() const override { return "ButtonGameOtherApp"; }
    void DumpState(nlohmann::json& out) const override;

  private:
    engine::Task ShowPicture(std::string fullName);
    void Request();
    bool pictureShown_ = false;
    bool refetched_ = false;  // a bad cached file is fetched again once per button
};

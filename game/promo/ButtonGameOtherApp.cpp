/*
 * Gets a picture through ImageLoader, decodes it, puts it on the button's image, and opens a link
 * on a press. Start calls Request, which leaves a callback with the loader; the callback leads to
 * ReadImage, and that starts the ShowPicture task. SetParam has to run before Start, because
 * Request gives up on an empty `image` and only a failed decode calls it again.
 */
#include "game/promo/ButtonGameOtherApp.h"

#include <nlohmann/json.hpp>

#include "engine/image/Picture.h"
#include "engine/image/PictureDecoder.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "game/audio/Sounds.h"
#include "game/core/Screens.h"
#include "game/device/GameHelper.h"
#include "game/promo/ImageLoader.h"

void ButtonGameOtherApp::SetParam(std::string link_, std::string image_) {
    link = std::move(link_);
    image = std::move(image_);
}

void ButtonGameOtherApp::Start() {
    Request();
}

void ButtonGameOtherApp::Request() {
    ImageLoader* loader = ImageLoader::Instance();
    if (!loader || image.empty()) return;
    // The callback may run long after this call, so it holds a Ref and does nothing once the
    // button is gone.
    engine::Ref<ButtonGameOtherApp> self(this);
    LoadImageSucces show = [self](const std::string& file) {
        if (auto* b = self.Get()) b->ReadImage(file);
    };
    // The list fetched the picture ahead (a request nobody waits for): still under way, the
    // button takes that request over instead of queueing a second download.
    for (ImageLoaderModel& pending : loader->listImages) {
        // A pending request that already has a callback belongs to another waiter and is left
        // alone; overwriting it would leave that one without its picture.
        if (pending.image != image || pending.callback) continue;
        pending.callback = std::move(show);
        pending.gObject = &gameObject();
        return;
    }
    loader->AddImage(ImageLoaderModel(image, std::move(show), &gameObject()));
}

void ButtonGameOtherApp::ReadImage(const std::string& fullName) {
    StartTask("ReadImage", ShowPicture(fullName));
}

engine::Task ButtonGameOtherApp::ShowPicture(std::string fullName) {
    engine::DecodeResult decoded = co_await engine::PictureDecoder::DecodeFile(fullName);
    if (!decoded.ok()) {
        ImageLoader* loader = ImageLoader::Instance();
        if (loader && !refetched_ && !image.empty()) {
            // Set before Request, so a second file that fails to decode ends here instead of
            // starting an endless round of downloads.
            refetched_ = true;
            if (loader->Forget(image)) Request();
        }
        co_return;
    }
    engine::Image* shown = picture ? picture.Get() : gameObject().GetComponent<engine::Image>();
    if (!shown) co_return;
    shown->sprite = engine::Sprite::Create(decoded.picture, 100, {0, 0}, fullName);
    pictureShown_ = true;
}

void ButtonGameOtherApp::Onclick() {
    PlaySound("ClickButton");
    if (!link.empty()) GameHelper::OpenUrl(link);
}

void ButtonGameOtherApp::DumpState(nlohmann::json& out) const {
    engine::DumpFields(out, *this, VX_FIELDS(ButtonGameOtherApp, link, image));
    out["pictureShown"] = pictureShown_;
}

/*
 * Shows two dialogs, an update notice and a promotion, one at a time through a queue. After a
 * short delay one task asks the web service, and ApplyReply queues the update dialog or stores a
 * promotion in the preferences and the image folder. Separately, ReadImage takes the promotion
 * already stored, and ShowPromotion decodes it, sizes it and queues its dialog. Both paths end in
 * Queue and ShowNext, which opens a dialog when none is showing and no round holds it back. The
 * button handlers close their dialog first and then call ShowNext for the one behind it.
 */
#include "game/promo/DialogManager.h"

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/files/Files.h"
#include "engine/image/Picture.h"
#include "engine/image/PictureDecoder.h"
#include "engine/loop/Engine.h"
#include "engine/net/HttpClient.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsManager.h"
#include "game/core/Screens.h"
#include "game/device/Config.h"
#include "game/device/GameHelper.h"
#include "game/promo/ImageLoader.h"
#include "game/promo/WebService.h"

namespace {

constexpr double REQUEST_DELAY = 0.5;  // seconds of scaled time after start

std::string CheckUrl() {
    return WebService::Url(Config::PAYMENT_HOST(), "/paymentgame/naptien/getverupdate",
                           {{"platform", Config::PLATFORM()},
                            {"lang", GameHelper::GetLanguage()},
                            {"gameid", Config::GAMEID()},
                            {"version", std::to_string(Config::VERSION())}});
}

bool Showing(const engine::Ref<engine::GameObject>& o) {
    return o && o->activeSelf();
}

}  // namespace

void DialogManager::Start() {
    StartTask("CallAfterSecond", Delay());
}

engine::Task DialogManager::Delay() {
    co_await engine::WaitSeconds{REQUEST_DELAY};
    CallAfterSecond();
}

void DialogManager::CallAfterSecond() {
    // ReadImage does not wait for the reply. A promotion the reply names is stored and downloaded
    // but not opened by that path, so it appears at a later start.
    StartTask("requestCheckShow", requestCheckShow());
    ReadImage();
}

engine::Task DialogManager::requestCheckShow() {
    std::string url = CheckUrl();
    if (url.empty()) co_return;
    engine::HttpResult reply = co_await engine::Engine::Current().http().Get(url);
    if (!reply.ok()) co_return;
    nlohmann::json j = WebService::ParseObject(reply.body);
    // A failed request or an unreadable body ends before ApplyReply, so the stored promotion
    // survives; only a parsed reply may withdraw it.
    if (j.is_discarded()) co_return;
    ApplyReply(j);
}

void DialogManager::ApplyReply(const nlohmann::json& reply) {
    std::string link = WebService::Text(reply, "link");
    std::string text = WebService::Text(reply, "text");
    if (!link.empty() && !text.empty()) {
        SetLabel(textDialogPBM, text);
        linkUpgradePBM = link;
        Queue(dialogPBM);
    }
    // Blanked before the promotion fields are checked, so the early return below leaves an empty
    // name, at which ReadImage stops. The old link stays stored.
    engine::Prefs::SetString(FILENAME_IMG_ADS, "");
    std::string linkpr = WebService::Text(reply, "linkpr");
    std::string imgpr = WebService::Text(reply, "imgpr");
    if (linkpr.empty() || imgpr.empty()) return;
    std::string name = ImageLoader::CacheFileName(imgpr);
    engine::Prefs::SetString(LINK_ADS, linkpr);
    engine::Prefs::SetString(FILENAME_IMG_ADS, name);
    // Remembered even when the file exists and no download starts: ShowPromotion may still find
    // that file bad and needs the URL to fetch it again.
    replyPicture_ = imgpr;
    replyPictureName_ = name;
    std::error_code ec;
    if (!std::filesystem::exists(engine::Files::DataPath(folder) / name, ec))
        StartTask("LoadImage", LoadImage(imgpr, name));
}

engine::Task DialogManager::LoadImage(std::string url, std::string fileName) {
    engine::HttpResult reply =
        co_await engine::Engine::Current().http().Get(url, engine::HttpLimits::PICTURE);
    // After a failure the preferences name a file that is not on disk. ReadImage then shows
    // nothing, and the next reply naming the picture starts the download again.
    if (!reply.ok()) co_return;
    // Kept only once it decodes: a body that is no picture would stop every later start from
    // fetching it again.
    if (!(co_await engine::PictureDecoder::DecodeBytes(reply.body, url)).ok()) co_return;
    std::filesystem::path path = engine::Files::DataPath(folder) / fileName;
    if (ImageLoader::StoreFile(path, reply.body)) ImageLoader::TrimFolder(path.parent_path(), path);
}

engine::Image* DialogManager::PromotionPicture() const {
    const auto& top = gameObject().children();
    if (top.empty() || top.front()->children().empty()) return nullptr;
    return top.front()->children().front()->GetComponent<engine::Image>();
}

// For example, a 1080 × 1920 screen with a canvas width of 720 shows 1280 units of height. A 600 ×
// 800 picture would be 960 high at full width, so it becomes 720 × 960. A 500 × 1000 picture would
// be 1440 high, so it is fitted by height to 640 × 1280. The screen width and both picture sides
// must not be zero, as they are divisors.
engine::Vec2 DialogManager::FitSize(engine::Vec2 screen, float canvasWidth, engine::Vec2 picture) {
    float visibleHeight = screen.y * canvasWidth / screen.x;
    float fullWidthHeight = canvasWidth / picture.x * picture.y;
    if (fullWidthHeight <= visibleHeight) return {canvasWidth, fullWidthHeight};
    return {visibleHeight / picture.y * picture.x, visibleHeight};
}

void DialogManager::ReadImage() {
    std::error_code ec;
    std::filesystem::path dir = engine::Files::DataPath(folder);
    // A missing key stops here, before the log line. A withdrawn promotion has the key with an
    // empty name, so it is still logged and stops just below.
    if (!std::filesystem::is_directory(dir, ec) || !engine::Prefs::HasKey(FILENAME_IMG_ADS)) return;
    std::string name = engine::Prefs::GetString(FILENAME_IMG_ADS);
    std::filesystem::path path = dir / name;
    engine::Log("===" + path.string());
    if (name.empty()) return;
    // The stored value names a file the cache made; anything else ("../..", an absolute path)
    // would read a file outside the folder.
    if (!ImageLoader::IsCacheFileName(name)) {
        engine::Log("promotion: the stored picture name " + engine::Quote(name) +
                    " is not a picture file name; ignored");
        return;
    }
    if (!std::filesystem::is_regular_file(path, ec)) return;
    ImageLoader::Touch(path);
    StartTask("ShowPromotion", ShowPromotion(path, name));
}

engine::Task DialogManager::ShowPromotion(std::filesystem::path path, std::string name) {
    engine::DecodeResult decoded = co_await engine::PictureDecoder::DecodeFile(path);
    if (!decoded.ok()) {
        std::error_code ec;
        // ApplyReply skips the download while a file of this name exists, so a bad file left in
        // place would block a good copy. If the reply comes after this removal, ApplyReply finds
        // no file and fetches the picture itself.
        std::filesystem::remove(path, ec);
        // This run's reply named the same picture before the file was found bad.
        if (!replyPicture_.empty() && replyPictureName_ == name)
            StartTask("LoadImage", LoadImage(replyPicture_, name));
        co_return;
    }
    engine::Image* picture = PromotionPicture();
    // Without an image to fill, the dialog is never queued, so it does not open with nothing new
    // to show.
    if (!picture) co_return;
    picture->sprite = engine::Sprite::Create(decoded.picture, 100, {0, 0}, name);
    engine::Vec2 size = FitSize(
        {static_cast<float>(engine::Screen::Width()), static_cast<float>(engine::Screen::Height())},
        widthCanvas,
        {static_cast<float>(decoded.picture->width()),
         static_cast<float>(decoded.picture->height())});
    if (auto* rt = picture->gameObject().GetComponent<engine::RectTransform>())
        rt->SetSizeDelta(size);
    // Queued last because Queue may open the dialog at once; the sprite and size must be in place
    // by then.
    Queue(dialogAds);
}

bool DialogManager::Queued(const engine::Ref<engine::GameObject>& dialog) const {
    return std::find(queue_.begin(), queue_.end(), dialog) != queue_.end();
}

void DialogManager::Queue(const engine::Ref<engine::GameObject>& dialog) {
    // Keeps each dialog in line at most once and not while it is on screen, so a repeated request
    // does not open it a second time after it closes.
    if (!dialog || Showing(dialog) || Queued(dialog)) return;
    queue_.push_back(dialog);
    ShowNext();
}

void DialogManager::Update() {
    // Nothing here is told when a round ends, so a dialog held back by `roundInPlay` is retried
    // each frame.
    if (!queue_.empty()) ShowNext();
}

void DialogManager::ShowNext() {
    if (queue_.empty() || Showing(dialogAds) || Showing(dialogPBM) ||
        (roundInPlay && roundInPlay()))
        return;
    // Copied out before the pop, which destroys the queue's own element.
    engine::Ref<engine::GameObject> next = queue_.front();
    queue_.pop_front();
    ShowScreen(next, true);
    // The promotion covers the whole screen: the banner goes while it shows.
    if (next == dialogAds)
        if (auto* ads = AdsManager::Instance()) ads->HideBanner();
}

void DialogManager::UpdatePBM() {
    GameHelper::OpenUrl(linkUpgradePBM);
    // Closed before ShowNext, which returns without opening anything while either dialog is still
    // showing.
    ShowScreen(dialogPBM, false);
    ShowNext();
}

void DialogManager::CancelPBM() {
    if (Showing(dialogPBM)) ShowScreen(dialogPBM, false);
    ShowNext();
}

void DialogManager::OpenUrlAds() {
    if (!engine::Prefs::HasKey(LINK_ADS)) return;
    GameHelper::OpenUrl(engine::Prefs::GetString(LINK_ADS));
    ShowScreen(dialogAds, false);
    if (auto* ads = AdsManager::Instance()) ads->ShowBanner();
    ShowNext();
}

void DialogManager::CancelAds() {
    // Without this check a stray call would bring the banner back although no promotion had taken
    // it down.
    if (!Showing(dialogAds)) return;
    ShowScreen(dialogAds, false);
    if (auto* ads = AdsManager::Instance()) ads->ShowBanner();
    ShowNext();
}

void DialogManager::DumpState(nlohmann::json& out) const {
    engine::DumpFields(out, *this, VX_FIELDS(DialogManager, widthCanvas, linkUpgradePBM, folder));
    engine::DumpFields(out, *this, VX_FIELDS(DialogManager, dialogAds, dialogPBM), Showing);
    // A key that was never stored is written as null and a withdrawn promotion's name as an empty
    // string, so the dump tells the two apart.
    for (const std::string& key : {FILENAME_IMG_ADS, LINK_ADS})
        out[key] = engine::Prefs::HasKey(key) ? nlohmann::json(engine::Prefs::GetString(key))
                                              : nlohmann::json(nullptr);
}

void DialogManager::DumpLabels(nlohmann::json& out) const {
    engine::DumpFields(out, *this, VX_FIELDS(DialogManager, textDialogPBM), LabelText);
}

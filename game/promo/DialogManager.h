#pragma once
#include <deque>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/Math.h"
#include "engine/tasks/Task.h"
#include "game/core/PrefKeys.h"
#include "game/core/Singleton.h"

namespace engine {
class Text;
class Image;
}  // namespace engine

/// The two dialogs the maker's web service can ask for. Half a second after start the manager
/// shows the promotion that earlier replies left stored (its picture in the image folder, its
/// link in the preferences) and asks the payment service about this build. A reply with "link"
/// and "text" opens the update dialog; one with "linkpr" and "imgpr" stores a promotion for
/// later starts and downloads its picture (kept only once it decodes); one without withdraws the
/// stored promotion. Failures change nothing and show nothing. The stored picture is decoded off
/// the main thread and shown in a later frame; a stored name that is not a plain cache file name
/// is ignored (one line), and a stored file that no longer decodes is dropped, and fetched again
/// once a reply names it. The promotion dialog takes the banner down while it shows. The dialogs
/// queue: one is on screen at a time, the next opens once it closes, and none opens while a
/// round is in play or its continue offer is up (it waits for the round to end). Scene
/// references are set before the object wakes. Main thread only.
class DialogManager : public Singleton<DialogManager> {
  public:
    /// Width of the UI canvas in canvas units (sizes the promotion picture).
    float widthCanvas = 720;
    /// The promotion dialog; its picture is the image on the first child of the first child
    /// of this component's object.
    engine::Ref<engine::GameObject> dialogAds;
    /// The update dialog and its message.
    engine::Ref<engine::GameObject> dialogPBM;
    engine::Ref<engine::Text> textDialogPBM;
    /// The link the update dialog's confirm button opens.
    std::string linkUpgradePBM;
    /// The image folder, relative to the data folder (the image cache's naming rule).
    std::string folder = "/Images";
    /// Preference keys (strings) of the stored promotion's file name and link.
    std::string FILENAME_IMG_ADS{PrefKeys::FILENAME_IMG_ADS_101.name};
    std::string LINK_ADS{PrefKeys::LINK_ADS_101.name};
    /// Whether a round is in play or its continue offer is up: while it says so, no dialog
    /// opens. The scene that builds the dialogs sets it; unset, nothing holds them back.
    std::function<bool()> roundInPlay;

    /// Starts the request task, then shows the stored promotion (ReadImage).
    void CallAfterSecond();
    /// Logs "===" and the stored picture's path, then decodes the picture when it is on disk
    /// and, in a later frame, shows the promotion and hides the banner.
    void ReadImage();
    /// The update dialog's confirm button: opens the update link and closes the dialog.
    void UpdatePBM();
    /// The update dialog's close button.
    void CancelPBM();
    /// The promotion picture's press: opens the stored link, closes the dialog, banner back.
    /// Does nothing while no link is stored.
    void OpenUrlAds();
    /// The promotion dialog's close button: closes it and puts the banner back.
    void CancelAds();

    /// The promotion picture's size in canvas units on a `screen` of pixels for a picture of
    /// `picture` pixels: the full canvas width, or the full visible canvas height when the
    /// picture would be taller than the canvas at full width; the aspect ratio is kept.
    static engine::Vec2 FitSize(engine::Vec2 screen, float canvasWidth, engine::Vec2 picture);

    /// True while the dialog is waiting for its turn.
    bool Queued(const engine::Ref<engine::GameObject>& dialog) const;

    void Start() override;
    /// Opens the next queued dialog when none is showing and no round is in play.
    void Update() override;
    std::string_view TypeName() const override { return "DialogManager"; }
    void DumpState(nlohmann::json& out) const override;
    void DumpLabels(nlohmann::json& out) const override;

  private:
    engine::Task Delay();
    engine::Task requestCheckShow();
    engine::Task LoadImage(std::string url, std::string fileName);
    engine::Task ShowPromotion(std::filesystem::path path, std::string name);
    // The picture URL this run's reply named with its file name: fetched again when the file
    // it left turns out not to decode.
    std::string replyPicture_, replyPictureName_;
    void ApplyReply(const nlohmann::json& reply);
    engine::Image* PromotionPicture() const;
    // Puts `dialog` in line (once) and opens it at once when it may.
    void Queue(const engine::Ref<engine::GameObject>& dialog);
    void ShowNext();

    std::deque<engine::Ref<engine::GameObject>> queue_;
};

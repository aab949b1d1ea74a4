#include "game/scenes/PromoScreens.h"

#include <cmath>

#include "engine/render/Font.h"
#include "engine/render/RenderContext.h"
#include "engine/ui/Button.h"
#include "engine/ui/DragStrip.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDraw.h"
#include "game/promo/ButtonGameOtherApp.h"
#include "game/promo/DialogManager.h"
#include "game/scenes/GameContent.h"
#include "game/scenes/ScreenFile.h"
#include "game/scenes/ScreenOperations.h"
#include "game/scenes/UiKit.h"
#include "game/session/GameManager.h"

using engine::GameObject;
using UiKit::TextStyle;

namespace {

// The row's measures, canvas units ("otherApps" of the screens file): a game's picture (square),
// the gap between two buttons, how many buttons the row shows whole at rest, the caption's and
// a name's height and a name's font size. One button with its name is as wide as `shownWhole` of
// them and their gaps fill the row exactly.
struct RowMeasures {
    float picture = 110;
    float spacing = 8;
    int shownWhole = 4;
    float captionHeight = 30;
    float nameHeight = 30;
    float nameSize = 24;

    float AppWidth() const {
        return (OTHER_APPS_ROW_WIDTH - spacing * static_cast<float>(shownWhole - 1)) /
               static_cast<float>(shownWhole);
    }
};

RowMeasures ReadRowMeasures() {
    SceneJson::Reader r = ScreenFile::Screen("otherApps");
    RowMeasures m;
    r.ReadFields(m, VX_FIELDS(RowMeasures, picture, spacing, shownWhole, captionHeight, nameHeight,
                              nameSize));
    // A button narrower than its picture, or a row of no whole button, would overlap.
    if (m.shownWhole < 1 || m.spacing < 0 || m.picture <= 0 || m.AppWidth() < m.picture) {
        r.Problem("shownWhole", "the pictures and gaps do not fit the row; defaults used");
        m = {};
    }
    return m;
}

// A wrapped message whose font shrinks, in steps down to half its size, until its lines fit
// the rectangle's height: server texts come in any length.
class FittedMessage : public engine::Text {
  public:
    float baseSize = 34;

    // Refits only when the text or the canvas scale has changed, as fitting lays the text out
    // several times. A change of baseSize or of the rectangle alone does not trigger it.
    void Draw(engine::UiDrawState& state) override {
        if (text != fittedText_ || state.canvasScale != fittedScale_) Fit(state);
        engine::Text::Draw(state);
    }

  private:
    // Measures in pixels (canvas units times k) and divides the height by k to compare it with the
    // rectangle. From 34 it tries 34, 30.6, 27.5 and so on to about 18.1; if none fits, the loop
    // ends with fontSize near 16.3, which is used unmeasured. No texture counts as a fit.
    void Fit(engine::UiDrawState& state) {
        fittedText_ = text;
        fittedScale_ = state.canvasScale;
        engine::Font* f = font ? font.get() : engine::Font::Default().get();
        float k = state.canvasScale;
        engine::UiRect r = rectTransform().rect();
        if (!f || !state.context || k <= 0) return;
        for (fontSize = baseSize; fontSize > baseSize * 0.5f; fontSize *= 0.9f) {
            engine::TextTexture t =
                state.context->Text(*f, static_cast<int>(std::lround(fontSize * k)), 0,
                                    static_cast<int>(r.width * k), 1, text);
            if (!t.texture || static_cast<float>(t.height) / k <= r.height) return;
        }
    }
    std::string fittedText_;
    // Zero differs from any usable canvas scale, so the first draw fits the text.
    float fittedScale_ = 0;
};

engine::Image& UpdateDialog(GameObject& owner, engine::Text*& message) {
    SceneJson::Reader r = ScreenFile::Screen("dialogPBM");
    std::string title = "UPDATE";
    r.Read("title", title);
    engine::Image& panel = engine::UI::CreatePanel(owner, "dialogPBM");
    UiKit::Dim(panel.gameObject());
    engine::Image& w = UiKit::Window(panel.gameObject(), "Window",
                                     ScreenFile::ReadPlacement(r.Child("window")), title);
    w.rectTransform().SetPivot({0.5f, 0.5f});
    ScreenFile::BuildItems(w.gameObject(), r);
    auto& fitted = ScreenFile::Need(w.gameObject(), "textDialogPBM").AddComponent<FittedMessage>();
    r.Read("messageSize", fitted.baseSize);
    fitted.font = GameContent::TextFont();
    fitted.color = UiKit::Palette::INK;
    fitted.wrap = true;
    message = &fitted;
    panel.gameObject().SetActive(false);
    return panel;
}

// The promotion: a dimmed screen (the dialog's own image) with the picture as its first child.
engine::Image& PromotionDialog(GameObject& owner) {
    SceneJson::Reader r = ScreenFile::Screen("dialogAds");
    engine::Color dim(0.05f, 0.06f, 0.12f, 0.82f);
    r.Read("color", dim);
    engine::Image& panel = engine::UI::CreatePanel(owner, "dialogAds", dim);
    panel.gameObject().GetComponent<engine::RectTransform>()->bleed = true;
    engine::Button& picture =
        engine::UI::CreateButton(panel.gameObject(), "imageAds", "OpenUrlAds", nullptr,
                                 ScreenFile::ReadPlacement(r.Child("picture")));
    picture.pressedColor = engine::Color(0.9f, 0.9f, 0.9f, 1);
    if (const ScreenOperation* op = ScreenOperations::Find(picture.operation))
        picture.onClick.AddListener(op->call);
    ScreenFile::BuildItems(picture.gameObject(), r);
    panel.gameObject().SetActive(false);
    return panel;
}

}  // namespace

OtherAppsRow BuildOtherAppsRow(GameObject& parent, engine::Placement placement) {
    RowMeasures m = ReadRowMeasures();
    GameObject& row = engine::UI::CreateObject(parent, "ScrowviewOtherApp", placement);
    ScreenFile::BuildItems(row, ScreenFile::Screen("otherApps"),
                           {{"captionHeight", m.captionHeight}});
    engine::Placement strip{
        {0.5f, 0}, {0, 0}, {placement.size.x, placement.size.y - m.captionHeight}};
    engine::ScrollPanel& scroll =
        engine::UI::CreateScrollPanel(row, "Scroll", strip, false, m.spacing);
    row.SetActive(false);
    return {&row, &scroll.content->gameObject()};
}

engine::Template MakeOtherAppButton() {
    // Measured when a button is made (the row's screen is built by then; a field without
    // screens never makes one).
    return {"ButtonOtherApp", [](GameObject& root) {
                RowMeasures m = ReadRowMeasures();
                float width = m.AppWidth();
                root.AddComponent<engine::RectTransform>().Place({0, 1}, {0, 0},
                                                                 {width, m.picture + m.nameHeight});
                // The press area: the picture and its name.
                root.AddComponent<engine::Image>(nullptr, engine::Color::Clear());
                auto& button = root.AddComponent<engine::Button>("Onclick");
                auto& app = root.AddComponent<ButtonGameOtherApp>();
                engine::Ref<ButtonGameOtherApp> self(&app);
                button.onClick.AddListener([self] {
                    if (auto* b = self.Get()) b->Onclick();
                });
                GameObject& pic = engine::UI::CreateObject(
                    root, "Picture", {{0.5f, 1}, {0, 0}, {m.picture, m.picture}});
                auto& shown = pic.AddComponent<engine::Image>(GameContent::Ui("ui/card"));
                shown.raycastTarget = false;
                // A picture that is not square keeps its shape inside the square.
                shown.preserveAspect = true;
                app.picture = pic.GetComponent<engine::Image>();
                engine::Text& name =
                    UiKit::Label(root, "Name", "", m.nameSize,
                                 {{0.5f, 0}, {0, 0}, {width, m.nameHeight}}, TextStyle::Body);
                name.shrinkToFit = true;
            }};
}

DialogManager& BuildServerDialogs(GameObject& canvas, float canvasWidth) {
    GameObject& owner = engine::UI::CreateObject(canvas, "DialogManager");
    owner.GetComponent<engine::RectTransform>()->Stretch();
    engine::Image& ads = PromotionDialog(owner);
    engine::Text* message = nullptr;
    engine::Image& update = UpdateDialog(owner, message);
    auto& dm = owner.AddComponent<DialogManager>();
    dm.widthCanvas = canvasWidth;
    dm.dialogAds = &ads.gameObject();
    dm.dialogPBM = &update.gameObject();
    dm.textDialogPBM = message;
    // A dialog over a round in play (or over its continue offer, whose countdown runs on) would
    // take the player's touches from the field.
    dm.roundInPlay = [] {
        GameManager* gm = GameManager::Instance();
        if (!gm) return false;
        GameObject* offer = gm->panelGameOver2.Get();
        return gm->gameState == GameState::Play || (offer && offer->activeSelf());
    };
    return dm;
}

#include "game/scenes/PlayScreens.h"

#include <algorithm>

#include "engine/render/Screen.h"
#include "engine/scene/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DragStrip.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "game/core/PrefKeys.h"
#include "game/promo/DialogManager.h"
#include "game/scenes/GameContent.h"
#include "game/scenes/PromoScreens.h"
#include "game/scenes/ScreenCues.h"
#include "game/scenes/ScreenFile.h"
#include "game/scenes/UiKit.h"
#include "game/scenes/UiMotion.h"
#include "game/session/GameManager.h"
#include "game/session/ImageCar.h"
#include "game/session/ImageCoin.h"
#include "game/session/Scrollview.h"
#include "game/session/SettingsPanel.h"

using engine::GameObject;
using engine::Placement;
using engine::TextAnchor;
using engine::Vec2;
using ScreenFile::Need;
using UiKit::TextStyle;

namespace {

constexpr float CANVAS_WIDTH = 720;
constexpr float MARGIN = 24;       // safe margin from the screen's edges
constexpr float HUD_TOP = 24;      // below the status bar area
constexpr float BAR_HEIGHT = 196;  // the upgrade bar
constexpr float ROW_GAP = 22;      // between the upgrade bar and the button row
constexpr float ROW_HEIGHT = 136;  // the menu's button row (play button and round buttons)
constexpr float HUD_ROW = 96;      // the top row: coin counter, score, pause button
constexpr float HUD_HEIGHT = ScreenLayout::HUD_HEIGHT;
constexpr float RIBBON = 50;  // a window's title ribbon stands this far above it
// A window shrinks to fit below the HUD down to this scale; smaller still, it covers the HUD.
constexpr float MIN_PANEL_SCALE = 0.7f;
constexpr float MIN_ROW_PANEL_SCALE = 0.6f;  // the game-over window with its other-games row
constexpr float SIDE_BUTTON = 84;            // the menu's small round buttons
constexpr float SIDE_GAP = 16;
constexpr float TIMER_ROOM = 30;  // under the gift, for its countdown
// The band the menu's row of small buttons needs (with the gift's countdown under it).
constexpr float EXTRAS_ROW = SIDE_BUTTON + TIMER_ROOM + 2 * 8;
constexpr float COIN_ICON = 56;  // a flying coin

// Where a window may go: above the menu's button row, above the upgrade bar (both below the
// HUD), or anywhere.
enum class Band { AboveRow, AboveBar, Screen };

// A window's height, the height of its centre above the screen's lower edge and its scale.
struct WindowPose {
    float height = 0, centreY = 0, scale = 1;

    void ApplyTo(engine::RectTransform& window) const {
        window.SetSizeDelta({window.sizeDelta().x, height});
        window.SetAnchoredPosition({0, centreY});
        window.transform().SetLocalScale({scale, scale, 1});
    }
};

// Sizes a window to what it holds: `tall` while the object this sits on (an optional row of the
// window) is shown, `compact` without it, so the buttons under the row close up when it is
// absent; each `bare` (index 0 compact, 1 tall) when the optional button above the row is
// hidden too (SetButtonShown), so nothing leaves a gap.
class FitWindowToRow : public engine::Component {
  public:
    engine::Ref<engine::RectTransform> window;
    WindowPose compact, tall;
    WindowPose bare[2];

    void OnEnable() override { Apply(true, button_); }
    void OnDisable() override { Apply(false, button_); }
    void SetButtonShown(bool shown) { Apply(row_, shown); }

  private:
    void Apply(bool row, bool button) {
        row_ = row;
        button_ = button;
        const WindowPose& pose = button ? (row ? tall : compact) : bare[row ? 1 : 0];
        // The new size reports itself (the window's subtree is laid out again); the move and
        // the scale take effect at once.
        if (auto* w = window.Get()) pose.ApplyTo(*w);
    }
    bool row_ = false, button_ = true;
};

// The shop carousel's GoToButton with the card that `pick` chooses from the carousel's state.
template <class Pick>
void BindGoTo(engine::Button& button, engine::Ref<Scrollview> view, Pick pick) {
    button.onClick.AddListener([view, pick] {
        if (auto* v = view.Get()) v->GoToButton(pick(*v));
    });
}

GameObject& Group(GameObject& parent, std::string name, bool shown) {
    GameObject& g = engine::UI::CreateObject(parent, std::move(name));
    g.GetComponent<engine::RectTransform>()->Stretch();
    g.SetActive(shown);
    return g;
}

// The canvas's height in its units: the screen's safe part, where the screens are laid out.
float CanvasHeight() {
    float w = static_cast<float>(std::max(1, engine::Screen::Width()));
    engine::SafeInsets safe = engine::Screen::Safe();
    return CANVAS_WIDTH * static_cast<float>(engine::Screen::Height() - safe.top - safe.bottom) / w;
}

struct Builder {
    PlayScreens out;
    ScreenLayout layout;
    float height = 1280;

    float BarBottom() const { return layout.reservedBottom; }
    float RowCenter() const { return BarBottom() + BAR_HEIGHT + ROW_GAP + ROW_HEIGHT * 0.5f; }
    float RowTop() const { return BarBottom() + BAR_HEIGHT + ROW_GAP + ROW_HEIGHT + ROW_GAP; }
    float BarTop() const { return BarBottom() + BAR_HEIGHT + ROW_GAP; }

    // Where a window `windowHeight` tall goes: centred in its band below the HUD, shrunk as a
    // whole when the band is short; on a screen too short to keep `minScale` it may cover the
    // HUD (and still shrinks if it must).
    WindowPose Fit(float windowHeight, Band band, float minScale = MIN_PANEL_SCALE) const {
        float lo = band == Band::AboveRow ? RowTop() : band == Band::Screen ? MARGIN : BarTop();
        float hi = band == Band::Screen ? height - MARGIN : height - HUD_HEIGHT;
        if ((hi - lo - RIBBON) / windowHeight < minScale) hi = height - MARGIN;
        return {windowHeight, (lo + hi - RIBBON) * 0.5f,
                std::min(1.0f, (hi - lo - RIBBON) / windowHeight)};
    }

    engine::Image& PanelWindow(GameObject& parent, std::string name, Vec2 size, std::string title,
                               engine::Text** titleLabel = nullptr, Band band = Band::AboveRow) {
        engine::Image& w = UiKit::Window(parent, std::move(name), {{0.5f, 0}, {0, 0}, size},
                                         std::move(title), titleLabel);
        w.rectTransform().SetPivot({0.5f, 0.5f});
        Fit(size.y, band).ApplyTo(w.rectTransform());
        return w;
    }

    // A hidden full-screen panel that dims the game behind it and holds one titled window.
    struct DimmedPanel {
        GameObject& panel;
        engine::Image& window;
    };
    DimmedPanel DimmedWindow(GameObject& canvas, std::string panelName, Vec2 size,
                             std::string title, Band band, engine::Text** titleLabel = nullptr) {
        GameObject& panel = Group(canvas, std::move(panelName), false);
        UiKit::Dim(panel);
        engine::Image& w = PanelWindow(panel, "Window", size, std::move(title), titleLabel, band);
        return {panel, w};
    }

    // A dimmed window as the screens file lays it out: its size, title and band, and the items
    // in it (which the caller then finds by name).
    DimmedPanel FileWindow(GameObject& canvas, const std::string& panelName,
                           engine::Text** titleLabel = nullptr,
                           const ScreenFile::Values& values = {},
                           const std::vector<std::string_view>& boundByCode = {}) {
        SceneJson::Reader r = ScreenFile::Screen(panelName);
        Vec2 size{500, 300};
        std::string title, band = "screen";
        r.Read("size", size);
        r.Read("title", title);
        r.Read("band", band);
        Band b = band == "aboveRow"   ? Band::AboveRow
                 : band == "aboveBar" ? Band::AboveBar
                                      : Band::Screen;
        if (band != "aboveRow" && band != "aboveBar" && band != "screen")
            r.Problem("band", "expected \"aboveRow\", \"aboveBar\" or \"screen\"");
        DimmedPanel d = DimmedWindow(canvas, panelName, size, std::move(title), b, titleLabel);
        ScreenFile::BuildItems(d.window.gameObject(), r, values, boundByCode);
        return d;
    }

    void CoinCounter(GameObject& canvas) {
        ScreenFile::BuildItems(canvas, ScreenFile::Screen("coinCounter"));
        out.imageCoin = &Need(canvas, "imageCoin");
        out.textCoin = &Need<engine::Text>(canvas, "CoinCounter/textCoin");
    }

    void PlayHud(GameObject& canvas) {
        // The level progress ("current level" disc, bar, "next level" disc), the score between
        // the coin counter and the pause button, and the pause button.
        ScreenFile::BuildItems(canvas, ScreenFile::Screen("playHud"));
        out.sliderGameLevel = &Need(canvas, "sliderGameLevel");
        out.sliderLevel = &Need<engine::Slider>(canvas, "sliderGameLevel");
        out.textLevel = &Need<engine::Text>(canvas, "sliderGameLevel/textLevelDisc/textLevel");
        out.textNextLevel =
            &Need<engine::Text>(canvas, "sliderGameLevel/textNextLevelDisc/textNextLevel");
        out.textScore = &Need<engine::Text>(canvas, "textScore");
        out.buttonPause = &Need(canvas, "buttonPause");
    }

    void Menu(GameObject& canvas) {
        SceneJson::Reader r = ScreenFile::Screen("panelGameMenu");
        GameObject& menu = Group(canvas, "panelGameMenu", true);
        // Room for the free-coin row between the best score and the play row, where it fits.
        float logoTop = std::max(RowTop() + 250 + EXTRAS_ROW, height - 170.0f);
        logoTop = std::min(logoTop, height - 120);
        // Without that room the small buttons stand at the sides, beside a narrower logo.
        bool rowFits = logoTop - 250 - RowTop() >= EXTRAS_ROW;
        Vec2 withRow{540, 180}, beside{420, 140};
        r.Read("logoWithRow", withRow);
        r.Read("logoBeside", beside);
        Vec2 logoSize = rowFits ? withRow : beside;
        // The timed gift (or its countdown in its place), the coin video, rating and sharing.
        ExtrasPlaces at = PlaceExtras(logoTop - 250);
        ScreenFile::BuildItems(menu, r,
                               {{"logoTop", logoTop},
                                {"logoWidth", logoSize.x},
                                {"logoHeight", logoSize.y},
                                {"rowCenter", RowCenter()},
                                {"giftX", at.gift.x},
                                {"giftY", at.gift.y},
                                {"videoX", at.video.x},
                                {"videoY", at.video.y},
                                {"rateX", at.rate.x},
                                {"rateY", at.rate.y},
                                {"shareX", at.share.x},
                                {"shareY", at.share.y}});
        out.textBestScoreMenu = &Need<engine::Text>(menu, "BestScore/textBestScoreMenu");
        out.panelGameMenu = &menu;
        out.buttonReward = &Need(menu, "buttonReward");
        out.imageRewardHide = &Need(menu, "imageRewardHide");
        out.textTimeReward = &Need<engine::Text>(menu, "imageRewardHide/textTimeReward");
        // On the canvas itself: flying coins still leave from there once the menu is hidden.
        auto point = [&](const char* name, Vec2 centre) -> engine::Ref<GameObject> {
            return &engine::UI::CreateObject(canvas, name, {{0, 0}, centre, {0, 0}});
        };
        out.positionGeneratorCoinHopQua = point("positionGeneratorCoinHopQua", at.gift);
        out.positionGeneratorCoinBaseVideo = point("positionGeneratorCoinBaseVideo", at.video);
    }

    // Where the menu's four small buttons go: centres in canvas units from the bottom left.
    struct ExtrasPlaces {
        Vec2 gift, video, rate, share;
    };

    // A row in the band between the play row and the best score when it is tall enough, else
    // two columns at the sides under the top row (short screens).
    ExtrasPlaces PlaceExtras(float bandTop) const {
        float half = SIDE_BUTTON * 0.5f;
        if (bandTop - RowTop() >= EXTRAS_ROW) {
            float y = RowTop() + (bandTop - RowTop() + TIMER_ROOM) * 0.5f;
            float c = CANVAS_WIDTH * 0.5f, step = SIDE_BUTTON + 2 * SIDE_GAP;
            return {{c - 1.5f * step, y},
                    {c - 0.5f * step, y},
                    {c + 0.5f * step, y},
                    {c + 1.5f * step, y}};
        }
        float top = height - HUD_TOP - HUD_ROW - SIDE_GAP - half;
        float next = SIDE_BUTTON + SIDE_GAP;
        float left = MARGIN + half, right = CANVAS_WIDTH - MARGIN - half;
        return {{right, top}, {right, top - next - TIMER_ROOM}, {left, top}, {left, top - next}};
    }

    void MenuButtons(GameObject& canvas) {
        GameObject& group = Group(canvas, "imageButtonMenu", true);
        ScreenFile::BuildItems(group, ScreenFile::Screen("imageButtonMenu"),
                               {{"rowCenter", RowCenter()}});
        GameObject& shop = Need(group, "buttonShop");
        // The session reads the notice dot as the shop button's first child.
        engine::UI::BringToFront(Need(shop, "Icon"));
        out.imageButtonMenu = &group;
        out.buttonShop = &shop;
    }

    // The upgrade bar: the fire-rate and damage cards, each with its value, its price and its
    // detail above it (hanging from the card's lower edge over the car's strip: it covers
    // neither the menu's buttons nor the level-clear and game-over windows above the bar), the
    // glow behind the fire-rate card and the first-upgrade hint.
    void UpgradeBar(GameObject& canvas) {
        SceneJson::Reader r = ScreenFile::Screen("Upgrade");
        ScreenFile::Values values{{"barBottom", BarBottom()}, {"barHeight", BAR_HEIGHT}};
        GameObject& bar =
            engine::UI::CreateObject(canvas, "Upgrade", ScreenFile::ReadPlacement(r, values));
        ScreenFile::BuildItems(bar, r, values);
        // Glows when the refused MENU asks for the fire-rate card.
        GameObject& glow = Need(bar, "FireRateGlow");
        glow.AddComponent<UiMotion::Glow>();
        out.fireRateGlow = &glow;
        struct Kind {
            const char* name;
            PriceTag::Of of;
            engine::Ref<engine::Text>& value;
            engine::Ref<engine::Text>& price;
            engine::Ref<GameObject>& detail;
            engine::Ref<GameObject>& pill;
        };
        for (const Kind& k :
             {Kind{"Speed", PriceTag::Of::UpgradeSpeed, out.textParamUpgradeSpeed,
                   out.textCoinUpgradeSpeed, out.imageUpgradeSpeed, out.priceUpgradeSpeed},
              Kind{"Damage", PriceTag::Of::UpgradeDamage, out.textParamUpgradeDamage,
                   out.textCoinUpgradeDamage, out.imageUpgradeDamage, out.priceUpgradeDamage}}) {
            std::string n(k.name);
            GameObject& card = Need(bar, "buttonUpgrade" + n);
            GameObject& pill = Need(card, "Price");
            pill.AddComponent<PriceTag>().of = k.of;
            pill.AddComponent<UiMotion::Shake>();
            GameObject& detail = Need(bar, "imageUpgrade" + n);
            Need(detail, "buttonBuy" + n).AddComponent<PriceTag>().of = k.of;
            k.value = &Need<engine::Text>(card, "textParamUpgrade" + n);
            k.price = &Need<engine::Text>(pill, "textCoinUpgrade" + n);
            k.pill = &pill;
            k.detail = &detail;
        }
        // The first-upgrade hint points at the fire-rate button and lets touches through; the
        // fingertip (the sprite's pivot) rests on the button's lower right, and the way out in
        // words stands under the bar (the refused MENU says nothing else: the card opens
        // whatever the balance).
        GameObject& hand = Need(bar, "panelHand");
        // It insists along its pointing direction (up and to the left).
        Need(hand, "Hand").AddComponent<UiMotion::Bounce>().offset = {-22, 30};
        Need(hand, "Caption").AddComponent<UiMotion::Shake>();
        out.panelHand = &hand;
        out.Upgrade = &bar;
    }

    // A window that arrives with a little ceremony: it pops in and fades up, and sparkles
    // twinkle around its title ribbon.
    void Celebrate(engine::Image& window) {
        window.gameObject().AddComponent<UiMotion::PopIn>();
        GameObject& ribbon = *window.gameObject().Find("Header");
        GameObject& stars = engine::UI::CreateObject(ribbon, "Sparkles");
        stars.GetComponent<engine::RectTransform>()->Stretch();
        const Vec2 places[] = {{-0.06f, 0.85f}, {1.05f, 0.8f}, {0.12f, 1.15f}, {0.9f, 1.18f}};
        const float sizes[] = {62, 54, 40, 44};
        for (size_t i = 0; i < 4; ++i)
            UiKit::Picture(stars, "Sparkle" + std::to_string(i + 1), "ui/sparkle",
                           {places[i], {0, 0}, {sizes[i], sizes[i]}});
        stars.AddComponent<UiMotion::Sparkle>();
    }

    // The first round's hint: "HOLD AND DRAG" above the car, a hand sliding along its path.
    void DragHintPanel(GameObject& canvas) {
        GameObject& root = engine::UI::CreateObject(canvas, "DragHint");
        root.GetComponent<engine::RectTransform>()->Stretch();
        // The fingertip on the path, at the car's middle; the hand hangs below it and stays on
        // screen.
        float pathY = std::max(150.0f, layout.reservedBottom * 0.45f);
        ScreenFile::BuildItems(root, ScreenFile::Screen("DragHint"),
                               {{"reservedBottom", layout.reservedBottom}, {"pathY", pathY}});
        GameObject& hint = Need(root, "holdAndDragHint");
        auto& dh = root.AddComponent<DragHint>();
        dh.hint = &hint;
        dh.hand = &Need(hint, "Hand");
        out.dragHint = &hint;
    }

    void LevelClear(GameObject& canvas) {
        engine::Text* title = nullptr;
        auto [panel, w] = FileWindow(canvas, "panelComplete", &title);
        Celebrate(w);
        out.panelComplete = &panel;
        out.textLevelComplete = title;
        out.textScoreComplete = &Need<engine::Text>(w.gameObject(), "textScoreComplete");
    }

    void ContinueOffer(GameObject& canvas) {
        SceneJson::Reader r = ScreenFile::Screen("panelGameOver2");
        float belowCentre = 384, aboveCentre = 240, aboveCar = 110;
        r.Read("belowCentre", belowCentre);
        r.Read("aboveCentre", aboveCentre);
        r.Read("aboveCar", aboveCar);
        GameObject& panel = Group(canvas, "panelGameOver2", false);
        UiKit::Dim(panel);
        // Everything of the offer stands clear above the car, where the ball that ended the
        // round is shown; the top may reach into the dimmed HUD on short screens.
        float lowest = layout.reservedBottom + aboveCar + belowCentre;
        float cy = std::max(std::min(height * 0.5f, height - HUD_HEIGHT - aboveCentre), lowest);
        ScreenFile::BuildItems(panel, r, {{"centre", cy}});
        // Over the dim, where it stands: the ball that touched the car, in a red ring. Its
        // picture is the ball's own sprite, set while it marks one.
        auto& cm = Need(panel, "Culprit").AddComponent<CulpritMarker>();
        cm.ball = &Need<engine::Image>(panel, "Culprit/Ball");
        cm.ring = &Need<engine::Image>(panel, "Culprit/Ring");
        cm.number = &Need<engine::Text>(panel, "Culprit/Number");
        engine::Image& ring = Need<engine::Image>(panel, "imageDelayGameOver2");
        ring.type = engine::Image::Type::Filled;
        ring.fillMethod = engine::Image::FillMethod::Radial360;
        ring.fillAmount = 1;
        // The marked ball stays in sight above everything of the offer (it catches no touches).
        engine::UI::BringToFront(Need(panel, "Culprit"));
        out.panelGameOver2 = &panel;
        out.textDelayGameOver2 = &Need<engine::Text>(panel, "RingCenter/textDelayGameOver2");
        out.imageDelayGameOver2 = &ring;
    }

    void GameOverPanel(GameObject& canvas) {
        // Below the level bar, which stays shown behind the panel; compact without the row.
        auto [panel, w] = FileWindow(canvas, "panelGameOver");
        GameObject& win = w.gameObject();
        SceneJson::Reader r = ScreenFile::Screen("panelGameOver");
        float compact = w.rectTransform().sizeDelta().y, coinVideo = 124, rowHeight = 180;
        r.Read("coinVideoRoom", coinVideo);
        SceneJson::Reader rowPlace = r.Child("otherApps");
        rowPlace.Read("height", rowHeight);
        engine::Button& coins = Need<engine::Button>(win, "buttonCoinVideo");
        auto& offer = win.AddComponent<CoinVideoOffer>();
        offer.button = &coins.gameObject();
        offer.label = &Need<engine::Text>(coins.gameObject(), "Label");
        offer.label->shrinkToFit = true;
        // The other-games row, between the coin video and the bottom buttons.
        engine::Placement rowAt = ScreenFile::ReadPlacement(rowPlace);
        rowAt.size = {OTHER_APPS_ROW_WIDTH, rowHeight};
        OtherAppsRow apps = BuildOtherAppsRow(win, rowAt);
        auto& fit = apps.ScrowviewOtherApp->AddComponent<FitWindowToRow>();
        fit.window = &w.rectTransform();
        fit.compact = Fit(compact, Band::AboveBar);
        // With the row the window rather shrinks than covers the level bar and coin counter.
        fit.tall = Fit(compact + rowHeight, Band::AboveBar, MIN_ROW_PANEL_SCALE);
        // Without the coin video the row and the bottom buttons close up under the best score.
        fit.bare[0] = Fit(compact - coinVideo, Band::AboveBar);
        fit.bare[1] = Fit(compact - coinVideo + rowHeight, Band::AboveBar, MIN_ROW_PANEL_SCALE);
        engine::Ref<FitWindowToRow> refit(&fit);
        offer.onShown = [refit](bool shown) {
            if (auto* f = refit.Get()) f->SetButtonShown(shown);
        };
        out.ScrowviewOtherApp = apps.ScrowviewOtherApp;
        out.GeneratorOtherApp = apps.GeneratorOtherApp;
        out.panelGameOver = &panel;
        out.textPercentScoreOver = &Need<engine::Text>(win, "textPercentScoreOver");
        out.textScoreOver = &Need<engine::Text>(win, "textScoreOver");
        out.textBestScoreOver = &Need<engine::Text>(win, "textBestScoreOver");
    }

    void NewBest(GameObject& canvas) {
        auto [panel, w] = FileWindow(canvas, "panelBestScore");
        Celebrate(w);
        out.panelBestScore = &panel;
        out.textBestScore_BestScore =
            &Need<engine::Text>(w.gameObject(), "textBestScore_BestScore");
    }

    // One card: the car's picture and name, and a lock while the car is not owned.
    engine::Button& Card(GameObject& content, const SceneJson::Reader& r, const ShopCard& c,
                         size_t i) {
        Vec2 size{250, 330};
        float spacing = 210;
        r.Read("size", size);
        r.Read("spacing", spacing);
        engine::Button& card = engine::UI::CreateButton(
            content, "card" + std::to_string(i + 1), "GoToButton", GameContent::Ui("ui/card"),
            {{0.5f, 0.5f}, {spacing * static_cast<float>(i), 0}, size});
        card.pressedColor = engine::Color::White();
        GameObject& face = card.gameObject();
        ScreenFile::BuildItems(face, r);
        Need<engine::Image>(face, "Car").sprite = GameContent::Ui(c.preview);
        Need<engine::Text>(face, "Name").text = c.name;
        auto& ic =
            face.AddComponent<ImageCar>(PrefKeys::ImageCarKey(static_cast<int>(i) + 1), c.car);
        ic.imageLock = &Need(face, "Lock");
        ic.ShowLock();
        return card;
    }

    void Shop(GameObject& canvas, const std::vector<ShopCard>& cars) {
        auto [panel, w] = FileWindow(canvas, "panelShop");
        GameObject& win = w.gameObject();
        SceneJson::Reader r = ScreenFile::Screen("panelShop");
        engine::DragStrip& strip = engine::UI::CreateDragStrip(
            win, "Scrollview", ScreenFile::ReadPlacement(r.Child("strip")));
        strip.gameObject().AddComponent<engine::RectMask>();
        Scrollview& view = Scrollview::OnStrip(strip, 8);
        engine::Ref<Scrollview> carousel(&view);
        SceneJson::Reader card = r.Child("card");
        for (size_t i = 0; i < cars.size(); ++i)
            view.AddCard(Card(strip.content->gameObject(), card, cars[i], i));
        // The arrows flank the play / buy button, clear of the cards.
        ScreenFile::BuildItems(win, r, {}, {"GoToButton"}, "controls");
        BindGoTo(Need<engine::Button>(win, "buttonPrevious"), carousel,
                 [](const Scrollview& v) { return v.minButtonNum - 1; });
        BindGoTo(Need<engine::Button>(win, "buttonNext"), carousel,
                 [](const Scrollview& v) { return v.minButtonNum + 1; });
        // The price is the button's first label: the session writes it there.
        GameObject& buy = Need(win, "buttonBuyCoin");
        GameObject& priceLabel = Need(buy, "Label");
        Need<engine::Text>(buy, "Label").font = GameContent::NumberFont();
        priceLabel.AddComponent<UiMotion::Shake>();
        buy.AddComponent<PriceTag>().of = PriceTag::Of::Car;
        buy.SetActive(false);
        out.panelShop = &panel;
        out.scrollview = carousel;
        out.buttonPlay = &Need(win, "buttonPlay");
        out.buttonBuyCoin = &buy;
    }

    void RatePanel(GameObject& canvas) {
        auto [panel, w] = FileWindow(canvas, "panelRate");
        out.panelRate = &panel;
        out.textRate = &Need<engine::Text>(w.gameObject(), "textRate");
    }

    void Pause(GameObject& canvas) { out.panelPause = &FileWindow(canvas, "panelPause").panel; }

    void Settings(GameObject& canvas) {
        auto [panel, w] = FileWindow(canvas, "panelSettings");
        out.sliderMusic = &Need<engine::Slider>(w.gameObject(), "sliderMusic");
        out.sliderEffect = &Need<engine::Slider>(w.gameObject(), "sliderEffect");
        out.panelSettings = &panel;
    }
};

}  // namespace

PlayScreens BuildPlayScreens(engine::World& world, const ScreenLayout& layout,
                             const std::vector<ShopCard>& cars) {
    Builder b;
    b.layout = layout;
    b.height = CanvasHeight();
    engine::Canvas& canvas = engine::UI::CreateCanvas(world, "Canvas", CANVAS_WIDTH);
    GameObject& root = canvas.gameObject();
    b.out.canvas = &root;
    // Drawing order is sibling order: later screens lie on top of earlier ones.
    b.Menu(root);
    b.PlayHud(root);
    b.DragHintPanel(root);
    b.LevelClear(root);
    b.GameOverPanel(root);
    b.CoinCounter(root);
    b.MenuButtons(root);
    b.UpgradeBar(root);
    b.Shop(root, cars);
    // The balance stays readable over the shop (and below every later screen).
    engine::UI::BringToFront(Need(root, "CoinCounter"));
    engine::UI::BringToFront(*b.out.imageCoin);
    // Coins picked up in play fly over the field and the HUD, under every later panel.
    GameObject& flights = engine::UI::CreateObject(root, "CoinFlights");
    flights.GetComponent<engine::RectTransform>()->Stretch();
    flights.AddComponent<CoinFlights>().target = b.out.imageCoin;
    b.NewBest(root);
    b.RatePanel(root);
    b.ContinueOffer(root);
    b.Pause(root);
    b.Settings(root);
    auto& cues = root.AddComponent<RefusalCues>();
    cues.hand = Need(*b.out.panelHand, "Hand").GetComponent<UiMotion::Bounce>();
    cues.handCaption = Need(*b.out.panelHand, "Caption").GetComponent<UiMotion::Shake>();
    cues.fireRateGlow = b.out.fireRateGlow->GetComponent<UiMotion::Glow>();
    cues.speedPrice = b.out.priceUpgradeSpeed->GetComponent<UiMotion::Shake>();
    cues.damagePrice = b.out.priceUpgradeDamage->GetComponent<UiMotion::Shake>();
    cues.carPrice = Need(*b.out.buttonBuyCoin, "Label").GetComponent<UiMotion::Shake>();
    DialogManager& dialogs = BuildServerDialogs(root, CANVAS_WIDTH);
    b.out.dialogAds = dialogs.dialogAds;
    b.out.dialogPBM = dialogs.dialogPBM;
    return b.out;
}

engine::Template MakeImageCoinTemplate(float speed) {
    return {"ImageCoin", [speed](GameObject& root) {
                root.AddComponent<engine::RectTransform>().Place({0.5f, 0.5f}, {0, 0},
                                                                 {COIN_ICON, COIN_ICON});
                auto& picture = root.AddComponent<engine::Image>(GameContent::Ui("ui/icon_coin"));
                picture.raycastTarget = false;
                root.AddComponent<ImageCoin>().speed = speed;
            }};
}

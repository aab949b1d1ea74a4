/*
 * Builds small widget trees on one canvas, feeds finger 0 to Input, runs engine frames and checks
 * the clicks, callbacks and positions that come out. Input changes and layout changes take effect
 * in a frame, so the order is: set up, Frame, touch, Frame, check. Widgets are placed in canvas
 * units, while touches and world positions are in screen pixels with y growing upwards; Px
 * converts between them. The first tests follow touches to the widgets, the later ones check where
 * layout puts objects as the tree, the screen or its safe area changes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DragStrip.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace {

// A 540 × 960 screen with a 720-unit canvas: one canvas unit is 0.75 pixels.
class UiTest : public ::testing::Test {
  protected:
    // Screen is set through static calls and so outlives a test, while the fixture is built anew.
    // Some tests leave another size behind, and Px only holds for this one, so it is set before
    // the canvas is made.
    void SetUp() override {
        Screen::SetSize(540, 960);
        canvas = &UI::CreateCanvas(engine.world());
        root = &canvas->gameObject();
    }
    void Frame() { engine.Frame(1.0 / 60); }
    // Canvas units from the screen centre → screen pixels.
    static Vec2 Px(float x, float y) { return {270 + x * 0.75f, 480 + y * 0.75f}; }
    // Press and release get a frame each, so the UI sees the finger down before it sees it go up.
    void Tap(Vec2 at) {
        Input::FingerDown(0, at);
        Frame();
        Input::FingerUp(0, at);
        Frame();
    }
    // Moves in equal steps, a frame for each: 150 units in 5 steps is 30 units a frame. The last
    // step already reaches `to`, so the release adds no further movement.
    void Drag(Vec2 from, Vec2 to, int steps) {
        Input::FingerDown(0, from);
        Frame();
        for (int i = 1; i <= steps; ++i) {
            Input::FingerMove(
                0, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            Frame();
        }
        Input::FingerUp(0, to);
        Frame();
    }
    // The listener keeps the `clicks` pointer, so the counter must outlive the last frame or tap
    // that can reach the button. `op` is also the string that Controls::Tap finds the button by.
    Button& MakeButton(GameObject& parent, const std::string& op, Placement p, int* clicks) {
        Button& b = UI::CreateButton(parent, op, op, nullptr, p, "label");
        b.onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }

    Engine engine;
    // Both point into the world of `engine` and are set in SetUp; the fixture does not own them.
    Canvas* canvas = nullptr;
    GameObject* root = nullptr;
};

TEST_F(UiTest, ButtonClicksOnlyOnReleaseInsideAfterPressInside) {
    int clicks = 0;
    // A Placement is anchor, offset, size: this button is centred and covers x from -100 to 100
    // and y from -50 to 50 in canvas units.
    Button& b = MakeButton(*root, "StarGame", {{0.5f, 0.5f}, {0, 0}, {200, 100}}, &clicks);
    Frame();

    Input::FingerDown(0, Px(0, 0));
    Frame();
    EXPECT_TRUE(b.pressed());
    EXPECT_TRUE(UI::IsPointerOverControl());
    EXPECT_EQ(clicks, 0) << "no click on press";
    Input::FingerUp(0, Px(0, 0));
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b.pressed());

    // Pressed inside, released outside: no click.
    Input::FingerDown(0, Px(0, 0));
    Frame();
    Input::FingerMove(0, Px(300, 300));
    Frame();
    Input::FingerUp(0, Px(300, 300));
    Frame();
    EXPECT_EQ(clicks, 1);

    // Pressed on the field, released on the button: no click, and the touch is the game's.
    Input::FingerDown(0, Px(0, -400));
    Frame();
    EXPECT_FALSE(UI::IsPointerOverControl());
    Input::FingerMove(0, Px(0, 0));
    Frame();
    EXPECT_FALSE(UI::IsPointerOverControl()) << "a field touch stays the game's over a control";
    Input::FingerUp(0, Px(0, 0));
    Frame();
    EXPECT_EQ(clicks, 1);

    // The same tap clicked at the start of the test, so an unchanged count can only come from the
    // flag.
    b.interactable = false;
    Tap(Px(0, 0));
    EXPECT_EQ(clicks, 1) << "not interactable";
}

TEST_F(UiTest, TopmostShownTargetGetsThePressAndBlockingPanelsBlock) {
    int below = 0, above = 0, inPanel = 0;
    // In x this one covers -100 to 100 and the next -50 to 150, so -80 hits only the first and 20
    // lies on both.
    MakeButton(*root, "below", {{0.5f, 0.5f}, {0, 0}, {200, 100}}, &below);
    MakeButton(*root, "above", {{0.5f, 0.5f}, {50, 0}, {200, 100}},
               &above);  // later sibling: on top
    // The new buttons get their screen positions in the frame's layout, so it has to run before
    // the first touch.
    Frame();
    Tap(Px(-80, 0));  // only the lower one there
    Tap(Px(20, 0));   // both: the upper one wins
    EXPECT_EQ(below, 1);
    EXPECT_EQ(above, 1);

    // The panel is made after both buttons and so lies over them. Its own button is its child and
    // lies over the panel, which is why that one still gets its tap.
    Image& panel = UI::CreatePanel(*root, "panel", Color(0, 0, 0, 0.5f));
    MakeButton(panel.gameObject(), "inPanel", {{0.5f, 0.5f}, {0, 300}, {200, 100}}, &inPanel);
    Frame();
    Tap(Px(20, 0));
    Tap(Px(0, 300));
    EXPECT_EQ(above, 1) << "the full-screen panel blocks what is below";
    EXPECT_EQ(inPanel, 1);

    panel.gameObject().SetActive(false);
    Frame();
    Tap(Px(20, 0));
    EXPECT_EQ(above, 2) << "a hidden panel blocks nothing";
    // Hiding the panel hides its subtree too: the button that took the tap at this point is no
    // longer a target, and nothing else lies here.
    EXPECT_EQ(UI::Raycast(Px(0, 300)), nullptr);
}

TEST_F(UiTest, DragStripReportsBeginDragEndAndMovesItsContent) {
    DragStrip& strip = UI::CreateDragStrip(*root, "strip", {{0.5f, 0.5f}, {0, 0}, {720, 300}});
    int card = 0;
    MakeButton(strip.content->gameObject(), "card", {{0.5f, 0.5f}, {0, 0}, {200, 200}}, &card);
    std::vector<std::string> log;
    float moved = 0;
    strip.onBeginDrag.AddListener([&] { log.push_back("begin"); });
    // `dx` is the movement since the last report, so the sum has to match the finger's whole way,
    // including the part before the drag was recognised. In pixels it would be -112.5 instead of
    // -150.
    strip.onDrag.AddListener([&](float dx) { moved += dx; });
    strip.onEndDrag.AddListener([&] { log.push_back("end"); });
    Frame();

    Drag(Px(0, 0), Px(-150, 0), 5);  // starts on the card: the strip takes the drag
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "end"}));
    EXPECT_NEAR(moved, -150, 0.01f) << "canvas units, all of the finger's way";
    EXPECT_NEAR(strip.content->anchoredPosition().x, -150, 0.01f);
    EXPECT_EQ(card, 0) << "a drag is not a click";
    EXPECT_FALSE(strip.dragging());

    // A movement below the threshold is still a click on the card.
    Vec2 at =
        strip.content->gameObject().children()[0]->GetComponent<RectTransform>()->WorldCenter();
    // The drag has carried the card along with the content, so its centre is read back instead of
    // assumed to be at Px(0, 0).
    Input::FingerDown(0, at);
    Frame();
    // `at` is in pixels, so this is a move of 2 pixels, about 2.67 canvas units.
    Input::FingerMove(0, at + Vec2{2, 0});
    Frame();
    Input::FingerUp(0, at + Vec2{2, 0});
    Frame();
    EXPECT_EQ(card, 1);
    // Still the two entries of the first drag: the small movement began no new one.
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(UiTest, SliderFollowsPressAndDragWhenInteractable) {
    // The slider covers x from -200 to 200, so a press at -100 gives 100 / 400 = 0.25, and 300
    // lies past the end and is held at 1.
    Slider& s = UI::CreateSlider(*root, "volume", {{0.5f, 0.5f}, {0, 0}, {400, 40}}, nullptr,
                                 nullptr, Sprites::White());
    std::vector<float> changes;
    s.onValueChanged.AddListener([&](float v) { changes.push_back(v); });
    Frame();
    Input::FingerDown(0, Px(-100, 0));  // a quarter of the way
    Frame();
    EXPECT_NEAR(s.value(), 0.25f, 1e-3f);
    Input::FingerMove(0, Px(300, 0));  // beyond the right end
    Frame();
    Input::FingerUp(0, Px(300, 0));
    Frame();
    EXPECT_FLOAT_EQ(s.value(), 1);
    // One change for the press and one for the move. The release is at the same point and must not
    // report the value again.
    ASSERT_EQ(changes.size(), 2u);
    // Lets the layout place the handle for the new value before its world position is read.
    Frame();
    EXPECT_FLOAT_EQ(s.fillRect->anchorMax().x, 1);
    EXPECT_NEAR(s.handleRect->WorldCenter().x, Px(200, 0).x, 0.01f) << "the knob sits at the value";

    Slider& bar = UI::CreateSlider(*root, "progress", {{0.5f, 0.5f}, {0, 200}, {400, 40}}, nullptr,
                                   nullptr, nullptr, false);
    // If the bar took touches, the tap at -150 would set it to 50 / 400 = 0.125, so 0.5 shows that
    // it was ignored.
    bar.SetValue(0.5f);
    Tap(Px(-150, 200));
    EXPECT_FLOAT_EQ(bar.value(), 0.5f) << "a display bar ignores touches";
    EXPECT_FALSE(UI::IsPointerOverControl(Px(-150, 200))) << "and lets them through to the game";
}

TEST_F(UiTest, TapHandlerClicksOnlyShownUncoveredControls) {
    int a = 0, b = 0, c = 0;
    // Two buttons share one name on purpose: the index tells them apart, here in the order they
    // were made.
    Button& first = MakeButton(*root, "Buy", {{0.5f, 0.5f}, {-200, 0}, {150, 80}}, &a);
    Button& second = MakeButton(*root, "Buy", {{0.5f, 0.5f}, {200, 0}, {150, 80}}, &b);
    Button& hiddenOne = MakeButton(*root, "Hidden", {{0.5f, 0.5f}, {0, -300}, {150, 80}}, &c);
    hiddenOne.gameObject().SetActive(false);
    Frame();

    struct Case {
        const char* op;
        int index;
        bool clicked;
        const char* reason;
    };
    // With two shown "Buy" buttons, index 2 is absent. "Hidden" exists but is inactive, and so
    // gets a reason of its own.
    for (const Case& k :
         {Case{"Buy", 1, true, ""}, Case{"Buy", 0, true, ""}, Case{"Buy", 2, false, "absent"},
          Case{"Nothing", 0, false, "absent"}, Case{"Hidden", 0, false, "hidden"}}) {
        TapResult r = Controls::Tap(k.op, k.index);
        EXPECT_EQ(r.clicked, k.clicked) << k.op << " " << k.index;
        EXPECT_EQ(r.reason, k.reason) << k.op << " " << k.index;
    }
    // No Frame runs between the taps and these checks: Controls::Tap has to deliver the click
    // before it returns.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);

    // A panel over the second button covers it; the first stays reachable.
    UI::CreateImage(*root, "cover", nullptr, {{0.5f, 0.5f}, {200, 0}, {300, 300}});
    // The cover spans x from 50 to 350, the second button 125 to 275 and the first -275 to -125.
    // No Frame has run since the cover was made, so Controls::Tap must take it into account by
    // itself.
    EXPECT_EQ(Controls::Tap("Buy", 1).reason, "covered");
    EXPECT_TRUE(Controls::Tap("Buy", 0).clicked);

    first.interactable = false;
    EXPECT_EQ(Controls::Tap("Buy", 0).reason, "disabled");
    second.gameObject().SetActive(false);
    // An index past the shown buttons is "hidden" while an inactive one of that name could account
    // for it, and "absent" otherwise, as index 2 was above.
    EXPECT_EQ(Controls::Tap("Buy", 1).reason, "hidden") << "only one shown Buy now";
    // One click from the table and one while the cover was up; the refused taps added none.
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
}

TEST_F(UiTest, ScrollPanelClipsItsContentForTouchesAndTaps) {
    ScrollPanel& panel = UI::CreateScrollPanel(*root, "list", {{0.5f, 0.5f}, {0, 0}, {400, 300}});
    int clicks[5] = {};
    // All five ask for the same place; the panel's stacking spreads them out. The view covers y
    // from -150 to 150, and item i starts at 150 - 110 * i, so item 3 would cover -180 to -280.
    for (int i = 0; i < 5; ++i)
        MakeButton(panel.content->gameObject(), "Onclick", {{0.5f, 0.5f}, {0, 0}, {300, 100}},
                   &clicks[i]);
    Frame();
    // Stacked from the top with 10 units between: items 0 and 1 fully inside, 3 and 4 outside.
    EXPECT_NEAR(panel.content->Size().y, 5 * 100 + 4 * 10, 0.01f);
    EXPECT_TRUE(Controls::Tap("Onclick", 0).clicked);
    EXPECT_EQ(Controls::Tap("Onclick", 4).reason, "hidden") << "clipped away";
    Tap(Px(0, -150 - 60));  // below the panel, where item 3 would be without clipping
    EXPECT_EQ(clicks[3], 0);

    // The finger goes 600 units but the content can only move 540 - 300 = 240. It starts on item
    // 2, so the panel also has to take the drag over from a button.
    Drag(Px(0, -100), Px(0, 500), 6);  // scroll up as far as it goes
    EXPECT_NEAR(panel.content->anchoredPosition().y, 540 - 300, 0.01f)
        << "the end stops at the bottom";
    // Moved up by 240, item 4 goes from -390..-290 to -150..-50 and is now fully inside the view.
    EXPECT_TRUE(Controls::Tap("Onclick", 4).clicked);
    EXPECT_EQ(clicks[0] + clicks[4], 2);
}

TEST_F(UiTest, AnchorsKeepBarsAtTheEdgesOnAnyAspectAndAdoptDirectMoves) {
    GameObject& top = UI::CreateObject(*root, "topBar");
    // With the anchors spread over the parent's full width, a size delta of 0 in x means exactly
    // that width. The pivot at the top makes the 100 units hang down from the edge.
    top.GetComponent<RectTransform>()->SetAnchorMin({0, 1});
    top.GetComponent<RectTransform>()->SetAnchorMax({1, 1});
    top.GetComponent<RectTransform>()->SetPivot({0.5f, 1});
    top.GetComponent<RectTransform>()->SetSizeDelta({0, 100});
    auto& bar = *top.GetComponent<RectTransform>();
    for (Vec2 screen : {Vec2{540, 960}, Vec2{1080, 2400}, Vec2{600, 800}}) {
        Screen::SetSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
        Frame();
        Vec2 corners[4];
        // Corner 0 is the lower left, 1 the upper left and 2 the upper right.
        bar.GetWorldCorners(corners);
        // The canvas is 720 units wide whatever the height, so the width alone sets the scale: 100
        // units are 75, 150 and about 83.3 pixels on these screens.
        float k = screen.x / 720;
        EXPECT_NEAR(corners[1].y, screen.y, 0.01f) << "touches the top";
        EXPECT_NEAR(corners[0].y, screen.y - 100 * k, 0.01f);
        EXPECT_NEAR(corners[2].x - corners[1].x, screen.x, 0.01f) << "spans the width";
    }
    Screen::SetSize(540, 960);
    Frame();
    // Moving the object's Transform (as a flying icon does) is taken into the layout.
    GameObject& icon = UI::CreateObject(*root, "icon", {{0.5f, 0.5f}, {0, 0}, {50, 50}});
    // A world position in pixels, set past the RectTransform. The layout must turn it into an
    // anchored offset, (100 - 270) / 0.75 or about -226.7, and not move the icon back.
    icon.transform().SetPosition({100, 200, 0});
    Frame();
    EXPECT_NEAR(icon.transform().Position().x, 100, 0.01f);
    EXPECT_NEAR(icon.GetComponent<RectTransform>()->anchoredPosition().x, (100 - 270) / 0.75f,
                0.01f);
}

// Where every object of the tree under `o` sits (world position), depth first.
void Placements(GameObject& o, std::vector<Vec3>& out) {
    // A parent goes in before its children, so two walks over an unchanged tree can be compared
    // index by index.
    out.push_back(o.transform().Position());
    for (GameObject* child : o.children()) Placements(*child, out);
}

TEST_F(UiTest, LayoutFollowsReportedChangesAndMatchesAFullLayout) {
    GameObject& panel = UI::CreateObject(*root, "panel", {{0.5f, 0.5f}, {0, 0}, {400, 300}});
    GameObject& fill = UI::CreateObject(panel, "fill");
    fill.GetComponent<RectTransform>()->Stretch(10, 10, 10, 10);
    GameObject& corner = UI::CreateObject(panel, "corner", {{1, 1}, {0, 0}, {20, 20}});
    ScrollPanel& list = UI::CreateScrollPanel(*root, "list", {{0.5f, 0}, {0, 200}, {300, 400}});
    std::vector<GameObject*> items;
    items.reserve(3);
    for (int i = 0; i < 3; ++i)
        items.push_back(&UI::CreateObject(list.content->gameObject(), "item",
                                          {{0.5f, 0.5f}, {0, 0}, {200, 50}}));
    GameObject& elsewhere = UI::CreateObject(*root, "elsewhere", {{0, 0}, {100, 100}, {10, 10}});
    Frame();
    auto& panelRt = *panel.GetComponent<RectTransform>();
    auto itemY = [&](int i) { return items[static_cast<size_t>(i)]->transform().Position().y; };
    // Positive because y grows upwards and item 0 is on top. Later cases reuse this distance for
    // items 50 units high.
    float step = itemY(0) - itemY(1);
    EXPECT_NEAR(step, (50 + 10) * 0.75f, 0.01f);

    // Each change, then the frame's layout: it must leave what a full layout of every canvas
    // would, and lay out nothing more once done.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> check;
    };
    // The cases share one tree and run in order: each starts from what the ones before it left, so
    // moving or removing one changes the numbers expected later.
    std::vector<Case> cases = {
        {"a parent resized: its stretched child and a corner child follow",
         [&] {
             // The stretched child keeps its margins of 10, so it becomes 600 - 20 = 580 wide. The
             // corner child moves with the right edge, now 300 units from the centre.
             panelRt.SetSizeDelta({600, 300});
         },
         [&] {
             Vec2 c[4];
             fill.GetComponent<RectTransform>()->GetWorldCorners(c);
             EXPECT_NEAR(c[2].x - c[0].x, 580 * 0.75f, 0.01f);
             EXPECT_NEAR(corner.transform().Position().x, 270 + 300 * 0.75f, 0.01f);
         }},
        {"a pivot moved",
         [&] {
             // The panel's lower left corner now sits on the screen centre, so its 600 units run
             // to the right and its middle is 300 units from there.
             panelRt.SetPivot({0, 0});
         },
         [&] { EXPECT_NEAR(fill.transform().Position().x, 270 + 300 * 0.75f, 0.01f); }},
        {"a stacked child hidden: the ones below close the gap",
         [&] { items[0]->SetActive(false); },
         [&] { EXPECT_NEAR(itemY(2), itemY(1) - step, 0.01f); }},
        {"shown again", [&] { items[0]->SetActive(true); },
         [&] { EXPECT_NEAR(itemY(0), itemY(1) + step, 0.01f); }},
        {"a stacked child grows",
         [&] {
             // The check expects 90 + 10 units between the positions of items 1 and 2, so a
             // stacked item's position marks its top edge; between centres it would be 45 + 10 +
             // 25 = 80.
             items[1]->GetComponent<RectTransform>()->SetSizeDelta({200, 90});
         },
         [&] { EXPECT_NEAR(itemY(1) - itemY(2), (90 + 10) * 0.75f, 0.01f); }},
        {"a stacked child moved out of the stack", [&] { items[0]->SetParent(&panel, false); },
         [&] { EXPECT_NEAR(list.content->Size().y, 90 + 10 + 50, 0.01f); }},
        {"a hidden subtree changed, then shown",
         [&] {
             // The resize comes while the panel is hidden, and a frame passes before it is shown.
             // The pending layout must survive that frame, or the corner would stay at the old
             // width.
             panel.SetActive(false);
             panelRt.SetSizeDelta({200, 300});
             Frame();  // hidden: not laid out
             panel.SetActive(true);
         },
         [&] { EXPECT_NEAR(corner.transform().Position().x, 270 + 200 * 0.75f, 0.01f); }},
        {"the screen resized", [&] { Screen::SetSize(1080, 1920); },
         [&] { EXPECT_NEAR(elsewhere.transform().Position().x, 100 * 1.5f, 0.01f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        Frame();
        c.check();
        std::vector<Vec3> after, full;
        Placements(*root, after);
        // Lays out everything again, whether reported as changed or not. A position that differs
        // from the frame's result means that a change was not passed on to that object.
        UI::LayoutAll();
        Placements(*root, full);
        ASSERT_EQ(after.size(), full.size());
        // Compared exactly, with no tolerance: both ways of laying out must arrive at the same
        // floats.
        for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], full[i]) << "object " << i;
        for (GameObject* o : {&panel, &fill, &corner, items[1]})
            EXPECT_FALSE(o->GetComponent<RectTransform>()->layoutPending());
    }
}

TEST_F(UiTest, AnObjectGoneBeforeTheNextLayoutLeavesNothingBehind) {
    // Queued, laid out by a whole-canvas layout meanwhile, then destroyed: the next layout must
    // not reach it (under the sanitizers a stale entry is a use after free).
    GameObject& gone = UI::CreateObject(*root, "gone", {{0.5f, 0.5f}, {0, 0}, {10, 10}});
    canvas->Layout();
    // Destroy and EndFrame are called by hand so that the object is gone before the next Frame
    // does its layout.
    engine.world().Destroy(gone);
    engine.world().EndFrame();
    // Gives the next layout something to do, so that it really goes through its queue.
    GameObject& kept = UI::CreateObject(*root, "kept", {{0, 0}, {0, 0}, {10, 10}});
    Frame();
    EXPECT_EQ(kept.transform().Position(), (Vec3{0, 0, 0}));
    EXPECT_FALSE(kept.GetComponent<RectTransform>()->layoutPending());
}

// A notch and a home bar: the tree keeps clear of both, at the same scale, and takes the whole
// screen back once they are gone.
TEST_F(UiTest, TheTreeKeepsToTheSafeArea) {
    // With a zero offset the bar's top edge, not its middle, is expected on the anchor, so all 100
    // units lie inside the safe area.
    GameObject& top = UI::CreateObject(*root, "topBar", {{0.5f, 1}, {0, 0}, {720, 100}});
    GameObject& bottom = UI::CreateObject(*root, "bottomBar", {{0.5f, 0}, {0, 0}, {720, 100}});
    // A dimmed panel's backdrop covers the whole screen; a backdrop inside a window does not.
    GameObject& panel = UI::CreateObject(*root, "panel");
    panel.GetComponent<RectTransform>()->Stretch();
    GameObject& dim = UI::CreatePanel(panel, "dim", Color::White(), true).gameObject();
    dim.GetComponent<RectTransform>()->bleed = true;
    GameObject& window = UI::CreateObject(panel, "window", {{0.5f, 0.5f}, {0, 0}, {400, 300}});
    GameObject& inWindow = UI::CreatePanel(window, "inWindow", Color::White(), true).gameObject();
    // The same flag as on `dim`, but the parent is a 400 by 300 window away from the screen edges,
    // so it must not grow.
    inWindow.GetComponent<RectTransform>()->bleed = true;
    Vec2 corners[4];
    struct Case {
        SafeInsets safe;
        float topEdge, bottomEdge, left, right;
    };
    // Insets are left, top, right, bottom in pixels: {44, 0, 30, 21} on a 390 wide screen leaves x
    // from 44 to 390 - 30 = 360. The last case has no insets and also clears Screen for later
    // tests.
    for (const Case& k : {Case{{0, 47, 0, 34}, 844 - 47, 34, 0, 390},
                          Case{{44, 0, 30, 21}, 844, 21, 44, 360}, Case{{}, 844, 0, 0, 390}}) {
        SCOPED_TRACE(std::to_string(k.safe.left) + "," + std::to_string(k.safe.top));
        Screen::SetSize(390, 844);
        Screen::SetSafe(k.safe);
        Frame();
        top.GetComponent<RectTransform>()->GetWorldCorners(corners);
        EXPECT_NEAR(corners[1].y, k.topEdge, 0.01f) << "under the notch";
        // The scale still comes from the full width of 390, not from the safe width: 100 units
        // stay about 54.2 pixels.
        EXPECT_NEAR(corners[1].y - corners[0].y, 100 * 390.0f / 720, 0.01f) << "same scale";
        bottom.GetComponent<RectTransform>()->GetWorldCorners(corners);
        EXPECT_NEAR(corners[0].y, k.bottomEdge, 0.01f) << "above the home bar";
        // With side insets the 720-unit bar is wider than the safe area, so its middle is checked
        // and not its edges: (44 + 360) / 2 = 202.
        float mid = (k.left + k.right) / 2;
        EXPECT_NEAR((corners[0].x + corners[2].x) / 2, mid, 0.01f) << "centred in the safe width";
        dim.GetComponent<RectTransform>()->GetWorldCorners(corners);
        EXPECT_NEAR(corners[0].x, 0, 0.01f) << "the backdrop reaches every edge";
        EXPECT_NEAR(corners[0].y, 0, 0.01f);
        EXPECT_NEAR(corners[2].x, 390, 0.01f);
        EXPECT_NEAR(corners[2].y, 844, 0.01f);
        inWindow.GetComponent<RectTransform>()->GetWorldCorners(corners);
        EXPECT_NEAR(corners[2].x - corners[0].x, 400 * 390.0f / 720, 0.01f) << "stays the window's";
        EXPECT_NEAR(corners[2].y - corners[0].y, 300 * 390.0f / 720, 0.01f);
    }
    Screen::SetSize(540, 960);
    Frame();
}

}  // namespace

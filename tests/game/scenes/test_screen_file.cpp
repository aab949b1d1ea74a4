/*
 * Tests how ScreenFile builds interface objects from JSON and how ScreenOperations ties buttons to
 * actions. ScreenFileTest feeds small hand-written screens to BuildItems on a bare canvas, then
 * finds the results by path through ScreenFile::Need and inspects their components and the log.
 * ShippedScreens instead opens the real play scene and compares its buttons with the operation
 * tables.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/scenes/GameContent.h"
#include "game/scenes/ScreenFile.h"
#include "game/scenes/ScreenOperations.h"
#include "tests/game/scenes/SceneFixture.h"

namespace {

using engine::GameObject;
using nlohmann::json;

// A canvas of its own with the shipped assets (the kit's sprites and fonts).
class ScreenFileTest : public ::testing::Test {
  protected:
    // The folders are set before LoadBasics so that the content comes from the test assets. Saved
    // data goes to a fresh temporary folder, which keeps tests apart.
    void SetUp() override {
        data = FreshTempFolder("vormix_screen_file_");
        engine::Files::SetFolders(VORMIX_TEST_ASSETS, data);
        GameContent::LoadBasics();
        root = &engine::UI::CreateCanvas(engine.world()).gameObject();
    }
    // GameContent is reset while the engine member is still alive, since fixture members are
    // destroyed only after TearDown. The error_code overload keeps a failed folder removal from
    // throwing.
    void TearDown() override {
        GameContent::Reset();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
    // Items go under the canvas unless a parent is given. The name "test" becomes the prefix of
    // logged faults, as in "test.items[0]".
    void Build(const json& screen, const ScreenFile::Values& values = {},
               const std::vector<std::string_view>& boundByCode = {},
               GameObject* parent = nullptr) {
        ScreenFile::BuildItems(parent ? *parent : *root, {screen, "test"}, values, boundByCode);
    }
    engine::RectTransform& Rect(std::string_view path) {
        return *ScreenFile::Need(*root, path).GetComponent<engine::RectTransform>();
    }

    std::filesystem::path data;
    engine::Engine engine;
    // Not owned: it points at the canvas object in the engine's world and is null until SetUp has
    // run.
    GameObject* root = nullptr;
};

TEST_F(ScreenFileTest, ItemsAreBuiltInOrderWithTheirPlacesLooksAndOperations) {
    engine::LogCapture log;
    json screen = json::parse(R"({"items": [
        {"kind": "picture", "name": "Pill", "sprite": "ui/panel_dark", "anchor": [0, 1],
         "at": ["left+10", "top-4"], "size": [200, 72], "pivot": [0.5, 1],
         "items": [{"kind": "label", "name": "Count", "text": "12", "fontSize": 40,
                    "style": "number", "align": "left", "at": [3, 0], "size": [100, 40]}]},
        {"kind": "textButton", "name": "Go", "operation": "StarGame", "look": "orange",
         "text": "GO", "at": [0, "top"], "size": [300, 120],
         "leadIcon": {"name": "Coin", "sprite": "ui/icon_coin", "x": 22, "side": 76,
                      "labelLeft": 90, "labelBottom": 24}},
        {"kind": "bar", "name": "Volume", "knob": true, "shown": false},
        {"kind": "label", "name": "Late", "text": "late", "in": "Pill"}
    ]})");
    // These named values feed the "at" expressions: with left 50 and top -20, "left+10" gives 60
    // and "top-4" gives -24.
    Build(screen, {{"left", 50}, {"top", -20}});
    EXPECT_EQ(log.Count(), 0) << log.Text();

    // The JSON lists four top-level items, but "Late" moves under "Pill" through its "in" key, so
    // three remain on the canvas.
    ASSERT_EQ(root->children().size(), 3u);
    EXPECT_EQ(root->children()[0]->name(), "Pill");
    EXPECT_EQ(root->children()[1]->name(), "Go");
    engine::RectTransform& pill = Rect("Pill");
    EXPECT_FLOAT_EQ(pill.anchoredPosition().x, 60);
    EXPECT_FLOAT_EQ(pill.anchoredPosition().y, -24);
    EXPECT_FLOAT_EQ(pill.sizeDelta().x, 200);
    EXPECT_FLOAT_EQ(pill.pivot().y, 1);
    auto& count = ScreenFile::Need<engine::Text>(*root, "Pill/Count");
    EXPECT_EQ(count.text, "12");
    EXPECT_EQ(count.alignment, engine::TextAnchor::MiddleLeft);
    EXPECT_EQ(count.font, GameContent::NumberFont());
    // "in" puts a later item under an earlier one, after that one's own items.
    ASSERT_EQ(root->Find("Pill")->children().size(), 2u);
    EXPECT_EQ(root->Find("Pill")->children()[1]->name(), "Late");

    auto& go = ScreenFile::Need<engine::Button>(*root, "Go");
    EXPECT_EQ(go.operation, "StarGame");
    EXPECT_FALSE(go.onClick.empty()) << "bound through the session's table";
    // The leadIcon entry becomes a child object of the button under its own name.
    EXPECT_NE(root->Find("Go/Coin"), nullptr);
    // A bare name without an offset is valid too: "top" alone is -20.
    EXPECT_FLOAT_EQ(Rect("Go").anchoredPosition().y, -20);

    // "shown": false still builds the item, only inactive, so code can find it and show it later.
    // The knob is what makes the bar a slider the player can move.
    GameObject& volume = ScreenFile::Need(*root, "Volume");
    EXPECT_FALSE(volume.activeSelf());
    ASSERT_NE(volume.GetComponent<engine::Slider>(), nullptr);
    EXPECT_TRUE(volume.GetComponent<engine::Slider>()->interactable);
}

TEST_F(ScreenFileTest, FaultyItemsAreLoggedAndLeftOutOrLeftUnbound) {
    // The built flag separates two outcomes: an item with an unusable kind or no name is left out,
    // while a bad property is logged and the item is still created.
    struct Case {
        const char* item;
        const char* logged;
        bool built;
    };
    const Case cases[] = {
        {R"({"kind": "window", "name": "W"})", "test.items[0]: kind: expected", false},
        {R"({"kind": "label"})", "test.items[0]: name: missing", false},
        {R"({"kind": "label", "name": "L", "at": [0, "nowhere+3"]})",
         "at: no value named \"nowhere\"", true},
        {R"({"kind": "label", "name": "L", "at": [0, "top+x"]})", "at: expected [x, y]", true},
        {R"({"kind": "label", "name": "L", "size": [1]})", "size: expected [x, y]", true},
        {R"({"kind": "label", "name": "L", "style": "bold"})", "style: expected", true},
        {R"({"kind": "textButton", "name": "B", "operation": "StarGmae"})",
         "operation: \"StarGmae\" is no operation of the screens", true},
        {R"(7)", "test.items[0]: expected an object", false},
    };
    for (const Case& c : cases) {
        // Every case gets its own holder and its own log capture, so the child count and the
        // messages belong to that case alone.
        GameObject& holder = engine::UI::CreateObject(*root, "holder");
        engine::LogCapture log;
        // Only "top" is defined, so "nowhere+3" fails on the name, whereas "top+x" has a known
        // name and fails on the offset.
        Build(json{{"items", json::array({json::parse(c.item)})}}, {{"top", 1}}, {}, &holder);
        EXPECT_TRUE(log.Contains(c.logged)) << c.item << "\n" << log.Text();
        EXPECT_EQ(holder.children().size(), c.built ? 1u : 0u) << c.item;
    }
    // A button whose operation the building code wires itself is not a fault.
    engine::LogCapture log;
    // GoToButton is passed in boundByCode, which tells the builder that the caller attaches the
    // action, so nothing is logged.
    Build(json::parse(R"({"items": [{"kind": "iconButton", "name": "Next",
                                     "operation": "GoToButton", "icon": "ui/icon_arrow_right"}]})"),
          {}, {"GoToButton"});
    EXPECT_EQ(log.Count(), 0) << log.Text();
}

TEST_F(ScreenFileTest, AMissingItemGetsAHiddenStandInSoTheScreenStillWorks) {
    engine::LogCapture log;
    // Neither "Window" nor "textScore" exists, yet Need returns a usable Text reference, so
    // callers need no null check.
    auto& text = ScreenFile::Need<engine::Text>(*root, "Window/textScore");
    EXPECT_TRUE(log.Contains("Canvas/Window/textScore: lacks the object"));
    EXPECT_FALSE(text.gameObject().activeSelf());
    EXPECT_EQ(text.gameObject().name(), "textScore");
    // The same path again finds the stand-in.
    EXPECT_EQ(&ScreenFile::Need<engine::Text>(*root, "textScore"), &text);
}

// Every operation of the tables has a control in the shipped screens that calls it, and no
// operation is in two tables: the screens file and the tables stay in step.
class ShippedScreens : public SceneTest {};

TEST_F(ShippedScreens, EveryOperationHasABoundControlAndNoneIsUnknown) {
    // The capture starts before OpenPlay, because faults in the screens file are logged while the
    // scene is being built.
    engine::LogCapture log;
    OpenPlay();
    EXPECT_FALSE(log.Contains("scene/screens.json")) << log.Text();
    std::vector<GameObject*> roots;
    world().Roots(roots);
    std::vector<engine::Button*> buttons;
    for (GameObject* r : roots) r->GetComponentsInChildren(buttons, true);
    // Holds the operations with at least one working button; a set, since several buttons may
    // share an operation.
    std::set<std::string> bound;
    for (engine::Button* b : buttons)
        if (!b->onClick.empty()) bound.insert(b->operation);
    // Shared across the three tables: insert reports false in second when a name has already
    // appeared, which reveals a duplicate.
    std::set<std::string_view> seen;
    for (auto table :
         {ScreenOperations::Session(), ScreenOperations::Settings(), ScreenOperations::Dialogs()})
        for (const ScreenOperation& op : table) {
            EXPECT_TRUE(seen.insert(op.name).second) << op.name << " is in two tables";
            EXPECT_TRUE(bound.count(std::string(op.name))) << op.name << " has no bound control";
        }
    // The reverse direction: a button in the scene must do something when clicked, even if its
    // operation is in none of the tables.
    for (engine::Button* b : buttons)
        EXPECT_FALSE(b->onClick.empty())
            << b->gameObject().name() << " (" << b->operation << ") calls nothing";
}

}  // namespace

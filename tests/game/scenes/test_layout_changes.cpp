// The UI lays out only what reported a change: through the play scene's own screens (menu,
// play with its HUD counting, level clear, the continue offer, game over, the shop) the places
// it leaves must be the ones a full layout of every canvas gives.
#include <cmath>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UI.h"
#include "game/field/Templates.h"
#include "game/session/GameManager.h"
#include "tests/game/scenes/SceneFixture.h"

namespace {

using engine::Vec3;

void Placements(engine::GameObject& o, std::vector<Vec3>& out) {
    out.push_back(o.transform().Position());
    out.push_back(o.transform().LocalScale());
    for (engine::GameObject* child : o.children()) Placements(*child, out);
}

class LayoutChanges : public SceneTest {
  protected:
    // Every canvas's objects as the frames left them, then after a full layout.
    void ExpectAsAFullLayout(const char* where) {
        SCOPED_TRACE(where);
        std::vector<engine::Canvas*> canvases;
        engine::Canvas::CollectDrawOrder(canvases);
        ASSERT_FALSE(canvases.empty());
        std::vector<Vec3> after, full;
        for (engine::Canvas* c : canvases) Placements(c->gameObject(), after);
        engine::UI::LayoutAll();
        for (engine::Canvas* c : canvases) Placements(c->gameObject(), full);
        ASSERT_EQ(after.size(), full.size());
        int differ = 0;
        for (size_t i = 0; i < after.size(); ++i) differ += after[i] == full[i] ? 0 : 1;
        EXPECT_EQ(differ, 0);
    }
};

TEST_F(LayoutChanges, ThePlaySceneScreensMatchAFullLayout) {
    OpenPlay({{"Hand", 1}, {"Coin", 5000}});
    Frames(30);
    ExpectAsAFullLayout("menu");
    ASSERT_TRUE(Tap("ShowShop").clicked);
    Frames(20);
    ExpectAsAFullLayout("shop");
    ASSERT_TRUE(Tap("CancelShop").clicked);
    ASSERT_TRUE(Tap("ShowSettings").clicked);
    Frames(20);
    ExpectAsAFullLayout("settings");
    ASSERT_TRUE(Tap("HideSettings").clicked);
    Frames(20);
    ExpectAsAFullLayout("menu again");
    ASSERT_TRUE(Tap("StarGame").clicked);
    // The car outlives the minute of play: the screens below come in order.
    engine::Physics2D::IgnoreLayerCollision(FieldLayers::CAR, FieldLayers::BALL, true);
    // Play with the finger sweeping: balls are hit, the score and the progress slider move.
    engine::Input::FingerDown(0, {270, 200});
    for (int i = 0; i < 600; ++i) {
        engine::Input::FingerMove(0, {270 + 200 * std::sin(static_cast<float>(i) * 0.03f), 200});
        Frames(1);
    }
    engine::Input::FingerUp(0, {270, 200});
    Frames(1);
    ExpectAsAFullLayout("play");
    gm->GameComplete();
    gm->SetGameState(GameState::GameComplete);
    Frames(20);
    ExpectAsAFullLayout("level clear");
    ASSERT_TRUE(Tap("GameContinue").clicked);
    Frames(20);
    ExpectAsAFullLayout("play again");
    gm->GameOver2();
    gm->SetGameState(GameState::GameOver);
    Frames(60);
    ExpectAsAFullLayout("continue offer under an interstitial");
    engine::Screen::SetSize(1080, 2400);
    Frames(2);
    ExpectAsAFullLayout("a taller screen");
}

}  // namespace

// What lies over what on the real play scene: the field under the HUD's coin counter, the ball
// numbers over every ball, and an empty field behind the level-clear panel.
#include <algorithm>

#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Offscreen.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "game/field/Bullet.h"
#include "game/field/ItemController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/ObjectPools.h"
#include "game/field/PlayerController.h"
#include "game/session/GameManager.h"
#include "tests/game/scenes/SceneFixture.h"

namespace {

class DrawOrder : public SceneTest {
  protected:
    // A round in play with the spawner held off.
    void Play() {
        OpenPlay({{"Hand", 1}, {"BestScore", 3}});
        ASSERT_TRUE(Tap("StarGame").clicked);
        ObjectGenerator::Instance()->isItemDisplayEnd = true;
        Frames(1);
    }
    // A ball held still at `at` (its z is its depth, as the spawner gives each family its own).
    ItemController& Ball(engine::Vec3 at, int size, int number) {
        return HoldBall(at, size, number, PoolIndex::BALL_FIRST, 0);
    }
    static size_t DrawnAt(const engine::Renderer* r) {
        std::vector<engine::Renderer*> order;
        engine::Renderer::CollectDrawOrder(order);
        return static_cast<size_t>(std::find(order.begin(), order.end(), r) - order.begin());
    }
};

// Two balls passing through each other at different depths used to hide the deeper one's
// number under the nearer ball.
TEST_F(DrawOrder, EveryBallNumberLiesOverEveryBall) {
    Play();
    ItemController& deep = Ball({0.2f, 2, 3}, 1, 12);
    ItemController& near = Ball({-0.2f, 2, 0}, 1, 7);
    Frames(1);
    for (ItemController* number : {&deep, &near}) {
        auto* text = number->gameObject().GetComponentInChildren<engine::TextMesh>();
        ASSERT_NE(text, nullptr);
        for (ItemController* ball : {&deep, &near})
            EXPECT_GT(DrawnAt(text), DrawnAt(ball->spriteRenderer()))
                << number->index << " over the body of " << ball->index;
    }
    // The balls themselves keep their depth order.
    EXPECT_LT(DrawnAt(deep.spriteRenderer()), DrawnAt(near.spriteRenderer()));
}

// The coin counter's pill used to let the bullets flying behind it show through.
TEST_F(DrawOrder, BulletsPassUnseenBehindTheCoinCounter) {
    Play();
    engine::GameObject* pill = gm->textCoin->gameObject().parent();
    ASSERT_NE(pill, nullptr);
    engine::UI::LayoutAll();
    engine::Vec2 c[4];
    pill->GetComponent<engine::RectTransform>()->GetWorldCorners(c);
    // Right of the number, inside the pill: screen pixels, y up.
    engine::Vec2 at{c[0].x + (c[2].x - c[0].x) * 0.85f, (c[0].y + c[2].y) * 0.5f};
    auto target = engine::OffscreenTarget::Create(540, 960);
    ASSERT_NE(target, nullptr);
    auto pixel = [&] {
        auto p = target->Capture(world());
        return p ? p->PixelAt(static_cast<int>(at.x), 960 - 1 - static_cast<int>(at.y)) : 0u;
    };
    uint32_t before = pixel();
    engine::Vec3 world = engine::Camera::main()->ScreenToWorldPoint({at.x, at.y, 0});
    for (float dy : {-0.15f, 0.0f, 0.15f}) {
        auto& obj = ObjectPools::Instance()->GetPooledObject(PoolIndex::BULLET,
                                                             world + engine::Vec3{0, dy, 0}, 0);
        auto* bullet = obj.GetComponent<::Bullet>();
        bullet->pointChangeX = {};
        bullet->GetPositionChange();
        if (auto* car = PlayerController::Instance(); car && bullet->spriteRenderer())
            bullet->spriteRenderer()->sprite = car->spriteBullet;
    }
    EXPECT_EQ(pixel(), before);
}

// What was left on the field stood dimmed behind the level-clear panel until the next level.
TEST_F(DrawOrder, TheLevelClearPanelShowsAnEmptyField) {
    Play();
    ItemController& a = Ball({-1, 2, 0}, 1, 9);
    ItemController& b = Ball({1, 3, 1}, 2, 4);
    Frames(1);
    gm->GameComplete();
    gm->SetGameState(GameState::GameComplete);
    Frames(1);
    EXPECT_TRUE(ObjectGenerator::Instance()->listItemDisPlay.empty());
    EXPECT_FALSE(a.gameObject().activeSelf());
    EXPECT_FALSE(b.gameObject().activeSelf());
    // The next level starts from an empty field as before.
    ASSERT_TRUE(Tap("GameContinue").clicked);
    EXPECT_EQ(gm->gameState, GameState::Play);
}

// On a screen wider than 9:16 the banner covered the ground and the car's wheels: the view
// moves down until the ground clears it. 9:16 and taller screens keep the view (and so the
// field) as it was.
TEST_F(DrawOrder, TheGroundStaysAboveTheBannersRoomOnEveryScreen) {
    struct Case {
        int w, h;
        bool moved;
    };
    for (Case c : {Case{540, 960, false}, Case{1080, 1920, false}, Case{1080, 2400, false},
                   Case{768, 1024, true}, Case{1200, 1600, true}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        OpenPlay({{"Hand", 1}}, c.w, c.h);
        engine::Camera* cam = engine::Camera::main();
        EXPECT_EQ(cam->transform().Position().y != 0, c.moved);
        // The lowest point of the car, in screen pixels above the bottom edge.
        std::vector<engine::SpriteRenderer*> parts;
        PlayerController::Instance()->gameObject().GetComponentsInChildren(parts, true);
        float lowest = static_cast<float>(c.h);
        for (auto* sr : parts) {
            if (!sr->sprite) continue;
            engine::Vec3 p = sr->transform().Position();
            engine::Vec3 at = cam->WorldToScreenPoint({p.x, p.y - sr->Size().y * 0.5f, 0});
            lowest = std::min(lowest, at.y);
        }
        // The simulated banner is 100 of the 720 canvas units across.
        float banner = 100.0f * static_cast<float>(c.w) / 720.0f;
        EXPECT_GT(lowest, banner);
        TearDown();
    }
}

}  // namespace

// What the field shows of a hit, a split, a burst and a chain of bursts, on the headless field:
// presentation only, so every check also holds the rules still (body size, numbers, events).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/image/Picture.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/field/BallLook.h"
#include "game/field/CameraController.h"
#include "game/field/EffectMotion.h"
#include "game/field/ItemController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/ObjectPools.h"
#include "game/field/PlayerController.h"
#include "game/session/GameManager.h"
#include "tests/support/PlayField.h"

namespace {

constexpr uint32_t RED = 0xE0302AFF;

// Six band sprites of one flat colour, so a burst's colour can be told from the ball's.
std::vector<std::shared_ptr<engine::Sprite>> SolidSprites(uint32_t rgba) {
    std::vector<std::shared_ptr<engine::Sprite>> out;
    out.reserve(6);
    for (int i = 0; i < 6; ++i)
        out.push_back(engine::Sprite::Create(engine::Picture::Solid(16, 16, rgba), 16, {0.5f, 0.5f},
                                             "solid" + std::to_string(i)));
    return out;
}

// A field in play with the spawner held off; balls drawn in one flat red, with a hit flash
// and the burst effect that grows and fades as the shipped one does.
struct LookField {
    PlayField f;
    LookField() : f(Options()) {
        f.Frames(1);
        f.gen().isItemDisplayEnd = true;
        f.gm().SetGameState(GameState::Play);
    }
    static PlayFieldOptions Options() {
        PlayFieldOptions o;
        auto flash = engine::Sprite::Create(engine::Picture::Solid(16, 16, 0xFFFFFFFF), 16);
        for (auto& b : o.pools.balls) {
            b.spriteItem = SolidSprites(RED);
            b.flashSprite = flash;
        }
        o.pools.burstEffect.grow = 2.2f;
        o.pools.burstEffect.fade = true;
        o.pools.burstEffect.lifetime = 0.4f;
        return o;
    }
    // A ball held in the air with a bullet just under it: the hit lands in the next frame.
    ItemController& HitBall(engine::Vec3 at, int indexScale, int number, int damage) {
        ItemController& ball = f.PlaceBall(at, indexScale, number);
        ball.body()->SetGravityScale(0);
        f.PlaceBullet(at - engine::Vec3{0, 0.1f, 0}, damage);
        return ball;
    }
    std::vector<engine::GameObject*> Active(int pool) const {
        std::vector<engine::GameObject*> out;
        for (auto* o : f.pools().listPool[static_cast<size_t>(pool)])
            if (o->activeSelf()) out.push_back(o);
        return out;
    }
};

TEST(BallFeedback, AHitFlashesWhiteForAFewFramesSquashesAndPopsTheNumberAsItTicksDown) {
    LookField q;
    ItemController& ball = q.HitBall({0, 2, 0}, 1, 6, 1);
    auto* look = ball.gameObject().GetComponent<BallLook>();
    ASSERT_NE(look, nullptr);
    engine::SpriteRenderer* flash = look->flash.Get();
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->color.a, 0);
    engine::Vec3 bodyScale = ball.transform().LocalScale();

    q.f.Frames(1);
    ASSERT_EQ(ball.index, 5);
    EXPECT_EQ(ball.textIndex->text, "5");
    int flashFrames = 0, squashFrames = 0, popFrames = 0;
    for (int frame = 0; frame < 30; ++frame) {
        flashFrames += flash->color.a > 0.5f ? 1 : 0;
        engine::Vec2 squash = look->body->drawScale;
        if (squash.x > 1.01f) {
            ++squashFrames;
            EXPECT_LT(squash.y, 1.0f);  // wider and flatter together
            EXPECT_EQ(flash->drawScale.x, squash.x);
        }
        popFrames += look->number->transform().LocalScale().x > 1.01f ? 1 : 0;
        // The body, and so its collider, never changes size.
        EXPECT_EQ(ball.transform().LocalScale().x, bodyScale.x);
        q.f.Frames(1);
    }
    // White for four frames at 60 per second, counted from the hit's own frame.
    EXPECT_EQ(flashFrames, 3);
    EXPECT_GE(squashFrames, 5);
    EXPECT_LE(squashFrames, 9);
    EXPECT_GE(popFrames, 8);
    EXPECT_LE(popFrames, 12);
    EXPECT_EQ(look->body->drawScale.x, 1);
    EXPECT_EQ(look->number->transform().LocalScale().x, 1);
    EXPECT_EQ(ball.index, 5);
}

TEST(BallFeedback, TheTwoHalvesOfASplitNeverShowTheirNumbersOnTopOfEachOther) {
    // Each case: the parent's size class and number (its halves carry half of it).
    for (auto [size, number] : {std::pair{2, 2}, std::pair{1, 2}, std::pair{0, 24}}) {
        SCOPED_TRACE("size " + std::to_string(size) + ", number " + std::to_string(number));
        LookField q;
        q.HitBall({0, 1, 0}, size, number, number);
        q.f.Frames(1);
        std::vector<ItemController*> halves = q.f.gen().listItemDisPlay;
        ASSERT_EQ(halves.size(), 2u);
        ItemController& a = *halves[0];
        ItemController& b = *halves[1];
        EXPECT_EQ(a.textIndex->text, std::to_string(number / 2));
        bool shifted = false;
        for (int frame = 0; frame < 60; ++frame) {
            auto labelAt = [](const ItemController& ball) {
                return ball.textIndex->transform().Position();
            };
            engine::Vec3 la = labelAt(a), lb = labelAt(b);
            float line = a.textIndex->size * a.transform().LossyScale().y;
            float digits = static_cast<float>(a.textIndex->text.size());
            // Two numbers on one line read as one unless their centres are a number's width
            // (a digit of the number font is under 0.6 of the line height) and half a line apart.
            if (std::fabs(la.y - lb.y) < line) {
                EXPECT_GE(std::fabs(la.x - lb.x), (digits * 0.6f + 0.5f) * line)
                    << "frame " << frame;
            }
            shifted = shifted || a.gameObject().GetComponent<BallLook>()->NumberShift() != 0;
            q.f.Frames(1);
        }
        EXPECT_TRUE(shifted);
        // Once apart, each number is back on its ball.
        EXPECT_EQ(a.gameObject().GetComponent<BallLook>()->NumberShift(), 0);
    }
}

TEST(BallFeedback, ABurstRingsOutInTheBallsColourAndFades) {
    LookField q;
    ItemController& ball = q.HitBall({0, 2, 0}, 3, 1, 1);
    float ballScale = ball.transform().LocalScale().x;
    q.f.Frames(1);
    std::vector<engine::GameObject*> bursts = q.Active(PoolIndex::BURST_EFFECT);
    ASSERT_EQ(bursts.size(), 1u);
    auto* motion = bursts[0]->GetComponent<EffectMotion>();
    auto* sr = bursts[0]->GetComponent<engine::SpriteRenderer>();
    ASSERT_TRUE(motion && sr);
    EXPECT_EQ(sr->color.r, engine::Color::Bytes(0xE0, 0x30, 0x2A).r);
    EXPECT_EQ(sr->color.g, engine::Color::Bytes(0xE0, 0x30, 0x2A).g);
    float size = bursts[0]->transform().LocalScale().x;
    // It starts at the effect's scale times the ball's (a frame of growth at most).
    float start = LookField::Options().pools.burstEffect.scale * ballScale;
    EXPECT_GE(size, start - 1e-5f);
    EXPECT_LT(size, start * 1.3f);
    float alpha = sr->color.a;
    for (int i = 0; i < 12; ++i) {
        q.f.Frames(1);
        EXPECT_GT(bursts[0]->transform().LocalScale().x, size);
        EXPECT_LT(sr->color.a, alpha);
        size = bursts[0]->transform().LocalScale().x;
        alpha = sr->color.a;
    }
    q.f.Seconds(0.4);
    EXPECT_FALSE(bursts[0]->activeSelf());
}

TEST(BallFeedback, OnlyTheLargeSizesKickTheCameraAndItComesBackToRest) {
    for (int size : {0, 1, 2, 3}) {
        SCOPED_TRACE("size " + std::to_string(size));
        LookField q;
        CameraController& cam = q.f.cameraShake();
        engine::Vec3 rest = cam.transform().Position();
        // High up, so no bounce on the ground shakes the camera meanwhile.
        q.HitBall({0, 3, 0}, size, 1, 1);
        q.f.Frames(2);
        float moved = engine::Vec3::Distance(cam.transform().Position(), rest);
        if (size <= 1)
            EXPECT_GT(moved, 0.01f);
        else
            EXPECT_EQ(moved, 0.0f);
        q.f.Seconds(0.4);
        EXPECT_EQ(cam.KickOffset(), engine::Vec3{});
    }
}

TEST(BallFeedback, AQuickChainOfBurstsClimbsAndAPauseStartsItOver) {
    LookField q;
    // Burst k happens `gaps[k]` frames after the one before it.
    const int gaps[] = {0, 12, 12, 12, 12, 12, 60};
    const char* clips[] = {"ItemNo",  "ItemNo1", "ItemNo2", "ItemNo3",
                           "ItemNo4", "ItemNo4", "ItemNo"};
    for (size_t k = 0; k < std::size(gaps); ++k) {
        SCOPED_TRACE("burst " + std::to_string(k));
        q.f.Frames(gaps[k]);
        int before = q.f.Sounds(clips[k]);
        q.HitBall({-1.5f + 0.5f * static_cast<float>(k), 2, 0}, 3, 1, 1);
        q.f.Frames(1);
        EXPECT_EQ(q.f.Sounds(clips[k]), before + 1);
        EXPECT_EQ(q.f.car()->burstChain, k < 6 ? static_cast<int>(k) : 0);
    }
}

}  // namespace

// Balls on the headless field: entry, bounces, the stay kick, hits, bursts and splits.
#include <gtest/gtest.h>

#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/field/Bullet.h"
#include "game/field/CameraController.h"
#include "game/field/ItemController.h"
#include "game/field/LevelController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/ObjectPools.h"
#include "game/session/GameManager.h"
#include "tests/support/FieldProbe.h"
#include "tests/support/PlayField.h"

namespace {

// A field in play with the spawner held off, so only the balls a test places are there.
struct QuietField {
    PlayField f;
    // The order matters: one frame lets the field start, then the spawner is held off before play
    // begins. Listening comes last, so events posted during this setup stay out of the exact
    // counts the tests compare.
    explicit QuietField(PlayFieldOptions o = Options()) : f(std::move(o)) {
        f.Frames(1);
        f.gen().isItemDisplayEnd = true;
        f.gm().SetGameState(GameState::Play);
        EventCounts::Listen();
    }
    // Gives each kind of ball six named pictures, so a test can tell by name which one is shown.
    // It is static so that it can serve as the default argument and as a base that a test changes
    // further.
    static PlayFieldOptions Options() {
        PlayFieldOptions o;
        for (auto& b : o.pools.balls) b.spriteItem = NamedSprites("ball", 6);
        return o;
    }
    // A missing renderer or picture reads as an empty name, which fails a comparison instead of
    // crashing the test.
    std::string SpriteOf(const ItemController& b) const {
        auto* sr = b.spriteRenderer();
        return sr && sr->sprite ? sr->sprite->name : "";
    }
};

TEST(Balls, BulletHitLowersNumberAndShowsHitEffectWhereTheBulletWas) {
    QuietField q;
    // The arguments after the position are the size class and the number. The bullet below has
    // strength 2, so one hit takes 5 to 3.
    ItemController& ball = q.f.PlaceBall({0, 2, 0}, 3, 5);
    // Without gravity the ball stays where the bullet is placed.
    ball.body()->SetGravityScale(0);
    Bullet& bullet = q.f.PlaceBullet({0, 1.9f, 0}, 2);
    q.f.Frames(1);
    EXPECT_EQ(ball.index, 3);
    EXPECT_EQ(q.SpriteOf(ball), "ball1");
    EXPECT_EQ(ball.textIndex->text, "3");
    EXPECT_FALSE(bullet.gameObject().activeSelf());
    // A hit is worth one point whatever the bullet's strength: the number fell by 2, the score
    // rose by 1.
    EXPECT_EQ(q.f.gm().score, 1);
    EXPECT_EQ(EventCounts::score, 1);
    EXPECT_EQ(EventCounts::sound, 0);
    ASSERT_EQ(q.f.ActiveInPool(PoolIndex::HIT_EFFECT), 1);
    engine::GameObject* hit = nullptr;
    for (auto* o : q.f.pools().listPool[PoolIndex::HIT_EFFECT])
        if (o->activeSelf()) hit = o;
    // The spent bullet is only deactivated, not destroyed, so its position can still be read.
    EXPECT_NEAR(hit->transform().Position().x, bullet.transform().Position().x, 1e-4);
    EXPECT_NEAR(hit->transform().Position().y, bullet.transform().Position().y, 1e-4);
}

TEST(Balls, SplitGivesTwoSmallerBallsWithHalfTheStartingNumber) {
    QuietField q;
    ItemController& parent = q.f.PlaceBall({0.5f, 1, 0}, 2, 9);
    parent.body()->SetGravityScale(0);
    parent.index = 1;  // the starting number decides the children's, not what is left
    int family = parent.indexItemLevel;
    q.f.PlaceBullet({0.5f, 0.9f, 0}, 2);
    q.f.Frames(1);
    EXPECT_FALSE(parent.gameObject().activeSelf());
    EXPECT_EQ(parent.itemState, ItemState::Start);  // reset for its next use
    auto& list = q.f.gen().listItemDisPlay;
    ASSERT_EQ(list.size(), 2u);
    for (ItemController* c : list) {
        EXPECT_EQ(c->indexScale, 3);
        // Half of the starting 9, rounded down. The 1 that was left before the hit would have
        // given a different result.
        EXPECT_EQ(c->index, 4);
        EXPECT_EQ(c->indexDefault, 4);
        EXPECT_EQ(c->indexItemLevel, family);
        EXPECT_EQ(c->itemState, ItemState::Play);
        EXPECT_FALSE(c->circle()->isTrigger());
        EXPECT_EQ(q.SpriteOf(*c), "ball2");
    }
    q.f.Frames(1);
    EXPECT_LT(list[0]->body()->velocity().x, 0);  // the left child first
    EXPECT_GT(list[1]->body()->velocity().x, 0);
    EXPECT_GT(list[0]->body()->velocity().y, 0);
    EXPECT_GT(list[1]->body()->velocity().y, 0);
    // The depths must differ, with the first child having the smaller z.
    EXPECT_LT(list[0]->transform().Position().z, list[1]->transform().Position().z);
    EXPECT_EQ(EventCounts::sound, 1);
    EXPECT_EQ(q.f.Sounds("ItemNo"), 1);  // the car heard the burst once
    EXPECT_EQ(q.f.Sounds("HitItem"), 1);
    // A split is no progress: neither the slider event nor the level's number moves until a ball
    // of the smallest class bursts.
    EXPECT_EQ(EventCounts::slider, 0);
    EXPECT_EQ(q.f.level().number, 0);
    EXPECT_EQ(q.f.ActiveInPool(PoolIndex::BURST_EFFECT), 1);
}

TEST(Balls, SplitOfAOneGivesTwoOnes) {
    QuietField q;
    // Half of 1 rounds down to 0, but a child's number does not go below 1. The size class still
    // advances, from 0 to 1.
    ItemController& parent = q.f.PlaceBall({0, 1, 0}, 0, 1);
    parent.body()->SetGravityScale(0);
    q.f.PlaceBullet({0, 0.9f, 0}, 1);
    q.f.Frames(1);
    ASSERT_EQ(q.f.gen().listItemDisPlay.size(), 2u);
    for (ItemController* c : q.f.gen().listItemDisPlay) {
        EXPECT_EQ(c->index, 1);
        EXPECT_EQ(c->indexScale, 1);
    }
}

TEST(Balls, SmallestBurstCountsProgressOnceAndDropsCoinsFiftyNineTimesInNinetyNine) {
    PlayFieldOptions o = QuietField::Options();
    o.levelTable = "100000,2,0,4";  // a quota that no run of this test completes
    QuietField q(o);
    int coins = 0;
    const int trials = 300;
    for (int t = 0; t < trials; ++t) {
        // Size class 3 is the smallest, so the burst leaves no children and counts towards the
        // level.
        ItemController& ball = q.f.PlaceBall({0, 1, 0}, 3, 1);
        ball.body()->SetGravityScale(0);
        q.f.PlaceBullet({0, 0.95f, 0}, 3);  // the number goes below zero: one burst all the same
        q.f.Frames(1);
        ASSERT_FALSE(ball.gameObject().activeSelf()) << "trial " << t;
        coins += q.f.ActiveInPool(PoolIndex::COIN);
        // Without this reset a coin from one trial would still be active in the next and be
        // counted again.
        q.f.pools().ResetObjectPools();
    }
    EXPECT_EQ(EventCounts::slider, trials);
    EXPECT_EQ(EventCounts::sound, trials);
    EXPECT_EQ(q.f.level().number, trials);
    EXPECT_TRUE(q.f.gen().listItemDisPlay.empty());
    double share = static_cast<double>(coins) / trials;
    // The expected share is about 0.596, so between 155 and 202 coins in 300 trials pass. The
    // margin is nearly three standard deviations, which are about 0.028 here.
    EXPECT_NEAR(share, 59.0 / 99.0, 0.08);
}

TEST(Balls, DroppedCoinMovesOffWithTheBallsVelocity) {
    QuietField q;
    // A coin is left to chance, so the test repeats the burst until one drops. At 59 in 99, forty
    // misses in a row are practically impossible. Checking before each round also ensures that the
    // loop ends with exactly one coin.
    for (int t = 0; t < 40 && q.f.ActiveInPool(PoolIndex::COIN) == 0; ++t) {
        ItemController& ball = q.f.PlaceBall({0, 1, 0}, 3, 1);
        ball.body()->SetGravityScale(0);
        ball.body()->SetVelocity({1.5f, 0});
        q.f.PlaceBullet({0, 0.95f, 0}, 1);
        q.f.Frames(1);
    }
    ASSERT_EQ(q.f.ActiveInPool(PoolIndex::COIN), 1);
    for (auto* o : q.f.pools().listPool[PoolIndex::COIN]) {
        if (!o->activeSelf()) continue;
        EXPECT_NEAR(o->GetComponent<engine::Rigidbody2D>()->velocity().x, 1.5f, 0.05f);
    }
}

TEST(Balls, TwoBulletsInOneStepScoreTwiceButBurstOnce) {
    QuietField q;
    ItemController& parent = q.f.PlaceBall({0, 1, 0}, 1, 6);
    parent.body()->SetGravityScale(0);
    // With 1 left, either bullet alone is enough to burst the ball. Both touch it in the same
    // step, so the second arrives when the burst has already happened: it still scores, but there
    // must be two children, not four.
    parent.index = 1;
    q.f.PlaceBullet({0.05f, 0.9f, 0}, 1);
    q.f.PlaceBullet({-0.05f, 0.9f, 0}, 1);
    q.f.Frames(1);
    EXPECT_EQ(q.f.gm().score, 2);
    EXPECT_EQ(EventCounts::sound, 1);
    EXPECT_EQ(q.f.gen().listItemDisPlay.size(), 2u);
    EXPECT_EQ(q.f.ActiveInPool(PoolIndex::BULLET), 0);
    EXPECT_EQ(q.f.ActiveInPool(PoolIndex::HIT_EFFECT), 1);  // the second bullet's
}

TEST(Balls, EnteringFromTheLeftTurnsSolidAfterOnePointSixSeconds) {
    QuietField q;
    ItemController& ball = q.f.PlaceBall({-5, 2, 0}, 2, 3, /*entering=*/true);
    int frames = 0;
    // The cap of 300 frames, five seconds, ends the loop if the ball never finishes entering.
    while (ball.itemState == ItemState::Start && frames < 300) {
        q.f.Frames(1);
        ++frames;
    }
    // 1.6 seconds at 60 frames a second are 96 frames. In that time the ball goes from -5 to about
    // -1.8, or 3.2 units at 2 units a second.
    EXPECT_NEAR(frames, 96, 2);
    EXPECT_NEAR(ball.transform().Position().x, -1.8f, 0.05f);
    EXPECT_NEAR(ball.transform().Position().y, 2, 1e-3);  // no gravity while entering
    EXPECT_FALSE(ball.circle()->isTrigger());
    EXPECT_EQ(ball.body()->gravityScale(), ball.gravityScaleDefault);
}

TEST(Balls, EnteringBallStandsStillOutsidePlay) {
    QuietField q;
    ItemController& ball = q.f.PlaceBall({5, 2, 0}, 2, 3, true);
    q.f.Frames(5);
    float x = ball.transform().Position().x;
    EXPECT_LT(x, 5);
    q.f.gm().SetGameState(GameState::GameOver);
    // With the speed cleared, any further movement could only come from the entry itself, which
    // must not go on outside play.
    ball.body()->SetVelocity({0, 0});
    q.f.Frames(30);
    EXPECT_FLOAT_EQ(ball.transform().Position().x, x);
    EXPECT_EQ(ball.itemState, ItemState::Start);
}

// Drops a ball of size class 0 straight down from `height` above the ground and returns its
// upward speed right after the first ground bounce.
float BounceSpeedFrom(float height) {
    // A new field for each drop, so nothing carries over from one height to the other.
    QuietField q;
    float groundTop = FieldSettings{}.groundY;
    ItemController& ball = q.f.PlaceBall({2, groundTop + height, 0}, 0, 50);  // clear of the car
    for (int i = 0; i < 600; ++i) {
        float before = ball.body()->velocity().y;
        q.f.Frames(1);
        // The bounce is the frame in which the vertical speed turns from down to up. If none comes
        // within 600 frames, the function returns 0, which the caller's comparisons reject.
        if (before < 0 && ball.body()->velocity().y > 0) return ball.body()->velocity().y;
    }
    return 0;
}

TEST(Balls, GroundBounceSpeedIsFixedBySizeNotByDropHeight) {
    BallSettings s;
    // The factor 2 * mag * mag - 1 is 1 for a mag of 1, which leaves speedBound as it is, and
    // grows with mag. It would turn negative below about 0.707, sending the ball the wrong way.
    float expected = s.speedBound * (2 * s.scaleItem[0].mag * s.scaleItem[0].mag - 1);
    float low = BounceSpeedFrom(2);
    float high = BounceSpeedFrom(6);
    // The bounce sets the speed after the contact; at most one step of gravity has acted since.
    EXPECT_NEAR(low, expected, 9.81f / 60 + 0.01f);
    EXPECT_NEAR(high, expected, 9.81f / 60 + 0.01f);
    // Under gravity alone the higher drop lands at least 1.7 times as fast, yet the two rebounds
    // must agree almost exactly.
    EXPECT_NEAR(low, high, 1e-3);
}

TEST(Balls, GroundBounceShakesTheCameraAndShowsAnEffect) {
    QuietField q;
    // Taken before the ball lands, as the position the shake must return to.
    engine::Vec3 rest = q.f.camera().transform().Position();
    ItemController& ball = q.f.PlaceBall({2, FieldSettings{}.groundY + 1.5f, 0}, 0, 50);
    ASSERT_TRUE(q.f.RunUntil([&] { return q.f.cameraShake().timeDeShake > 0; }, 120));
    EXPECT_EQ(q.f.ActiveInPool(PoolIndex::BOUNCE_EFFECT), 1);
    (void)ball;
    q.f.Frames(1);
    EXPECT_NE(q.f.camera().transform().Position(), rest);
    // 0.1 s of jitter, then exactly back at rest.
    q.f.Frames(7);
    // Compared exactly, not within a margin: the eight frames since the bounce, about 0.13
    // seconds, outlast the shake, and the camera must be put back without any remainder.
    EXPECT_EQ(q.f.camera().transform().Position(), rest);
}

TEST(Balls, WallBounceMirrorsTheSidewaysSpeedScaledByTheFactor) {
    QuietField q;
    // The wall's inner face is found by mirroring the x of quad1 and taking off the margin. The
    // ball starts 1.2 units before it and flies towards it at 4 units a second, so it arrives well
    // within the 120 frames allowed.
    float wallInner = -q.f.gm().quad1->transform().Position().x - GameManager::WALL_MARGIN;
    ItemController& ball = q.f.PlaceBall({wallInner - 1.2f, 0, 0}, 3, 50);
    ball.body()->SetGravityScale(0);
    ball.body()->SetVelocity({4, 0});
    float mag = ball.mag;
    ASSERT_TRUE(q.f.RunUntil([&] { return ball.body()->velocity().x < 0; }, 120));
    // The same factor as on the ground, but applied to the ball's own speed: at a mag of 1, 4
    // would come back as -4. Gravity is off, so the margin can be small.
    EXPECT_NEAR(ball.body()->velocity().x, -4 * (2 * mag * mag - 1), 1e-3);
    EXPECT_EQ(q.f.ActiveInPool(PoolIndex::BOUNCE_EFFECT), 1);
    // A wall bounce shows the effect but leaves the camera still, unlike a ground bounce.
    EXPECT_EQ(q.f.cameraShake().timeDeShake, 0);
}

TEST(Balls, StayKickRelaunchesABallRestingOnTheGroundInAnyState) {
    QuietField q;
    q.f.gm().SetGameState(GameState::GameOver);  // no bounce on enter: the ball comes to rest
    ItemController& ball = q.f.PlaceBall({2, FieldSettings{}.groundY + 0.5f, 0}, 3, 5);
    // Sets the velocity that the kick works from: the downward 6 comes back as an upward 6 times
    // the bounce factor.
    ball.vtStayBackGround = {0, -6, 0};
    float mag = ball.mag;
    ASSERT_TRUE(q.f.RunUntil([&] { return ball.body()->velocity().y > 1; }, 240));
    // The margin leaves room for one step of gravity, 9.81 / 60 or about 0.16.
    EXPECT_NEAR(ball.body()->velocity().y, 6 * (2 * mag * mag - 1), 0.2f);
    EXPECT_NEAR(q.f.cameraShake().timeDeShake, 0.1f - 1.0f / 60,
                1e-5);  // set, then one frame of shake
    EXPECT_EQ(q.f.ActiveInPool(PoolIndex::BOUNCE_EFFECT), 1);
    // The rest timer is back at zero after the kick, so time already spent on the ground does not
    // count towards another one.
    EXPECT_EQ(ball.timeStayBackGround, 0);
}

// After a continue, a ball at rest under the game-over panel got a zero kick every second
// step: the bounce pool grew from 12 to 475 in 16 s and the shake kept the view drifting.
TEST(Balls, ABallAtRestWithNoBounceRecordedIsLeftAloneAndEffectsOutsidePlayRetire) {
    QuietField q;
    q.f.gm().SetGameState(GameState::GameOver);
    ItemController& ball = q.f.PlaceBall({2, FieldSettings{}.groundY + 0.5f, 0}, 3, 5);
    ball.vtStayBackGround = {};
    engine::Vec3 rest = q.f.camera().transform().Position();
    q.f.Seconds(0.2);  // it settles; the entering bounce may take one effect
    // Cleared again because the contacts while settling may have recorded a velocity, and this
    // test needs a ball with none.
    ball.vtStayBackGround = {};
    const int effects = q.f.ActiveInPool(PoolIndex::BOUNCE_EFFECT);
    EXPECT_LE(effects, 1);
    for (int i = 0; i < 120; ++i) {
        q.f.Frames(1);
        // Checked in every frame, since a shake lasts only 0.1 seconds and a single check at the
        // end could miss it.
        EXPECT_EQ(q.f.cameraShake().timeDeShake, 0) << "frame " << i;
    }
    EXPECT_EQ(q.f.ActiveInPool(PoolIndex::BOUNCE_EFFECT), 0);  // the early one retired too
    EXPECT_EQ(q.f.camera().transform().Position(), rest);
    EXPECT_NEAR(ball.body()->velocity().y, 0, 0.2f);
}

TEST(Balls, BallTakenOntoTheGroundWithNoRecordedVelocityBouncesUp) {
    QuietField q;
    float groundTop = FieldSettings{}.groundY;
    // A split child born touching the ground has no velocity recorded yet.
    ItemController& ball = q.f.PlaceBall({2, groundTop + 0.29f, 0}, 3, 8);
    // Makes sure of the precondition: there is no recorded velocity that a bounce could mirror.
    ASSERT_EQ(ball.lastFrameVelocity, (engine::Vec3{}));
    q.f.Frames(1);
    // With nothing to mirror, the upward speed must still be the fixed one of a normal ground
    // bounce, here taken from the ball's own values.
    float expected = ball.speedBound * (2 * ball.mag * ball.mag - 1);
    EXPECT_NEAR(ball.body()->velocity().y, expected, 0.2f);
    // A third of a second later the ball must be well clear of the ground, so the speed was not
    // lost again in the contact.
    q.f.Frames(20);
    EXPECT_GT(ball.transform().Position().y, groundTop + 1);
}

TEST(Balls, HitsAreIgnoredOutsidePlay) {
    QuietField q;
    q.f.gm().SetGameState(GameState::GameComplete);
    ItemController& ball = q.f.PlaceBall({0, 1, 0}, 3, 5);
    ball.body()->SetGravityScale(0);
    q.f.PlaceBullet({0, 0.9f, 0}, 2);
    q.f.Frames(1);
    // In play the same overlap would take the number from 5 to 3 and score a point. Here both stay
    // as they were.
    EXPECT_EQ(ball.index, 5);
    EXPECT_EQ(q.f.gm().score, 0);
}

}  // namespace

// The skeletal-animation runtime: sampling, tracks, and bones posed on child scene objects.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "sdk/skeleton/SkeletonAnimation.h"

using namespace sdk::skeleton;

namespace {

// Key values are offsets from the bone's setup pose, not absolute poses: "swing" turns bone 1 by
// 90 at 0.5 s, on top of the arm's own 10. The two animations move different bones.
std::shared_ptr<SkeletonData> TwoBones() {
    auto d = std::make_shared<SkeletonData>();
    // Parents are given by index and must come before their children; -1 marks the root.
    d->bones = {{"root", -1, {0, 0}, 0}, {"arm", 0, {1, 0}, 10}};
    Animation swing{"swing", 1.0f, {{1, {{0, 0, {0, 0}}, {0.5f, 90, {0, 1}}, {1, 0, {0, 0}}}}}};
    Animation nod{"nod", 0.5f, {{0, {{0, 0, {0, 0}}, {0.5f, 0, {0, -1}}}}}};
    d->animations = {swing, nod};
    return d;
}

TEST(SkeletonData, SamplesInterpolateAndHoldAtTheEnds) {
    // Before the first key and after the last, the nearest key's value holds. Time 0.4 is halfway
    // from 0.2 to 0.6, so rotation is 10 + 40 / 2 = 30 and the offset (2, -1).
    BoneTimeline t{0, {{0.2f, 10, {0, 0}}, {0.6f, 50, {4, -2}}}};
    EXPECT_FLOAT_EQ(SampleTimeline(t, 0).rotation, 10);
    EXPECT_FLOAT_EQ(SampleTimeline(t, 0.4f).rotation, 30);
    EXPECT_FLOAT_EQ(SampleTimeline(t, 0.4f).offset.x, 2);
    EXPECT_FLOAT_EQ(SampleTimeline(t, 0.4f).offset.y, -1);
    EXPECT_FLOAT_EQ(SampleTimeline(t, 9).rotation, 50);
    EXPECT_TRUE(TwoBones()->IsValid());
    SkeletonData bad = *TwoBones();
    bad.bones[0].parent = 1;  // a parent after its child
    EXPECT_FALSE(bad.IsValid());
}

TEST(AnimationState, TracksLoopHoldAndClear) {
    AnimationState s(TwoBones());
    ASSERT_NE(s.SetAnimation(0, "swing", true), nullptr);
    // "swing" lasts 1 s and loops, so 1.25 wraps to 0.25.
    s.Update(1.25f);
    EXPECT_NEAR(s.GetCurrent(0)->AnimationTime(), 0.25f, 1e-5);
    ASSERT_NE(s.SetAnimation(1, "nod", false), nullptr);
    // "nod" does not loop: 2 s is past its end, so its time stays at 0.5.
    s.Update(2);
    EXPECT_FLOAT_EQ(s.GetCurrent(1)->AnimationTime(), 0.5f);
    s.ClearTrack(0);
    EXPECT_EQ(s.GetCurrent(0), nullptr);
    EXPECT_NE(s.GetCurrent(1), nullptr);
    engine::LogCapture log;
    // An unknown name and a track index one past the last each return null and log one line, hence
    // the count of 2.
    EXPECT_EQ(s.SetAnimation(0, "fly", true), nullptr);
    EXPECT_EQ(s.SetAnimation(AnimationState::MAX_TRACKS, "swing", true), nullptr);
    EXPECT_EQ(log.Count(), 2);
    s.ClearTrack(-1);  // ignored
}

TEST(SkeletonAnimation, PosesBoneObjectsAndAttachedSpritesFollow) {
    engine::Engine eng;
    engine::World& w = eng.world();
    auto data = TwoBones();
    engine::Template t{
        "Rig", [&](engine::GameObject& root) {
            // Bones come back in the data's order, so index 1 is the arm.
            auto bones = SkeletonAnimation::BuildBones(root, *data);
            w.CreateObject("hand", bones[1]).transform().SetLocalPosition({0.5f, 0, 0});
            root.AddComponent<SkeletonAnimation>().skeletonData = data;
        }};
    engine::GameObject& rig = w.Instantiate(t, {0, 0, 0});
    auto* anim = rig.GetComponent<SkeletonAnimation>();
    engine::GameObject* arm = anim->Bone("arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->parent(), anim->Bone("root"));
    EXPECT_FLOAT_EQ(arm->transform().LocalRotation(), 10);
    anim->state().SetAnimation(0, "swing", true);
    // A quarter second is halfway to the key at 0.5 s, so the arm gets half of its 90 degrees and
    // half of its offset (0, 1).
    eng.Frame(0.25);
    EXPECT_NEAR(arm->transform().LocalRotation(), 10 + 45, 1e-3);
    EXPECT_NEAR(arm->transform().LocalPosition().y, 0.5f, 1e-4);
    engine::GameObject* hand = arm->Find("hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_GT(hand->transform().Position().y, 0.5f);  // the attached child moved with its bone
    // With no track left, the next frame puts the bone back in its setup pose instead of leaving
    // the last one.
    anim->state().ClearTrack(0);
    eng.Frame(0.25);
    EXPECT_FLOAT_EQ(arm->transform().LocalRotation(), 10);
    EXPECT_EQ(arm->transform().LocalPosition(), (engine::Vec3{1, 0, 0}));
}

}  // namespace

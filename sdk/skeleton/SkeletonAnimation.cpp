/*
 * Drives one scene object per bone from the skeleton's animations. Awake hands the data to the
 * state and finds or creates the bone objects; then Update advances the state by scaled frame time
 * and calls ApplyPose, which writes the setup poses and adds the tracks on top. bones_ runs
 * parallel to the skeleton's bone list, so one index serves both.
 */
#include "sdk/skeleton/SkeletonAnimation.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"

namespace sdk::skeleton {
namespace {

// Finds bone `index` by name under its parent's object (or the root), making it when absent.
engine::GameObject* EnsureBone(engine::GameObject& root,
                               const std::vector<engine::GameObject*>& made, const BoneData& bone) {
    // The parent's object must already be in made; a bone listed before its parent would index
    // past the end.
    engine::GameObject* parent = bone.parent >= 0 ? made[static_cast<size_t>(bone.parent)] : &root;
    // Reusing a child of the same name lets Awake pick up objects a template built earlier instead
    // of doubling them.
    for (engine::GameObject* child : parent->children())
        if (child->name() == bone.name) return child;
    engine::GameObject& obj = root.world().CreateObject(bone.name, parent);
    obj.transform().SetLocalPosition({bone.position, 0});
    obj.transform().SetLocalRotation(bone.rotation);
    return &obj;
}

}  // namespace

std::vector<engine::GameObject*> SkeletonAnimation::BuildBones(engine::GameObject& root,
                                                               const SkeletonData& data) {
    std::vector<engine::GameObject*> made;
    made.reserve(data.bones.size());
    for (const BoneData& b : data.bones) made.push_back(EnsureBone(root, made, b));
    return made;
}

engine::GameObject* SkeletonAnimation::Bone(std::string_view name) const {
    if (!skeletonData) return nullptr;
    int i = skeletonData->FindBone(name);
    return i >= 0 && static_cast<size_t>(i) < bones_.size() ? bones_[static_cast<size_t>(i)]
                                                            : nullptr;
}

void SkeletonAnimation::Awake() {
    state_.SetData(skeletonData);
    if (skeletonData) bones_ = BuildBones(gameObject(), *skeletonData);
}

void SkeletonAnimation::ApplyPose() {
    if (!skeletonData) return;
    const auto& bones = skeletonData->bones;
    // Back to setup first: the tracks below add to the current transform, so without this the
    // offsets would pile up frame after frame.
    for (size_t i = 0; i < bones_.size(); ++i) {
        bones_[i]->transform().SetLocalPosition(
            {bones[i].position, bones_[i]->transform().LocalPosition().z});
        bones_[i]->transform().SetLocalRotation(bones[i].rotation);
    }
    for (const TrackEntry& e : state_.tracks()) {
        if (!e.animation) continue;
        float t = e.AnimationTime();
        for (const BoneTimeline& tl : e.animation->timelines) {
            if (tl.bone < 0 || static_cast<size_t>(tl.bone) >= bones_.size()) continue;
            Keyframe k = SampleTimeline(tl, t);
            engine::Transform& tr = bones_[static_cast<size_t>(tl.bone)]->transform();
            engine::Vec3 p = tr.LocalPosition();
            tr.SetLocalPosition({p.x + k.offset.x, p.y + k.offset.y, p.z});
            // A setup rotation of 10 with keys of 20 and 5 on two tracks ends at 35.
            tr.SetLocalRotation(tr.LocalRotation() + k.rotation);
        }
    }
}

void SkeletonAnimation::Update() {
    state_.Update(engine::Time::DeltaTime() * timeScale);
    ApplyPose();
}

}  // namespace sdk::skeleton

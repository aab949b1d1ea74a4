#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Math.h"

namespace sdk::skeleton {

/// One key of a bone's timeline: at `time` seconds into the animation the bone is turned by
/// `rotation` degrees and moved by `offset` (parent units) from its setup pose. Between keys
/// the values are interpolated linearly.
struct Keyframe {
    float time = 0;
    float rotation = 0;
    engine::Vec2 offset;
};

/// The keys of one bone within an animation, in increasing time.
struct BoneTimeline {
    int bone = 0;
    std::vector<Keyframe> keys;
};

/// A named animation: bone timelines over `duration` seconds.
struct Animation {
    std::string name;
    float duration = 1;
    std::vector<BoneTimeline> timelines;
};

/// A bone's setup pose: its parent (−1: the skeleton's root object), local position and
/// rotation in degrees. Bones are listed parents first.
struct BoneData {
    std::string name;
    int parent = -1;
    engine::Vec2 position;
    float rotation = 0;
};

/// A skeleton: bones in setup pose and the animations that move them. Shared and immutable
/// once built; many skeleton components may use one.
struct SkeletonData {
    std::vector<BoneData> bones;
    std::vector<Animation> animations;

    /// Index of the bone named `name`, or −1.
    int FindBone(std::string_view name) const;
    /// The animation named `name`, or nullptr.
    const Animation* FindAnimation(std::string_view name) const;
    /// True when bones come parents first, every timeline names a bone and keys are in order.
    bool IsValid() const;
};

/// The pose a timeline gives at `time` (seconds, already wrapped into the animation): the keys
/// around it interpolated; the first key before it and the last after it; zero when empty.
Keyframe SampleTimeline(const BoneTimeline& timeline, float time);

}  // namespace sdk::skeleton

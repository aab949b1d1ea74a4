/*
 * Looks up bones and animations by name, checks a skeleton's structure and samples a timeline at a
 * given time. The lookups are linear and return the first match when names repeat.
 */
#include "sdk/skeleton/SkeletonData.h"

namespace sdk::skeleton {

int SkeletonData::FindBone(std::string_view name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return static_cast<int>(i);
    return -1;
}

const Animation* SkeletonData::FindAnimation(std::string_view name) const {
    for (const Animation& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

bool SkeletonData::IsValid() const {
    // A parent index must be below the bone's own, which also rules out cycles; bone 0 therefore
    // needs a negative parent.
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].parent >= static_cast<int>(i)) return false;
    for (const Animation& a : animations) {
        if (a.duration <= 0) return false;
        for (const BoneTimeline& t : a.timelines) {
            if (t.bone < 0 || t.bone >= static_cast<int>(bones.size())) return false;
            for (size_t k = 1; k < t.keys.size(); ++k)
                if (t.keys[k].time < t.keys[k - 1].time) return false;
        }
    }
    return true;
}

Keyframe SampleTimeline(const BoneTimeline& timeline, float time) {
    const auto& keys = timeline.keys;
    if (keys.empty()) return {time, 0, {}};
    if (time <= keys.front().time) return keys.front();
    if (time >= keys.back().time) return keys.back();
    // The checks above leave time strictly between the first and last key, so the search stops
    // inside the list.
    size_t k = 1;
    while (keys[k].time < time) ++k;
    const Keyframe& a = keys[k - 1];
    const Keyframe& b = keys[k];
    float span = b.time - a.time;
    // Keys at 1 and 3 sampled at 1.5 give t = 0.25.
    float t = span > 0 ? (time - a.time) / span : 1.0f;
    return {time,
            engine::Lerp(a.rotation, b.rotation, t),
            {engine::Lerp(a.offset.x, b.offset.x, t), engine::Lerp(a.offset.y, b.offset.y, t)}};
}

}  // namespace sdk::skeleton

/*
 * Keeps a fixed set of tracks and moves their playback times forward. SetAnimation looks a name up
 * in the skeleton and overwrites one track's entry, Update adds to the raw trackTime, and
 * AnimationTime turns that into a position within the animation.
 */
#include "sdk/skeleton/AnimationState.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace sdk::skeleton {

float TrackEntry::AnimationTime() const {
    if (!animation) return 0;
    float d = animation->duration;
    // With a 2 second animation and trackTime 5, looping gives 1 and not looping gives 2. A
    // looping one of zero length stays at 0, as fmod by zero yields NaN.
    if (loop) return d > 0 ? std::fmod(trackTime, d) : 0;
    return trackTime < d ? trackTime : d;
}

void AnimationState::SetData(std::shared_ptr<const SkeletonData> data) {
    data_ = std::move(data);
    // Entries hold raw pointers into the old skeleton's animations, which the assignment above may
    // free, so none may stay.
    ClearTracks();
}

TrackEntry* AnimationState::SetAnimation(int track, std::string_view name, bool loop) {
    if (track < 0 || track >= MAX_TRACKS) {
        engine::Log("skeleton: track " + std::to_string(track) + " out of range");
        return nullptr;
    }
    const Animation* anim = data_ ? data_->FindAnimation(name) : nullptr;
    if (!anim) {
        engine::Log("skeleton: no animation \"" + std::string(name) + "\"");
        return nullptr;
    }
    TrackEntry& e = tracks_[static_cast<size_t>(track)];
    e = {anim, loop, 0};
    return &e;
}

void AnimationState::ClearTrack(int track) {
    if (track < 0 || track >= MAX_TRACKS) return;
    tracks_[static_cast<size_t>(track)] = {};
}

void AnimationState::ClearTracks() {
    for (TrackEntry& e : tracks_) e = {};
}

const TrackEntry* AnimationState::GetCurrent(int track) const {
    if (track < 0 || track >= MAX_TRACKS) return nullptr;
    const TrackEntry& e = tracks_[static_cast<size_t>(track)];
    return e.animation ? &e : nullptr;
}

void AnimationState::Update(float seconds) {
    for (TrackEntry& e : tracks_) {
        if (!e.animation) continue;
        e.trackTime += seconds;
        // Keep looping time small so float precision does not wear away over a long session.
        if (e.loop && e.animation->duration > 0 && e.trackTime > 1000 * e.animation->duration)
            e.trackTime = std::fmod(e.trackTime, e.animation->duration);
    }
}

}  // namespace sdk::skeleton

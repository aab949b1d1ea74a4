#pragma once
#include <array>
#include <memory>
#include <string_view>

#include "sdk/skeleton/SkeletonData.h"

namespace sdk::skeleton {

/// What one track plays: an animation, whether it loops, and how far it has got (seconds).
struct TrackEntry {
    const Animation* animation = nullptr;
    bool loop = false;
    float trackTime = 0;

    /// Time within the animation: wrapped when looping, held at the end otherwise.
    float AnimationTime() const;
};

/// The tracks of a skeleton: each plays at most one animation; later tracks add their bone
/// motion on top of earlier ones. Main thread only.
class AnimationState {
  public:
    static constexpr int MAX_TRACKS = 4;

    explicit AnimationState(std::shared_ptr<const SkeletonData> data = nullptr)
        : data_(std::move(data)) {}
    void SetData(std::shared_ptr<const SkeletonData> data);

    /// Plays animation `name` on `track` from its start, replacing what the track played.
    /// Returns the track's entry; nullptr (one log line) for an unknown name or a bad track.
    TrackEntry* SetAnimation(int track, std::string_view name, bool loop);
    /// Stops what `track` plays; its bones go back to their setup pose. A bad track is ignored.
    void ClearTrack(int track);
    void ClearTracks();
    /// The entry playing on `track`, or nullptr.
    const TrackEntry* GetCurrent(int track) const;

    /// Advances every playing track by `seconds`.
    void Update(float seconds);
    const std::array<TrackEntry, MAX_TRACKS>& tracks() const { return tracks_; }

  private:
    std::shared_ptr<const SkeletonData> data_;
    std::array<TrackEntry, MAX_TRACKS> tracks_{};
};

}  // namespace sdk::skeleton

#pragma once
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "engine/scene/Handle.h"

namespace engine {

class AudioClip;
class AudioSource;

/// One play as the device saw it (kept while recording is on).
struct PlayRecord {
    std::string clip;           ///< the clip's name
    const AudioSource* source;  ///< identity only; may no longer exist
    ObjectId sourceObject;      ///< the source's scene object
    float volume;               ///< the source's volume at the play
    bool loop;                  ///< a looping play of the source's own clip
    int channel;                ///< the mixer channel, -1 when nothing was heard
};

/// The plays the device recorded, oldest first. Kept in two halves, the older and the newer:
/// once both are full the older one is dropped and the newer one takes its place, so a long
/// run keeps between half and all of the last `capacity` plays and never moves a record.
class PlayLog {
  public:
    class Iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = PlayRecord;
        using difference_type = std::ptrdiff_t;
        using pointer = const PlayRecord*;
        using reference = const PlayRecord&;
        Iterator() = default;
        Iterator(const PlayLog* log, size_t at) : log_(log), at_(at) {}
        reference operator*() const { return (*log_)[at_]; }
        pointer operator->() const { return &(*log_)[at_]; }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator was = *this;
            ++at_;
            return was;
        }
        bool operator==(const Iterator& o) const { return at_ == o.at_ && log_ == o.log_; }

      private:
        const PlayLog* log_ = nullptr;
        size_t at_ = 0;
    };

    size_t size() const { return older_.size() + newer_.size(); }
    bool empty() const { return older_.empty(); }
    const PlayRecord& operator[](size_t i) const {
        return i < older_.size() ? older_[i] : newer_[i - older_.size()];
    }
    const PlayRecord& front() const { return older_.front(); }
    const PlayRecord& back() const { return newer_.empty() ? older_.back() : newer_.back(); }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

    /// The device's side: a new record to fill in, past `capacity` plays dropping the older
    /// half first. The first call reserves both halves whole.
    PlayRecord& Append(size_t capacity);
    void Clear();

  private:
    std::vector<PlayRecord> older_, newer_;
};

/// The sound output: SDL2_mixer channels when a device opens, else nothing is heard and the
/// game runs on. One-shot plays layer on free channels (more are added when all are busy);
/// a few reserved channels carry the sources' own clips (music), each held by one source.
/// Every play emits the automation event "sound" with its "clip". Under a driver that is heard
/// by no one (dummy, disk) the device keeps its channels itself in game time (unscaled), so a
/// headless run that goes hundreds of times faster than real time frees its channels as the
/// game would hear them end, and never decodes looping music. Main thread only.
class AudioDevice {
  public:
    /// Mixer channels at start; one-shots may grow this up to MAX_CHANNELS.
    static constexpr int CHANNELS = 32;
    static constexpr int MAX_CHANNELS = 256;
    /// Channels 0 .. RESERVED_CHANNELS-1 are held by sources playing their own clip.
    static constexpr int RESERVED_CHANNELS = 4;

    /// Opens the output (44.1 kHz stereo) if not open; tried again only after Close. A device
    /// that cannot open is no error: one log line, then plays are only recorded. Returns
    /// whether a device is open.
    static bool Open();
    /// Opens on first use (clip load or play); never retries after a failure.
    static bool EnsureOpen();
    static bool IsOpen();
    /// Stops every channel and closes the output.
    static void Close();
    /// True when nothing is heard: no device, or SDL's "dummy" or "disk" driver.
    static bool IsHeadless();

    /// Whether plays are kept in Plays(); on by default exactly when IsHeadless().
    static void SetRecording(bool on);
    static bool IsRecording();
    /// The plays recorded so far, oldest first (the oldest half is dropped past a cap).
    static const PlayLog& Plays();
    static void ClearPlays();

    /// True while `channel` is sounding (always false without a device).
    static bool IsChannelPlaying(int channel);
    /// The mixer volume of `channel`, 0 .. 1 (0 without a device).
    static float ChannelVolume(int channel);

    // AudioSource side.
    /// Plays `clip` once on a free unreserved channel at `volume` (0 .. 1; the mixer clamps).
    /// Returns the channel, or -1 when nothing is heard.
    static int PlayOneShot(const AudioClip& clip, float volume, const AudioSource& source);
    /// Claims a reserved channel for `source`; -1 when all are held (logged).
    static int ClaimChannel(const AudioSource& source);
    /// Stops and frees a channel claimed by ClaimChannel.
    static void ReleaseChannel(int channel);
    /// Plays `clip` on the claimed `channel`, looping forever when `loop`.
    static void PlayOnChannel(int channel, const AudioClip& clip, float volume, bool loop,
                              const AudioSource& source);
    static void StopChannel(int channel);
    static void SetChannelVolume(int channel, float volume);
};

}  // namespace engine

#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"

namespace engine {

/// Plays sounds from its object. One-shots layer: each goes to its own mixer channel at the
/// source's volume and nothing already sounding is cut off. The source's own `clip` (music)
/// plays on a channel the source holds, looping when `loop`, started at Start when
/// `playOnAwake`, paused by nothing but Stop, deactivation or destruction.
class AudioSource : public Component {
  public:
    /// The clip Play() plays.
    AudioClipPtr clip;
    /// Play() repeats the clip forever.
    bool loop = false;
    /// Play() runs at Start (and again each time the object is re-enabled).
    bool playOnAwake = false;

    /// 0 .. 1 (stored unclamped; the mixer clamps). Applies to later one-shots and at once to
    /// the source's own clip.
    float volume() const { return volume_; }
    void SetVolume(float volume);

    /// Plays `clip` once on top of whatever is sounding.
    void PlayOneShot(const AudioClip& clip);
    /// (Re)starts the source's own clip; nothing when it has none.
    void Play();
    /// Stops the source's own clip (one-shots sound on).
    void Stop();
    /// True while the source's own clip is playing (without a device: from Play to Stop).
    bool isPlaying() const;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    float volume_ = 1.0f;
    int channel_ = -1;  // the reserved channel held while the own clip plays
    bool startRan_ = false;
};

}  // namespace engine

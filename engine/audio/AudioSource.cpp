/*
 * Sends one-shots straight to the device, while the source's own clip runs on a reserved channel
 * that Play claims and Stop gives back; channel_ is -1 while none is held.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioDevice.h"

namespace engine {

void AudioSource::SetVolume(float volume) {
    volume_ = volume;
    if (channel_ >= 0) AudioDevice::SetChannelVolume(channel_, volume);
}

void AudioSource::PlayOneShot(const AudioClip& oneShot) {
    AudioDevice::PlayOneShot(oneShot, volume_, *this);
}

void AudioSource::Play() {
    if (!clip) return;
    if (channel_ < 0) channel_ = AudioDevice::ClaimChannel(*this);
    if (channel_ >= 0) AudioDevice::PlayOnChannel(channel_, *clip, volume_, loop, *this);
}

void AudioSource::Stop() {
    // ReleaseChannel ignores -1, so a repeated Stop is harmless, as when OnDestroy follows
    // OnDisable.
    AudioDevice::ReleaseChannel(channel_);
    channel_ = -1;
}

bool AudioSource::isPlaying() const {
    if (channel_ < 0) return false;
    // With no sound to follow, holding the channel counts as playing until Stop.
    if (!AudioDevice::IsOpen() || !clip || !clip->chunk()) return true;
    return AudioDevice::IsChannelPlaying(channel_);
}

void AudioSource::Start() {
    startRan_ = true;
    if (playOnAwake) Play();
}

void AudioSource::OnEnable() {
    // The first enable comes with Awake, before the scene has set the fields; Start plays then.
    if (startRan_ && playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
}

}  // namespace engine

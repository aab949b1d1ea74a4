#include "engine/audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/audio/AlsaErrors.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/automation/Events.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace engine {
namespace {

// Plays are kept for tests to read back; the record is reserved whole on the first play so a
// long headless run never grows it while playing.
constexpr size_t MAX_RECORDS = 4096;

int MixerVolume(float volume) {
    // NaN and negatives go silent (a negative value would only query the mixer).
    if (!(volume > 0.0f)) return 0;
    return static_cast<int>(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME));
}

// A channel of the stand-in mixer that a headless driver gets: what the real one would be
// doing, kept in game time, since the dummy driver consumes sound in real time while a headless
// run goes many times faster.
struct QuietChannel {
    bool playing = false;
    bool loop = false;
    float volume = 0;           // as the mixer would hold it
    double start = 0, end = 0;  // unscaled game seconds
};

struct DeviceState {
    bool open = false;
    bool tried = false;  // EnsureOpen gives up after one failed attempt
    bool headless = true;
    bool recording = true;
    bool fullReported = false;  // "all channels busy" is logged once per device
    int64_t fullFrame = -1;     // the frame in which every channel was found busy at the cap
    // Headless: the unreserved channels below scanFrom were busy when the game's clock read
    // scanTime, so a search at that time starts there. A headless channel changes only with
    // the clock, a play or a stop: plays fill it, a stop or the clock moving on clears it.
    int scanFrom = 0;
    double scanTime = -1;
    int channels = 0;
    std::array<bool, AudioDevice::RESERVED_CHANNELS> claimed{};
    PlayLog plays;
    std::vector<QuietChannel> quiet;  // the stand-in mixer's channels (headless driver)
};

DeviceState& State() {
    static DeviceState state;
    return state;
}

bool Quiet() {
    const DeviceState& s = State();
    return s.open && s.headless;
}

// A headless channel sounds until its end in game time; an engine started after the play (its
// clock behind the start) hears nothing of it.
bool QuietPlayingAt(const QuietChannel& q, double now) {
    return q.playing && now >= q.start && (q.loop || now < q.end);
}

bool QuietPlaying(int channel) {
    return QuietPlayingAt(State().quiet[static_cast<size_t>(channel)], Time::UnscaledTime());
}

bool Playing(int channel) {
    return Quiet() ? QuietPlaying(channel) : Mix_Playing(channel) != 0;
}

float Quantised(float volume) {
    return static_cast<float>(MixerVolume(volume)) / MIX_MAX_VOLUME;
}

int AllocateChannels(int count) {
    DeviceState& s = State();
    if (!s.headless) return Mix_AllocateChannels(count);
    s.quiet.resize(static_cast<size_t>(count));
    return count;
}

void QuietPlay(int channel, const AudioClip& clip, float volume, bool loop) {
    double now = Time::UnscaledTime();
    // A looping clip needs no length, so music is never decoded in a headless run.
    State().quiet[static_cast<size_t>(channel)] = {true, loop, Quantised(volume), now,
                                                   loop ? now : now + clip.length()};
}

bool IsHeadlessDriver() {
    const char* driver = SDL_GetCurrentAudioDriver();
    return !driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0;
}

void Note(const AudioClip& clip, float volume, bool loop, int channel, const AudioSource& source) {
    DeviceState& s = State();
    if (s.recording) {
        // Filled in place: a temporary record would copy the name and then move it.
        PlayRecord& r = s.plays.Append(MAX_RECORDS);
        r.clip = clip.name();
        r.source = &source;
        r.sourceObject = source.gameObject().id();
        r.volume = volume;
        r.loop = loop;
        r.channel = channel;
    }
    if (Events::Enabled()) Events::Emit("sound", {{"clip", clip.name()}});
}

// A free unreserved channel, adding channels when every one is busy; -1 at the cap.
int FreeChannel() {
    DeviceState& s = State();
    // Found full this frame: the frame's later plays are dropped without scanning every channel
    // again (headless channels end in game time, which stands still within a frame; a stop
    // clears the mark).
    if (s.fullFrame == Time::FrameCount()) return -1;
    bool quiet = Quiet();
    double now = Time::UnscaledTime();
    int from = AudioDevice::RESERVED_CHANNELS;
    if (quiet && s.scanTime == now) from = std::max(from, s.scanFrom);
    for (int ch = from; ch < s.channels; ++ch)
        if (quiet ? !QuietPlayingAt(s.quiet[static_cast<size_t>(ch)], now) : !Playing(ch)) {
            // Still looked at first next time: a clip of no length leaves it free.
            if (quiet) {
                s.scanFrom = ch;
                s.scanTime = now;
            }
            return ch;
        }
    if (quiet) {
        s.scanFrom = s.channels;
        s.scanTime = now;
    }
    if (s.channels >= AudioDevice::MAX_CHANNELS) {
        if (!s.fullReported)
            Log("audio: all " + std::to_string(s.channels) + " channels busy; sounds dropped");
        s.fullReported = true;
        s.fullFrame = Time::FrameCount();
        return -1;
    }
    int first = s.channels;
    s.channels = AllocateChannels(std::min(s.channels * 2, AudioDevice::MAX_CHANNELS));
    return first < s.channels ? first : -1;
}

}  // namespace

bool AudioDevice::Open() {
    DeviceState& s = State();
    if (s.open) return true;
    s.tried = true;
    SilenceAlsaErrors();  // without a sound card the line below says it, once
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log(std::string("audio: no device, sounds are not heard (") + SDL_GetError() + ")");
        s.headless = s.recording = true;
        return false;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log(std::string("audio: no device, sounds are not heard (") + Mix_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.headless = s.recording = true;
        return false;
    }
    Mix_Init(MIX_INIT_OGG);  // WAV needs no decoder; a missing OGG one shows at load
    s.open = true;
    s.headless = IsHeadlessDriver();
    s.quiet.clear();
    s.channels = AllocateChannels(CHANNELS);
    s.recording = s.headless;
    s.fullReported = false;
    s.fullFrame = -1;
    s.scanTime = -1;
    return true;
}

bool AudioDevice::EnsureOpen() {
    DeviceState& s = State();
    if (s.open || s.tried) return s.open;
    return Open();
}

bool AudioDevice::IsOpen() {
    return State().open;
}

void AudioDevice::Close() {
    DeviceState& s = State();
    s.tried = false;
    if (!s.open) return;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.open = false;
    s.channels = 0;
    s.quiet.clear();
}

bool AudioDevice::IsHeadless() {
    return State().headless;
}

void AudioDevice::SetRecording(bool on) {
    State().recording = on;
}
bool AudioDevice::IsRecording() {
    return State().recording;
}
const PlayLog& AudioDevice::Plays() {
    return State().plays;
}
void AudioDevice::ClearPlays() {
    State().plays.Clear();
}

PlayRecord& PlayLog::Append(size_t capacity) {
    size_t half = capacity / 2;
    if (older_.capacity() < half) older_.reserve(half);
    if (newer_.capacity() < half) newer_.reserve(half);
    if (older_.size() < half) return older_.emplace_back();
    if (newer_.size() >= half) {
        older_.swap(newer_);
        newer_.clear();
    }
    return newer_.emplace_back();
}

void PlayLog::Clear() {
    older_.clear();
    newer_.clear();
}

bool AudioDevice::IsChannelPlaying(int channel) {
    const DeviceState& s = State();
    return s.open && channel >= 0 && channel < s.channels && Playing(channel);
}

float AudioDevice::ChannelVolume(int channel) {
    const DeviceState& s = State();
    if (!s.open || channel < 0 || channel >= s.channels) return 0.0f;
    if (s.headless) return s.quiet[static_cast<size_t>(channel)].volume;
    return static_cast<float>(Mix_Volume(channel, -1)) / MIX_MAX_VOLUME;
}

int AudioDevice::PlayOneShot(const AudioClip& clip, float volume, const AudioSource& source) {
    int channel = -1;
    if (EnsureOpen() && Quiet() && clip.hasSound()) {
        channel = FreeChannel();
        if (channel >= 0) QuietPlay(channel, clip, volume, false);
    } else if (EnsureOpen() && clip.chunk()) {
        channel = FreeChannel();
        if (channel >= 0) {
            // Volume first: the mixer thread never starts a stopped channel on its own.
            Mix_Volume(channel, MixerVolume(volume));
            channel = Mix_PlayChannel(channel, clip.chunk(), 0);
        }
    }
    Note(clip, volume, false, channel, source);
    return channel;
}

int AudioDevice::ClaimChannel(const AudioSource&) {
    DeviceState& s = State();
    for (int ch = 0; ch < RESERVED_CHANNELS; ++ch) {
        if (s.claimed[static_cast<size_t>(ch)]) continue;
        s.claimed[static_cast<size_t>(ch)] = true;
        return ch;
    }
    Log("audio: all " + std::to_string(RESERVED_CHANNELS) + " source channels are held");
    return -1;
}

void AudioDevice::ReleaseChannel(int channel) {
    if (channel < 0 || channel >= RESERVED_CHANNELS) return;
    StopChannel(channel);
    State().claimed[static_cast<size_t>(channel)] = false;
}

void AudioDevice::PlayOnChannel(int channel, const AudioClip& clip, float volume, bool loop,
                                const AudioSource& source) {
    VX_ASSERT(channel >= 0 && channel < RESERVED_CHANNELS);
    VX_ASSERT(State().claimed[static_cast<size_t>(channel)]);
    bool heard = EnsureOpen() && Quiet() && clip.hasSound();
    if (heard) {
        QuietPlay(channel, clip, volume, loop);
    } else if ((heard = EnsureOpen() && clip.chunk())) {
        Mix_HaltChannel(channel);
        Mix_Volume(channel, MixerVolume(volume));
        heard = Mix_PlayChannel(channel, clip.chunk(), loop ? -1 : 0) >= 0;
    }
    Note(clip, volume, loop, heard ? channel : -1, source);
}

void AudioDevice::StopChannel(int channel) {
    if (!State().open || channel < 0 || channel >= State().channels) return;
    State().fullFrame = -1;
    State().scanTime = -1;
    if (Quiet())
        State().quiet[static_cast<size_t>(channel)].playing = false;
    else
        Mix_HaltChannel(channel);
}

void AudioDevice::SetChannelVolume(int channel, float volume) {
    if (!State().open || channel < 0 || channel >= State().channels) return;
    if (Quiet())
        State().quiet[static_cast<size_t>(channel)].volume = Quantised(volume);
    else
        Mix_Volume(channel, MixerVolume(volume));
}

}  // namespace engine

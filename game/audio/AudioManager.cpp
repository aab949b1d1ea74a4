/*
 * Maps clips by lower-cased name, applies the stored volumes and plays clips once by name. Start
 * must run before the first play, since it fills the map FindClip searches; Play hands the clip
 * found there to the shared source or the caller's. The volume setters change the field, the live
 * sources and the stored preference together, so the next Start reads the same value back.
 */
#include "game/audio/AudioManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/Fields.h"
#include "game/core/PrefKeys.h"

namespace {
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lowered(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = Lower(c);
    return out;
}
}  // namespace

// Folds case through Lower just as NameEqual does: names that compare equal must hash alike.
size_t AudioManager::NameHash::operator()(std::string_view name) const {
    // FNV-1a over the lower-cased bytes.
    size_t h = 1469598103934665603ull;
    // Without the unsigned cast, a byte above 127 could be sign-extended and flip all the high
    // bits.
    for (char c : name) h = (h ^ static_cast<unsigned char>(Lower(c))) * 1099511628211ull;
    return h;
}

bool AudioManager::NameEqual::operator()(std::string_view a, std::string_view b) const {
    // Equal lengths let the loop index b by a's size.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

void AudioManager::Awake() {
    RegisterPersistent();
}

void AudioManager::Start() {
    musicVolume = musicVolumeDefault;
    for (const auto& clip : audioClips) {
        if (!clip) continue;  // a clip that failed to load was reported then
        // A clash is bad content: report it and keep the first, so the volumes below still apply.
        if (!dicClips.try_emplace(Lowered(clip->name()), clip).second)
            engine::Log("AudioManager: duplicate clip name \"" + clip->name() + "\" skipped");
    }
    // The field's present value is the fallback, so this must follow the default set above.
    musicVolume = PrefKeys::Get(PrefKeys::MUSIC_VOLUME, musicVolume);
    effectVolume = PrefKeys::Get(PrefKeys::EFFECT_VOLUME, effectVolume);
    for (auto& source : audioSources)
        if (source) source->SetVolume(effectVolume);
    if (musicSource) musicSource->SetVolume(musicVolume);
}

const engine::AudioClip* AudioManager::FindClip(std::string_view name) {
    // An unfilled entry has no clip; testing that first keeps an empty name from matching it.
    for (const RecentName& r : recent_)
        if (r.clip && r.name == name) return r.clip.get();
    auto it = dicClips.find(name);
    if (it != dicClips.end()) {
        if (name.size() <= RECENT_NAME_MAX) {
            RecentName& r = recent_[recentNext_];
            r.name.assign(name);
            r.clip = it->second;
            // Entries are refilled in the order 0, 1, 2, 3, 0, so the oldest goes first.
            recentNext_ = (recentNext_ + 1) % RECENT_NAMES;
        }
        return it->second.get();
    }
    // insert tells whether the name is new, which limits the log to one line per spelling.
    if (reportedNames_.insert(std::string(name)).second)
        engine::Log("AudioManager: no clip named \"" + std::string(name) + "\"");
    return nullptr;
}

void AudioManager::Play(std::string_view name) {
    engine::AudioSource* shared = audioSources.empty() ? nullptr : audioSources[0].Get();
    if (!shared) {
        if (!sharedReported_) engine::Log("AudioManager: no shared effect source");
        sharedReported_ = true;
        return;
    }
    Play(shared, name);
}

void AudioManager::Play(engine::AudioSource* source, std::string_view name) {
    if (!source) return;
    if (const engine::AudioClip* clip = FindClip(name)) source->PlayOneShot(*clip);
}

void AudioManager::SetMusicVolume(float value) {
    musicVolume = value;
    if (musicSource) musicSource->SetVolume(value);
    PrefKeys::Set(PrefKeys::MUSIC_VOLUME, value);
}

void AudioManager::SetEffectVolume(float value) {
    effectVolume = value;
    for (auto& source : audioSources)
        if (source) source->SetVolume(value);
    PrefKeys::Set(PrefKeys::EFFECT_VOLUME, value);
}

void AudioManager::DumpState(nlohmann::json& out) const {
    engine::DumpFields(out, *this, VX_FIELDS(AudioManager, musicVolume, effectVolume));
}

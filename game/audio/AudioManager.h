#pragma once
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "game/core/Singleton.h"

/// The one place the game makes sound through: clips by case-insensitive name, the effect
/// sources and the music source, and the two volumes kept in the preference store. Persistent:
/// the first one created lives for the whole run; a later one removes its own object.
class AudioManager : public Singleton<AudioManager> {
  public:
    // ASCII case-insensitive, so a lookup by the caller's spelling needs no lower-cased copy.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const;
    };
    struct NameEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };

    /// Every clip of the game, set by the scene; a clip's name is its key.
    std::vector<engine::AudioClipPtr> audioClips;
    /// The effect sources, set by the scene; [0] is the shared one Play(name) uses.
    std::vector<engine::Ref<engine::AudioSource>> audioSources;
    /// The music source, set by the scene; it plays its own looping clip.
    engine::Ref<engine::AudioSource> musicSource;
    /// Clip by lower-cased name; filled at Start.
    std::unordered_map<std::string, engine::AudioClipPtr, NameHash, NameEqual> dicClips;
    /// Current music volume (1.0 = full).
    float musicVolume = 0.0f;
    /// Music volume used when none is stored.
    static inline float musicVolumeDefault = 0.4f;
    /// Current effect volume; its initial value is the default when none is stored.
    float effectVolume = 1.0f;

    /// Plays clip `name` (any case) once on the shared effect source, layered on what sounds.
    /// An unknown name plays nothing (one log line per name).
    void Play(std::string_view name);
    /// Plays clip `name` once on `source`, at that source's volume; nothing when it is absent.
    void Play(engine::AudioSource* source, std::string_view name);
    float GetMusicVolume() const { return musicVolume; }
    float GetEffectVolume() const { return effectVolume; }
    /// Sets the music volume, applies it to the music source and stores it ("MUSIC_VOLUME").
    void SetMusicVolume(float value);
    /// Sets the effect volume, applies it to every source of audioSources, stores it
    /// ("EFFECT_VOLUME").
    void SetEffectVolume(float value);

    void Awake() override;
    void Start() override;
    std::string_view TypeName() const override { return "AudioManager"; }
    void DumpState(nlohmann::json& out) const override;

  private:
    const engine::AudioClip* FindClip(std::string_view name);

    // The last few names looked up as spelled by their callers, and their clips: a play names
    // its clip every time, most often one of a handful, and a byte compare is far cheaper
    // than the case-insensitive hash and compare of the map. Filled from dicClips only, with
    // names short enough to stay inside the string (no allocation).
    struct RecentName {
        std::string name;
        engine::AudioClipPtr clip;
    };
    static constexpr size_t RECENT_NAMES = 4;
    static constexpr size_t RECENT_NAME_MAX = 15;
    std::array<RecentName, RECENT_NAMES> recent_;
    size_t recentNext_ = 0;  // the entry a miss replaces (round robin)

    std::unordered_set<std::string> reportedNames_;  // unknown names already logged
    bool sharedReported_ = false;
};

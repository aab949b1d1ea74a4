#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace engine {

class AudioClip;
/// Clips are shared: the scene objects that play them and the manager that lists them.
using AudioClipPtr = std::shared_ptr<const AudioClip>;

/// A sound (WAV or OGG) with a name, decoded when first played or measured, so start-up reads
/// no samples and a run never decodes what it does not play. Without an open audio device a
/// clip keeps only its name: plays are then recorded but not heard. Main thread only.
class AudioClip {
  public:
    /// Loads `file`; the clip is named after the file name without its extension, or `name`
    /// when given. nullptr (and one log line) when the file is missing or its header is not
    /// WAV or OGG. A body that then fails to decode is logged at first use and stays silent.
    static AudioClipPtr Load(const std::filesystem::path& file, std::string name = {});
    /// Every .wav and .ogg file of `folder`, in file-name order; files that fail are left out
    /// (each logged). Empty (and one log line) when the folder cannot be read.
    static std::vector<AudioClipPtr> LoadAll(const std::filesystem::path& folder);
    /// A clip with a name and no sound (content without files, tests).
    static AudioClipPtr Silent(std::string name);

    AudioClip(std::string name, Mix_Chunk* chunk);
    /// A clip of `file`, decoded on first use.
    AudioClip(std::string name, std::filesystem::path file);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    /// Length in seconds (0 for a clip without sound); decodes the clip.
    double length() const;
    /// The decoded samples (decoded now if not yet), or nullptr for a clip without sound.
    Mix_Chunk* chunk() const { return chunk_ || file_.empty() ? chunk_ : Decode(); }
    /// True when the clip has sound to play (without decoding it).
    bool hasSound() const { return chunk_ || !file_.empty(); }

  private:
    Mix_Chunk* Decode() const;
    std::string name_;
    mutable Mix_Chunk* chunk_;
    mutable std::filesystem::path file_;  // still to decode; cleared once tried
};

}  // namespace engine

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

/// A decoded sound (WAV or OGG) with a name. Without an open audio device a clip keeps only its
/// name: plays are then recorded but not heard. Main thread only.
class AudioClip {
  public:
    /// Loads `file`; the clip is named after the file name without its extension, or `name`
    /// when given. nullptr (and one log line) when the file is missing or does not decode.
    static AudioClipPtr Load(const std::filesystem::path& file, std::string name = {});
    /// Every .wav and .ogg file of `folder`, in file-name order; files that fail are left out
    /// (each logged). Empty (and one log line) when the folder cannot be read.
    static std::vector<AudioClipPtr> LoadAll(const std::filesystem::path& folder);
    /// A clip with a name and no sound (content without files, tests).
    static AudioClipPtr Silent(std::string name);

    AudioClip(std::string name, Mix_Chunk* chunk);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    /// Length in seconds (0 for a clip without sound).
    double length() const;
    /// The decoded samples, or nullptr for a clip without sound.
    Mix_Chunk* chunk() const { return chunk_; }

  private:
    std::string name_;
    Mix_Chunk* chunk_;
};

}  // namespace engine

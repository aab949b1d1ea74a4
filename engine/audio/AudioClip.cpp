#include "engine/audio/AudioClip.h"

#include <SDL_mixer.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/files/Files.h"

namespace engine {
namespace {
bool IsSoundFile(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    // tolower is undefined for negative values, so each byte passes through unsigned char; ".WAV"
    // then matches ".wav".
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".wav" || ext == ".ogg";
}

// The first bytes of a file the mixer can decode: RIFF/WAVE or an Ogg page.
bool HasSoundHeader(const std::filesystem::path& file) {
    const std::optional<std::string> bytes = Files::ReadHead(file, 12);
    if (!bytes || bytes->size() < 12) return false;
    const char* head = bytes->data();
    return (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) ||
           std::memcmp(head, "OggS", 4) == 0;
}

uint32_t Le32(const unsigned char* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Whether a file that starts as a sound holds all of it: a WAV as long as its RIFF header says,
// an Ogg stream whose pages follow one another to the end of the file, the last one marked as
// the end of the stream. Reads headers only. Empty when whole, else what is wrong.
std::string CutShort(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return ErrnoText(errno);
    struct stat st {};
    std::string why;
    unsigned char head[27 + 255];
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
    } else if (::pread(fd, head, 12, 0) != 12) {
        why = "cut short";
    } else if (std::memcmp(head, "RIFF", 4) == 0) {
        const uint64_t want = uint64_t{Le32(head + 4)} + 8;
        if (want > static_cast<uint64_t>(st.st_size))
            why = "cut short (" + std::to_string(st.st_size) + " of " + std::to_string(want) +
                  " bytes)";
    } else {
        const auto size = static_cast<uint64_t>(st.st_size);
        uint64_t at = 0;
        bool last = false;
        while (at < size && why.empty()) {
            if (::pread(fd, head, 27, static_cast<off_t>(at)) != 27 ||
                std::memcmp(head, "OggS", 4) != 0) {
                why = "cut short or damaged at byte " + std::to_string(at);
                break;
            }
            const int segments = head[26];
            if (::pread(fd, head + 27, static_cast<size_t>(segments),
                        static_cast<off_t>(at + 27)) != segments) {
                why = "cut short";
                break;
            }
            uint64_t length = 27 + static_cast<uint64_t>(segments);
            for (int i = 0; i < segments; ++i) length += head[27 + i];
            last = (head[5] & 0x04) != 0;
            at += length;
        }
        if (why.empty() && (at != size || !last)) why = "cut short";
    }
    ::close(fd);
    return why;
}
}  // namespace

AudioClip::AudioClip(std::string name, Mix_Chunk* chunk) : name_(std::move(name)), chunk_(chunk) {}

AudioClip::AudioClip(std::string name, std::filesystem::path file)
    : name_(std::move(name)), chunk_(nullptr), file_(std::move(file)) {}

Mix_Chunk* AudioClip::Decode() const {
    // The path is taken out before anything can fail, so later chunk() calls find file_ empty and
    // return chunk_ without coming back here.
    std::filesystem::path file = std::move(file_);
    file_.clear();  // tried once: a failure is reported once
    if (!AudioDevice::EnsureOpen()) return nullptr;
    // We close the stream ourselves: the mixer leaks it when the format is not recognised.
    SDL_RWops* stream = SDL_RWFromFile(file.string().c_str(), "rb");
    chunk_ = stream ? Mix_LoadWAV_RW(stream, 0) : nullptr;
    if (stream) SDL_RWclose(stream);
    if (!chunk_) Log("audio clip \"" + file.string() + "\": " + Mix_GetError());
    return chunk_;
}

AudioClip::~AudioClip() {
    // The mixer halts every channel still playing the chunk before freeing it.
    if (chunk_) Mix_FreeChunk(chunk_);
}

double AudioClip::length() const {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // chunk() must run first: it may decode and so fill chunk_, whose size is read below.
    if (!chunk() || !Mix_QuerySpec(&frequency, &format, &channels)) return 0.0;
    // For 16-bit stereo this is 2 * 2 = 4 bytes; at 44100 Hz, 176400 bytes then last 1 second.
    const double bytesPerFrame = (SDL_AUDIO_BITSIZE(format) / 8.0) * channels;
    return static_cast<double>(chunk_->alen) / (bytesPerFrame * frequency);
}

AudioClipPtr AudioClip::Load(const std::filesystem::path& file, std::string name) {
    if (name.empty()) name = file.stem().string();
    if (const std::string why = Files::RegularFileProblem(file); !why.empty()) {
        Files::ReportOnce(file, "audio clip \"" + file.string() + "\": " + why);
        return nullptr;
    }
    // Without a device the mixer cannot decode; the clip still plays silently by name.
    if (!AudioDevice::EnsureOpen()) return std::make_shared<AudioClip>(std::move(name), nullptr);
    if (!HasSoundHeader(file)) {
        Files::ReportOnce(file, "audio clip \"" + file.string() + "\": not a WAV or OGG file");
        return nullptr;
    }
    if (const std::string why = CutShort(file); !why.empty()) {
        Files::ReportOnce(file, "audio clip \"" + file.string() + "\": " + why);
        return nullptr;
    }
    return std::make_shared<AudioClip>(std::move(name), file);
}

std::vector<AudioClipPtr> AudioClip::LoadAll(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        // Load says why a sound-named entry that is no regular file is left out.
        if (IsSoundFile(it->path())) files.push_back(it->path());
    if (ec) {
        Log("audio clips \"" + folder.string() + "\": " + ec.message());
        return {};
    }
    std::sort(files.begin(), files.end());
    std::vector<AudioClipPtr> clips;
    for (const auto& f : files)
        if (auto clip = Load(f)) clips.push_back(std::move(clip));
    return clips;
}

AudioClipPtr AudioClip::Silent(std::string name) {
    return std::make_shared<AudioClip>(std::move(name), nullptr);
}

}  // namespace engine

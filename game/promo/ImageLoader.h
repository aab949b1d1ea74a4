#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/tasks/Task.h"
#include "game/core/Singleton.h"

/// The image cache's callback: gets the full path of the cached file.
using LoadImageSucces = std::function<void(const std::string&)>;

/// One pending picture request: the URL, the callback and the object that asked.
class ImageLoaderModel {
  public:
    std::string image;
    LoadImageSucces callback;
    /// The requester; the callback runs only while it lives in a loaded scene.
    engine::Ref<engine::GameObject> gObject;

    ImageLoaderModel(std::string image, LoadImageSucces callback,
                     engine::Ref<engine::GameObject> gObject);
    /// Calls `callback(file)` unless the requester is gone (or going) or there is no callback.
    void CallCallback(const std::string& file) const;
};

/// The downloaded-picture cache, persistent across scene loads. Pictures are fetched one at a
/// time in request order and kept as files directly inside `folder` of the data folder, named
/// by CacheFileName; a URL whose file exists is served from it without a request. A body is
/// stored only once it decoded as a picture (off the main thread, PictureDecoder), and written
/// atomically (a killed run never leaves half a picture under the final name). A failed
/// download, or a body that is no picture (one log line), is dropped and the queue moves on.
/// The folder holds at most MAX_CACHE_BYTES: after each store the files least recently stored
/// or served go first. A requester that finds its cached file no longer decodes calls Forget
/// and asks again, which fetches it anew. Main thread only.
class ImageLoader : public Singleton<ImageLoader> {
  public:
    /// The cache folder, relative to the data folder.
    std::string folder = "/Images";
    /// True while a download runs.
    bool isLoading = false;
    /// The queue; entry 0 is being downloaded (or is next).
    std::vector<ImageLoaderModel> listImages;

    /// Serves `item` at once from its file when cached (before returning); else queues it and
    /// calls LoadImage.
    void AddImage(ImageLoaderModel item);
    /// Starts the download of entry 0 when none runs and the queue is not empty.
    void LoadImage();
    /// Stepwise task: downloads `image` (picture body cap), stores it, calls entry 0 back.
    engine::Task DownImage(std::string image);

    /// The cache file name of `url`: the standard Base64 (with "=" padding) of its UTF-8 bytes,
    /// each "/" written "_" so the name is one file directly inside the folder. A name longer
    /// than MAX_NAME keeps its first part and ends in "-" and a 32-digit hash of the whole URL,
    /// so it fits the file system's 255-byte name limit with room for the atomic write's
    /// temporary name beside it.
    static std::string CacheFileName(std::string_view url);
    static constexpr size_t MAX_NAME = 200;
    /// True when `name` could be a name CacheFileName gives: 1 to MAX_NAME characters of the
    /// Base64 alphabet with "_" for "/", "=" and "-". Such a name is one plain file inside the
    /// folder (no separator, never "." or ".."), so a stored name is checked with it before use.
    static bool IsCacheFileName(std::string_view name);
    /// The full path of the cache file of `url` in `folderName` of the data folder.
    static std::filesystem::path CachePath(std::string_view folderName, std::string_view url);
    /// Writes `bytes` as the file `path` atomically, creating its folder when missing. False
    /// (one log line) when it cannot be written.
    static bool StoreFile(const std::filesystem::path& path, std::string_view bytes);
    /// The most bytes the picture folder keeps (the promotion's picture included): a handful of
    /// games' pictures, each at most 8 MiB.
    static constexpr uintmax_t MAX_CACHE_BYTES = uintmax_t{32} << 20;
    /// Removes the files of `folder` least recently stored or served until the rest hold at
    /// most MAX_CACHE_BYTES; `keep` (the file just stored) stays whatever its size.
    static void TrimFolder(const std::filesystem::path& folder, const std::filesystem::path& keep);
    /// Marks `path` as just served, so the folder's trimming keeps it longest.
    static void Touch(const std::filesystem::path& path);
    /// Drops the cached file of `url` (it no longer decodes), so the next AddImage fetches it;
    /// false when a file is still there (it could not be removed).
    bool Forget(std::string_view url);

    void Awake() override;
    /// Picks the queue up again (a download stopped with the object is retried).
    void OnEnable() override;
    /// The running download stops with the object.
    void OnDisable() override;
    void OnDestroy() override;
    std::string_view TypeName() const override { return "ImageLoader"; }
    void DumpState(nlohmann::json& out) const override;
};

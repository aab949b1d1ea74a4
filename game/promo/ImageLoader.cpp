/*
 * Turns picture URLs into files on disk and hands their paths to the requesters. AddImage answers
 * at once from an existing file or queues the request, and LoadImage starts a DownImage task for
 * the front entry. That task downloads, decodes as a check, stores and trims, then takes the entry
 * off and calls LoadImage again, which is how the queue drains. listImages and isLoading are the
 * shared state: the flag has to be down before LoadImage will start another entry.
 */
#include "game/promo/ImageLoader.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/core/Base64.h"
#include "engine/core/Log.h"
#include "engine/files/Files.h"
#include "engine/image/PictureDecoder.h"
#include "engine/loop/Engine.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Fields.h"

namespace {

// FNV-1a over the bytes from `basis`; two runs with different bases give 128 bits.
uint64_t Fnv1a(std::string_view bytes, uint64_t basis) {
    uint64_t h = basis;
    // The unsigned char matters: a plain char may be signed, and bytes from 0x80 up would then be
    // sign-extended and give other file names on other platforms. The product wraps modulo 2^64,
    // as FNV expects.
    for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

}  // namespace

ImageLoaderModel::ImageLoaderModel(std::string image, LoadImageSucces callback,
                                   engine::Ref<engine::GameObject> gObject)
    : image(std::move(image)), callback(std::move(callback)), gObject(gObject) {}

void ImageLoaderModel::CallCallback(const std::string& file) const {
    engine::GameObject* o = gObject.Get();
    // Calling an empty std::function throws, hence the last test; OtherApp, for one, queues its
    // pictures with a nullptr callback.
    if (!o || o->IsDestroying() || !callback) return;
    callback(file);
}

std::string ImageLoader::CacheFileName(std::string_view url) {
    std::string name = engine::Base64(url);
    for (char& c : name)
        if (c == '/') c = '_';
    // Base64 gives 4 characters for each started group of 3 bytes, so a 150-byte URL makes exactly
    // 200 and keeps its full name, while 151 bytes make 204 and take the hashed form.
    if (name.size() <= MAX_NAME) return name;
    // Room for the dash, twice 16 hex digits and the closing zero byte. The digits are
    // zero-padded, so the suffix has 33 characters whatever the hash, and the name comes to 167 +
    // 33 = 200.
    char hash[34];
    std::snprintf(hash, sizeof hash, "-%016llx%016llx",
                  static_cast<unsigned long long>(Fnv1a(url, 0xcbf29ce484222325ull)),
                  static_cast<unsigned long long>(Fnv1a(url, 0x84222325cbf29ce4ull)));
    name.resize(MAX_NAME - 33);
    return name + hash;
}

bool ImageLoader::IsCacheFileName(std::string_view name) {
    if (name.empty() || name.size() > MAX_NAME) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '+' || c == '_' || c == '=' || c == '-';
    });
}

std::filesystem::path ImageLoader::CachePath(std::string_view folderName, std::string_view url) {
    return engine::Files::DataPath(folderName) / CacheFileName(url);
}

bool ImageLoader::StoreFile(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // The error code decides, not the return value, which is also false when the folder already
    // exists.
    if (ec) {
        engine::Log("ImageLoader: cannot create " + path.parent_path().string() + ": " +
                    ec.message());
        return false;
    }
    return engine::Files::WriteFileAtomic(path, bytes);
}

void ImageLoader::Touch(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), ec);
}

void ImageLoader::TrimFolder(const std::filesystem::path& folder,
                             const std::filesystem::path& keep) {
    struct Entry {
        std::filesystem::file_time_type time;
        uintmax_t size;
        std::filesystem::path path;
    };
    std::vector<Entry> files;
    uintmax_t total = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        std::error_code fileEc;
        if (!e.is_regular_file(fileEc)) continue;
        Entry entry{e.last_write_time(fileEc), e.file_size(fileEc), e.path()};
        if (fileEc) continue;
        total += entry.size;
        // The kept file counts toward the total but is no candidate for removal. Paths compare as
        // text, so `keep` must be spelled with the same folder prefix as `folder`; DownImage
        // passes its parent_path for that reason.
        if (e.path() != keep) files.push_back(std::move(entry));
    }
    std::sort(files.begin(), files.end(),
              [](const Entry& a, const Entry& b) { return a.time < b.time; });
    for (const Entry& f : files) {
        if (total <= MAX_CACHE_BYTES) break;
        // A file that cannot be removed leaves the total as it is, and the next oldest is tried.
        // With 38 MiB in the folder, files go until at least 6 MiB are freed.
        if (std::filesystem::remove(f.path, ec)) total -= f.size;
    }
}

bool ImageLoader::Forget(std::string_view url) {
    std::error_code ec;
    const std::filesystem::path path = CachePath(folder, url);
    std::filesystem::remove(path, ec);
    // The answer rests on this check, not on the removal, so a URL that had no file also gives
    // true.
    return !std::filesystem::exists(path, ec) && !ec;
}

void ImageLoader::Awake() {
    RegisterPersistent();
}

void ImageLoader::OnEnable() {
    LoadImage();
}

void ImageLoader::OnDisable() {
    // The queue is left alone, so the interrupted entry is still at the front when OnEnable calls
    // LoadImage. With the flag still up, LoadImage would return and the queue would stand still.
    isLoading = false;
}

void ImageLoader::OnDestroy() {
    listImages.clear();
}

void ImageLoader::AddImage(ImageLoaderModel item) {
    std::error_code ec;
    std::filesystem::path path = CachePath(folder, item.image);
    if (std::filesystem::is_regular_file(path, ec)) {
        Touch(path);
        item.CallCallback(path.string());
        return;
    }
    listImages.push_back(std::move(item));
    LoadImage();
}

void ImageLoader::LoadImage() {
    if (isLoading || listImages.empty()) return;
    // An inactive object cannot run tasks; OnEnable picks the queue up.
    if (!gameObject().activeInHierarchy()) return;
    StartTask("DownImage", DownImage(listImages.front().image));
}

// `image` is taken by value because the task outlives the call and still needs the URL after its
// waits, when the queue may have changed.
engine::Task ImageLoader::DownImage(std::string image) {
    isLoading = true;
    engine::HttpResult reply =
        co_await engine::Engine::Current().http().Get(image, engine::HttpLimits::PICTURE);
    bool picture = false;
    if (reply.ok()) {
        // Decoded before it is kept: a page or a bomb sent as a picture would otherwise be
        // served from the cache at every later start.
        picture = (co_await engine::PictureDecoder::DecodeBytes(reply.body, image)).ok();
    }
    if (picture) {
        std::filesystem::path path = CachePath(folder, image);
        const bool stored = StoreFile(path, reply.body);
        if (stored) TrimFolder(path.parent_path(), path);
        if (stored && !listImages.empty()) {
            // Taken off the queue before the call, so a callback that queues more is safe.
            ImageLoaderModel done = std::move(listImages.front());
            listImages.erase(listImages.begin());
            // Lowered before the callback, since both an AddImage made there and the LoadImage
            // below do nothing while it is up.
            isLoading = false;
            done.CallCallback(path.string());
            LoadImage();
            co_return;
        }
    }
    // Reached when the download, the decoding or the storing failed: the entry goes without its
    // callback being run. The queue may have been emptied during a wait, and erasing from an empty
    // vector is undefined.
    if (!listImages.empty()) listImages.erase(listImages.begin());
    isLoading = false;
    LoadImage();
}

void ImageLoader::DumpState(nlohmann::json& out) const {
    engine::DumpFields(out, *this, VX_FIELDS(ImageLoader, folder, isLoading));
    engine::DumpFields(out, *this, VX_FIELDS(ImageLoader, listImages), [](const auto& images) {
        nlohmann::json queue = nlohmann::json::array();
        for (const auto& m : images) queue.push_back(m.image);
        return queue;
    });
}

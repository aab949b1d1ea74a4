#include <fstream>
#include <set>

#include "game/promo/ImageLoader.h"
#include "tests/game/promo/PromoFixture.h"

namespace {

class ImageLoaderTest : public PromoTest {
  protected:
    // Both objects belong to the world that StartCache fills, so a second StartCache points these
    // at new ones.
    ImageLoader* loader = nullptr;
    engine::GameObject* requester = nullptr;
    std::vector<std::string> calls;  // "URL-name -> path", in callback order

    void StartCache() {
        StartRun([this](engine::World& w) {
            loader = &w.CreateObject("ImageLoader").AddComponent<ImageLoader>();
            requester = &w.CreateObject("Requester");
        });
    }
    void Add(const std::string& url, const std::string& tag) {
        loader->AddImage(ImageLoaderModel(
            url, [this, tag](const std::string& path) { calls.push_back(tag + " -> " + path); },
            requester));
    }
    /// A small PNG served as `name`, with the devserver's `extra` members (delay, status, ...).
    json Pic(const std::string& name, const json& extra = json::object()) const {
        json entry = Png(8, 8, name);
        for (auto& [k, v] : extra.items()) entry[k] = v;
        return entry;
    }
    std::string ServedBytes(const std::string& name) const {
        std::ifstream in(server->folder() / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string PathOf(const std::string& url) const {
        return (data / "Images" / ImageLoader::CacheFileName(url)).string();
    }
    std::set<std::string> CachedFiles() const {
        std::set<std::string> names;
        std::error_code ec;
        for (auto& e : std::filesystem::recursive_directory_iterator(data / "Images", ec))
            names.insert(std::filesystem::relative(e.path(), data / "Images").string());
        return names;
    }
};

}  // namespace

TEST(ImageLoaderNames, Base64OfTheUrlWithSlashesWrittenAsUnderscores) {
    EXPECT_EQ(ImageLoader::CacheFileName("a"), "YQ==");
    EXPECT_EQ(ImageLoader::CacheFileName("http://x/"), "aHR0cDovL3gv");
    // "?>?" is 0x3f 0x3e 0x3f: Base64 "Pz4_" after the slash is mapped.
    EXPECT_EQ(ImageLoader::CacheFileName("?\?>"), "Pz8+");
    // The last six bits are 63, which Base64 writes as "/"; in the case above they are 62, and "+"
    // is kept.
    EXPECT_EQ(ImageLoader::CacheFileName("?>?"), "Pz4_");
    // Plain Base64 of 2,000 bytes takes 2,668 characters. The two URLs differ only in the final
    // byte, so cutting the name short would make them collide.
    std::string longA(2000, 'a'), longB = longA + "b";
    std::string nameA = ImageLoader::CacheFileName(longA),
                nameB = ImageLoader::CacheFileName(longB);
    EXPECT_LE(nameA.size(), ImageLoader::MAX_NAME);
    EXPECT_NE(nameA, nameB);
    EXPECT_EQ(nameA, ImageLoader::CacheFileName(longA));
    EXPECT_EQ(nameA.find('/'), std::string::npos);
}

TEST_F(ImageLoaderTest, ACachedUrlIsServedAtOnceWithoutARequest) {
    std::string url = ImageUrl("cached.png");
    std::filesystem::create_directories(data / "Images");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // loader looks for it. Its text is no picture: the loader does not check the content.
    std::ofstream(PathOf(url)) << "earlier run";
    StartCache();
    Add(url, "a");
    ASSERT_EQ(calls.size(), 1u);  // before AddImage returned
    EXPECT_EQ(calls[0], "a -> " + PathOf(url));
    EXPECT_TRUE(loader->listImages.empty());
    Settle(5);
    EXPECT_EQ(HttpEvents("cached.png"), 0);
    EXPECT_TRUE(Requested("cached.png").empty());
}

TEST_F(ImageLoaderTest, DownloadsOneAtATimeInRequestOrder) {
    Serve({}, {{"a.png", Pic("a.png", {{"delay", 0.1}})},
               {"b.png", Pic("b.png")},
               {"c.png", Pic("c.png", {{"delay", 0.05}})}});
    StartCache();
    Add(ImageUrl("a.png"), "a");
    Add(ImageUrl("b.png"), "b");
    Add(ImageUrl("c.png"), "c");
    size_t most = 0;
    ASSERT_TRUE(RunUntil([&] {
        most = std::max(most, engine->http().InFlight());
        return calls.size() == 3;
    }));
    EXPECT_EQ(most, 1u);
    EXPECT_EQ(calls, (std::vector<std::string>{"a -> " + PathOf(ImageUrl("a.png")),
                                               "b -> " + PathOf(ImageUrl("b.png")),
                                               "c -> " + PathOf(ImageUrl("c.png"))}));
    EXPECT_EQ(Requested("/images/"),
              (std::vector<std::string>{"/images/a.png", "/images/b.png", "/images/c.png"}));
    EXPECT_FALSE(loader->isLoading);
    std::ifstream in(PathOf(ImageUrl("b.png")));
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(body, ServedBytes("b.png"));
}

TEST_F(ImageLoaderTest, TheSameUrlTwiceIsFetchedTwiceAndBothGetThePath) {
    Serve({}, {{"a.png", Pic("a.png")}});
    StartCache();
    Add(ImageUrl("a.png"), "1");
    Add(ImageUrl("a.png"), "2");
    ASSERT_TRUE(RunUntil([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls[0], "1 -> " + PathOf(ImageUrl("a.png")));
    EXPECT_EQ(calls[1], "2 -> " + PathOf(ImageUrl("a.png")));
    EXPECT_EQ(Requested("a.png").size(), 2u);
}

// Failures are dropped and the queue moves on; nothing is written for them. A 2xx body that is
// no picture (a page, "{}", a picture cut short) is not kept either: kept, it was served at
// every later start and the picture never came.
TEST_F(ImageLoaderTest, AFailedDownloadDoesNotStopTheNext) {
    Serve({}, {{"ok.png", Pic("ok.png")},
               {"err.png", {{"text", "x"}, {"status", 500}}},
               {"page.png", {{"text", "<html><body>Moved</body></html>"}}},
               {"empty.png", {{"text", "{}"}}},
               {"cut.png", Pic("cut.png", {{"truncate", 40}})}});
    StartCache();
    engine::LogCapture quiet;
    Add(ImageUrl("missing.png"), "404");
    Add(ImageUrl("err.png"), "500");
    Add(ImageUrl("page.png"), "page");
    Add(ImageUrl("empty.png"), "empty");
    Add(ImageUrl("cut.png"), "cut");
    Add(ImageUrl("ok.png"), "ok");
    ASSERT_TRUE(RunUntil(
        [&] { return !calls.empty() || (!loader->isLoading && loader->listImages.empty()); }));
    Settle(5);
    EXPECT_EQ(calls, (std::vector<std::string>{"ok -> " + PathOf(ImageUrl("ok.png"))}));
    EXPECT_EQ(CachedFiles(),
              (std::set<std::string>{ImageLoader::CacheFileName(ImageUrl("ok.png"))}));
}

// Base64 with "/" and "+" (and a 2,000-character URL) gives one file directly in the folder,
// served from disk the next time.
TEST_F(ImageLoaderTest, AwkwardUrlsCacheAsOneFileEach) {
    std::string slashy = ImageUrl("p.png?x=?\?>&y=>>>");  // Base64 holds "/" and "+"
    std::string longUrl = ImageUrl("q.png?pad=");
    longUrl += std::string(2000 - longUrl.size(), 'z');
    ASSERT_NE(ImageLoader::CacheFileName(slashy).find('_'), std::string::npos);
    ASSERT_NE(ImageLoader::CacheFileName(slashy).find('+'), std::string::npos);
    ASSERT_EQ(longUrl.size(), 2000u);
    Serve({}, {{"p.png", Pic("p.png")}, {"q.png", Pic("q.png")}});
    StartCache();
    Add(slashy, "p");
    Add(longUrl, "q");
    ASSERT_TRUE(RunUntil([&] { return calls.size() == 2; }));
    EXPECT_EQ(CachedFiles(), (std::set<std::string>{ImageLoader::CacheFileName(slashy),
                                                    ImageLoader::CacheFileName(longUrl)}));
    calls.clear();
    StartCache();  // a later start
    Add(slashy, "p");
    Add(longUrl, "q");
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(Requested("/images/").size(), 2u);  // none more
}

TEST_F(ImageLoaderTest, ARequesterGoneMeanwhileGetsNoCallButTheFileIsKept) {
    Serve({}, {{"a.png", Pic("a.png", {{"delay", 0.1}})}});
    StartCache();
    Add(ImageUrl("a.png"), "a");
    engine->world().Destroy(*requester);
    ASSERT_TRUE(RunUntil([&] { return !loader->isLoading; }));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(std::filesystem::exists(PathOf(ImageUrl("a.png"))));
}

// Thousands of listed games, each with its own picture, once filled the disk: the folder keeps
// the files last stored or served within its byte limit.
TEST(ImageLoaderFolder, TrimmingDropsTheLeastRecentlyUsedPastTheLimit) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("vormix_trim_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto now = fs::file_time_type::clock::now();
    const uintmax_t mib = uintmax_t{1} << 20;
    // Oldest first: 5 files of 8 MiB (40 MiB, past the 32 MiB limit) and the file just stored.
    for (int i = 0; i < 5; ++i) {
        fs::path f = dir / ("f" + std::to_string(i));
        std::ofstream(f).put('x');
        fs::resize_file(f, 8 * mib);
        fs::last_write_time(f, now - std::chrono::hours(10 - i));
    }
    // f0 is the oldest, but just served again.
    ImageLoader::Touch(dir / "f0");
    const fs::path fresh = dir / "fresh";
    std::ofstream(fresh).put('x');
    fs::resize_file(fresh, 4 * mib);
    fs::last_write_time(fresh, now - std::chrono::hours(20));  // its age does not matter
    ImageLoader::TrimFolder(dir, fresh);
    std::set<std::string> left;
    uintmax_t total = 0;
    for (auto& e : fs::directory_iterator(dir)) {
        left.insert(e.path().filename().string());
        total += e.file_size();
    }
    EXPECT_EQ(left, (std::set<std::string>{"f0", "f3", "f4", "fresh"}));
    EXPECT_LE(total, ImageLoader::MAX_CACHE_BYTES);
    fs::remove_all(dir);
}

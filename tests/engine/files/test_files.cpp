/*
 * Exercises the file layer on a real file system: choosing and checking the data and assets
 * folders, cleaning file names, atomic writes, bounded reads and the removal of leftover
 * temporaries. Tests that write to disk do so in a TempFolder, and many then call the code under a
 * LogCapture. A recurring check is that a refusal comes back as an empty result with one log line,
 * while a success logs nothing. The sprite, sound and font loaders are held to the same rule.
 */
#include "engine/files/Files.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>

#include "engine/audio/AudioClip.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/Sprite.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/WavFile.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

// Gives a test a folder of its own under the system's temporary path and removes it with
// everything inside when the object goes out of scope, also when an ASSERT leaves the test early.
// Not to be copied: the copy's destructor would delete the folder under the original.
class TempFolder {
  public:
    TempFolder() {
        std::string tmpl = (fs::temp_directory_path() / "vormix-files-XXXXXX").string();
        // mkdtemp writes the unique name over the six X characters in place, so it needs a
        // writable buffer and the path is taken from tmpl afterwards.
        if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp");
        path_ = tmpl;
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

// Lists one level, without the contents of subfolders. Directory iteration has no defined order,
// hence the sort before callers compare with an exact list.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Files, DataFolderRule) {
    using Env = std::optional<std::string>;
    struct Case {
        const char* arg;
        Env xdg, home;
        std::optional<fs::path> expected;  // nullopt: an error
    };
    // The argument wins and is used as given; next comes an absolute XDG_DATA_HOME, then HOME with
    // .local/share, both with vormix appended. An empty or relative XDG_DATA_HOME counts as unset,
    // so the last row, with rel and an empty HOME, has nothing left and is an error.
    const Case cases[] = {
        {"/given/dir", "/xdg", "/home/u", fs::path("/given/dir")},
        {"", "/xdg", "/home/u", fs::path("/xdg/vormix")},
        {"", "relative/xdg", "/home/u", fs::path("/home/u/.local/share/vormix")},
        {"", "", "/home/u", fs::path("/home/u/.local/share/vormix")},
        {"", std::nullopt, "/home/u", fs::path("/home/u/.local/share/vormix")},
        {"", "/xdg", std::nullopt, fs::path("/xdg/vormix")},
        {"", std::nullopt, std::nullopt, std::nullopt},
        {"", "rel", "", std::nullopt},
    };
    for (const Case& c : cases) {
        testsupport::ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        testsupport::ScopedEnv home("HOME", c.home);
        const FolderResult r = Files::ResolveDataFolder(c.arg);
        SCOPED_TRACE(std::string("arg=") + c.arg + " xdg=" + c.xdg.value_or("<unset>") +
                     " home=" + c.home.value_or("<unset>"));
        if (c.expected) {
            EXPECT_TRUE(r.Ok()) << r.error;
            EXPECT_EQ(r.path, *c.expected);
        } else {
            EXPECT_FALSE(r.Ok());
            EXPECT_FALSE(r.error.empty());
        }
    }
    // A relative --data-dir is taken from the working folder.
    EXPECT_EQ(Files::ResolveDataFolder("rel/dir").path, fs::current_path() / "rel/dir");
}

TEST(Files, PrepareDataFolderCreatesItOrSaysWhyNot) {
    TempFolder tmp;
    const fs::path nested = tmp.Path() / "a" / "b" / "vormix";
    FolderResult r = Files::PrepareDataFolder(nested);
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_TRUE(Files::PrepareDataFolder(nested).Ok());  // already there is fine

    std::ofstream(tmp.Path() / "plain") << "x";
    // The first path is occupied by a plain file; the second would need that file to be a folder.
    // The message has to name the path that was asked for.
    for (const fs::path& bad : {tmp.Path() / "plain", tmp.Path() / "plain" / "sub"}) {
        r = Files::PrepareDataFolder(bad);
        EXPECT_FALSE(r.Ok());
        EXPECT_NE(r.error.find(bad.string()), std::string::npos) << r.error;
    }
}

TEST(Files, AssetsFolderCheck) {
    TempFolder tmp;
    const fs::path good = tmp.Path() / "good", empty = tmp.Path() / "empty",
                   file = tmp.Path() / "file";
    fs::create_directories(good);
    fs::create_directories(empty);
    std::ofstream(good / "config.json") << "{}";
    std::ofstream(file) << "x";
    EXPECT_TRUE(Files::CheckAssetsFolder(good).Ok());
    // Missing, not a folder, and a folder without config.json: the last differs from the accepted
    // folder only by that file.
    for (const fs::path& bad : {tmp.Path() / "missing", file, empty}) {
        const FolderResult r = Files::CheckAssetsFolder(bad);
        EXPECT_FALSE(r.Ok()) << bad;
        EXPECT_NE(r.error.find(bad.string()), std::string::npos) << r.error;
    }
}

TEST(Files, FolderPathsAcceptTheGamesLeadingSlashAndRefuseParentSteps) {
    Files::SetFolders("/assets", "/data");
    // std::filesystem lets an absolute right side replace the left, so "/data" / "/Level" would be
    // just /Level; the leading slash has to go before the paths are joined.
    EXPECT_EQ(Files::DataPath("/Level"), fs::path("/data/Level"));
    EXPECT_EQ(Files::DataPath("Images/a.png"), fs::path("/data/Images/a.png"));
    EXPECT_EQ(Files::AssetPath("config.json"), fs::path("/assets/config.json"));
    EXPECT_EQ(Files::DataPath(""), fs::path("/data"));
    // Throwing from the handler turns the failed assertion into something EXPECT_THROW can see.
    // The empty handler set afterwards keeps this lambda from staying installed for later tests.
    SetAssertHandler([](const char*, const char*, int) { throw std::logic_error("assert"); });
    EXPECT_THROW(Files::DataPath("Images/../../etc"), std::logic_error);
    SetAssertHandler({});
}

TEST(Files, SanitizeFileName) {
    struct Case {
        std::string in, out;
    };
    // Replacement is byte for byte, so the two bytes of the accented e give two underscores. Dots
    // are replaced only in the leading run: in "../../etc/passwd" the first two dots and the slash
    // give ___, the next two dots stay, and the other slashes become underscores. The row with a
    // zero byte passes its length, since the string would otherwise end there.
    const Case cases[] = {
        {"promo.png", "promo.png"},
        {"", "_"},
        {".", "_"},
        {"..", "__"},
        {".hidden", "_hidden"},
        {"...x", "___x"},
        {"a/b\\c", "a_b_c"},
        {"../../etc/passwd", "___.._etc_passwd"},
        {"https://cdn.host/img/p.jpg?v=2&x", "https___cdn.host_img_p.jpg_v_2_x"},
        {std::string("nul\0x", 5), "nul_x"},
        {"tab\tnl\ndel\x7f", "tab_nl_del_"},
        {"caf\xc3\xa9.png", "caf__.png"},
        {"C:name", "C_name"},
    };
    for (const Case& c : cases) EXPECT_EQ(Files::SanitizeFileName(c.in), c.out) << c.in;
}

TEST(Files, SanitizeFileNameBoundsLengthAndKeepsLongNamesApart) {
    const std::string exact(Files::MAX_FILE_NAME, 'a');
    EXPECT_EQ(Files::SanitizeFileName(exact), exact);
    // The two names differ only in character 501, so cutting them to length alone would make them
    // equal, and one file would then overwrite the other. The shortened name has to depend on the
    // whole input.
    const std::string base(500, 'b');
    const std::string one = Files::SanitizeFileName(base + "1"),
                      two = Files::SanitizeFileName(base + "2");
    EXPECT_EQ(one.size(), Files::MAX_FILE_NAME);
    EXPECT_EQ(two.size(), Files::MAX_FILE_NAME);
    EXPECT_NE(one, two);
    EXPECT_EQ(one, Files::SanitizeFileName(base + "1"));  // stable across calls
    EXPECT_EQ(one.find('/'), std::string::npos);
}

TEST(Files, WriteFileAtomicReplacesContentAndLeavesNoTemporary) {
    TempFolder tmp;
    const fs::path file = tmp.Path() / "Level";
    // The length is given because the data starts with a zero byte: 3 raw bytes plus the 12
    // characters of " level bytes" make 15. The later, shorter writes would show any old bytes
    // left behind.
    const std::string binary("\0\x01\xff level bytes", 15);
    ASSERT_TRUE(Files::WriteFileAtomic(file, binary));
    EXPECT_EQ(Files::ReadFile(file), binary);
    ASSERT_TRUE(Files::WriteFileAtomic(file, "second"));
    EXPECT_EQ(Files::ReadFile(file), "second");
    ASSERT_TRUE(Files::WriteFileAtomic(file, ""));
    // An empty file is a successful read of no bytes, distinct from the nullopt of a failure.
    EXPECT_EQ(Files::ReadFile(file), "");
    EXPECT_EQ(Names(tmp.Path()), std::vector<std::string>{"Level"});
}

TEST(Files, WriteAndReadFailuresAreResultsWithOneLogLine) {
    TempFolder tmp;
    {
        LogCapture log;
        EXPECT_FALSE(Files::WriteFileAtomic(tmp.Path() / "no-folder" / "f", "x"));
        EXPECT_EQ(log.Count(), 1);
        EXPECT_TRUE(log.Contains("no-folder")) << log.Text();
    }
    {
        // Renaming onto a folder fails after the temporary was written: it must be removed.
        fs::create_directories(tmp.Path() / "dir" / "inner");
        LogCapture log;
        EXPECT_FALSE(Files::WriteFileAtomic(tmp.Path() / "dir", "x"));
        EXPECT_EQ(log.Count(), 1);
        EXPECT_EQ(Names(tmp.Path()), std::vector<std::string>{"dir"});
    }
    {
        LogCapture log;
        EXPECT_EQ(Files::ReadFile(tmp.Path() / "absent"), std::nullopt);
        EXPECT_EQ(log.Count(), 0);  // a missing file is an ordinary answer
        EXPECT_EQ(Files::ReadFile(tmp.Path() / "dir"), std::nullopt);
        EXPECT_EQ(log.Count(), 1);
    }
    {
        // The quiet form says why and leaves the line to its caller.
        LogCapture log;
        std::string why;
        EXPECT_EQ(Files::ReadFile(tmp.Path() / "absent", SIZE_MAX, why), std::nullopt);
        EXPECT_EQ(why, "no such file");
        EXPECT_EQ(Files::ReadFile(tmp.Path() / "dir", SIZE_MAX, why), std::nullopt);
        EXPECT_EQ(why, "not a regular file");
        ASSERT_TRUE(Files::WriteFileAtomic(tmp.Path() / "f", "abc"));
        // The limit is inclusive: the 3 bytes are refused at 2 and accepted at 3, and that success
        // also clears the reason left by this refusal.
        EXPECT_EQ(Files::ReadFile(tmp.Path() / "f", 2, why), std::nullopt);
        EXPECT_EQ(why, "larger than the limit");
        EXPECT_EQ(Files::ReadFile(tmp.Path() / "f", 3, why), "abc");
        EXPECT_EQ(why, "");
        EXPECT_EQ(log.Count(), 0) << log.Text();
    }
}

// A FIFO named like an asset blocked the start forever (and SIGTERM with it).
TEST(Files, ReadFileRefusesAFifoAtOnceAndFilesOverTheLimit) {
    TempFolder tmp;
    const fs::path fifo = tmp.Path() / "Level.bytes";
    // The owner may read the FIFO, so the refusal rests on the kind of file and not on
    // permissions. A plain open for reading would wait until some process opened the other end for
    // writing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        LogCapture log;
        EXPECT_EQ(Files::ReadFile(fifo), std::nullopt);  // returns: nothing writes to it
        EXPECT_EQ(log.Count(), 1);
        EXPECT_TRUE(log.Contains("not a regular file")) << log.Text();
    }
    ASSERT_TRUE(Files::WriteFileAtomic(tmp.Path() / "ten", "0123456789"));
    LogCapture log;
    EXPECT_EQ(Files::ReadFile(tmp.Path() / "ten", 10), "0123456789");
    EXPECT_EQ(Files::ReadFile(tmp.Path() / "ten", 9), std::nullopt);
    EXPECT_EQ(log.Count(), 1);
}

// A FIFO at a sprite hung in open() for ever (deaf to SIGTERM), and a symlink loop at a sound
// aborted the game with an uncaught filesystem error. Every loader refuses both at once, with
// one line.
TEST(Files, EveryLoaderRefusesAFifoOrASymlinkLoopWithOneLine) {
    struct Loader {
        const char* name;
        const char* file;
        std::function<bool(const fs::path&)> load;  // true when it refused the file
    };
    // The lambdas turn null pointers, an empty list and an empty optional into one yes-or-no
    // answer. LoadAll takes a folder, so its entry passes the parent of the path.
    const Loader loaders[] = {
        {"sprite", "car.png", [](const fs::path& f) { return Sprites::LoadFile(f) == nullptr; }},
        {"sound", "shot.wav", [](const fs::path& f) { return AudioClip::Load(f) == nullptr; }},
        {"sound folder", "hit.ogg",
         [](const fs::path& f) { return AudioClip::LoadAll(f.parent_path()).empty(); }},
        {"font", "Dosis-Bold.otf", [](const fs::path& f) { return Font::Load(f) == nullptr; }},
        {"bytes", "Level.bytes", [](const fs::path& f) { return !Files::ReadFile(f); }},
        {"head", "x.png", [](const fs::path& f) { return !Files::ReadHead(f, 8); }},
    };
    for (const char* kind : {"fifo", "loop"}) {
        for (const Loader& l : loaders) {
            SCOPED_TRACE(std::string(kind) + " at a " + l.name);
            // A new folder for each loader and kind keeps the folder scan from meeting another
            // loader's file, which could add log lines.
            TempFolder tmp;
            const fs::path file = tmp.Path() / l.file;
            if (std::string_view(kind) == "fifo") {
                ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
            } else {
                // create_symlink takes the target first and does not need it to exist: file points
                // to b, then b points back to file, so resolving either never reaches a real file.
                fs::create_symlink(tmp.Path() / "b", file);
                fs::create_symlink(file, tmp.Path() / "b");
            }
            LogCapture log;
            EXPECT_TRUE(l.load(file));
            EXPECT_EQ(log.Count(), 1) << log.Text();
            EXPECT_NE(log.Text().find(file.string()), std::string::npos) << log.Text();
            Sprites::Clear();
        }
    }
}

// A damaged font logged nothing: the face only opens at the first draw, which a headless run
// never reaches.
TEST(Files, ADamagedFontIsReportedWhenLoadedWithOneLine) {
    TempFolder tmp;
    // value() throws if the shipped font cannot be read, so a missing asset fails the test instead
    // of passing as a damaged font.
    const std::string good =
        Files::ReadFile(fs::path(VORMIX_SOURCE_DIR) / "assets/fonts/Dosis-Bold.otf").value();
    // The two shortened files keep the real opening bytes, so a check of the signature alone would
    // let them through; the noise and the empty file fail even that.
    const std::pair<const char*, std::string> cases[] = {
        {"noise", std::string(2000, '\x5a')},
        {"cut short", good.substr(0, good.size() / 2)},
        {"header only", good.substr(0, 8)},
        {"empty", ""}};
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const fs::path file = tmp.Path() / "Dosis-Bold.otf";
        ASSERT_TRUE(Files::WriteFileAtomic(file, bytes));
        LogCapture log;
        EXPECT_EQ(Font::Load(file), nullptr);
        EXPECT_EQ(log.Count(), 1) << log.Text();
        EXPECT_TRUE(log.Contains("is not a font")) << log.Text();
    }
    ASSERT_TRUE(Files::WriteFileAtomic(tmp.Path() / "whole.otf", good));
    LogCapture log;
    EXPECT_NE(Font::Load(tmp.Path() / "whole.otf"), nullptr);
    EXPECT_EQ(log.Count(), 0) << log.Text();
}

// A sprite, a sound or the music cut short kept a sound header and was taken as whole: the
// picture failed only when first drawn (never, in a headless run), the sound played cut off.
// Each is refused when loaded, with one line, and the whole files still load silently.
TEST(Files, ArtAndSoundsCutShortAreReportedWhenLoadedWithOneLine) {
    TempFolder tmp;
    const fs::path assets = fs::path(VORMIX_SOURCE_DIR) / "assets";
    struct Case {
        const char* asset;
        std::function<bool(const fs::path&)> load;  // true when it loaded
    };
    const Case cases[] = {
        {"sprites/ui/button_green.png",
         [](const fs::path& f) { return Sprites::LoadFile(f) != nullptr; }},
        {"sprites/backgrounds/bg_0.png",
         [](const fs::path& f) { return Sprites::LoadFile(f) != nullptr; }},
        {"sounds/ClickButton.ogg", [](const fs::path& f) { return AudioClip::Load(f) != nullptr; }},
        {"sounds/Music.ogg", [](const fs::path& f) { return AudioClip::Load(f) != nullptr; }},
        // The game ships OGG; a WAV, which the engine also reads, is written here.
        {"shot.wav", [](const fs::path& f) { return AudioClip::Load(f) != nullptr; }},
    };
    // Named apart from the asset because the whole copy is later written as shot.wav in the same
    // folder.
    testsupport::WriteWav(tmp.Path() / "source-shot.wav", 0.2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asset);
        const fs::path source =
            std::string(c.asset) == "shot.wav" ? tmp.Path() / "source-shot.wav" : assets / c.asset;
        const std::string good = Files::ReadFile(source).value();
        const fs::path name = fs::path(c.asset).filename();
        // Cut in the middle, and (for the music) just before its last page's end.
        for (size_t keep : {good.size() / 2, good.size() - 1}) {
            // The kept size goes into the name, so a 1000-byte shot.wav gives cut-500-shot.wav and
            // cut-999-shot.wav, each at its own path.
            const fs::path file =
                tmp.Path() / ("cut-" + std::to_string(keep) + "-" + name.string());
            // Dropping a single byte leaves the header and nearly all the data intact, so a loader
            // that looks only at the start of the file would accept it.
            ASSERT_TRUE(Files::WriteFileAtomic(file, good.substr(0, keep)));
            LogCapture log;
            EXPECT_FALSE(c.load(file));
            EXPECT_EQ(log.Count(), 1) << log.Text();
            EXPECT_TRUE(log.Contains(file.string())) << log.Text();
            EXPECT_TRUE(log.Contains("cut short")) << log.Text();
        }
        const fs::path whole = tmp.Path() / name;
        ASSERT_TRUE(Files::WriteFileAtomic(whole, good));
        LogCapture log;
        EXPECT_TRUE(c.load(whole));
        EXPECT_EQ(log.Count(), 0) << log.Text();
        Sprites::Clear();
    }
}

// Each kill in the middle of an atomic write left its temporary in the data folder for good.
TEST(Files, StaleTemporariesGoAndNothingElse) {
    TempFolder tmp;
    fs::create_directories(tmp.Path() / "Images" / "deeper");
    const std::vector<std::string> stale = {"Level.tmp-123-0", "Images/promo.tmp-9-17"};
    // Near misses of the pattern name, .tmp-, number, dash, number: Level.tmp-1 lacks the second
    // number, a.tmp-x-1 has a letter for the first, .tmp-1-2 has no name in front.
    // Images/deeper/x.tmp-1-2 fits the pattern but lies two folders down and stays, while the one
    // directly in Images goes.
    const std::vector<std::string> kept = {"Level",
                                           "Level.tmp",
                                           "Level.tmp-1",
                                           "a.tmp-x-1",
                                           ".tmp-1-2",
                                           "Images/promo",
                                           "Images/deeper/x.tmp-1-2"};
    for (const auto& name : stale) std::ofstream(tmp.Path() / name) << "x";
    for (const auto& name : kept) std::ofstream(tmp.Path() / name) << "x";
    EXPECT_EQ(Files::RemoveStaleTemporaries(tmp.Path()), 2);
    for (const auto& name : stale) EXPECT_FALSE(fs::exists(tmp.Path() / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(tmp.Path() / name)) << name;
}

}  // namespace
}  // namespace engine

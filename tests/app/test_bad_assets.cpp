#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Spawn.h"

namespace {

namespace fs = std::filesystem;

// How a case damages its asset file.
enum class Damage { Garbage, Empty, Truncated, Folder, Fifo, SymlinkLoop };

const char* Name(Damage d) {
    switch (d) {
        case Damage::Garbage:
            return "garbage";
        case Damage::Empty:
            return "empty";
        case Damage::Truncated:
            return "truncated";
        case Damage::Folder:
            return "a folder";
        case Damage::Fifo:
            return "a FIFO";
        case Damage::SymlinkLoop:
            return "a symlink loop";
    }
    return "?";
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of a run's stderr, its own folder written as "<run>" so runs compare.
std::vector<std::string> Lines(const std::string& text, const fs::path& folder) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    const std::string own = folder.string();
    for (std::string line; std::getline(in, line);) {
        for (size_t at; (at = line.find(own)) != std::string::npos;)
            line.replace(at, own.size(), "<run>");
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// Writes `file` as a damaged copy of `whole`.
void Break(const fs::path& whole, const fs::path& file, Damage damage) {
    switch (damage) {
        case Damage::Garbage: {
            std::mt19937 random(19);
            std::string bytes(3000, '\0');
            for (char& c : bytes) c = static_cast<char>(random() & 0xff);
            std::ofstream(file, std::ios::binary) << bytes;
            break;
        }
        case Damage::Empty:
            std::ofstream(file, std::ios::binary).flush();
            break;
        case Damage::Truncated: {
            const std::string bytes = ReadAll(whole);
            std::ofstream(file, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
            break;
        }
        case Damage::Folder:
            fs::create_directory(file);
            break;
        case Damage::Fifo:
            ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0) << file;
            break;
        case Damage::SymlinkLoop:
            fs::create_symlink(file.filename(), file);
            break;
    }
}

// Makes `to` a view of the folder `from` in which `damaged` (a path relative to it) is left
// out: the folders on its way are real, everything else links to the whole copy, so a case
// costs a few links instead of a copy of the assets.
void LinkAllBut(const fs::path& from, const fs::path& to, const fs::path& damaged) {
    fs::create_directories(to);
    const fs::path first = *damaged.begin();
    for (const auto& entry : fs::directory_iterator(from)) {
        const fs::path name = entry.path().filename();
        if (name != first)
            fs::create_symlink(entry.path(), to / name);
        else if (damaged != first)
            LinkAllBut(entry.path(), to / name, damaged.lexically_relative(first));
    }
}

struct AssetRun {
    std::string what;  // "<asset> as <damage>", or "clean"
    fs::path asset;    // the damaged file; empty for the clean run
    Damage damage = Damage::Garbage;
    fs::path folder;  // holds assets/, data/ and stderr
    int status = -1;
};

// Starts the headless game on the run's folder; its stderr goes to a file there. A hang is cut
// off by `timeout` (status 124), so it fails the case instead of the whole suite.
pid_t Start(const AssetRun& run) {
    std::vector<std::string> args{"timeout",
                                  "60",
                                  std::string(VORMIX_BINARY_DIR) + "/vormix",
                                  "--headless",
                                  "--seed",
                                  "3",
                                  "--frames",
                                  "90",
                                  "--assets",
                                  (run.folder / "assets").string(),
                                  "--data-dir",
                                  (run.folder / "data").string()};
    return testsupport::Spawn(std::move(args), (run.folder / "stderr").string());
}

// Runs every run, a few at a time, and fills in their exit statuses.
void RunAll(std::vector<AssetRun>& runs) {
    const size_t atOnce = 4;
    std::map<pid_t, AssetRun*> running;
    size_t next = 0;
    while (next < runs.size() || !running.empty()) {
        while (next < runs.size() && running.size() < atOnce) {
            const pid_t pid = Start(runs[next]);
            if (pid > 0) running[pid] = &runs[next];
            ++next;
        }
        if (running.empty()) continue;
        int status = 0;
        const pid_t done = ::waitpid(-1, &status, 0);
        if (done <= 0) break;
        if (auto it = running.find(done); it != running.end()) {
            it->second->status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            running.erase(it);
        }
    }
}

// Each asset the game reads, damaged in each way, while the rest of the folder stays whole: the
// game plays on (or, for its settings, stops as documented) and says so in exactly one line
// that names the file. A line a clean run prints too does not count.
TEST(BadAssets, EachDamagedAssetIsOneLineNamingItAndTheGamePlaysOn) {
    const fs::path root =
        fs::temp_directory_path() / ("vormix-bad-assets-" + std::to_string(::getpid()));
    fs::remove_all(root);
    // The game only reads its assets: every case links to the source tree's.
    const fs::path whole = VORMIX_TEST_ASSETS;
    fs::create_directories(root);

    // The level table, every scene file, the manifest and the rigs, a sprite drawn at once and
    // one drawn only later, a background, a sound and the music, every font, the settings.
    const std::vector<std::string> assets{"Level.bytes",
                                          "scene/balls.json",
                                          "scene/cars.json",
                                          "scene/loading.json",
                                          "scene/play.json",
                                          "scene/screens.json",
                                          "sprites/manifest.json",
                                          "sprites/rigs.json",
                                          "sprites/ui/button_green.png",
                                          "sprites/balls/ball_4_5.png",
                                          "sprites/backgrounds/bg_0.png",
                                          "sounds/ClickButton.ogg",
                                          "sounds/Music.ogg",
                                          "fonts/Dosis-Bold.otf",
                                          "fonts/Dosis-ExtraBold.otf",
                                          "fonts/LeagueSpartan-ExtraBold.otf",
                                          "config.json"};
    const Damage damages[] = {Damage::Garbage, Damage::Empty, Damage::Truncated,
                              Damage::Folder,  Damage::Fifo,  Damage::SymlinkLoop};
    for (const auto& a : assets) ASSERT_TRUE(fs::is_regular_file(whole / a)) << a;

    std::vector<AssetRun> runs;
    runs.push_back({"clean", {}, Damage::Garbage, root / "clean"});
    for (const auto& a : assets)
        for (Damage d : damages)
            runs.push_back(
                {a + " as " + Name(d), fs::path(a), d, root / std::to_string(runs.size())});
    fs::create_directories(runs[0].folder);
    fs::create_symlink(whole, runs[0].folder / "assets");
    for (size_t i = 1; i < runs.size(); ++i) {
        const AssetRun& run = runs[i];
        LinkAllBut(whole, run.folder / "assets", run.asset);
        Break(whole / run.asset, run.folder / "assets" / run.asset, run.damage);
    }

    RunAll(runs);

    EXPECT_EQ(runs[0].status, 0) << ReadAll(runs[0].folder / "stderr");
    const std::vector<std::string> cleanLines =
        Lines(ReadAll(runs[0].folder / "stderr"), runs[0].folder);
    const std::set<std::string> clean(cleanLines.begin(), cleanLines.end());
    for (size_t i = 1; i < runs.size(); ++i) {
        const AssetRun& run = runs[i];
        const std::string err = ReadAll(run.folder / "stderr");
        std::vector<std::string> lines;
        for (auto& line : Lines(err, run.folder))
            if (!clean.contains(line)) lines.push_back(line);
        // Without its settings the game cannot start: it stops with one line and status 1.
        const int expected = run.asset == "config.json" ? 1 : 0;
        EXPECT_EQ(run.status, expected) << run.what << ":\n" << err;
        if (lines.size() != 1) {
            ADD_FAILURE() << run.what << ": " << lines.size() << " new lines:\n" << err;
            continue;
        }
        const std::string named = "<run>/assets/" + run.asset.string();
        EXPECT_NE(lines[0].find(named), std::string::npos)
            << run.what << ": the line does not name the file: " << lines[0];
    }
    fs::remove_all(root);
}

}  // namespace

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string_view>
#include <thread>

#include "engine/files/FolderLock.h"
#include "engine/prefs/PrefStore.h"
#include "tests/app/AppFixture.h"
#include "tests/support/ScopedEnv.h"

extern char** environ;

namespace apptest {
namespace {

struct Exit {
    int status = -1;
    std::string out, err;
};

// Runs the built program with `args`; with `stopOnceExists`, sends SIGTERM shortly after that
// file appears holding `holding` (the program is then past its start-up).
Exit RunProgram(const fs::path& dir, std::vector<std::string> args,
                const fs::path& stopOnceExists = {}, std::string_view holding = {},
                std::vector<std::string> wrapper = {}) {
    std::string program = std::string(VORMIX_BINARY_DIR) + "/vormix";
    // A wrapper (a command that runs the program in a namespace, say) comes first.
    const std::string exe = wrapper.empty() ? program : wrapper.front();
    std::vector<char*> argv;
    argv.reserve(wrapper.size() + args.size() + 2);
    for (auto& w : wrapper) argv.push_back(w.data());
    argv.push_back(program.data());
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    std::string out = (dir / "stdout").string(), err = (dir / "stderr").string();
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    Exit e;
    if (posix_spawnp(&pid, exe.c_str(), &files, nullptr, argv.data(), environ) != 0) return e;
    posix_spawn_file_actions_destroy(&files);
    if (!stopOnceExists.empty()) {
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        auto ready = [&] {
            return fs::exists(stopOnceExists) &&
                   ReadAll(stopOnceExists).find(holding) != std::string::npos;
        };
        while (!ready() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        kill(pid, SIGTERM);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    e.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    e.out = ReadAll(out);
    e.err = ReadAll(err);
    return e;
}

TEST_F(AppTest, ProgramRunsHeadlessAndDumpsToStandardOutput) {
    Exit e = RunProgram(dir, Args({"--frames", "3", "--seed", "5", "--dump-state", "-"}));
    ASSERT_EQ(e.status, 0) << e.err;
    json dump = json::parse(e.out);
    EXPECT_EQ(dump.at("run").at("frame"), 3);
    EXPECT_EQ(dump.at("run").at("seed"), 5);
    // The program opens on the loading scene, which hands over to the play scene once this
    // (nearly empty) assets folder is loaded.
    std::string scene = dump.at("run").at("scene");
    EXPECT_TRUE(scene == "SceneLoading" || scene == "ScenePlay") << scene;
    EXPECT_TRUE(fs::exists(data / "prefs.sqlite"));
}

TEST_F(AppTest, ProgramRejectsBadFlagsWithOneLine) {
    Exit e = RunProgram(dir, Args({"--size", "huge"}));
    EXPECT_EQ(e.status, 2);
    EXPECT_EQ(e.err, "vormix: --size: expected WxH in pixels (1 to 16384 each), got \"huge\"\n");
    EXPECT_FALSE(fs::exists(data));
}

TEST_F(AppTest, ProgramStopsCleanlyOnSigterm) {
    // No frame limit: it runs until told to stop, then still writes its dump.
    // Stopped once frames run (the first state event), however slow the start-up.
    const fs::path events = dir / "events.jsonl";
    Exit e = RunProgram(dir,
                        Args({"--realtime", "--events", events.string(), "--dump-state",
                              (dir / "dump.json").string()}),
                        events, "\"state\"");
    EXPECT_EQ(e.status, 0) << e.err;
    ASSERT_TRUE(fs::exists(dir / "dump.json"));
    EXPECT_GT(json::parse(ReadAll(dir / "dump.json")).at("run").at("frame"), 0);
}

// Two programs on one data folder each spent the same coins: five upgrades free.
TEST_F(AppTest, ASecondProgramOnTheSameDataFolderExitsWithOneLine) {
    fs::create_directories(data);
    std::unique_ptr<engine::FolderLock> held;
    ASSERT_EQ(engine::FolderLock::Acquire(data, held), engine::FolderLock::Result::Held);
    // Another holder in this process stands for the running game (flock locks are per open
    // file, so a second program is refused just the same).
    Exit e = RunProgram(dir, Args({"--frames", "2"}));
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.err, "vormix: the game is already running with the data folder " +
                         fs::absolute(data).string() + "\n");
    EXPECT_FALSE(fs::exists(data / "prefs.sqlite"));

    // The lock goes with its holder, as it goes with a killed process.
    held.reset();
    e = RunProgram(dir, Args({"--frames", "2"}));
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_TRUE(fs::exists(data / "prefs.sqlite"));
}

TEST_F(AppTest, WithoutASoundCardTheProgramSaysSoInOneLineOfItsOwn) {
    // ALSA itself, asked for here on a machine that may have no card: its library would write
    // eight lines of its own before SDL gave up. With a card the game plays and says nothing.
    Exit e;
    {
        testsupport::ScopedEnv alsa("SDL_AUDIODRIVER", "alsa");
        e = RunProgram(dir, {"--headless", "--assets", VORMIX_TEST_ASSETS, "--data-dir",
                             data.string(), "--seconds", "3"});
    }
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(e.err.find("ALSA lib"), std::string::npos) << e.err;
    if (!e.err.empty()) {
        EXPECT_EQ(e.err.rfind("audio: no device, sounds are not heard (", 0), 0u) << e.err;
    }
    EXPECT_LE(std::count(e.err.begin(), e.err.end(), '\n'), 1) << e.err;
}

// The folder was created 0755 with 0644 files: other local users could read the save.
TEST_F(AppTest, TheDataFolderAndTheSaveAreTheUsersOwn) {
    Exit e = RunProgram(dir, Args({"--frames", "2"}));
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(fs::status(data).permissions() & fs::perms::all, fs::perms::owner_all);
    for (const char* name : {"prefs.sqlite", "vormix.lock"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fs::status(data / name).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
}

// A read-only data folder refused to start even though the store in it could be read. The
// folder is made read-only by a read-only bind mount in a user namespace, which binds root too.
TEST_F(AppTest, AReadOnlyDataFolderIsPlayedFromMemoryWithOneLine) {
    Exit first = RunProgram(dir, Args({"--frames", "2"}));
    ASSERT_EQ(first.status, 0) << first.err;
    {
        auto store = engine::PrefStore::Open(data / "prefs.sqlite");
        ASSERT_NE(store, nullptr);
        store->SetInt("Coin", 321);
    }
    const std::string d = data.string();
    Exit e = RunProgram(dir, Args({"--frames", "2", "--dump-state", "-"}), {}, {},
                        {"unshare", "--user", "--map-root-user", "--mount", "sh", "-c",
                         "mount --bind -o ro '" + d + "' '" + d + "' && exec \"$0\" \"$@\""});
    if (e.status != 0 && e.err.find("mount") != std::string::npos)
        GTEST_SKIP() << "no user and mount namespaces here: " << e.err;
    ASSERT_EQ(e.status, 0) << e.err;
    // This test's assets folder is nearly empty, so only the store's lines count here.
    std::vector<std::string> store;
    std::istringstream lines(e.err);
    for (std::string line; std::getline(lines, line);)
        if (line.find("prefs") != std::string::npos ||
            line.find("data folder") != std::string::npos)
            store.push_back(line);
    ASSERT_EQ(store.size(), 1u) << e.err;
    EXPECT_NE(store[0].find("not writable"), std::string::npos) << e.err;
    EXPECT_EQ(json::parse(e.out).at("prefs").at("Coin"), 321) << e.out;
}

}  // namespace
}  // namespace apptest

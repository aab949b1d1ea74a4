// Each player action that writes several keys is killed (SIGKILL) after each of its writes in
// turn, and after its commit; the next start must see all of the action or none of it. The
// coins of a flying-coin burst belong to the player from the moment it begins.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/prefs/Prefs.h"
#include "game/ads/AdsManager.h"
#include "game/session/GameManager.h"
#include "game/session/Scrollview.h"
#include "tests/support/CaseNames.h"
#include "tests/support/PlayField.h"

namespace {

namespace fs = std::filesystem;

using Stored = std::map<std::string, std::optional<int>>;  // nullopt: absent

struct Action {
    const char* name;
    std::vector<std::pair<std::string, int>> before;  // stored before the action
    std::vector<float> carPrices;
    int rows;  // writes of the action's transaction
    std::function<void(PlayField&)> setUp;
    std::function<void(PlayField&)> act;
    Stored none;  // what a start sees when nothing of the action landed
    Stored all;   // ... and when all of it did
    friend void PrintTo(const Action& a, std::ostream* os) { *os << a.name; }
};

// Integer keys as the next start reads them; "TimeStartReward" counts as 1 when present.
Stored ReadBack(const fs::path& file, const Stored& keys) {
    auto store = engine::PrefStore::Open(file);
    Stored out;
    for (const auto& [key, unused] : keys) {
        if (!store->HasKey(key))
            out[key] = std::nullopt;
        else if (key == "TimeStartReward")
            out[key] = 1;
        else
            out[key] = store->GetInt(key);
    }
    return out;
}

// Runs the action in a child process that kills itself after write `killAt` of the action's
// transaction, or once it is committed when killAt is past the last write.
void RunAndKill(const Action& a, const fs::path& file, int killAt) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        PlayFieldOptions o;
        o.storeFile = file;
        o.storedInts = a.before;
        o.carPrices = a.carPrices;
        o.captureLog = true;
        PlayField f(o);
        f.Frames(1);
        if (a.setUp) a.setUp(f);
        if (!f.prefs().Flush()) _exit(3);
        f.prefs().SetFaultHook([killAt](int written) {
            if (written == killAt) ::kill(::getpid(), SIGKILL);
        });
        a.act(f);
        if (!f.prefs().Flush()) _exit(4);
        ::kill(::getpid(), SIGKILL);  // committed; the icons have not arrived yet
        _exit(5);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "child ended with status " << status;
}

class KilledAction : public ::testing::TestWithParam<Action> {};

TEST_P(KilledAction, LeavesAllOrNothing) {
    const Action& a = GetParam();
    for (int killAt = 1; killAt <= a.rows + 1; ++killAt) {
        SCOPED_TRACE("killed after write " + std::to_string(killAt));
        const fs::path dir = fs::temp_directory_path() /
                             ("vormix-atomic-" + std::to_string(::getpid()) + "-" + a.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path file = dir / "prefs.sqlite";
        ASSERT_NO_FATAL_FAILURE(RunAndKill(a, file, killAt));
        const Stored got = ReadBack(file, a.all);
        if (killAt <= a.rows)
            EXPECT_EQ(got, a.none);
        else
            EXPECT_EQ(got, a.all);
        fs::remove_all(dir);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Actions, KilledAction,
    ::testing::Values(
        Action{"Upgrade",
               {{"Coin", 100}},
               {},
               3,
               {},
               [](PlayField& f) { f.gm().UpgradeSpeed(); },
               {{"Coin", 100}, {"CoinUpgradeSpeed", std::nullopt}, {"ParamSpeed", std::nullopt}},
               {{"Coin", 98}, {"CoinUpgradeSpeed", 4}, {"ParamSpeed", 3}}},
        Action{"CarPurchase",
               {{"Coin", 150}},
               {0, 150},
               2,
               [](PlayField& f) {
                   f.gm().ShowShop();
                   f.Frames(60);
                   f.scrollview()->GoToButton(1);
                   f.Frames(60);
               },
               [](PlayField& f) { f.gm().BuyCoin(); },
               {{"Coin", 150}, {"ImageCar2", std::nullopt}},
               {{"Coin", 0}, {"ImageCar2", 1}}},
        // Five icons of 10: killed before any icon reached the counter, the coins are kept.
        Action{"Gift",
               {{"Coin", 7}},
               {},
               2,
               {},
               [](PlayField& f) { f.gm().Reward(); },
               {{"Coin", 7}, {"TimeStartReward", std::nullopt}},
               {{"Coin", 57}, {"TimeStartReward", 1}}},
        Action{"MenuVideo",
               {{"Coin", 7}},
               {},
               1,
               {},
               [](PlayField& f) { f.gm().OnRewardBasedVideo(COIN_MENU); },
               {{"Coin", 7}},
               {{"Coin", 37}}}),
    testsupport::NamedCase());

TEST(FlyingCoins, TheCounterCatchesUpWithTheStoredBalance) {
    PlayFieldOptions o;
    o.storedInts = {{"Coin", 7}};
    PlayField f(o);
    f.Frames(1);
    f.gm().Reward();
    EXPECT_EQ(f.gm().coin, 57);
    EXPECT_EQ(engine::Prefs::GetInt("Coin"), 57);
    EXPECT_EQ(f.Label(f.gm().textCoin), "7");
    // Bought while the icons fly: the purchase spends from the whole balance.
    f.gm().UpgradeSpeed();
    EXPECT_EQ(engine::Prefs::GetInt("Coin"), 55);
    EXPECT_EQ(f.Label(f.gm().textCoin), "5");
    f.Seconds(3);
    EXPECT_EQ(f.gm().coin, 55);
    EXPECT_EQ(f.Label(f.gm().textCoin), "55");
    EXPECT_EQ(f.gm().ShownCoin(), 55);
}

}  // namespace

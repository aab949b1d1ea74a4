// The autopilot (--autoplay, --autoplay-human) playing the real program headless, and the
// balance goal of the first levels measured with its newcomer-like style.
//
// The balance check runs a short form here (level 1's first attempt on four fixed seeds). Set
// VORMIX_BALANCE_FULL=1 for the full form (sixteen seeds, levels 1 to 8); the same figures,
// over more seeds and faster, come from tools/level/measure.py on a release build.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

#include "app/App.h"
#include "app/autopilot/Autopilot.h"
#include "engine/physics/Collider2D.h"
#include "game/field/Bullet.h"
#include "game/field/Gun.h"
#include "game/field/ItemController.h"
#include "game/field/LevelController.h"
#include "game/field/PlayerController.h"
#include "game/scenes/Scenes.h"
#include "game/session/GameManager.h"
#include "tests/game/scenes/SceneFixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::vector<json> ReadEvents(const fs::path& file) {
    std::ifstream in(file);
    std::vector<json> out;
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
    return out;
}

std::vector<json> Decisions(const std::vector<json>& events, const std::string& decision = "") {
    std::vector<json> out;
    for (const auto& e : events)
        if (e["event"] == "autopilot" && (decision.empty() || e["decision"] == decision))
            out.push_back(e);
    return out;
}

// Runs the program with `args` (after the common ones) until `stop` holds after a frame or the
// run ends; returns the events.
std::vector<json> RunBot(const fs::path& dir, std::vector<std::string> args,
                         const std::function<bool()>& stop = {},
                         const std::string& assets = VORMIX_TEST_ASSETS) {
    app::AppSetup setup;
    setup.registerScenes = GameScenes::Register;
    setup.firstScene = std::string(GameScenes::SCENE_LOADING);
    fs::path events = dir / "events.jsonl";
    std::vector<std::string> all{
        "--headless", "--assets",      assets,    "--data-dir",         (dir / "data").string(),
        "--events",   events.string(), "--clock", "2026-03-01T10:00:00"};
    all.insert(all.end(), args.begin(), args.end());
    app::App a(std::move(setup));
    EXPECT_EQ(a.Init(all), app::App::CONTINUE);
    while (a.Iterate())
        if (stop && stop()) break;
    EXPECT_EQ(a.Quit(), 0);
    return ReadEvents(events);
}

TEST(Autopilot, NewcomerFromAFreshInstallPlaysAtOnceAndSteersByTouch) {
    fs::path dir = FreshTempFolder("vormix_autopilot_first_");
    auto events = RunBot(dir, {"--autoplay-human", "--seed", "3", "--seconds", "6"});
    auto taps = Decisions(events, "tap");
    ASSERT_FALSE(taps.empty());
    EXPECT_EQ(taps.front()["operation"], "StarGame");  // before the gift, the shop, anything
    EXPECT_EQ(Decisions(events, "round-start").size(), 1u);
    // It holds its finger on the field: the gun fires and the bullets score.
    EXPECT_TRUE(std::any_of(events.begin(), events.end(),
                            [](const json& e) { return e["event"] == "score"; }));
    EXPECT_FALSE(Decisions(events, "touch").empty());
    for (const auto& d : Decisions(events)) EXPECT_EQ(d["style"], "human");
    fs::remove_all(dir);
}

TEST(Autopilot, SameSeedPlaysTheSameGame) {
    fs::path dir = FreshTempFolder("vormix_autopilot_repeat_");
    std::vector<std::vector<json>> runs;
    for (int i = 0; i < 2; ++i) {
        fs::remove_all(dir / "data");
        runs.push_back(
            Decisions(RunBot(dir, {"--autoplay-human", "--seed", "11", "--seconds", "15"})));
    }
    EXPECT_GT(runs[0].size(), 10u);
    EXPECT_EQ(runs[0], runs[1]);
    fs::remove_all(dir);
}

TEST(Autopilot, AnotherFingerTakesOverAndTheBotComesBackAfterItLifts) {
    fs::path dir = FreshTempFolder("vormix_autopilot_takeover_");
    std::ofstream(dir / "script.json") << R"({"steps": [
        {"frame": 150, "touch": "began", "x": 0.5, "y": 0.9},
        {"frame": 170, "touch": "moved", "x": 0.3, "y": 0.9},
        {"frame": 200, "touch": "ended", "x": 0.3, "y": 0.9}]})";
    auto events = RunBot(dir, {"--autoplay", "--seed", "5", "--seconds", "8", "--script",
                               (dir / "script.json").string()});
    auto yield = Decisions(events, "yield");
    auto resume = Decisions(events, "resume");
    ASSERT_EQ(yield.size(), 1u);
    ASSERT_EQ(resume.size(), 1u);
    int64_t from = yield[0]["frame"], to = resume[0]["frame"];
    EXPECT_LE(from, 152);
    // Three seconds (180 frames) after the finger's last frame.
    EXPECT_GE(to, 200 + 180);
    EXPECT_LE(to, 200 + 183);
    for (const auto& d : Decisions(events)) {
        int64_t f = d["frame"];
        if (f > from && f < to) ADD_FAILURE() << "the bot acted while the finger played: " << d;
    }
    fs::remove_all(dir);
}

// An assets folder like the shipped one with the cars changed by `edit`.
fs::path AssetsWithCars(const fs::path& dir, const std::function<void(json&)>& edit) {
    fs::path assets = dir / "assets";
    fs::create_directories(assets / "scene");
    fs::path shipped = VORMIX_TEST_ASSETS;
    for (const auto& entry : fs::directory_iterator(shipped))
        if (entry.path().filename() != "scene")
            fs::create_symlink(entry.path(), assets / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(shipped / "scene"))
        if (entry.path().filename() != "cars.json")
            fs::create_symlink(entry.path(), assets / "scene" / entry.path().filename());
    json cars = SceneFile("cars");
    edit(cars);
    std::ofstream(assets / "scene" / "cars.json") << cars.dump();
    return assets;
}

// Cars `width` wide and very tall: every ball that turns solid touches them.
fs::path AssetsWithWideCars(const fs::path& dir, float width) {
    return AssetsWithCars(dir, [width](json& cars) {
        for (auto& c : cars["cars"]) c["colliderSize"] = {width, 12};
    });
}

TEST(Autopilot, BuysACarItCanAffordThroughTheShopAndDrivesIt) {
    fs::path dir = FreshTempFolder("vormix_autopilot_shop_");
    fs::path assets = AssetsWithCars(dir, [](json& cars) { cars["cars"][2]["coinBuy"] = 30; });
    auto events = RunBot(dir,
                         {"--autoplay", "--seed", "2", "--seconds", "7", "--dump-state",
                          (dir / "dump.json").string()},
                         {}, assets.string());
    std::ifstream in(dir / "dump.json");
    json dump = json::parse(in);
    EXPECT_EQ(dump["prefs"].value("ImageCar3", 0), 1);      // bought with the gift's coins
    EXPECT_EQ(dump["prefs"].value("ImageSelecter", 0), 2);  // and driven
    std::vector<std::string> ops;
    for (const auto& t : Decisions(events, "tap")) ops.push_back(t["operation"]);
    auto buy = std::find(ops.begin(), ops.end(), "BuyCoin");
    ASSERT_NE(buy, ops.end());
    EXPECT_NE(std::find(buy, ops.end(), "SelectCar_Play"), ops.end());
    fs::remove_all(dir);
}

TEST(Autopilot, DemoContinuesByVideoThenReturnsToTheMenuAndPlaysAgain) {
    fs::path dir = FreshTempFolder("vormix_autopilot_demo_");
    fs::path assets = AssetsWithWideCars(dir, 7);
    std::ofstream(dir / "config.json") << R"({"adsTestFill": true})";
    auto events = RunBot(dir,
                         {"--autoplay", "--seed", "2", "--seconds", "32", "--config",
                          (dir / "config.json").string()},
                         {}, assets.string());
    std::vector<std::string> ops;
    for (const auto& t : Decisions(events, "tap")) ops.push_back(t["operation"]);
    auto at = [&](const std::string& op, size_t from = 0) {
        return std::find(ops.begin() + static_cast<long>(std::min(from, ops.size())), ops.end(),
                         op) -
               ops.begin();
    };
    size_t video = at("ShowRewardVideoPlayOver");
    ASSERT_LT(video, ops.size()) << "no continue video asked for";
    EXPECT_FALSE(Decisions(events, "ad").empty());
    bool rewarded = std::any_of(events.begin(), events.end(), [](const json& e) {
        return e["event"] == "ad" && e.value("answer", "") == "finish";
    });
    EXPECT_TRUE(rewarded);
    size_t menu = at("ContinueGame_Over", video);
    ASSERT_LT(menu, ops.size());
    EXPECT_LT(at("StarGame", menu), ops.size()) << "no second game";
    auto rounds = Decisions(events, "round");
    EXPECT_TRUE(std::any_of(rounds.begin(), rounds.end(),
                            [](const json& r) { return r["cleared"] == false; }));
    fs::remove_all(dir);
}

TEST(Autopilot, NewcomerDeclinesTheContinueAndOpensTheFireRateUpgradeToLeaveItsFirstGameOver) {
    fs::path dir = FreshTempFolder("vormix_autopilot_newcomer_over_");
    fs::path assets = AssetsWithWideCars(dir, 7);
    auto events =
        RunBot(dir, {"--autoplay-human", "--seed", "2", "--seconds", "16"}, {}, assets.string());
    std::vector<std::string> ops;
    for (const auto& t : Decisions(events, "tap")) ops.push_back(t["operation"]);
    // Its first round, at once; no video; and the first game over keeps the menu shut until
    // the fire-rate detail is opened (the first-upgrade hint).
    std::vector<std::string> expected{"StarGame", "HideGameOver2", "ClickButtonImageUpgradeSpeed"};
    ASSERT_GE(ops.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(ops.begin(), ops.begin() + 3), expected);
    auto menu = std::find(ops.begin(), ops.end(), "ContinueGame_Over");
    ASSERT_NE(menu, ops.end());
    // Back to the menu comes with an interstitial: the newcomer closes it as a player would.
    EXPECT_NE(std::find(menu, ops.end(), "CloseAd"), ops.end());
    EXPECT_EQ(std::find(ops.begin(), ops.end(), "ShowRewardVideoPlayOver"), ops.end());
    EXPECT_EQ(Decisions(events, "decline-continue").size(), Decisions(events, "round").size());
    fs::remove_all(dir);
}

// NEXT after a level clear brings an interstitial over a field already in play. A demo bot that
// kept steering under it never got its round back (some seeds stalled for most of an hour).
TEST(Autopilot, DemoClosesTheInterstitialAfterALevelClearAndPlaysTheNextLevel) {
    fs::path dir = FreshTempFolder("vormix_autopilot_demo_next_");
    // Stops once level 3 is in play: the bot has reported level 2's round by then.
    auto stop = [] {
        auto* gm = GameManager::Instance();
        auto* level = LevelController::Instance();
        return gm && level && level->level > 2 && gm->gameState == GameState::Play;
    };
    auto events = RunBot(dir, {"--autoplay", "--seed", "4", "--seconds", "24"}, stop);
    std::vector<std::string> ops;
    for (const auto& t : Decisions(events, "tap")) ops.push_back(t["operation"]);
    auto next = std::find(ops.begin(), ops.end(), "GameContinue");
    ASSERT_NE(next, ops.end()) << "level 1 not cleared";
    EXPECT_NE(std::find(next, ops.end(), "CloseAd"), ops.end());
    auto rounds = Decisions(events, "round");
    EXPECT_TRUE(std::any_of(rounds.begin(), rounds.end(), [](const json& r) {
        return r["level"] == 2;
    })) << "the level after the interstitial was never played out";
    fs::remove_all(dir);
}

// The car stops short of the walls (it stays on screen), so a small ball bouncing against a
// wall must still be within its gun's reach there; one out of reach ends no round, and the bot
// aimed under it for most of an hour on some seeds.
class AutopilotField : public SceneTest {};

TEST_F(AutopilotField, EverySizeOfBallAgainstAWallIsWithinTheGunsReach) {
    Open(GameScenes::SCENE_PLAY);
    Frames(1);
    auto* gm = GameManager::Instance();
    auto* car = PlayerController::Instance();
    ASSERT_TRUE(gm && car && car->Gun && gm->quad1 && gm->quad2);
    std::vector<ItemController*> balls;
    world().FindComponents(balls, true);
    ASSERT_FALSE(balls.empty());
    ASSERT_NE(balls.front()->circle(), nullptr);
    float radius = balls.front()->circle()->radius();
    std::vector<Bullet*> bullets;
    world().FindComponents(bullets, true);
    float bulletR = 0;
    if (!bullets.empty())
        if (auto* c = bullets.front()->gameObject().GetComponent<engine::CircleCollider2D>())
            bulletR = c->radius();
    float gunDX = car->Gun->transform().Position().x - car->transform().Position().x;
    float carMost = car->sizeXBg - car->edgeMargin;
    auto face = [](engine::GameObject* wall, float side) {
        auto* box = wall->GetComponent<engine::BoxCollider2D>();
        return wall->transform().Position().x - side * (box ? box->size().x * 0.5f : 0);
    };
    for (float side : {-1.0f, 1.0f}) {
        float wall = face(side < 0 ? gm->quad1.Get() : gm->quad2.Get(), side);
        float gunX = side * carMost + gunDX;
        for (size_t k = 0; k < balls.front()->scaleItem.size(); ++k) {
            float r = radius * balls.front()->scaleItem[k].scale;
            float ballX = wall - side * r;
            SCOPED_TRACE(std::string(side < 0 ? "left" : "right") + " wall, size class " +
                         std::to_string(k));
            EXPECT_LT(std::abs(ballX - gunX), r + bulletR);
        }
    }
}

// The balance goal, measured as a newcomer plays: from a fresh install, the starting stats
// (2 bullets a second, damage 1), the coins of its own rounds and the gift.
struct LevelAttempts {
    std::map<int, int> tries;  // level -> attempts until cleared (or so far)
    std::map<int, bool> cleared;
};

LevelAttempts Measure(uint64_t seed, int levels, double seconds) {
    fs::path dir = FreshTempFolder("vormix_balance_" + std::to_string(seed) + "_");
    // The run stops once the bot is past `levels`, or, measuring level 1 only, once its first
    // round is over (the level was cleared, or a ball touched the car).
    // The run stops in the frame the last level is cleared, before the bot reports that round.
    bool lastCleared = false;
    auto stop = [&] {
        auto* gm = GameManager::Instance();
        auto* level = LevelController::Instance();
        if (!gm || !level) return false;
        if (level->level > levels) lastCleared = true;
        if (levels == 1) return lastCleared || gm->gameState == GameState::GameOver;
        return lastCleared;
    };
    auto events = RunBot(
        dir,
        {"--autoplay-human", "--seed", std::to_string(seed), "--seconds", std::to_string(seconds)},
        stop);
    LevelAttempts out;
    for (const auto& r : Decisions(events, "round")) {
        int level = r["level"];
        if (out.cleared[level]) continue;
        ++out.tries[level];
        out.cleared[level] = r["cleared"];
    }
    if (levels == 1) {
        out.tries[1] = 1;
        out.cleared[1] = lastCleared;
    } else if (lastCleared && !out.cleared[levels]) {
        ++out.tries[levels];
        out.cleared[levels] = true;
    }
    fs::remove_all(dir);
    return out;
}

TEST(Balance, NewcomerClearsLevelOneAtTheFirstAttemptOnThreeSeedsOfFour) {
    int cleared = 0;
    for (uint64_t seed : {1, 2, 3, 4}) {
        LevelAttempts a = Measure(seed, 1, 60);
        cleared += a.cleared[1] ? 1 : 0;
        std::printf("seed %llu: level 1 %s at the first attempt\n",
                    static_cast<unsigned long long>(seed), a.cleared[1] ? "cleared" : "lost");
    }
    EXPECT_GE(cleared, 3);
}

TEST(Balance, FullFormLevelsOneToEight) {
    const char* full = std::getenv("VORMIX_BALANCE_FULL");
    if (!full || std::string(full) != "1") GTEST_SKIP() << "set VORMIX_BALANCE_FULL=1";
    constexpr int SEEDS = 16, LEVELS = 8;
    std::map<int, std::vector<int>> tries;  // level -> attempts per seed (1000: not cleared)
    int firstTry = 0;
    for (uint64_t seed = 1; seed <= SEEDS; ++seed) {
        LevelAttempts a = Measure(seed, LEVELS, 2400);
        firstTry += a.tries[1] == 1 && a.cleared[1] ? 1 : 0;
        for (int level = 1; level <= LEVELS; ++level)
            tries[level].push_back(a.cleared[level] ? a.tries[level] : 1000);
    }
    std::printf("level 1 cleared at the first attempt: %d of %d\n", firstTry, SEEDS);
    EXPECT_GE(firstTry * 4, SEEDS * 3);
    double before = 0;
    for (int level = 1; level <= LEVELS; ++level) {
        auto& v = tries[level];
        std::sort(v.begin(), v.end());
        double median = (v[SEEDS / 2 - 1] + v[SEEDS / 2]) / 2.0;
        std::printf("level %d: median %.1f attempts (%d to %d)\n", level, median, v.front(),
                    v.back());
        if (level <= 5) {
            EXPECT_LE(median, 3) << "level " << level;
        }
        if (level > 1) {
            EXPECT_LE(median, 3 * std::max(1.0, before)) << "level " << level;
        }
        before = median;
    }
}

}  // namespace

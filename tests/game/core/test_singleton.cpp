#include <gtest/gtest.h>

#include <vector>

#include "engine/loop/Engine.h"
#include "game/core/Singleton.h"

namespace {

constexpr double DT = 1.0 / 60;

struct Manager : Singleton<Manager> {};

struct Part : engine::Component {};

struct Keeper : Singleton<Keeper> {
    bool registered = false;
    void Awake() override { registered = RegisterPersistent(); }
};

TEST(Singleton, FoundOnFirstUseAbsentWhenNoneOrDestroyed) {
    engine::Engine engine;
    EXPECT_EQ(Manager::Instance(), nullptr);
    auto& hidden = engine.world().CreateObject("hidden");
    hidden.SetActive(false);
    hidden.AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), nullptr);  // only active components count

    auto& shown = engine.world().CreateObject("shown");
    Manager& m = shown.AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), &m);
    hidden.SetActive(true);
    EXPECT_EQ(Manager::Instance(), &m);  // cached: no new search while it lives

    engine.world().Destroy(shown);
    EXPECT_EQ(Manager::Instance(),
              hidden.GetComponent<Manager>());  // absent at once, searched again
    engine.world().Destroy(hidden);
    engine.Frame(DT);
    EXPECT_EQ(Manager::Instance(), nullptr);
}

TEST(Singleton, ACacheFromAnEarlierEngineReadsAbsent) {
    {
        engine::Engine first;
        first.world().CreateObject("m").AddComponent<Manager>();
        ASSERT_NE(Manager::Instance(), nullptr);
    }
    engine::Engine second;
    // The new world reuses slot 0; the old handle must not match its object.
    auto& other = second.world().CreateObject("other");
    EXPECT_EQ(other.id().index, 0u);
    EXPECT_EQ(Manager::Instance(), nullptr);
}

TEST(Singleton, PersistentRegistrationSurvivesSceneChangesAndTheFirstWins) {
    engine::Engine engine;
    auto build = [](engine::World& w) {
        w.CreateObject("scene object");
        auto& keeper = w.CreateObject("keeper");
        keeper.AddComponent<Keeper>();
        // The scene goes on building the object even when it has just removed itself.
        w.CreateObject("part", &keeper).AddComponent<Part>();
    };
    engine.world().RegisterScene("Loading", {nullptr, build});
    engine.world().RegisterScene("Play", {nullptr, build});
    engine.world().LoadScene("Loading");
    engine.Frame(DT);
    Keeper* first = Keeper::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->registered);
    EXPECT_EQ(first->gameObject().scene(), 0);

    engine.world().LoadScene("Play");
    engine.Frame(DT);  // swap: the play scene builds a second keeper
    engine.Frame(DT);  // which removed its own object
    std::vector<Keeper*> keepers;
    engine.world().FindComponents(keepers, true);
    ASSERT_EQ(keepers.size(), 1u);
    EXPECT_EQ(keepers[0], first);
    EXPECT_EQ(Keeper::Instance(), first);
    std::vector<Part*> parts;
    engine.world().FindComponents(parts, true);
    EXPECT_EQ(parts.size(), 1u);
    std::vector<engine::GameObject*> roots;
    engine.world().Roots(roots);
    EXPECT_EQ(roots.size(), 2u);  // the keeper and the play scene's own object
}

}  // namespace

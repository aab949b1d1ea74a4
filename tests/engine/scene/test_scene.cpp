/*
 * Runs a real engine frame by frame and checks how the world treats objects, components,
 * transforms, handles and scenes. The hook tests attach components that write "name:hook" lines
 * into a shared journal and compare it with the exact sequence expected. Enable hooks show up
 * inside the call that shows an object, while starts, destruction and scene loads are settled by a
 * later frame, so where a test calls Frame is part of what it checks. Journals are declared before
 * the engine because locals die in reverse order.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/time/Time.h"

using namespace engine;

namespace {

// Records every hook it receives, with its object's name, into a shared journal.
struct Journal {
    std::vector<std::string> lines;
    int Count(const std::string& s) const {
        int n = 0;
        for (auto& l : lines) n += l == s;
        return n;
    }
};

// Holds a bare pointer to the journal and does not own it; the object's name goes into each line,
// so several recorders can share one journal.
struct Recorder : Component {
    Journal* j;
    explicit Recorder(Journal& journal) : j(&journal) {}
    void Log(const char* hook) { j->lines.push_back(gameObject().name() + ":" + hook); }
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void FixedUpdate() override { Log("FixedUpdate"); }
    void Update() override { Log("Update"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
};

TEST(Scene, LifecycleOrderThroughTheLoop) {
    Journal j;  // outlives the engine, whose shutdown still logs hooks
    Engine engine;
    auto& o = engine.world().CreateObject("a");
    o.AddComponent<Recorder>(j);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
    engine.Frame(1.0 / 60);
    // Start was held back until this frame and runs ahead of the first fixed step; a frame of 1/60
    // s is expected to bring one fixed step, then one update.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:Awake", "a:OnEnable", "a:Start",
                                                 "a:FixedUpdate", "a:Update"}));
    j.lines.clear();
    o.SetActive(false);
    engine.Frame(1.0 / 60);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:OnDisable"}));
    o.SetActive(true);
    engine.world().Destroy(o);
    EXPECT_FALSE(Ref<GameObject>(&o));  // absent as soon as it is marked
    engine.Frame(1.0 / 60);
    // Counts are used because the journal also holds the lines from showing the object again. The
    // zero below covers the destroying frame too: a marked object gets no further update.
    EXPECT_EQ(j.Count("a:OnDestroy"), 1);
    EXPECT_EQ(j.Count("a:Update"), 0);
}

// Runs `act` in its per-frame hook (once), after logging like a Recorder.
struct Actor : Recorder {
    std::function<void()> act;
    using Recorder::Recorder;
    void Update() override {
        Recorder::Update();
        // The exchange empties act before the call, so the function runs once even though this
        // hook comes every frame, and the function may store a new act without it being wiped
        // afterwards.
        if (act) std::exchange(act, nullptr)();
    }
};

TEST(Scene, HooksAndStartsKeepCreationOrderWhateverOrderObjectsAreShownIn) {
    Journal j;
    Engine engine;
    World& w = engine.world();
    auto& before = w.CreateObject("before");
    before.AddComponent<Recorder>(j);
    auto& actor = w.CreateObject("actor");
    auto& act = actor.AddComponent<Actor>(j);
    auto& after = w.CreateObject("after");
    after.AddComponent<Recorder>(j);
    // Built hidden, as pooled copies are: no Start until shown.
    GameObject* pooled[2];
    for (int i = 0; i < 2; ++i) {
        pooled[i] = &w.CreateObject("pooled" + std::to_string(i));
        pooled[i]->SetActive(false);
        pooled[i]->AddComponent<Recorder>(j);
    }
    // Uses up the Start of the three shown objects, so a Start logged later can come only from the
    // pooled pair.
    engine.Frame(1.0 / 60);
    before.SetActive(false);
    after.SetActive(false);
    j.lines.clear();

    // Shown during the per-frame walk: the one created after the actor gets its hook in this
    // walk, the one created before it only from the next frame; pooled copies shown in reverse
    // order still start in creation order.
    act.act = [&] {
        before.SetActive(true);
        after.SetActive(true);
        pooled[1]->SetActive(true);
        pooled[0]->SetActive(true);
    };
    engine.Frame(1.0 / 60);
    // Only the actor was active when the fixed step ran, hence its lone FixedUpdate. The enable
    // hooks come in call order, from inside the actor's update. The pooled pair follow the actor
    // too, yet get no update here: their Start is still owed.
    EXPECT_EQ(j.lines, (std::vector<std::string>{
                           "actor:FixedUpdate", "actor:Update", "before:OnEnable", "after:OnEnable",
                           "pooled1:OnEnable", "pooled0:OnEnable", "after:Update"}));
    j.lines.clear();
    engine.Frame(1.0 / 60);
    EXPECT_EQ(j.lines, (std::vector<std::string>{
                           "pooled0:Start", "pooled1:Start", "before:FixedUpdate",
                           "actor:FixedUpdate", "after:FixedUpdate", "pooled0:FixedUpdate",
                           "pooled1:FixedUpdate", "before:Update", "actor:Update", "after:Update",
                           "pooled0:Update", "pooled1:Update"}));
    // A disabled component leaves both walks; enabled again it is back in its place.
    after.GetComponent<Recorder>()->SetEnabled(false);
    j.lines.clear();
    engine.Frame(1.0 / 60);
    EXPECT_EQ(j.Count("after:Update") + j.Count("after:FixedUpdate"), 0);
    after.GetComponent<Recorder>()->SetEnabled(true);
    // Cleared after enabling, so that lines logged by that call do not shift the indices. Fixed
    // updates take 0 to 4 and updates 5 to 9; the third object created is at 2 and at 5 + 2 = 7.
    j.lines.clear();
    engine.Frame(1.0 / 60);
    EXPECT_EQ(j.lines[2], "after:FixedUpdate");
    EXPECT_EQ(j.lines[7], "after:Update");
}

TEST(Scene, ComponentsAreFoundByTheirClassOrABaseOfIt) {
    Journal j;
    Engine engine;
    auto& o = engine.world().CreateObject("o");
    auto& actor = o.AddComponent<Actor>(j);
    EXPECT_EQ(o.GetComponent<Actor>(), &actor);
    EXPECT_EQ(o.GetComponent<Recorder>(), &actor);  // a base finds the derived one
    EXPECT_EQ(o.GetComponent<Component>(), &actor);
    auto& plain = engine.world().CreateObject("p").AddComponent<Recorder>(j);
    EXPECT_EQ(plain.gameObject().GetComponent<Actor>(), nullptr);  // not the other way round
    EXPECT_EQ(plain.gameObject().GetComponent<Recorder>(), &plain);
    EXPECT_TRUE(actor.componentType().updates());
    EXPECT_FALSE(ComponentType::Of<Component>().updates());
}

TEST(Scene, HandlesReadAbsentAfterDestroyAndSlotReuse) {
    Engine engine;
    auto& a = engine.world().CreateObject("a");
    Ref<GameObject> ra(&a);
    engine.world().Destroy(a);
    // Destroy only marks the object; this frame frees its slot, which the next object can then
    // take.
    engine.Frame(1.0 / 60);
    auto& b = engine.world().CreateObject("b");  // reuses the slot
    // Shows that the slot really is shared: the old handle has to read as absent although its
    // index is in use again.
    EXPECT_EQ(ra.id().index, b.id().index);
    EXPECT_FALSE(ra);
    EXPECT_TRUE(Ref<GameObject>(&b));
}

TEST(Scene, DeactivatingAParentStopsChildHooksAndTransformsCompose) {
    Journal j;  // outlives the engine, whose shutdown still logs hooks
    Engine engine;
    auto& parent = engine.world().CreateObject("p");
    auto& child = engine.world().CreateObject("c", &parent);
    child.AddComponent<Recorder>(j);
    parent.transform().SetLocalPosition({1, 2, 0});
    parent.transform().SetLocalScale({2, 2, 1});
    parent.transform().SetLocalRotation(90);
    child.transform().SetLocalPosition({1, 0, 0});
    // The child's (1, 0) is scaled to (2, 0), turned by 90° to (0, 2) and moved by the parent's
    // (1, 2), which gives (1, 4).
    Vec3 p = child.transform().Position();
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 4, 1e-5);
    // Sets a world position, so the parent's placement has to be undone: the local position behind
    // it becomes (-1, 0.5).
    child.transform().SetPosition({0, 0, 0});
    EXPECT_NEAR(child.transform().Position().x, 0, 1e-5);

    engine.Frame(1.0 / 60);
    parent.SetActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    j.lines.clear();
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(j.lines.empty());
    parent.SetActive(true);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"c:OnEnable"}));
}

// World placements are kept between reads: every change above a transform that was read must
// still reach it, whichever way the change is made.
TEST(Scene, AWorldPlacementReadOnceFollowsEveryLaterChangeAboveIt) {
    Engine engine;
    World& w = engine.world();
    auto& root = w.CreateObject("root");
    auto& mid = w.CreateObject("mid", &root);
    auto& leaf = w.CreateObject("leaf", &mid);
    auto& other = w.CreateObject("other");
    other.transform().SetLocalPosition({10, 0, 0});
    leaf.transform().SetLocalPosition({1, 0, 0});
    struct Case {
        const char* change;
        std::function<void()> apply;
        Vec3 position;
        float rotation;
        Vec3 scale;
    };
    // The cases build on each other and must keep this order. After the turn the leaf is 1 above
    // mid; doubling the root's scale makes that 2, so 5 + 2 = 7. Under the other parent mid keeps
    // its local placement, giving (10, 0) + (0, 1) at scale 1; the last move keeps the world
    // placement instead.
    const Case cases[] = {
        {"root moved",
         [&] {
             root.transform().SetPosition({0, 5, 0});
         },
         {1, 5, 0},
         0,
         {1, 1, 1}},
        {"mid rotated", [&] { mid.transform().SetRotation(90); }, {0, 6, 0}, 90, {1, 1, 1}},
        {"root scaled",
         [&] {
             root.transform().SetLocalScale({2, 2, 1});
         },
         {0, 7, 0},
         90,
         {2, 2, 1}},
        {"mid moved to another parent",
         [&] { mid.SetParent(&other, false); },
         {10, 1, 0},
         90,
         {1, 1, 1}},
        {"leaf moved to the top",
         [&] { leaf.SetParent(nullptr, true); },
         {10, 1, 0},
         90,
         {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        (void)leaf.transform().Position();  // read (and kept) before the change
        c.apply();
        Vec3 p = leaf.transform().Position();
        EXPECT_NEAR(p.x, c.position.x, 1e-5);
        EXPECT_NEAR(p.y, c.position.y, 1e-5);
        EXPECT_NEAR(leaf.transform().Rotation(), c.rotation, 1e-5);
        EXPECT_NEAR(leaf.transform().LossyScale().x, c.scale.x, 1e-5);
    }
}

TEST(Scene, InstantiateRunsAwakeAfterTheWholeTreeIsBuilt) {
    Engine engine;
    // Awake looks for a child that the recipe creates only after adding this component, so found
    // would stay false if Awake ran from within AddComponent.
    struct FindsChild : Component {
        bool found = false;
        void Awake() override { found = gameObject().Find("muzzle") != nullptr; }
    };
    Template recipe{"car", [](GameObject& root) {
                        root.AddComponent<FindsChild>();
                        root.world().CreateObject("muzzle", &root);
                    }};
    auto& copy = engine.world().Instantiate(recipe, {3, 4, 0});
    EXPECT_TRUE(copy.GetComponent<FindsChild>()->found);
    EXPECT_EQ(copy.transform().Position(), (Vec3{3, 4, 0}));
    EXPECT_EQ(copy.name(), "car");
}

TEST(Scene, DestroyInsideDestroyAndParentAfterChild) {
    Journal j;  // outlives the engine, whose shutdown still logs hooks
    Engine engine;
    auto& p = engine.world().CreateObject("p");
    auto& c = engine.world().CreateObject("c", &p);
    p.AddComponent<Recorder>(j);
    c.AddComponent<Recorder>(j);
    // The child can be reached twice, by its own mark and through its marked parent, and must
    // still get its OnDestroy once.
    engine.world().Destroy(c);
    engine.world().Destroy(p);
    engine.Frame(1.0 / 60);
    EXPECT_EQ(j.Count("c:OnDestroy"), 1);
    EXPECT_EQ(j.Count("p:OnDestroy"), 1);
}

TEST(Scene, PersistentObjectsSurviveASceneChangeAndAsyncLoadReportsProgress) {
    Engine engine;
    int built = 0;
    std::vector<float> seen;
    // A scene is given as two functions: the first returns the work items that a load runs, the
    // second builds the objects. Either may be null.
    engine.world().RegisterScene("First",
                                 {nullptr, [](World& w) { w.CreateObject("first-only"); }});
    engine.world().RegisterScene("Second",
                                 {[] { return std::vector<std::function<void()>>(4, [] {}); },
                                  [&](World& w) {
                                      ++built;
                                      w.CreateObject("second-only");
                                  }});
    engine.world().LoadScene("First");
    engine.Frame(1.0 / 60);
    auto& keep = engine.world().CreateObject("keep");
    engine.world().DontDestroyOnLoad(keep);
    // Moves the clock well past the load of the first scene, so the zero expected at the end shows
    // a restart.
    engine.Frame(0.5);
    auto load = engine.world().LoadSceneAsync("Second");
    ASSERT_TRUE(load);
    // Without a budget one of the four items runs per frame. Quarters are exact in binary floating
    // point, so the progress values can be compared with plain equality.
    while (!load->isDone()) {
        engine.Frame(1.0 / 60);
        seen.push_back(load->progress());
    }
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(built, 1);
    EXPECT_TRUE(engine.world().FindObject("keep"));
    EXPECT_TRUE(engine.world().FindObject("second-only"));
    EXPECT_FALSE(engine.world().FindObject("first-only"));
    EXPECT_FLOAT_EQ(Time::TimeSinceLevelLoad(), 0.0f);
    EXPECT_EQ(engine.world().activeSceneName(), "Second");
}

TEST(Scene, ALoadBudgetRunsCheapItemsTogetherAndStopsOnceItIsSpent) {
    Engine engine;
    int ran = 0;
    auto slow = [&ran] {
        ++ran;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    };
    engine.world().RegisterScene(
        "Cheap",
        {[&ran] { return std::vector<std::function<void()>>(6, [&ran] { ++ran; }); }, nullptr});
    engine.world().RegisterScene(
        "Slow", {[slow] { return std::vector<std::function<void()>>(3, slow); }, nullptr});
    engine.world().SetSceneLoadBudget(10.0);
    auto cheap = engine.world().LoadSceneAsync("Cheap");
    engine.Frame(1.0 / 60);
    EXPECT_EQ(ran, 6);
    EXPECT_TRUE(cheap->isDone());
    // An item over the budget ends the frame's share: one item a frame, as without a budget.
    engine.world().SetSceneLoadBudget(0.001);
    ran = 0;
    auto load = engine.world().LoadSceneAsync("Slow");
    engine.Frame(1.0 / 60);
    // The first item runs although the budget cannot cover it, so the load still advances; the
    // other two wait.
    EXPECT_EQ(ran, 1);
    EXPECT_FLOAT_EQ(load->progress(), 1.0f / 3);
}

}  // namespace

#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

using namespace engine;

namespace {

// The engine takes frame time as double while the physics values are float. Tests run one frame of
// this length and expect exactly one step from it.
constexpr double FRAME = 1.0 / 60;
constexpr float STEP = 1.0f / 60;

// Records the contact hooks its object receives.
struct Hits : Component {
    std::vector<Collision2D> enters, stays;
    // Plain pointers, valid only as long as the other object lives. A test that destroys an object
    // has to clear them before following them.
    std::vector<Collider2D*> triggers;
    std::function<void(Hits&)> onTrigger;
    void OnCollisionEnter2D(const Collision2D& c) override { enters.push_back(c); }
    void OnCollisionStay2D(const Collision2D& c) override { stays.push_back(c); }
    void OnTriggerEnter2D(Collider2D& other) override {
        triggers.push_back(&other);
        // Called after the contact has been recorded, so a callback that retires or destroys the
        // object does not lose the entry.
        if (onTrigger) onTrigger(*this);
    }
};

// Moves its body each physics step, the way game scripts do.
struct Mover : Component {
    enum class How { MovePosition, Velocity, Transform } how = How::MovePosition;
    // Distance per physics step, not per second, so that the three ways of moving cover the same
    // path.
    Vec2 perStep;
    void FixedUpdate() override {
        auto* rb = gameObject().GetComponent<Rigidbody2D>();
        switch (how) {
            case How::MovePosition:
                rb->MovePosition(rb->position() + perStep);
                break;
            case How::Velocity:
                // Converted to units per second: 0.25 per step is 0.25 / (1/60) = 15, which one
                // step turns back into 0.25.
                rb->SetVelocity(perStep / STEP);
                break;
            case How::Transform: {
                Vec3 p = transform().Position();
                // Only x and y change; the depth is passed through.
                transform().SetPosition({p.x + perStep.x, p.y + perStep.y, p.z});
                break;
            }
        }
    }
};

// The colliders whose fixtures a walk of the world's broadphase tree meets in the square of
// half-side `half` about the origin, in the walk's order.
std::vector<Collider2D*> TreeFixtures(b2World& world, float half) {
    struct Walk : b2QueryCallback {
        std::vector<Collider2D*> met;
        bool ReportFixture(b2Fixture* f) override {
            // Box2D keeps user data as an integer; the binding puts a Collider2D* there.
            // NOLINTNEXTLINE(performance-no-int-to-ptr)
            met.push_back(reinterpret_cast<Collider2D*>(f->GetUserData().pointer));
            return true;
        }
    } walk;
    b2AABB box;
    box.lowerBound = {-half, -half};
    box.upperBound = {half, half};
    world.QueryAABB(&walk, box);
    return walk.met;
}

// Gives each test its own engine and short helpers for building objects. The reference to the
// world is initialised from the engine, so the engine must stay declared above it.
class Physics : public ::testing::Test {
  protected:
    Engine engine;
    World& world = engine.world();

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(FRAME);
    }
    // A static box without rigidbody; by default a floor whose top is at y = 0.
    GameObject& Box(Vec2 center = {0, -0.5f}, Vec2 size = {20, 1}, bool trigger = false) {
        auto& o = world.CreateObject("box");
        o.transform().SetPosition({center.x, center.y, 0});
        // The size is in world units around the centre: height 1 at y = -0.5 puts the top face at
        // 0.
        o.AddComponent<BoxCollider2D>(size).SetTrigger(trigger);
        o.AddComponent<Hits>();
        return o;
    }
    // A round object with a rigidbody, dynamic and solid unless told otherwise. The position is
    // set in world space, also when a parent is given.
    GameObject& Ball(Vec2 pos, float radius = 0.5f, BodyType type = BodyType::Dynamic,
                     bool trigger = false, float gravityScale = 1, GameObject* parent = nullptr) {
        auto& o = world.CreateObject("ball", parent);
        o.transform().SetPosition({pos.x, pos.y, 0});
        o.AddComponent<Rigidbody2D>(type).SetGravityScale(gravityScale);
        o.AddComponent<CircleCollider2D>(radius).SetTrigger(trigger);
        o.AddComponent<Hits>();
        return o;
    }
    // These dereference without a check, so they may be used only on objects that have the
    // component; a Box without rigidbody must not go to Rb. With several of a kind on one object,
    // they are no way to pick a particular one.
    static Hits& H(GameObject& o) { return *o.GetComponent<Hits>(); }
    static Rigidbody2D& Rb(GameObject& o) { return *o.GetComponent<Rigidbody2D>(); }
    static Collider2D& Col(GameObject& o) { return *o.GetComponent<Collider2D>(); }
};

TEST_F(Physics, CircleLandingOnBoxEntersOnceThenStaysFromTheNextStep) {
    auto& ground = Box();
    auto& ball = Ball({0.3f, 2});
    int frames = 0;
    // The frame limit ends the loop if no contact comes, and the ASSERT below then reports it.
    while (H(ball).enters.empty() && frames < 120) {
        Frames(1);
        ++frames;
    }
    ASSERT_EQ(H(ball).enters.size(), 1u);
    EXPECT_TRUE(H(ball).stays.empty());  // no stay in the step of the enter
    const Collision2D& c = H(ball).enters[0];
    EXPECT_EQ(c.gameObject, &ground);
    // Seen from the receiver, collider is the other side and otherCollider is its own. The
    // rigidbody is the other side's too, hence null for the ground, which has none.
    EXPECT_EQ(c.collider, &Col(ground));
    EXPECT_EQ(c.otherCollider, &Col(ball));
    EXPECT_EQ(c.rigidbody, nullptr);
    // The velocity is the other side's minus the receiver's: 0 minus a downward speed is positive.
    EXPECT_GT(c.relativeVelocity.y, 1);  // the ground is still, the ball came down
    ASSERT_GE(c.contactCount, 1);
    EXPECT_NEAR(c.GetContact(0).normal.x, 0, 1e-4);
    EXPECT_NEAR(c.GetContact(0).normal.y, 1, 1e-4);  // from the ground towards the ball
    EXPECT_NEAR(c.GetContact(0).point.x, 0.3f, 0.02f);
    EXPECT_NEAR(c.GetContact(0).point.y, 0, 0.05f);
    // The same contact told from the ground's side: the ball is now the other object, and the
    // normal points the opposite way.
    ASSERT_EQ(H(ground).enters.size(), 1u);
    EXPECT_EQ(H(ground).enters[0].gameObject, &ball);
    EXPECT_EQ(H(ground).enters[0].rigidbody, &Rb(ball));
    EXPECT_NEAR(H(ground).enters[0].GetContact(0).normal.y, -1, 1e-4);

    Frames(1);
    EXPECT_EQ(H(ball).stays.size(), 1u);
    EXPECT_EQ(H(ground).stays.size(), 1u);
    Frames(10);
    // One stay per step while touching: the 1 from before plus 10.
    EXPECT_EQ(H(ball).stays.size(), 11u);
    EXPECT_EQ(H(ball).enters.size(), 1u);
    EXPECT_NEAR(H(ball).stays.back().GetContact(0).normal.y, 1, 1e-4);
    EXPECT_NEAR(ball.transform().Position().y, 0.5f, 0.02f);
}

TEST(PhysicsTriggers, KinematicTriggerMovedIntoABodyEntersOncePerOverlap) {
    // A moving trigger must report the same overlaps whichever way it is moved and whether or not
    // the target has a rigidbody.
    struct Case {
        const char* name;
        Mover::How how;
        bool staticTarget;
    };
    const Case cases[] = {
        {"move position -> dynamic", Mover::How::MovePosition, false},
        {"velocity -> dynamic", Mover::How::Velocity, false},
        {"transform -> dynamic", Mover::How::Transform, false},
        {"move position -> static", Mover::How::MovePosition, true},
        {"transform -> static", Mover::How::Transform, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Engine engine;
        World& world = engine.world();
        auto& target = world.CreateObject("target");
        if (!k.staticTarget) target.AddComponent<Rigidbody2D>().SetGravityScale(0);
        target.AddComponent<CircleCollider2D>(0.5f);
        auto& targetHits = target.AddComponent<Hits>();
        auto& bullet = world.CreateObject("bullet");
        bullet.transform().SetPosition({0, -2, 0});
        auto& rb = bullet.AddComponent<Rigidbody2D>(BodyType::Kinematic);
        bullet.AddComponent<CircleCollider2D>(0.1f).SetTrigger(true);
        auto& bulletHits = bullet.AddComponent<Hits>();
        auto& mover = bullet.AddComponent<Mover>();
        mover.how = k.how;
        mover.perStep = {0, 0.25f};

        // A kinematic body whose only collider is a trigger takes the query path.
        EXPECT_TRUE(rb.usesTriggerQuery());
        EXPECT_EQ(engine.physics().native().GetProxyCount(), 1);  // only the target is in the tree
        auto run = [&](int frames) {
            for (int i = 0; i < frames; ++i) engine.Frame(FRAME);
        };
        // Starting at y = -2 with 0.25 per step, five steps give -0.75. The radii are 0.5 and 0.1,
        // so the overlap begins below a distance of 0.6, which the sixth step reaches at 0.5.
        run(5);  // y = -0.75: not yet within 0.6 of the centre
        EXPECT_TRUE(targetHits.triggers.empty());
        run(1);  // y = -0.5
        ASSERT_EQ(targetHits.triggers.size(), 1u);
        EXPECT_EQ(targetHits.triggers[0], bullet.GetComponent<Collider2D>());
        ASSERT_EQ(bulletHits.triggers.size(), 1u);
        EXPECT_EQ(bulletHits.triggers[0], target.GetComponent<Collider2D>());
        // Ends at y = 0.5, still within 0.6, so no second enter is due.
        run(4);  // through the target: still the same overlap
        EXPECT_EQ(targetHits.triggers.size(), 1u);
        run(3);  // y = 1.25: out
        EXPECT_NEAR(bullet.transform().Position().y, 1.25f, 1e-4);
        // Turning back after a full exit makes a new overlap, so both sides count a second enter.
        mover.perStep = {0, -0.25f};
        run(3);  // y = 0.5: back in
        EXPECT_EQ(targetHits.triggers.size(), 2u);
        EXPECT_EQ(bulletHits.triggers.size(), 2u);
        // Trigger contacts must not also arrive as collisions.
        EXPECT_TRUE(targetHits.enters.empty());
    }
}

// The step walks only live bodies, yet in the order of the body list, whatever order objects
// were retired and taken again in; a destroyed body's place goes to the last one.
TEST_F(Physics, LiveBodiesStepInBodyListOrderThroughRetireTakeAndDestroy) {
    auto& target = Box({0, 0}, {2, 1});
    GameObject* shots[4];
    for (int i = 0; i < 4; ++i) {
        // The shots stand at x = -0.6, -0.2, 0.2 and 0.6, too far apart to touch one another.
        // Their edges are still below the box after five steps (-0.75 + 0.1 against -0.5), and
        // they reach it together in the sixth, so the order of the box's hooks is the order in
        // which the bodies step.
        shots[i] =
            &Ball({-0.6f + 0.4f * static_cast<float>(i), -2}, 0.1f, BodyType::Kinematic, true);
        shots[i]->AddComponent<Mover>().perStep = {0, 0.25f};
    }
    auto order = [&] {
        std::vector<GameObject*> got;
        for (Collider2D* c : H(target).triggers) got.push_back(&c->gameObject());
        return got;
    };
    shots[1]->SetActive(false);
    shots[1]->SetActive(true);  // taken again last: still steps second
    Frames(6);
    EXPECT_EQ(order(), (std::vector<GameObject*>{shots[0], shots[1], shots[2], shots[3]}));

    world.Destroy(*shots[0]);
    // The destruction completes within this frame. The list is cleared afterwards because it still
    // holds the destroyed shot's collider, which order() would follow.
    Frames(1);
    H(target).triggers.clear();
    // Back to the start height, so six steps are needed again. Shot 3, last in the list, has taken
    // the place of shot 0, giving the order 3, 1, 2; with shot 2 retired, 3 and 1 remain.
    for (GameObject* s : {shots[1], shots[2], shots[3]}) s->transform().SetPosition({0, -2, 0});
    shots[2]->SetActive(false);
    Frames(6);
    EXPECT_EQ(order(), (std::vector<GameObject*>{shots[3], shots[1]}));
    EXPECT_FLOAT_EQ(shots[2]->transform().Position().y, -2);  // placed, not stepped
    shots[2]->SetActive(true);
    Frames(1);
    // One step after being taken again: -2 + 0.25.
    EXPECT_NEAR(shots[2]->transform().Position().y, -1.75f, 1e-4);
}

// A trigger query meets what a walk of Box2D's tree would meet, in the tree's order, even when
// a body earlier in the step's walk moved its proxy after the world step.
TEST_F(Physics, TriggerQueryEntersComeInTheTreesOrderAfterAProxyMovedInTheStep) {
    std::vector<GameObject*> targets = {
        &Ball({0.5f, 0.5f}, 0.3f, BodyType::Dynamic, false, 0),
        &Ball({-0.5f, 0.5f}, 0.3f, BodyType::Static),
        &Box({0, -0.7f}, {1, 0.2f}),
        &Ball({-0.5f, -0.3f}, 0.2f, BodyType::Dynamic, true, 0),
        &Ball({0.6f, -0.4f}, 0.2f, BodyType::Kinematic),
        &Box({0, 0.9f}, {0.4f, 0.2f}, true),
        &Ball({5, 5}, 0.3f, BodyType::Static),  // out of reach
    };
    // Walked first: its query looks at the tree before the jumper's move.
    Ball({-5, -5}, 0.1f, BodyType::Kinematic, true, 0);
    // Stepped before the probe's query: sent 9.7 m at once, more than Box2D lets a body travel in
    // one step, so the binding places it after the step and its proxy moves in the tree.
    auto& jumper = Ball({10, 0}, 0.2f, BodyType::Kinematic);
    auto& probe = Ball({-20, 0}, 1.2f, BodyType::Kinematic, true, 0);
    ASSERT_TRUE(Rb(probe).usesTriggerQuery());
    Frames(1);  // two queries in a step: the next step lists the tree's leaves for its queries
    ASSERT_TRUE(H(probe).triggers.empty());
    probe.transform().SetPosition({0, 0, 0});
    Rb(jumper).MovePosition({0.3f, 0});
    Frames(1);
    ASSERT_NEAR(Rb(jumper).position().x, 0.3f, 1e-5);

    const std::vector<Collider2D*> met = TreeFixtures(engine.physics().native(), 1.2f);
    std::vector<Collider2D*> expected;
    for (Collider2D* c : met)
        if (&c->gameObject() != targets.back()) expected.push_back(c);
    EXPECT_EQ(expected.size(), 7u);  // six targets within reach and the jumper
    EXPECT_EQ(H(probe).triggers, expected);
    EXPECT_NE(std::find(expected.begin(), expected.end(), &Col(jumper)), expected.end());
}

// Trigger queries on six layers in one step (more than the per-layer leaf lists the binding
// keeps), among targets on those layers with some pairs ignored: each query meets what a walk
// of the tree meets on the layers it meets, in the tree's order, also after a target changes
// layer.
TEST_F(Physics, TriggerQueriesOnManyLayersMeetTheTreesFixturesOfLayersTheyMeet) {
    const std::pair<int, int> ignored[] = {{1, 2}, {3, 3}, {4, 1}, {5, 6}, {6, 2}, {2, 2}};
    for (auto [a, b] : ignored) Physics2D::IgnoreLayerCollision(a, b);
    std::vector<GameObject*> targets = {
        &Ball({0.5f, 0.5f}, 0.3f, BodyType::Dynamic, false, 0),
        &Ball({-0.5f, 0.5f}, 0.3f, BodyType::Static),
        &Box({0, -0.7f}, {1, 0.2f}),
        &Ball({-0.5f, -0.3f}, 0.2f, BodyType::Dynamic, false, 0),
        &Ball({0.6f, -0.4f}, 0.2f, BodyType::Static),
        &Box({0, 0.9f}, {0.4f, 0.2f}),
    };
    for (size_t i = 0; i < targets.size(); ++i) targets[i]->SetLayer(1 + static_cast<int>(i));
    std::vector<GameObject*> probes;
    for (int layer = 1; layer <= 6; ++layer) {
        probes.push_back(
            &Ball({-20, 3.0f * static_cast<float>(layer)}, 1.2f, BodyType::Kinematic, true, 0));
        probes.back()->SetLayer(layer);
    }
    auto check = [&](const char* when) {
        for (GameObject* p : probes) {
            H(*p).triggers.clear();
            p->transform().SetPosition({-20, p->transform().Position().y, 0});
        }
        Frames(1);  // away: the pairs end
        for (GameObject* p : probes) p->transform().SetPosition({0, 0, 0});
        Frames(1);
        const std::vector<Collider2D*> met = TreeFixtures(engine.physics().native(), 1.2f);
        ASSERT_EQ(met.size(), targets.size()) << when;
        for (GameObject* p : probes) {
            std::vector<Collider2D*> expected;
            for (Collider2D* c : met)
                if (!Physics2D::GetIgnoreLayerCollision(p->layer(), c->gameObject().layer()))
                    expected.push_back(c);
            EXPECT_EQ(H(*p).triggers, expected) << when << ", probe layer " << p->layer();
        }
    };
    check("at first");
    targets[0]->SetLayer(2);  // now ignored by the probes of layers 1, 2 and 6
    targets[3]->SetLayer(5);  // now met by the probe of layer 4
    check("after two targets changed layer");
}

TEST_F(Physics, TemplateCopiesGetTheirBodyAtTheCopysPlaceWithTheirSettings) {
    // The collider exists before the rigidbody here, so it has to be attached to the body that
    // comes later, and gravity and velocity set this early must survive until the body is created.
    Template recipe{"ball", [](GameObject& root) {
                        // Collider first, settings before Awake: as a template may be written.
                        root.AddComponent<CircleCollider2D>(0.5f).SetTrigger(true);
                        auto& rb = root.AddComponent<Rigidbody2D>();
                        rb.SetGravityScale(0);
                        rb.SetVelocity({1, 0});
                    }};
    auto& ball = world.Instantiate(recipe, {2, 3, 0});
    auto& sensor = Box({3, 3}, {1, 1}, true);
    EXPECT_EQ(Col(ball).attachedRigidbody(), &Rb(ball));
    // The ball's body and the sensor's. A third would mean the collider had got a static body of
    // its own before the rigidbody was added.
    EXPECT_EQ(engine.physics().native().GetBodyCount(), 2);  // no static body left behind
    Frames(1);
    // Velocity 1 for one step moves it by 1/60, and without gravity y stays exactly 3. The ball's
    // right edge starts at 2.5, where the sensor begins, so this small move also makes the
    // contact.
    EXPECT_NEAR(ball.transform().Position().x, 2 + 1.0f / 60, 1e-5);
    EXPECT_EQ(ball.transform().Position().y, 3);
    EXPECT_EQ(H(sensor).triggers.size(), 1u);
}

TEST_F(Physics, KinematicSolidBodyMovedByPositionArrivesAndKeepsItsVelocity) {
    auto& o = Ball({0, 0}, 0.5f, BodyType::Kinematic);
    auto& rb = Rb(o);
    // Its collider is solid, so it stays an ordinary Box2D body in spite of being kinematic.
    EXPECT_FALSE(rb.usesTriggerQuery());
    rb.SetVelocity({1, 0});
    rb.MovePosition({0, 3});
    Frames(1);
    // The pending move replaces the velocity for this one step: x stays 0 instead of becoming
    // 1/60, while velocity() still reports the value that was set.
    EXPECT_NEAR(rb.position().y, 3, 1e-4);
    EXPECT_NEAR(rb.position().x, 0, 1e-4);
    EXPECT_EQ(rb.velocity(), (Vec2{1, 0}));
    Frames(1);  // no move pending: its own velocity again
    EXPECT_NEAR(rb.position().x, 1.0f / 60, 1e-4);
}

TEST(PhysicsDispatch, AnObjectRetiredInACallbackGetsNoMoreCallbacksThatStep) {
    enum class Act { Retire, RetireAndTakeAgain, Destroy };
    struct Case {
        const char* name;
        Act act;
        bool deliverToRetired;
        int retirerCalls, laterComponentCalls, bulletCalls;
    };
    // Two bullets hit in the same step. By default the first contact reaches the acting component
    // and one bullet, then the ball gets nothing more: not its later component, not the second
    // contact. With delivery to retired objects on, a plain retire lets both contacts through to
    // both components, giving 2, 2 and 2. Taking the object again in the callback still cuts off
    // the rest of that step, whatever the setting.
    const Case cases[] = {
        {"retire", Act::Retire, false, 1, 0, 1},
        {"retire and take again", Act::RetireAndTakeAgain, false, 1, 0, 1},
        {"destroy", Act::Destroy, false, 1, 0, 1},
        {"retire, delivery to retired on", Act::Retire, true, 2, 2, 2},
        {"take again, delivery to retired on", Act::RetireAndTakeAgain, true, 1, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Engine engine;
        // Set before any object exists, so it holds for the whole scene.
        engine.physics().SetDeliverToRetiredObjects(k.deliverToRetired);
        World& world = engine.world();
        auto& ball = world.CreateObject("ball");
        ball.AddComponent<Rigidbody2D>().SetGravityScale(0);
        ball.AddComponent<CircleCollider2D>(0.5f);
        // Counters live here: the destroyed ball's components are gone after the frame.
        int retirerCalls = 0, laterCalls = 0;
        // Two recorders on one object: the first acts on it, and the second shows whether
        // components later in line are still called for the same contact.
        ball.AddComponent<Hits>().onTrigger = [&](Hits& h) {
            ++retirerCalls;
            GameObject& self = h.gameObject();
            if (k.act == Act::Destroy) {
                world.Destroy(self);
                return;
            }
            self.SetActive(false);
            if (k.act == Act::RetireAndTakeAgain) self.SetActive(true);
        };
        ball.AddComponent<Hits>().onTrigger = [&](Hits&) { ++laterCalls; };
        // Two bullets placed onto the ball by their transforms in the same step.
        std::vector<Hits*> bullets;
        // At 0.2 to either side both bullets will lie inside the ball's reach of 0.6. They wait at
        // y = -3 for the first frame, so both overlaps begin together in the second.
        for (float x : {-0.2f, 0.2f}) {
            auto& b = world.CreateObject("bullet");
            b.transform().SetPosition({x, -3, 0});
            b.AddComponent<Rigidbody2D>(BodyType::Kinematic);
            b.AddComponent<CircleCollider2D>(0.1f).SetTrigger(true);
            bullets.push_back(&b.AddComponent<Hits>());
        }
        engine.Frame(FRAME);
        for (Hits* b : bullets) b->transform().SetPosition({b->transform().Position().x, 0, 0});
        engine.Frame(FRAME);
        EXPECT_EQ(retirerCalls, k.retirerCalls);
        EXPECT_EQ(laterCalls, k.laterComponentCalls);
        // The sum is compared because the table does not say which of the two bullets is told
        // first.
        EXPECT_EQ(static_cast<int>(bullets[0]->triggers.size() + bullets[1]->triggers.size()),
                  k.bulletCalls);
    }
}

TEST_F(Physics, InactiveObjectsBodyIsOffAndResumesAtItsTransform) {
    // Placed where the ball will be put while inactive, so a contact made too early would be
    // recorded here.
    auto& sensor = Box({2, 1}, {1, 1}, true);
    Box();
    auto& ball = Ball({0, 3});
    ball.SetActive(false);
    Frames(30);
    EXPECT_EQ(ball.transform().Position().y, 3);  // did not fall
    ball.transform().SetPosition({2, 1, 0});      // a pool placing it while inactive
    Frames(5);
    EXPECT_TRUE(H(sensor).triggers.empty());  // no contacts while inactive
    ball.SetActive(true);
    Frames(1);
    EXPECT_EQ(ball.transform().Position().x, 2);
    EXPECT_LT(ball.transform().Position().y, 1);
    // One step of gravity from rest lowers it by 9.81 / 3600, about 0.003. A larger drop would
    // mean that speed had built up while it was inactive.
    EXPECT_GT(ball.transform().Position().y, 0.99f);
    EXPECT_EQ(H(sensor).triggers.size(), 1u);

    // Moved by its transform while active: teleported, its velocity kept.
    Vec2 v = Rb(ball).velocity();
    ball.transform().SetPosition({-2, 4, 0.5f});
    // The body's position follows the transform at once, before a step has run.
    EXPECT_EQ(Rb(ball).position(), (Vec2{-2, 4}));
    Frames(1);
    EXPECT_NEAR(ball.transform().Position().x, -2, 1e-5);
    EXPECT_NEAR(Rb(ball).velocity().y, v.y - 9.81f * STEP, 1e-4);
    // The step updates the velocity first and then moves by the new velocity, so the expected
    // height uses the value read after the frame.
    EXPECT_NEAR(ball.transform().Position().y, 4 + Rb(ball).velocity().y * STEP, 1e-4);
    EXPECT_EQ(ball.transform().Position().z, 0.5f);  // depth kept

    // Retired while falling: out of Box2D (whose step walks every body it holds), then back at
    // its transform's place with the velocity, mass and settings it had.
    Rb(ball).SetMass(2);
    Rb(ball).SetGravityScale(0.5f);
    Frames(1);
    Vec2 falling = Rb(ball).velocity();
    int bodies = engine.physics().native().GetBodyCount();
    ball.SetActive(false);
    // Velocity and mass must remain readable while Box2D has no body for the object, so they
    // cannot be asked from it.
    EXPECT_EQ(engine.physics().native().GetBodyCount(), bodies - 1);
    EXPECT_EQ(Rb(ball).velocity(), falling);
    EXPECT_EQ(Rb(ball).mass(), 2);
    ball.transform().SetPosition({-1, 5, 0});
    ball.SetActive(true);
    // The body is back as soon as the object is active, without waiting for a step.
    EXPECT_EQ(engine.physics().native().GetBodyCount(), bodies);
    EXPECT_EQ(Rb(ball).mass(), 2);
    Frames(1);
    // Half gravity takes 0.5 * 9.81 / 60, about 0.082, from the velocity kept since before the
    // retirement, which shows that the gravity scale came back as well.
    EXPECT_NEAR(Rb(ball).velocity().y, falling.y - 0.5f * 9.81f * STEP, 1e-4);
    EXPECT_NEAR(ball.transform().Position().x, -1, 1e-5);
}

TEST(PhysicsShapes, CircleFollowsTheObjectsScaleAtRunTime) {
    struct Case {
        float parentScale;
        Vec2 localScale;
        float restHeight;
    };
    // The rest height equals the circle's world radius, which uses the larger axis: 0.5 * max(0.5,
    // 2) = 1. The parent's scale multiplies in: 0.5 * 3 * 0.5 = 0.75.
    const Case cases[] = {{1, {2, 2}, 1.0f}, {1, {0.5f, 2}, 1.0f}, {3, {0.5f, 0.5f}, 0.75f}};
    for (const Case& k : cases) {
        Engine engine;
        World& world = engine.world();
        auto& parent = world.CreateObject("pool");
        parent.transform().SetLocalScale({k.parentScale, k.parentScale, 1});
        auto& floor = world.CreateObject("floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider2D>(Vec2{20, 1});
        auto& ball = world.CreateObject("ball", &parent);
        // Cancels the parent's scale, so the ball begins with world radius 0.5 in each case and
        // first settles at that height.
        ball.transform().SetLocalScale({1 / k.parentScale, 1 / k.parentScale, 1});
        ball.transform().SetPosition({0, 1.5f, 0});
        ball.AddComponent<Rigidbody2D>();
        ball.AddComponent<CircleCollider2D>(0.5f);
        for (int i = 0; i < 90; ++i) engine.Frame(FRAME);
        EXPECT_NEAR(ball.transform().Position().y, 0.5f, 0.02f);
        // Changed after the ball has come to rest, so the collider has to be rebuilt on a live
        // body; the following 90 frames let it settle at the new height.
        ball.transform().SetLocalScale({k.localScale.x, k.localScale.y, 1});
        for (int i = 0; i < 90; ++i) engine.Frame(FRAME);
        EXPECT_NEAR(ball.transform().Position().y, k.restHeight, 0.02f) << k.localScale.x;
    }
}

// A resting body under a parent: moving or scaling only the parent still reaches the body at
// the next step (the body's own transform is never written by game code here).
TEST_F(Physics, ABodyFollowsItsParentsMoveAndScaleAtRunTime) {
    Box();
    auto& pool = world.CreateObject("pool");
    auto& ball = Ball({0, 1.5f}, 0.5f, BodyType::Dynamic, false, 1, &pool);
    Frames(90);
    ASSERT_NEAR(ball.transform().Position().y, 0.5f, 0.02f);
    // The floor reaches from x = -10 to 10, so the ball still has ground below it at x = 3.
    pool.transform().SetPosition({3, 0, 0});
    Frames(1);
    EXPECT_NEAR(ball.transform().Position().x, 3, 1e-4);
    // Centre and radius both double about the pool's origin at y = 0, so the ball should simply
    // stay on the floor. If only its position followed, it would drop back to 0.5.
    pool.transform().SetLocalScale({2, 2, 1});  // the ball's centre goes up to y = 1 with it
    Frames(120);
    EXPECT_NEAR(ball.transform().Position().y, 1.0f, 0.03f);  // radius 1 now
}

TEST(PhysicsForces, AOneStepForceChangesVelocityByForceTimesStepOverMassOnce) {
    struct Case {
        float setMass;  // 0: from density
        float density;
        float expectedMass;
    };
    // A mass that was set wins over the density. Without one, the mass is density times area: 3 *
    // pi * 0.25, about 2.36.
    const Case cases[] = {{2, 1, 2}, {0, 3, 3 * b2_pi * 0.25f}};
    for (const Case& k : cases) {
        Engine engine;
        auto& o = engine.world().CreateObject("ball");
        auto& rb = o.AddComponent<Rigidbody2D>();
        rb.SetGravityScale(0);
        o.AddComponent<CircleCollider2D>(0.5f).SetDensity(k.density);
        if (k.setMass > 0) rb.SetMass(k.setMass);
        EXPECT_NEAR(rb.mass(), k.expectedMass, 1e-4);
        rb.AddForce({6, -3});
        engine.Frame(FRAME);
        // For mass 2 this is 6 / 60 / 2 = 0.05 and -0.025. The second frame must leave the
        // velocity as it is, since the force is used up by one step.
        Vec2 dv{6 * STEP / k.expectedMass, -3 * STEP / k.expectedMass};
        EXPECT_NEAR(rb.velocity().x, dv.x, 1e-5);
        EXPECT_NEAR(rb.velocity().y, dv.y, 1e-5);
        engine.Frame(FRAME);
        EXPECT_NEAR(rb.velocity().x, dv.x, 1e-5);  // gone after one step
    }
}

TEST(PhysicsForces, GravityScaleAndWorldGravitySetTheFall) {
    struct Case {
        float gravityScale;
        Vec2 gravity;
        float velocityAfterOneSecond;
    };
    const Case cases[] = {{1, {0, -9.81f}, -9.81f},
                          {0, {0, -9.81f}, 0},
                          {0.5f, {0, -9.81f}, -4.905f},
                          {1, {0, -2}, -2}};
    for (const Case& k : cases) {
        Engine engine;
        // Set in each turn, so no case relies on the gravity of the one before.
        Physics2D::SetGravity(k.gravity);
        auto& o = engine.world().CreateObject("ball");
        o.transform().SetPosition({0, 10, 0});
        auto& rb = o.AddComponent<Rigidbody2D>();
        rb.SetGravityScale(k.gravityScale);
        o.AddComponent<CircleCollider2D>();
        // Sixty steps make one second, so the final speed is gravity times the body's scale.
        for (int i = 0; i < 60; ++i) engine.Frame(FRAME);
        EXPECT_NEAR(rb.velocity().y, k.velocityAfterOneSecond, 1e-3);
        // With scale 0 there must be no drift at all, so the height is compared exactly.
        if (k.gravityScale == 0) {
            EXPECT_EQ(o.transform().Position().y, 10);
        }
    }
}

TEST_F(Physics, TriggerFlagChangesAtRunTime) {
    auto& ground = Box();
    auto& passing = Ball({-3, 2}, 0.5f, BodyType::Dynamic, true);
    auto& landing = Ball({0, 2}, 0.5f, BodyType::Dynamic, true);
    auto& resting = Ball({3, 0.5f});
    Frames(10);
    // After ten steps the ball has dropped about 0.15 from y = 2 and has not reached the ground,
    // so turning solid here gives one ordinary landing and no trigger.
    Col(landing).SetTrigger(false);  // still in the air
    Frames(80);
    EXPECT_LT(passing.transform().Position().y, -1);  // a trigger falls through
    EXPECT_TRUE(H(passing).enters.empty());
    EXPECT_EQ(H(passing).triggers.size(), 1u);
    EXPECT_NEAR(landing.transform().Position().y, 0.5f, 0.02f);
    EXPECT_EQ(H(landing).enters.size(), 1u);
    EXPECT_TRUE(H(landing).triggers.empty());
    EXPECT_NEAR(resting.transform().Position().y, 0.5f, 0.02f);

    Col(resting).SetTrigger(true);  // touching the ground as it turns: reported as a trigger
    Frames(1);
    EXPECT_EQ(H(resting).triggers.size(), 1u);
    // One from the ball that fell through and one from the resting ball, whose existing solid
    // contact has to be reported anew as a trigger.
    EXPECT_EQ(H(ground).triggers.size(), 2u);
    Frames(60);
    EXPECT_LT(resting.transform().Position().y, -1);
}

TEST_F(Physics, IgnoredLayersPassThroughEachOther) {
    constexpr int BALL = 8, GROUND = 9, BULLET = 10;
    Physics2D::IgnoreLayerCollision(BALL, GROUND);
    Physics2D::IgnoreLayerCollision(BALL, BULLET);
    // Asked with the layers in the opposite order: ignoring a pair works both ways, and it does
    // not make a layer ignore itself.
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(GROUND, BALL));
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(BALL, BALL));
    auto& ground = Box();
    ground.SetLayer(GROUND);
    auto& falling = Ball({0, 1});
    falling.SetLayer(BALL);
    auto& resting = Ball({3, 0.5f});
    auto& bullet = Ball({-3, -3}, 0.1f, BodyType::Kinematic, true);
    bullet.SetLayer(BULLET);
    // Overlapping from the first step, so the query path for kinematic triggers is shown to
    // respect the ignored pair too.
    bullet.transform().SetPosition({0, 1, 0});  // onto the falling ball at once
    Frames(60);
    EXPECT_LT(falling.transform().Position().y, -1);
    EXPECT_TRUE(H(falling).enters.empty());
    EXPECT_TRUE(H(falling).triggers.empty());
    EXPECT_TRUE(H(bullet).triggers.empty());
    // This ball still has its default layer, so the floor holds it up until the change below.
    EXPECT_NEAR(resting.transform().Position().y, 0.5f, 0.02f);
    resting.SetLayer(BALL);  // a layer change is picked up by the next step
    Frames(60);
    EXPECT_LT(resting.transform().Position().y, -1);
}

// A few dozen bouncing circles from a seeded source, hashed over their final state.
uint64_t RunSeededScene(uint32_t seed) {
    Engine engine;
    World& world = engine.world();
    auto wall = [&](Vec2 c, Vec2 size) {
        auto& o = world.CreateObject("wall");
        o.transform().SetPosition({c.x, c.y, 0});
        o.AddComponent<BoxCollider2D>(size);
    };
    // The floor's top is at y = -5 and the inner wall faces are at x = -3 and 3. The balls start
    // at most 2.5 from the middle with a radius below 0.45, so none begins inside a wall.
    wall({0, -5.5f}, {8, 1});
    wall({-3.5f, 0}, {1, 12});
    wall({3.5f, 0}, {1, 12});
    uint32_t s = seed;
    auto next = [&] {
        // Unsigned arithmetic wraps by definition, so the sequence is the same on any platform.
        // The top 24 bits fit a float exactly, and dividing by 2^24 gives a value from 0 up to but
        // not including 1.
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
    };
    std::vector<Rigidbody2D*> bodies;
    for (int i = 0; i < 36; ++i) {
        auto& o = world.CreateObject("ball");
        // Inside braces the two draws run from left to right. As plain function arguments their
        // order would be unspecified, and the scene could differ between compilers.
        o.transform().SetPosition({-2.5f + 5 * next(), -2 + 6 * next(), 0});
        auto& rb = o.AddComponent<Rigidbody2D>();
        rb.SetVelocity({4 * next() - 2, 4 * next() - 2});
        auto& c = o.AddComponent<CircleCollider2D>(0.15f + 0.3f * next());
        c.SetBounciness(0.8f);
        bodies.push_back(&rb);
    }
    for (int i = 0; i < 240; ++i) engine.Frame(FRAME);
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](float f) {
        uint32_t bits;
        // Hashes the bit pattern, so a difference in the last bit of a float already changes the
        // result.
        std::memcpy(&bits, &f, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
    };
    // Goes through the bodies in creation order; the hash depends on that order.
    for (Rigidbody2D* rb : bodies) {
        mix(rb->position().x);
        mix(rb->position().y);
        mix(rb->velocity().x);
        mix(rb->velocity().y);
    }
    return h;
}

TEST(PhysicsDeterminism, ASeededSceneHashesTheSameTwice) {
    uint64_t first = RunSeededScene(7);
    // Both runs share one process, so anything carried over from the first engine would show as a
    // difference. The other seed shows that the hash does react to the scene.
    EXPECT_EQ(RunSeededScene(7), first);
    EXPECT_NE(RunSeededScene(8), first);
}

}  // namespace

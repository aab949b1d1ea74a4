#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/core/Assert.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/PhysicsImpl.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {
// The one world that colliders find through Current(); the constructor asserts that there is no
// other, and the destructor clears it.
PhysicsWorld* current = nullptr;
// Solver passes per step: more of them make contacts and stacks firmer, at a higher cost.
constexpr int VELOCITY_ITERATIONS = 8;
constexpr int POSITION_ITERATIONS = 3;

// Copies what the hooks need out of the contact, because Box2D may change or free it before the
// event is delivered. A Box2D manifold has at most two points, which is what the event's arrays
// hold.
void FillContact(ContactEvent& e, const b2Contact& c) {
    b2WorldManifold wm;
    c.GetWorldManifold(&wm);
    e.pointCount = static_cast<int8_t>(c.GetManifold()->pointCount);
    e.normal = wm.normal;
    for (int i = 0; i < e.pointCount; ++i) {
        e.points[i] = wm.points[i];
        e.separations[i] = wm.separations[i];
    }
    e.velocityA = c.GetFixtureA()->GetBody()->GetLinearVelocity();
    e.velocityB = c.GetFixtureB()->GetBody()->GetLinearVelocity();
}

// Turns the event to the receiver's view. If A moves at (3, 0) and hits a resting B, A sees a
// relative velocity of (-3, 0) and B sees (3, 0); the normal flips in the same way.
Collision2D MakeCollision(const ContactEvent& e, bool receiverIsA) {
    Collider2D* self = receiverIsA ? e.a : e.b;
    Collider2D* other = receiverIsA ? e.b : e.a;
    Collision2D col;
    col.gameObject = &other->gameObject();
    col.collider = other;
    col.otherCollider = self;
    col.rigidbody = other->attachedRigidbody();
    b2Vec2 dv = receiverIsA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
    col.relativeVelocity = FromB2(dv);
    // Box2D's normal points from A to B; the receiver's points from the other towards itself.
    Vec2 n = FromB2(receiverIsA ? -e.normal : e.normal);
    col.contactCount = static_cast<int>(static_cast<unsigned char>(e.pointCount));
    for (int i = 0; i < e.pointCount; ++i)
        col.contacts[i] = ContactPoint2D{FromB2(e.points[i]), n, e.separations[i]};
    return col;
}
}  // namespace

ContactEvent PhysicsImpl::MakeEvent(ContactEvent::Kind kind, Collider2D& a, Collider2D& b) {
    // Value-initialised, so a trigger event, which never goes through FillContact, has zero points
    // and velocities.
    ContactEvent e{};
    e.kind = kind;
    e.a = &a;
    e.b = &b;
    e.serialA = a.serial_;
    e.serialB = b.serial_;
    return e;
}

bool PhysicsImpl::Meet(const Collider2D& a, const Collider2D& b) const {
    return Meet(a.layer_, b.layer_);
}

// ---- Box2D callbacks: record only, never touch the world here. ----

void ContactRecorder::BeginContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D* a = PhysicsImpl::ColliderOf(fa);
    Collider2D* b = PhysicsImpl::ColliderOf(fb);
    // A fixture with no collider in its user data has no object to report to.
    if (!a || !b) return;
    // One sensor is enough to make the pair a trigger pair; it has no contact points to record.
    if (fa->IsSensor() || fb->IsSensor()) {
        world_.events.push_back(PhysicsImpl::MakeEvent(ContactEvent::Kind::TriggerEnter, *a, *b));
        return;
    }
    ContactEvent e = PhysicsImpl::MakeEvent(ContactEvent::Kind::CollisionEnter, *a, *b);
    FillContact(e, *contact);  // before the solver: the velocities of the impact
    world_.events.push_back(e);
    // Remembered so that CollectStays does not report a stay in the same step as the enter.
    world_.begun.push_back(contact);
}

// Replaces Box2D's own category and mask test, so filter bits set on a fixture have no effect.
// Fixtures without a collider meet everything.
bool LayerFilter::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
    Collider2D* a = PhysicsImpl::ColliderOf(fa);
    Collider2D* b = PhysicsImpl::ColliderOf(fb);
    return !a || !b || world_.Meet(*a, *b);
}

// ---- PhysicsImpl ----

PhysicsImpl::PhysicsImpl() {
    std::fill(std::begin(layerMask), std::end(layerMask), ~0u);
    world.SetContactListener(&recorder);
    world.SetContactFilter(&filter);
    // Sleeping bodies would miss transform teleports and moving static colliders; the game's
    // bodies never rest for long anyway.
    world.SetAllowSleeping(false);
    events.reserve(256);
    leaves.reserve(64);
    for (MeetingLeaves& m : meeting) m.leaves.reserve(64);
    begun.reserve(64);
    live.reserve(64);
    liveWords.reserve(1);
}

void PhysicsImpl::Register(Rigidbody2D& rb) {
    rb.registry_ = bodies.size();
    bodies.push_back(&rb);
    if (live.size() * 64 < bodies.size()) live.push_back(0);
    if (liveWords.size() * 64 < live.size()) liveWords.push_back(0);
}

// Fills the gap with the last body, so removal needs no shifting. With bodies A, B, C, D and B, D
// live, removing B moves D from index 3 to 1, and the list becomes A, D, C.
void PhysicsImpl::Unregister(Rigidbody2D& rb) {
    SetLive(rb, false);
    Rigidbody2D* last = bodies.back();
    // The last body takes the freed place: its live bit moves with it.
    bool moveLive = last != &rb && last->live_;
    // The live list is sorted by registry_, and SetLive searches by it. D must therefore leave
    // under its old index and return under its new one; changing the index while it is listed
    // would break the order.
    if (moveLive) SetLive(*last, false);
    bodies[rb.registry_] = last;
    last->registry_ = rb.registry_;
    bodies.pop_back();
    if (moveLive) SetLive(*last, true);
}

void PhysicsImpl::SetLive(Rigidbody2D& rb, bool on) {
    uint64_t bit = uint64_t{1} << (rb.registry_ % 64);
    size_t w = rb.registry_ / 64;
    uint64_t& word = live[w];
    word = on ? word | bit : word & ~bit;
    uint64_t wordBit = uint64_t{1} << (w % 64);
    uint64_t& words = liveWords[w / 64];
    words = word ? words | wordBit : words & ~wordBit;
}

void PhysicsImpl::Register(Collider2D& c) {
    c.registry_ = statics.size();
    statics.push_back(&c);
}

// Same gap filling as for bodies, but no list is sorted by this index, so the last collider can
// simply move. It also holds when `c` is itself the last one.
void PhysicsImpl::Unregister(Collider2D& c) {
    Collider2D* last = statics.back();
    statics[c.registry_] = last;
    last->registry_ = c.registry_;
    statics.pop_back();
}

// Refilter marks existing contacts for a new filter test and touches the proxies, so that pairs
// which may now meet are found in the next step.
void PhysicsImpl::RefilterAll() {
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
}

void PhysicsImpl::Step(float dt) {
    stepSeconds = dt;
    events.clear();
    begun.clear();
    ForEachLive([dt](Rigidbody2D& rb) { rb.BeforeStep(dt); });
    for (Collider2D* c : statics)
        if (c->isActiveAndEnabled()) c->SyncStatic();
    world.Step(dt, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
    leavesStale = true;
    queriesLastStep = queriesThisStep;
    queriesThisStep = 0;
    ForEachLive([this, dt](Rigidbody2D& rb) {
        if (rb.type_ == BodyType::Static) return;
        rb.AfterStep(dt);
        if (rb.query_) QueryTriggers(rb);
    });
    // Nothing above adds or removes Box2D contacts, so the begun pointers are still good.
    std::sort(begun.begin(), begun.end());
    CollectStays();
}

void PhysicsImpl::CollectStays() {
    for (const b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
        // A listed contact may be no more than two bounding boxes that overlap; IsTouching tells
        // whether the shapes really meet.
        if (!c->IsTouching() || !c->IsEnabled()) continue;
        const b2Fixture* fa = c->GetFixtureA();
        const b2Fixture* fb = c->GetFixtureB();
        if (fa->IsSensor() || fb->IsSensor()) continue;
        if (std::binary_search(begun.begin(), begun.end(), c)) continue;
        Collider2D* a = ColliderOf(fa);
        Collider2D* b = ColliderOf(fb);
        if (!a || !b) continue;
        ContactEvent e = MakeEvent(ContactEvent::Kind::CollisionStay, *a, *b);
        FillContact(e, *c);
        events.push_back(e);
    }
}

namespace {
// Lists every leaf of Box2D's broadphase tree, walking it the way b2World::QueryAABB does with a
// box that holds everything. A query's walk skips whole subtrees but never reorders what is
// left, so the leaves a smaller box meets come in this list's order too.
class LeafList {
  public:
    LeafList(const b2BroadPhase& bp, std::vector<TreeLeaf>& out) : broadPhase_(bp), out_(out) {}

    void Run() {
        constexpr float FAR = std::numeric_limits<float>::max();
        b2AABB all;
        all.lowerBound = {-FAR, -FAR};
        all.upperBound = {FAR, FAR};
        out_.clear();
        broadPhase_.Query(this, all);
    }
    // Box2D's broadphase calls it for every proxy in the tree.
    bool QueryCallback(int32 proxyId) {
        const auto* proxy = static_cast<const b2FixtureProxy*>(broadPhase_.GetUserData(proxyId));
        out_.push_back({broadPhase_.GetFatAABB(proxyId), proxy->fixture});
        return true;
    }

  private:
    const b2BroadPhase& broadPhase_;
    std::vector<TreeLeaf>& out_;
};

// Collects the fixtures overlapping one query collider at its new place. It walks Box2D's
// broadphase tree itself, as b2World::QueryAABB does (the same fixtures in the same order),
// but with the visit compiled in here instead of a virtual call per fixture.
class TriggerQuery {
  public:
    TriggerQuery(PhysicsImpl& w, Collider2D& c, const b2Shape& s, const b2Transform& xf)
        : world_(w),
          broadPhase_(w.world.GetContactManager().m_broadPhase),
          self_(c),
          shape_(s),
          xf_(xf) {}

    void Run(const b2AABB& box) { broadPhase_.Query(this, box); }
    // Box2D's broadphase calls it for every proxy whose box overlaps the query's.
    bool QueryCallback(int32 proxyId) {
        const auto* proxy = static_cast<const b2FixtureProxy*>(broadPhase_.GetUserData(proxyId));
        world_.QueryHit(self_, shape_, xf_, *proxy->fixture);
        return true;
    }

  private:
    PhysicsImpl& world_;
    const b2BroadPhase& broadPhase_;
    Collider2D& self_;
    const b2Shape& shape_;
    const b2Transform& xf_;
};
}  // namespace

void PhysicsImpl::TakeLeaves() {
    LeafList(world.GetContactManager().m_broadPhase, leaves).Run();
    leavesStale = false;
    for (MeetingLeaves& m : meeting) m.layer = -1;
}

// Nothing changes a collider's layer between the world step and the queries after it (the
// layers are taken before the step), so a leaf left out here is one QueryHit would pass over.
const std::vector<TreeLeaf>& PhysicsImpl::SiftLeaves(int layer) {
    MeetingLeaves* slot = nullptr;
    for (MeetingLeaves& m : meeting)
        if (m.layer < 0) {
            slot = &m;
            break;
        }
    if (!slot) return leaves;  // more layers query in this step than are kept: all of them
    slot->layer = layer;
    slot->leaves.clear();
    for (const TreeLeaf& leaf : leaves) {
        const Collider2D* other = ColliderOf(leaf.fixture);
        if (other && Meet(layer, other->layer_)) slot->leaves.push_back(leaf);
    }
    return slot->leaves;
}

bool PhysicsImpl::ShapesOverlap(const b2Shape& a, const b2Transform& xfa, const b2Fixture& f) {
    const b2Shape* s = f.GetShape();
    const b2Transform& xfb = f.GetBody()->GetTransform();
    // Cheaper path for two circles, comparing squares to avoid a root. Two circles of radius 0.5
    // overlap at distance 0.9 (0.81 < 1) but not at exactly 1.
    if (a.GetType() == b2Shape::e_circle && s->GetType() == b2Shape::e_circle) {
        b2Vec2 ca = b2Mul(xfa, static_cast<const b2CircleShape&>(a).m_p);
        b2Vec2 cb = b2Mul(xfb, static_cast<const b2CircleShape*>(s)->m_p);
        float r = a.m_radius + s->m_radius;
        return b2DistanceSquared(ca, cb) < r * r;
    }
    return b2TestOverlap(&a, 0, s, 0, xfa, xfb);
}

void PhysicsImpl::QueryHit(Collider2D& self, const b2Shape& shape, const b2Transform& xf,
                           b2Fixture& f) {
    Collider2D* other = ColliderOf(&f);
    // Colliders on the same object do not trigger each other.
    if (!other || &other->gameObject() == &self.gameObject()) return;
    if (!Meet(self, *other) || !ShapesOverlap(shape, xf, f)) return;
    // Recorded for a lasting overlap too, otherwise the pair would count as new after the next
    // step. Serials are stored instead of pointers, so a collider that was enabled again counts as
    // a new partner.
    self.overlapsNext_.push_back(other->serial_);
    const auto& before = self.overlaps_;
    if (std::find(before.begin(), before.end(), other->serial_) == before.end())
        PushTriggerEnter(self, *other);
}

void PhysicsImpl::QueryTriggers(Rigidbody2D& rb) {
    b2Rot turn;
    // Unturned (+0, bit for bit): the numbers b2Rot(0) computes, without sin and cos per step.
    turn.SetIdentity();
    // memcpy, not std::bit_cast: the browser build's standard library has none.
    uint32_t bits = 0;
    std::memcpy(&bits, &rb.queryAngle_, sizeof bits);
    if (bits != 0) turn.Set(rb.queryAngle_);
    b2Transform xf(ToB2(rb.queryPos_), turn);
    for (Collider2D* c : rb.colliders_)
        if (c->enabled()) QueryCollider(*c, xf);
}

void PhysicsImpl::QueryCollider(Collider2D& c, const b2Transform& xf) {
    ShapeBuffer& buf = queryShape;  // every kind's BuildShape sets all that its kind reads
    c.BuildShape(buf, c.scale_);
    const b2Shape& shape = buf.shape();
    b2AABB box;
    if (buf.kind == ShapeBuffer::Kind::Circle) {
        // What b2CircleShape::ComputeAABB computes, the same operations, without the call.
        b2Vec2 p = xf.p + b2Mul(xf.q, buf.circle.m_p);
        float r = buf.circle.m_radius;
        box.lowerBound.Set(p.x - r, p.y - r);
        box.upperBound.Set(p.x + r, p.y + r);
    } else {
        shape.ComputeAABB(&box, xf, 0);
    }
    ++queriesThisStep;
    if (queriesLastStep <= 1) {
        // A query alone in its step (the car's, in the menu) walks the tree: listing it costs
        // more than one walk.
        TriggerQuery(*this, c, shape, xf).Run(box);
    } else {
        // The game's trees hold a few dozen leaves at most: testing each fat box in the tree's own
        // order finds what a walk of the tree finds, in the same order, for less than a walk;
        // the leaves of colliders whose layer cannot meet this one's are left out beforehand.
        if (leavesStale) TakeLeaves();
        for (const TreeLeaf& leaf : LeavesMeeting(c.layer_))
            if (b2TestOverlap(leaf.box, box)) QueryHit(c, shape, xf, *leaf.fixture);
    }
    // Pairs not seen at this place have ended; the next overlap is a new enter.
    std::swap(c.overlaps_, c.overlapsNext_);
    c.overlapsNext_.clear();
}

void PhysicsImpl::PushTriggerEnter(Collider2D& a, Collider2D& b) {
    events.push_back(MakeEvent(ContactEvent::Kind::TriggerEnter, a, b));
}

// Reads through the pointer, so a collider must exist for as long as an undelivered event names
// it. deliverToRetired lifts the active-object test alone: a changed serial, a disabled collider
// or an object being destroyed still blocks delivery.
bool PhysicsImpl::Live(const Collider2D* c, uint64_t serial) const {
    if (c->serial_ != serial || !c->enabled()) return false;
    const GameObject& o = c->gameObject();
    if (o.IsDestroying()) return false;
    return o.activeInHierarchy() || deliverToRetired;
}

void PhysicsImpl::Dispatch() {
    // Hooks cannot add events (nothing records outside the step), so the buffer stays put.
    for (const ContactEvent& e : events) Deliver(e);
    events.clear();
}

void PhysicsImpl::Deliver(const ContactEvent& e) {
    auto live = [&] { return Live(e.a, e.serialA) && Live(e.b, e.serialB); };
    // Every enabled component of the receiver whose class has the hook, re-checking after each
    // hook: a hook may retire either object. (Those without it would run the empty default.)
    auto toObject = [&](Collider2D& receiver, bool (ComponentType::*has)() const, auto&& hook) {
        // Walked by index with the size read anew on each pass, because a hook may add components
        // to its own object.
        const auto& comps = receiver.gameObject().components();
        for (size_t i = 0; i < comps.size(); ++i) {
            Component& c = *comps[i];
            if (!(c.componentType().*has)()) continue;
            if (!live()) return;
            if (c.enabled()) hook(c);
        }
    };
    if (!live()) return;
    if (e.kind == ContactEvent::Kind::TriggerEnter) {
        // Both sides are told, A first. If a hook on A retires either object, B's side gets no
        // call.
        toObject(*e.a, &ComponentType::triggerEnters,
                 [&](Component& c) { c.OnTriggerEnter2D(*e.b); });
        toObject(*e.b, &ComponentType::triggerEnters,
                 [&](Component& c) { c.OnTriggerEnter2D(*e.a); });
        return;
    }
    bool enter = e.kind == ContactEvent::Kind::CollisionEnter;
    auto has = enter ? &ComponentType::collisionEnters : &ComponentType::collisionStays;
    for (bool receiverIsA : {true, false}) {
        Collider2D& receiver = receiverIsA ? *e.a : *e.b;
        const auto& comps = receiver.gameObject().components();
        // Building the Collision2D is wasted work when no component of the receiver has the hook,
        // which matters for stays, as they recur while a contact lasts.
        if (std::none_of(comps.begin(), comps.end(),
                         [&](const auto& c) { return (c->componentType().*has)(); }))
            continue;
        Collision2D col = MakeCollision(e, receiverIsA);
        toObject(receiver, has, [&](Component& c) {
            if (enter)
                c.OnCollisionEnter2D(col);
            else
                c.OnCollisionStay2D(col);
        });
    }
}

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<PhysicsImpl>()) {
    VX_ASSERT(current == nullptr);
    current = this;
}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world must not touch it again.
    for (Rigidbody2D* rb : impl_->bodies) {
        for (Collider2D* c : rb->colliders_) {
            c->world_ = nullptr;
            c->fixture_ = nullptr;
        }
        rb->world_ = nullptr;
        rb->body_ = nullptr;
    }
    for (Collider2D* c : impl_->statics) {
        c->world_ = nullptr;
        c->fixture_ = nullptr;
        c->staticBody_ = nullptr;
    }
    current = nullptr;
}

PhysicsWorld& PhysicsWorld::Current() {
    VX_ASSERT(current);
    return *current;
}

bool PhysicsWorld::HasCurrent() {
    return current != nullptr;
}

// Runs no hooks: the events wait for DispatchContacts, which has to be called before the next
// Step.
void PhysicsWorld::Step(float seconds) {
    impl_->Step(seconds);
}

void PhysicsWorld::DispatchContacts() {
    impl_->Dispatch();
}

Vec2 PhysicsWorld::gravity() const {
    return FromB2(impl_->world.GetGravity());
}

void PhysicsWorld::SetGravity(Vec2 g) {
    impl_->world.SetGravity(ToB2(g));
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    VX_ASSERT(a >= 0 && a < 32 && b >= 0 && b < 32);
    // Already as asked, so the costly refilter of all fixtures is saved.
    if (impl_->Meet(a, b) == !ignore) return;
    // Meet reads the row of its first argument alone, so both rows must agree. Ignoring 3 and 5
    // clears bit 5 of row 3 and bit 3 of row 5.
    uint32_t* m = impl_->layerMask;
    if (ignore) {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    } else {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    }
    impl_->RefilterAll();
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    VX_ASSERT(a >= 0 && a < 32 && b >= 0 && b < 32);
    return !impl_->Meet(a, b);
}

void PhysicsWorld::SetDeliverToRetiredObjects(bool on) {
    impl_->deliverToRetired = on;
}

// Fixtures added through this must leave their user data at 0 or point it to a Collider2D, because
// ColliderOf casts whatever it finds there.
b2World& PhysicsWorld::native() {
    return impl_->world;
}

}  // namespace engine

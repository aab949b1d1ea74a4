#pragma once
// Internal to engine/physics: the Box2D side of the binding.
#include <box2d/box2d.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/GameObject.h"

namespace engine {

inline b2Vec2 ToB2(Vec2 v) {
    return {v.x, v.y};
}
inline Vec2 FromB2(b2Vec2 v) {
    return {v.x, v.y};
}

/// Storage for the shape a collider builds (no heap; both kinds fit).
struct ShapeBuffer {
    enum class Kind { Circle, Polygon } kind = Kind::Circle;
    b2CircleShape circle;
    b2PolygonShape polygon;
    b2Shape& shape() { return kind == Kind::Circle ? static_cast<b2Shape&>(circle) : polygon; }
};

/// A contact event of one step, recorded before any hook runs.
struct ContactEvent {
    enum class Kind : uint8_t { CollisionEnter, CollisionStay, TriggerEnter };
    Kind kind;
    int8_t pointCount = 0;
    Collider2D* a;
    Collider2D* b;
    uint64_t serialA;
    uint64_t serialB;
    b2Vec2 normal;  // from a towards b
    b2Vec2 points[2];
    float separations[2];
    b2Vec2 velocityA;
    b2Vec2 velocityB;
};

/// One leaf of Box2D's broadphase tree as the trigger queries see it: its fat box and fixture.
struct TreeLeaf {
    b2AABB box;
    b2Fixture* fixture;
};

class ContactRecorder : public b2ContactListener {
  public:
    explicit ContactRecorder(PhysicsImpl& w) : world_(w) {}
    void BeginContact(b2Contact* contact) override;

  private:
    PhysicsImpl& world_;
};

class LayerFilter : public b2ContactFilter {
  public:
    explicit LayerFilter(PhysicsImpl& w) : world_(w) {}
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

  private:
    PhysicsImpl& world_;
};

struct PhysicsImpl {
    PhysicsImpl();

    b2World world{b2Vec2(0, -9.81f)};
    ContactRecorder recorder{*this};
    LayerFilter filter{*this};
    uint32_t layerMask[32];  // bit j of layerMask[i]: layers i and j meet
    std::vector<Rigidbody2D*> bodies;
    // The live ones (enabled, object active), one bit per place in `bodies`: the step walks only
    // these, in the same order as a walk over all of them would, while the pools keep many more.
    std::vector<uint64_t> live;
    // One bit per word of `live` that has any bit set: a walk skips the retired stretches.
    std::vector<uint64_t> liveWords;
    std::vector<Collider2D*> statics;
    std::vector<ContactEvent> events;
    std::vector<const b2Contact*> begun;  // solid contacts that began in this step
    // The broadphase tree's leaves in the order its walk visits them, taken once per step for
    // the trigger queries when the last step had more than one (else each walks the tree);
    // `leavesStale` until taken, and again after the tree moved a proxy.
    std::vector<TreeLeaf> leaves;
    bool leavesStale = true;
    // The shape of the collider being queried, built into the same storage for every query.
    ShapeBuffer queryShape;
    // Of `leaves`, the ones a query collider of one layer can meet (a collider whose layer
    // meets it), in the same order: a few layers query in a step (the bullets', the car's), each
    // sifting the list once. Emptied whenever the leaves are taken again.
    struct MeetingLeaves {
        int layer = -1;  // -1: not sifted yet
        std::vector<TreeLeaf> leaves;
    };
    static constexpr int MEETING_LAYERS = 4;
    MeetingLeaves meeting[MEETING_LAYERS];
    int queriesThisStep = 0;
    int queriesLastStep = 0;
    uint64_t nextSerial = 1;
    float stepSeconds = 1.0f / 60.0f;
    bool deliverToRetired = false;

    bool Meet(int a, int b) const { return (layerMask[a] >> b) & 1u; }
    bool Meet(const Collider2D& a, const Collider2D& b) const;
    static ContactEvent MakeEvent(ContactEvent::Kind kind, Collider2D& a, Collider2D& b);
    static bool ShapesOverlap(const b2Shape& a, const b2Transform& xfa, const b2Fixture& f);
    uint64_t NewSerial() { return nextSerial++; }
    static Collider2D* ColliderOf(const b2Fixture* f) {
        // Box2D offers no const accessor for the user data.
        // Box2D keeps user data as an integer; ours is always a Collider2D* put there.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
    }

    void Register(Rigidbody2D& rb);
    void Unregister(Rigidbody2D& rb);
    /// Puts `rb` in the live set or takes it out.
    void SetLive(Rigidbody2D& rb, bool on);
    /// Calls `f` on every live body, in the order of `bodies`; `f` must not change the set.
    template <class F>
    void ForEachLive(F&& f) {
        for (size_t s = 0; s < liveWords.size(); ++s)
            for (uint64_t words = liveWords[s]; words; words &= words - 1) {
                size_t w = s * 64 + static_cast<size_t>(std::countr_zero(words));
                for (uint64_t bits = live[w]; bits; bits &= bits - 1)
                    f(*bodies[w * 64 + static_cast<size_t>(std::countr_zero(bits))]);
            }
    }
    void Register(Collider2D& c);
    void Unregister(Collider2D& c);
    void RefilterAll();

    void Step(float dt);
    void CollectStays();
    void QueryTriggers(Rigidbody2D& rb);
    void QueryCollider(Collider2D& c, const b2Transform& xf);
    void QueryHit(Collider2D& self, const b2Shape& shape, const b2Transform& xf, b2Fixture& f);
    void TakeLeaves();
    /// The listed leaves a collider of `layer` can meet (the leaves taken already).
    const std::vector<TreeLeaf>& LeavesMeeting(int layer) {
        for (const MeetingLeaves& m : meeting)
            if (m.layer == layer) return m.leaves;
        return SiftLeaves(layer);
    }
    const std::vector<TreeLeaf>& SiftLeaves(int layer);
    void Dispatch();
    void Deliver(const ContactEvent& e);
    bool Live(const Collider2D* c, uint64_t serial) const;
    void PushTriggerEnter(Collider2D& a, Collider2D& b);
};

// A body's hooks around each step, inline in the step's walk over the live bodies: the common
// case (nothing moved the object since the last step) costs no call of its own.
inline Vec2 Rigidbody2D::BodyPosition() const {
    return body_ ? FromB2(body_->GetPosition()) : queryPos_;
}

inline void Rigidbody2D::SyncFromTransform() {
    if (transform().version() != seenVersion_) {
        SyncMoved();
        return;
    }
    // Nothing moved it since: only the layer may differ.
    int layer = gameObject().layer();
    for (Collider2D* c : colliders_)
        if (c->layer_ != layer) SyncLayer(*c, layer);
}

inline void Rigidbody2D::BeforeStep(float dt) {
    SyncFromTransform();
    stepFrom_ = BodyPosition();
    if (hasMove_ && !query_) StartMove(dt);
}

inline void Rigidbody2D::WriteBack(Vec2 pos, float degrees) {
    stepTo_ = pos;
    Transform& t = transform();
    // Under a parent the local round trip may differ in the last bit: remember what reads back.
    Vec2 readBack;
    if (t.MoveXY(pos, readBack)) lastPos_ = readBack;
    if (!freezeRotation_) WriteRotation(degrees);
    // The body and the transform agree now: the next step need not compare them unless game
    // code moves, turns or scales the object (a world read first, so later changes count).
    (void)t.Position();
    if (seenVersion_ != NO_VERSION) seenVersion_ = t.version();
}

inline void Rigidbody2D::AfterStep(float dt) {
    if (query_) {
        if (hasMove_)
            queryPos_ = moveTarget_;
        else
            queryPos_ += queryVelocity_ * dt;
        hasMove_ = false;
        WriteBack(queryPos_, queryAngle_ * kRad2Deg);
        return;
    }
    if (restoreVelocity_) EndMove();
    WriteBack(FromB2(body_->GetPosition()), body_->GetAngle() * kRad2Deg);
}

}  // namespace engine

#include "game/field/ItemController.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Assert.h"
#include "engine/core/Numbers.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Fields.h"
#include "engine/time/Time.h"
#include "game/audio/Sounds.h"
#include "game/core/EventFramework.h"
#include "game/core/Screens.h"
#include "game/field/BallLook.h"
#include "game/field/Bullet.h"
#include "game/field/CameraController.h"
#include "game/field/Coin.h"
#include "game/field/EffectMotion.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/ObjectPools.h"
#include "game/session/GameManager.h"

namespace {

constexpr float ENTRY_SPEED = 2.0f;    // sideways drift while floating in, units per second
constexpr float ENTRY_EDGE = 1.8f;     // the ball turns solid this close to the centre line
constexpr float SHAKE_TIME = 0.1f;     // camera shake per ground contact, seconds
constexpr float SPLIT_FORCE = 200.0f;  // one-step force on each split child
constexpr float SPLIT_DEPTH = 0.001f;  // children sit just in front of and behind the parent
constexpr int COIN_DRAW_MAX = 100;     // coin draw 1..99; 41 or more drops a coin
constexpr int COIN_DRAW_MIN_DROP = 41;
// A burst of one of the two largest sizes kicks the camera this long and this far.
constexpr float BIG_BURST_SHAKE_SECONDS = 0.3f;
constexpr float BURST_DEPTH = -0.05f;  // the burst is drawn over the balls
constexpr float BIG_BURST_SHAKE_RADIUS = CameraController::KICK_REACH;

bool InPlay() {
    auto* gm = GameManager::Instance();
    return gm && gm->gameState == GameState::Play;
}

void ShakeCamera() {
    if (auto* cam = CameraController::Instance()) cam->timeDeShake = SHAKE_TIME;
}

}  // namespace

engine::Vec2 ItemController::Bounce(engine::Vec2 v, engine::Vec2 n, float mag) {
    engine::Vec2 N = n * mag;
    return v - N * (2.0f * engine::Vec2::Dot(N, v));
}

int ItemController::SpriteIndexFor(int i, int d) {
    if (d <= 20) {
        if (i >= 16) return 5;
        if (i >= 11) return 4;
        if (i >= 7) return 3;
        if (i >= 4) return 2;
        if (i >= 2) return 1;
        return 0;
    }
    // 64-bit: a ball's number can be near the int32 limit at the top levels.
    auto T = [d](int k) { return int64_t{d} - (int64_t{k} * d) / 21; };
    if (i > T(6)) return 5;
    if (i > T(11)) return 4;
    if (i > T(15)) return 3;
    if (i > T(18)) return 2;
    if (i > T(20)) return 1;
    return 0;
}

int ItemController::GetNumberScale() const {
    switch (indexScale) {
        case 0:
            return 8;
        case 1:
            return 4;
        case 2:
            return 2;
        default:
            return 1;
    }
}

int ItemController::GetIndexScale(int numberScale) {
    switch (numberScale) {
        case 8:
            return 0;
        case 4:
            return 1;
        case 2:
            return 2;
        default:
            return 3;
    }
}

std::shared_ptr<engine::Sprite> ItemController::GetSpriteItem(const ItemController& item) const {
    size_t k = static_cast<size_t>(SpriteIndexFor(item.index, item.indexDefault));
    if (spriteItem.empty()) return nullptr;
    return spriteItem[std::min(k, spriteItem.size() - 1)];
}

void ItemController::getScaleItem(int IndexScale) {
    indexScale = IndexScale;
    if (IndexScale < 0 || static_cast<size_t>(IndexScale) >= scaleItem.size()) return;
    const ScaleItem& s = scaleItem[static_cast<size_t>(IndexScale)];
    mag = s.mag;
    engine::Vec3 ls = transform().LocalScale();
    transform().SetLocalScale({s.scale, s.scale, ls.z});
}

void ItemController::GetTextIndex() {
    if (auto* t = textIndex.Get()) engine::Numbers::AssignInteger(t->text, index);
}

void ItemController::GetIndexItem(int Index) {
    index = indexDefault = Index;
}

void ItemController::ResetParam() {
    itemState = ItemState::Start;
    rb_->SetGravityScale(gravityScaleDefault);
    collider_->SetTrigger(false);
    engine::Vec3 p = transform().Position();
    transform().SetPosition({p.x, p.y, 0});
}

void ItemController::Awake() {
    itemState = ItemState::Play;
    index = indexDefault;
    rb_ = gameObject().GetComponent<engine::Rigidbody2D>();
    collider_ = gameObject().GetComponent<engine::CircleCollider2D>();
    sr_ = gameObject().GetComponent<engine::SpriteRenderer>();
    look_ = gameObject().GetComponent<BallLook>();
    VX_ASSERT(rb_ && collider_);
    gravityScaleDefault = rb_->gravityScale();
}

// The body keeps its velocity while retired; a ball taken again must not carry the fall it
// was retired in (an entering ball would sink through the ground as a trigger).
void ItemController::OnEnable() {
    rb_->SetVelocity({0, 0});
    lastFrameVelocity = {};
}

void ItemController::SetVelocity(engine::Vec2 v) {
    rb_->SetVelocity(v);
}

engine::GameObject* ItemController::TakeEffect(int pool, engine::Vec3 at) {
    if (auto* pools = ObjectPools::Instance()) return &pools->GetPooledObject(pool, at, 0);
    return nullptr;
}

// The burst effect in this ball's colour and at its size; the large sizes shake the camera.
void ItemController::ShowBurst(engine::Vec3 at) {
    engine::GameObject* fx = TakeEffect(PoolIndex::BURST_EFFECT, at);
    if (auto* m = fx ? fx->GetComponent<EffectMotion>() : nullptr)
        m->Play(BallLook::CentreColor(sr_ ? sr_->sprite.get() : nullptr),
                fx->transform().LocalScale().x * transform().LocalScale().x);
    if (indexScale <= 1)
        if (auto* cam = CameraController::Instance())
            cam->Kick(BIG_BURST_SHAKE_SECONDS, BIG_BURST_SHAKE_RADIUS);
}

void ItemController::Update() {
    if (!InPlay()) return;
    engine::Vec2 v = rb_->velocity();
    if (itemState == ItemState::Play) {
        lastFrameVelocity = {v.x, v.y, 0};
        return;
    }
    float x = transform().Position().x;
    bool enter;
    if (x < 0) {
        SetVelocity({ENTRY_SPEED, v.y});
        enter = x >= -ENTRY_EDGE;
    } else {
        SetVelocity({-ENTRY_SPEED, v.y});
        enter = x <= ENTRY_EDGE;
    }
    if (!enter) return;
    rb_->SetGravityScale(gravityScaleDefault);
    collider_->SetTrigger(false);
    itemState = ItemState::Play;
}

void ItemController::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (!InPlay() || !collision.gameObject) return;
    const engine::GameObject& other = *collision.gameObject;
    if (other.CompareTag("BackGround")) {
        timeStayBackGround = 0;
        engine::Vec2 dir = lastFrameVelocity.xy().Normalized();
        // No velocity recorded yet (a split child born touching the ground, a ball taken again
        // from its pool): a zero bounce would leave it lying there, kicked by nothing forever.
        // It bounces as if it had fallen straight down.
        if (dir == engine::Vec2{}) dir = {0, -1};
        engine::Vec2 v = dir * speedBound;
        vtStayBackGround = {v.x, v.y, 0};
        if (collision.contactCount > 0)
            cp = {collision.contacts[0].point, collision.contacts[0].normal};
        SetVelocity(Bounce(v, cp.normal, mag));
        ShakeCamera();
        TakeEffect(PoolIndex::BOUNCE_EFFECT, {cp.point, 0});
    }
    if (other.CompareTag("Quad")) {
        if (collision.contactCount > 0)
            cp = {collision.contacts[0].point, collision.contacts[0].normal};
        SetVelocity(Bounce(lastFrameVelocity.xy(), cp.normal, mag));
        TakeEffect(PoolIndex::BOUNCE_EFFECT, {cp.point, 0});
    }
}

void ItemController::OnCollisionStay2D(const engine::Collision2D& collision) {
    if (!collision.gameObject || !collision.gameObject->CompareTag("BackGround")) return;
    float dt = engine::Time::FixedDeltaTime();
    timeStayBackGround += dt;
    if (timeStayBackGround <= dt) return;
    timeStayBackGround = 0;
    // No bounce recorded (a ball that came to rest outside play): a zero kick would move
    // nothing, yet take an effect and restart the camera shake every other step.
    if (vtStayBackGround.xy() == engine::Vec2{}) return;
    SetVelocity(Bounce(vtStayBackGround.xy(), {0, 1}, mag));
    ShakeCamera();
    TakeEffect(PoolIndex::BOUNCE_EFFECT, {cp.point, 0});
}

void ItemController::OnTriggerEnter2D(engine::Collider2D& other) {
    if (!InPlay()) return;
    engine::GameObject& bulletObj = other.gameObject();
    if (!bulletObj.CompareTag("Bullet")) return;
    PlaySound(audioSource, "HitItem");
    EventDispatcherExtension::PostEvent(this, EventID::OnSetScore);
    ObjectPools* pools = ObjectPools::Instance();
    pools->Deactivate(bulletObj);
    auto* bullet = bulletObj.GetComponent<Bullet>();
    index -= bullet ? bullet->damage : 0;
    if (sr_) sr_->sprite = GetSpriteItem(*this);
    if (index > 0 || isCollisionBullet_WhenDeactivate) {
        TakeEffect(PoolIndex::HIT_EFFECT, bulletObj.transform().Position());
        GetTextIndex();
        if (look_) look_->Hit();
        return;
    }
    Burst(bulletObj);
}

void ItemController::Burst(engine::GameObject&) {
    isCollisionBullet_WhenDeactivate = true;
    if (indexScale <= 2) GeneratorTwoItem();
    if (indexScale == 3) {
        if (engine::Random::Range(1, COIN_DRAW_MAX) >= COIN_DRAW_MIN_DROP) {
            engine::GameObject& coinObj = ObjectPools::Instance()->GetPooledObject(
                PoolIndex::COIN, transform().Position(), 0);
            if (auto* coin = coinObj.GetComponent<Coin>()) {
                coin->GetParam();
                if (coin->rb) coin->rb->SetVelocity(rb_->velocity());
            }
        }
        EventDispatcherExtension::PostEvent(this, EventID::OnSliderLevel);
    }
    EventDispatcherExtension::PostEvent(this, EventID::OnSoundBreak);
    ObjectPools::Instance()->Deactivate(gameObject());
    if (auto* gen = ObjectGenerator::Instance()) gen->RemoveItem(this);
    ResetParam();
    engine::Vec3 p = transform().Position();
    ShowBurst({p.x, p.y, BURST_DEPTH});
}

void ItemController::GeneratorTwoItem() {
    ItemController* left = SpawnChild(-1);
    ItemController* right = SpawnChild(1);
    // Born on the same spot: their numbers are kept apart until the halves are.
    if (left && right && left->look_ && right->look_) {
        left->look_->Split(*right->look_, -1);
        right->look_->Split(*left->look_, 1);
    }
}

ItemController* ItemController::SpawnChild(float side) {
    ObjectGenerator* gen = ObjectGenerator::Instance();
    engine::GameObject& obj =
        ObjectPools::Instance()->GetPooledObject(gen->indexItemPool, transform().Position(), 0);
    auto* child = obj.GetComponent<ItemController>();
    if (!child) return nullptr;
    child->itemState = ItemState::Play;
    child->rb_->SetGravityScale(child->gravityScaleDefault);
    child->collider_->SetTrigger(false);
    child->indexItemLevel = indexItemLevel;
    gen->listItemDisPlay.push_back(child);
    int n = indexDefault == 1 ? 1 : indexDefault / 2;
    child->index = child->indexDefault = n;
    child->isCollisionBullet_WhenDeactivate = false;
    child->GetTextIndex();
    child->getScaleItem(indexScale + 1);
    child->rb_->AddForce(engine::Vec2{side, 2}.Normalized() * SPLIT_FORCE);
    engine::Vec3 p = transform().Position();
    obj.transform().SetPosition({p.x, p.y, p.z + side * SPLIT_DEPTH});
    if (child->sr_) child->sr_->sprite = GetSpriteItem(*child);
    return child;
}

void ItemController::DumpState(nlohmann::json& out) const {
    engine::DumpFields(out, *this,
                       VX_FIELDS(ItemController, index, indexDefault, indexScale, indexItemLevel));
    engine::DumpFields(out, *this, VX_FIELDS(ItemController, itemState),
                       [](ItemState s) { return s == ItemState::Play ? "Play" : "Start"; });
    engine::Vec3 p = transform().Position();
    out["x"] = p.x;
    out["y"] = p.y;
}

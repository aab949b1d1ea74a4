/*
 * Assembles the field's objects in code, from tags, layers and colliders to sprites and scripts.
 * The template makers return a name with a build function that holds its own copy of the settings,
 * so no object exists until that function runs on a root. MakePoolTable sets the pooled templates
 * at their PoolIndex positions for ObjectPools, and MakeCarTemplate ties a car to its skeleton,
 * gun and wheels. The ground, walls and bullet bound are instead created directly in the world.
 * FieldLayers::Apply settles which layers ignore each other, and the makers' layer choices depend
 * on it.
 */
#include "game/field/Templates.h"

#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/field/BallLook.h"
#include "game/field/Bullet.h"
#include "game/field/Coin.h"
#include "game/field/DestroyObject.h"
#include "game/field/EffectMotion.h"
#include "game/field/Gun.h"
#include "game/field/PlayerController.h"
#include "game/field/TimeDeactivate.h"
#include "game/field/Walls.h"
#include "sdk/skeleton/SkeletonAnimation.h"

using engine::GameObject;

namespace FieldLayers {
// Lists the pairs that ignore each other, so a pair left out still meets. Among those are ball
// with field, car and bullet, coin with field and car, and bullet with bound; adding one of them
// here would switch off the matching gameplay.
void Apply() {
    const std::pair<int, int> pairs[] = {{BALL, BALL},    {COIN, BALL},     {COIN, COIN},
                                         {BULLET, FIELD}, {BULLET, BULLET}, {BULLET, COIN},
                                         {BULLET, CAR},   {CAR, FIELD},     {CAR, BOUND},
                                         {BALL, BOUND},   {COIN, BOUND}};
    for (auto [a, b] : pairs) engine::Physics2D::IgnoreLayerCollision(a, b, true);
    engine::PhysicsWorld::Current().SetDeliverToRetiredObjects(true);
}
}  // namespace FieldLayers

namespace {

engine::SpriteRenderer& AddSprite(GameObject& obj, const std::shared_ptr<engine::Sprite>& sprite,
                                  engine::Color color) {
    auto& sr = obj.AddComponent<engine::SpriteRenderer>(sprite, color);
    return sr;
}

// The position is local to the parent. Callers use small negative z values to put a child in front
// of what it sits on.
GameObject& Child(GameObject& parent, const char* name, engine::Vec3 local) {
    GameObject& c = parent.world().CreateObject(name, &parent);
    c.transform().SetLocalPosition(local);
    return c;
}

}  // namespace

engine::Template MakeBallTemplate(const BallSettings& s) {
    // The settings are captured by value because the build function runs later, when the caller's
    // object may be gone.
    return {s.name, [s](GameObject& root) {
                // PlayerController::OnTriggerEnter2D compares this tag to tell a ball, which ends
                // the round, from a coin.
                root.SetTag("Item");
                root.SetLayer(FieldLayers::BALL);
                auto& rb = root.AddComponent<engine::Rigidbody2D>(engine::BodyType::Dynamic);
                rb.SetGravityScale(s.gravityScale);
                rb.SetMass(s.mass);
                auto& col = root.AddComponent<engine::CircleCollider2D>(s.radius);
                col.SetFriction(0);
                // Starts with the last sprite of the list, or with none when the list is empty, as
                // back() on an empty vector is undefined.
                auto& body =
                    AddSprite(root, s.spriteItem.empty() ? nullptr : s.spriteItem.back(), s.tint);
                auto& audio = root.AddComponent<engine::AudioSource>();
                // Between the ball and its number.
                auto& flash = AddSprite(Child(root, "Flash", {0, 0, -0.005f}), s.flashSprite,
                                        engine::Color(1, 1, 1, 0));
                // The text starts empty; BallLook and ItemController both receive a pointer to
                // this one TextMesh below.
                GameObject& label = Child(root, "Text", {0, 0, -0.01f});
                auto& text = label.AddComponent<engine::TextMesh>("", s.textSize, s.textColor);
                // Balls enter at different depths: the numbers of all of them lie over every
                // ball, so two passing through each other both stay readable.
                text.sortingLayer = BALL_NUMBER_SORTING_LAYER;
                // The pointers lead to components of this same copy, so pooled balls do not share
                // a flash or a number.
                auto& look = root.AddComponent<BallLook>();
                look.body = &body;
                look.flash = &flash;
                look.number = &text;
                auto& item = root.AddComponent<ItemController>();
                item.scaleItem.assign(s.scaleItem.begin(), s.scaleItem.end());
                item.spriteItem = s.spriteItem;
                item.textIndex = &text;
                item.speedBound = s.speedBound;
                item.audioSource = &audio;
            }};
}

engine::Template MakeBulletTemplate(const BulletSettings& s) {
    return {"Bullet", [s](GameObject& root) {
                root.SetTag("Bullet");
                root.SetLayer(FieldLayers::BULLET);
                root.transform().SetLocalScale(s.scale);
                // Kinematic with a trigger collider: the bullet reports what it overlaps, but
                // contacts do not push it or the ball.
                root.AddComponent<engine::Rigidbody2D>(engine::BodyType::Kinematic);
                auto& col = root.AddComponent<engine::CircleCollider2D>(s.radius);
                col.SetTrigger(true);
                AddSprite(root, s.sprite, engine::Color::White());
                auto& bullet = root.AddComponent<Bullet>();
                // CurrentLevelDemand reads this speed back from the first pooled bullet to work
                // out the flight time, so it also affects pool sizes.
                bullet.speed = s.speed;
            }};
}

engine::Template MakeCoinTemplate(const CoinSettings& s) {
    return {"Coin", [s](GameObject& root) {
                root.SetTag("Coin");
                root.SetLayer(FieldLayers::COIN);
                auto& rb = root.AddComponent<engine::Rigidbody2D>(engine::BodyType::Dynamic);
                rb.SetGravityScale(s.gravityScale);
                rb.SetMass(s.mass);
                // Left solid so that the coin can rest on the ground. The car still collects it
                // through a trigger event because the car's own collider is a trigger.
                root.AddComponent<engine::CircleCollider2D>(s.radius);
                AddSprite(root, s.spriteCoin.empty() ? nullptr : s.spriteCoin.front(),
                          engine::Color::White());
                auto& coin = root.AddComponent<Coin>();
                coin.spriteCoin = s.spriteCoin;
                coin.timeDeactivateDefault = s.timeDeactivateDefault;
            }};
}

engine::Template MakeEffectTemplate(const EffectSettings& s) {
    return {s.name, [s](GameObject& root) {
                root.transform().SetLocalScale({s.scale, s.scale, 1});
                AddSprite(root, s.sprite, s.color);
                // For the bounce effect this value is also read by CurrentLevelDemand, so a longer
                // life asks for more pooled copies.
                root.AddComponent<TimeDeactivate>().timeDefaulDeactivate = s.lifetime;
                // An effect that neither grows nor fades goes without the motion component. One
                // that has it gets the same lifetime as its deactivation timer, so the two run
                // over the same span.
                if (s.grow != 1 || s.fade) {
                    auto& m = root.AddComponent<EffectMotion>();
                    m.lifetime = s.lifetime;
                    m.grow = s.grow;
                    m.fade = s.fade;
                }
            }};
}

engine::Template MakeCoinLabelTemplate(const CoinLabelSettings& s) {
    return {"TextAddCoin", [s](GameObject& root) {
                root.SetTag("TextAddCoin");
                GameObject& label = Child(root, "Text", {0, 0, -0.02f});
                // The "+1" is only a starting text: PlayerController::CollectCoin finds this
                // TextMesh among the children and writes the coin's value at each use.
                label.AddComponent<engine::TextMesh>("+1", s.textSize, s.color);
                // Sits on the root, which is the pooled object, and not on the text child;
                // retiring only the child would leave the copy marked as in use.
                root.AddComponent<TimeDeactivate>().timeDefaulDeactivate = s.lifetime;
            }};
}

std::shared_ptr<const sdk::skeleton::SkeletonData> MakeCarSkeleton(float wheelX, float wheelY,
                                                                   engine::Vec2 turret) {
    using namespace sdk::skeleton;
    auto data = std::make_shared<SkeletonData>();
    // The order is a contract: the timelines below and the bones used in MakeCarTemplate refer to
    // these entries by position. The turret has the body (0) as its parent and so follows its dip,
    // while the wheels have none (-1) and stay out of it.
    data->bones = {{"body", -1, {0, 0}, 0},
                   {"turret", 0, turret, 0},
                   {"wheelL", -1, {-wheelX, wheelY}, 0},
                   {"wheelR", -1, {wheelX, wheelY}, 0}};
    Animation fire;
    // Must equal the name that PlayerController::Update passes to SetAnimation when firing starts.
    fire.name = std::string(PlayerController::FIRE_ANIMATION);
    // Equals the time of the last key in each timeline. As that key repeats the first one's pose,
    // the looping animation does not jump when it starts over.
    fire.duration = 0.3f;
    // The body dips and the turret kicks back once per cycle; the wheels rock under the recoil.
    fire.timelines.push_back({0, {{0, 0, {0, 0}}, {0.08f, 0, {0, -0.035f}}, {0.3f, 0, {0, 0}}}});
    // The turret is back at rest by 0.16, and the equal key at 0.3 holds it there for the
    // remainder of the cycle.
    fire.timelines.push_back(
        {1, {{0, 0, {0, 0}}, {0.04f, 0, {0, -0.09f}}, {0.16f, 0, {0, 0}}, {0.3f, 0, {0, 0}}}});
    fire.timelines.push_back({2, {{0, 0, {}}, {0.15f, -30, {}}, {0.3f, 0, {}}}});
    fire.timelines.push_back({3, {{0, 0, {}}, {0.15f, -30, {}}, {0.3f, 0, {}}}});
    data->animations.push_back(std::move(fire));
    return data;
}

CarPrefab MakeCarTemplate(const CarSettings& s) {
    CarPrefab prefab;
    prefab.name = s.name;
    // The price is stored on the prefab as well as on the built controller, so it can be read
    // without building a car.
    prefab.coinBuy = s.coinBuy;
    // Built once and shared: the build function captures the pointer, and cars made from this
    // prefab use the same constant data.
    auto skeleton = MakeCarSkeleton(s.wheelX, s.wheelY, s.turret);
    prefab.build = [s, skeleton](GameObject& root) {
        root.SetTag("Player");
        root.SetLayer(FieldLayers::CAR);
        root.AddComponent<engine::Rigidbody2D>(engine::BodyType::Kinematic);
        auto& col = root.AddComponent<engine::BoxCollider2D>(s.colliderSize);
        col.SetOffset(s.colliderOffset);
        // As a trigger the car is not an obstacle to balls and coins; touching them arrives in
        // PlayerController::OnTriggerEnter2D.
        col.SetTrigger(true);
        auto bones = sdk::skeleton::SkeletonAnimation::BuildBones(root, *skeleton);
        // Sprites hang under the bones, so posing a bone carries its picture along.
        AddSprite(Child(*bones[0], "bodySprite", {0, 0, 0}), s.bodySprite, s.tint);
        // The rig draws body, turret, wheels back to front: the turret base sits on the body.
        AddSprite(Child(*bones[1], "turretSprite", {0, 0, -0.002f}), s.turretSprite, s.tint);
        // The wheels are children of their bones, not the bones themselves. TurnWheel adds to the
        // child's local rotation while the fire animation rocks the bone, so the two turns add up
        // instead of overwriting each other.
        GameObject& w1 = Child(*bones[2], "wheel1", {0, 0, -0.005f});
        GameObject& w2 = Child(*bones[3], "wheel2", {0, 0, -0.005f});
        AddSprite(w1, s.wheelSprite, engine::Color::White());
        AddSprite(w2, s.wheelSprite, engine::Color::White());
        // Hook order within a frame follows creation: the car reads the touch, then the gun
        // fires and the skeleton poses, so a touch fires and animates in the frame it begins.
        auto& car = root.AddComponent<PlayerController>();
        // A child of the car, so the muzzle travels with it and bullets need no separate offset
        // from the car's position.
        GameObject& muzzle = Child(root, "Gun", {s.muzzle, 0});
        auto& gun = muzzle.AddComponent<Gun>();
        auto& anim = root.AddComponent<sdk::skeleton::SkeletonAnimation>();
        anim.skeletonData = skeleton;
        auto& audio = root.AddComponent<engine::AudioSource>();
        // Connects the parts once all of them exist. skeAnim is not set here because
        // PlayerController::Awake looks it up on the object.
        car.wheel1 = &w1;
        car.wheel2 = &w2;
        car.Gun = &gun;
        car.spriteBullet = s.spriteBullet;
        car.coinBuy = s.coinBuy;
        car.audioSource = &audio;
    };
    return prefab;
}

PoolSettings::PoolSettings() {
    const engine::Color tints[5] = {
        engine::Color::Bytes(235, 87, 87), engine::Color::Bytes(242, 153, 74),
        engine::Color::Bytes(111, 207, 151), engine::Color::Bytes(86, 204, 242),
        engine::Color::Bytes(187, 107, 217)};
    for (int i = 0; i < 5; ++i) {
        // Names run from "Item1" to "Item5"; MakePoolTable puts them at pool indices 5 to 9 in the
        // same order.
        balls[static_cast<size_t>(i)].name = "Item" + std::to_string(i + 1);
        balls[static_cast<size_t>(i)].tint = tints[i];
    }
}

// Positions in the table are the pool indices, so entries must not be reordered or removed. The
// counts are starting sizes, which SizePoolsForLevel may raise later.
std::vector<ObjectPrefabs> MakePoolTable(const PoolSettings& s) {
    std::vector<ObjectPrefabs> table(PoolIndex::COUNT);
    table[PoolIndex::BULLET] = {MakeBulletTemplate(s.bullet), s.bulletCount};
    table[PoolIndex::BOUNCE_EFFECT] = {MakeEffectTemplate(s.bounceEffect), s.effectCount};
    table[PoolIndex::BURST_EFFECT] = {MakeEffectTemplate(s.burstEffect), s.effectCount};
    table[PoolIndex::COIN] = {MakeCoinTemplate(s.coin), s.coinCount};
    // Integer division rounds down: 15 coins give 7 labels. A shortage only makes the pool grow on
    // request.
    table[PoolIndex::COIN_LABEL] = {MakeCoinLabelTemplate(s.coinLabel), s.coinCount / 2};
    for (int i = 0; i < 5; ++i)
        table[static_cast<size_t>(PoolIndex::BALL_FIRST) + static_cast<size_t>(i)] = {
            MakeBallTemplate(s.balls[static_cast<size_t>(i)]), s.ballCount};
    table[PoolIndex::HIT_EFFECT] = {MakeEffectTemplate(s.hitEffect), s.effectCount};
    // Fills the gap between HIT_EFFECT at 10 and BEST_SCORE_EFFECT at 12. With a count of 0 no
    // copies are made ahead, and the builder adds nothing.
    table[11] = {engine::Template{"Unused", [](GameObject&) {}}, 0};
    table[PoolIndex::BEST_SCORE_EFFECT] = {MakeEffectTemplate(s.bestScoreEffect), 1};
    return table;
}

GameObject& MakeGround(engine::World& world, const FieldSettings& s, GameObject* parent) {
    GameObject& g = world.CreateObject("Ground", parent);
    g.SetTag("BackGround");
    g.SetLayer(FieldLayers::FIELD);
    // The box is 2 high and centred one unit down, which puts its top exactly at groundY: for -3
    // the centre is -4 and the box spans -5 to -3.
    g.transform().SetPosition({0, s.groundY - 1, 0});
    g.AddComponent<engine::BoxCollider2D>(engine::Vec2{s.groundWidth, 2}).SetFriction(0);
    return g;
}

GameObject& MakeWall(engine::World& world, const FieldSettings& s, const char* name, float x,
                     GameObject* parent) {
    GameObject& w = world.CreateObject(name, parent);
    w.SetTag("Quad");
    w.SetLayer(FieldLayers::FIELD);
    // x is the wall's centre. The box is twice MARGIN wide, so its inner face lies MARGIN closer
    // to the field than x.
    w.transform().SetPosition({x, 0, 0});
    // The wall's inner face stands on the background's edge once the session has placed it.
    w.AddComponent<engine::BoxCollider2D>(engine::Vec2{2 * FieldWalls::MARGIN, s.wallHeight})
        .SetFriction(0);
    return w;
}

GameObject& MakeBulletBound(engine::World& world, const FieldSettings& s, GameObject* parent) {
    GameObject& b = world.CreateObject("BulletBound", parent);
    b.SetLayer(FieldLayers::BOUND);
    b.transform().SetPosition({0, s.boundY, 0});
    // The box is 2 high around boundY, so a value of 6 puts its lower edge at 5.
    // CurrentLevelDemand measures the bullet's flight to that edge.
    b.AddComponent<engine::BoxCollider2D>(engine::Vec2{s.boundWidth, 2}).SetTrigger(true);
    // Must share the object with the box collider: CurrentLevelDemand finds this component first
    // and then asks the same object for its BoxCollider2D, keeping the default flight time if
    // either is absent.
    b.AddComponent<DestroyObject>();
    return b;
}

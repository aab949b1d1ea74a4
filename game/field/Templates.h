#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Color.h"
#include "engine/scene/Math.h"
#include "engine/scene/World.h"
#include "game/field/CarPrefab.h"
#include "game/field/ItemController.h"
#include "game/field/ObjectPools.h"

namespace engine {
struct Sprite;
}
namespace sdk::skeleton {
struct SkeletonData;
}

/// Physics layers of the field and the pairs that pass through each other.
namespace FieldLayers {
inline constexpr int FIELD = 0;  ///< ground, walls
inline constexpr int BALL = 8;
inline constexpr int COIN = 9;
inline constexpr int BULLET = 10;
inline constexpr int CAR = 11;
inline constexpr int BOUND = 12;  ///< the boundary that retires bullets
/// Sets up the current physics world for the field, once per world: balls pass through balls,
/// coins through balls and coins, bullets and the car through the ground and walls, the car
/// through the bullet boundary; and a ball retired in a contact still gets the other bullets of
/// that step, so every bullet of a volley that touched it scores and is consumed.
void Apply();
}  // namespace FieldLayers

/// The sorting layer (engine::Renderer) of the ball numbers: over every other field renderer,
/// which all stay on layer 0.
inline constexpr int BALL_NUMBER_SORTING_LAYER = 1;

/// A numbered ball template.
struct BallSettings {
    std::string name = "Item";
    /// Size classes 0 (largest) to 3: scale and bounce factor (mag above 1/√2).
    std::array<ScaleItem, 4> scaleItem{
        {{1.5f, 0.98f}, {1.15f, 0.96f}, {0.85f, 0.93f}, {0.6f, 0.9f}}};
    /// Six sprites by how much of the number is left (0: nearly gone .. 5: untouched).
    std::vector<std::shared_ptr<engine::Sprite>> spriteItem;
    engine::Color tint;
    float speedBound = 9;
    float gravityScale = 1;
    float mass = 1;
    float radius = 0.5f;    ///< collider radius at scale 1
    float textSize = 0.5f;  ///< height of the number, world units at scale 1
    engine::Color textColor = engine::Color::White();
    /// A white disc the size of the ball, flashed over it when a bullet hits (none: no flash).
    std::shared_ptr<engine::Sprite> flashSprite;
};

struct BulletSettings {
    std::shared_ptr<engine::Sprite> sprite;
    float speed = 12;
    float radius = 0.08f;
    engine::Vec3 scale{1, 1, 1};
};

struct CoinSettings {
    /// One sprite per coin-value index 0 to 3.
    std::vector<std::shared_ptr<engine::Sprite>> spriteCoin;
    float timeDeactivateDefault = 3;
    float radius = 0.18f;
    float gravityScale = 1;
    float mass = 0.2f;
};

/// A short-lived effect (bounce, burst, hit, best score) that retires itself after `lifetime`
/// seconds of play.
struct EffectSettings {
    std::string name = "Effect";
    std::shared_ptr<engine::Sprite> sprite;
    engine::Color color;
    float lifetime = 0.3f;
    float scale = 1;
    /// Over its lifetime the effect grows to `grow` times its size and, with `fade`, fades out.
    float grow = 1;
    bool fade = false;
};

/// The "+N" label shown above the car when it picks up a coin.
struct CoinLabelSettings {
    float lifetime = 0.6f;
    float textSize = 0.4f;
    engine::Color color = engine::Color::Bytes(255, 220, 80);
};

/// A car template: body, turret, wheels on a skeleton, the gun at the muzzle and its price.
struct CarSettings {
    std::string name = "Car";
    std::shared_ptr<engine::Sprite> bodySprite;
    std::shared_ptr<engine::Sprite> turretSprite;
    std::shared_ptr<engine::Sprite> wheelSprite;
    std::shared_ptr<engine::Sprite> spriteBullet;
    engine::Color tint;
    float coinBuy = 0;
    engine::Vec2 colliderSize{0.9f, 0.7f};
    engine::Vec2 colliderOffset{0, 0.05f};
    engine::Vec2 muzzle{0, 0.75f};  ///< the gun's position relative to the car
    engine::Vec2 turret{0, 0.28f};  ///< the turret bone's pivot relative to the body bone
    float wheelX = 0.3f;            ///< wheels at ±wheelX, wheelY
    float wheelY = -0.3f;
};

/// Every pool of the table with its start count.
struct PoolSettings {
    BulletSettings bullet;
    EffectSettings bounceEffect{"BounceEffect", nullptr, engine::Color(1, 1, 1, 0.7f), 0.25f, 0.5f};
    EffectSettings burstEffect{"BurstEffect", nullptr, engine::Color(1, 0.8f, 0.3f, 0.9f), 0.4f,
                               1.2f};
    CoinSettings coin;
    CoinLabelSettings coinLabel;
    /// Five ball looks for pools 5 to 9 (tints differ when no sprites are given).
    std::array<BallSettings, 5> balls;
    EffectSettings hitEffect{"HitEffect", nullptr, engine::Color(1, 1, 1, 0.8f), 0.15f, 0.3f};
    EffectSettings bestScoreEffect{"BestScoreEffect", nullptr, engine::Color(1, 0.9f, 0.2f, 1),
                                   1.5f, 3};
    int bulletCount = 120;
    int effectCount = 12;
    int coinCount = 12;
    int ballCount = 24;
    PoolSettings();
};

/// The field's fixed geometry.
struct FieldSettings {
    float groundY = -4.2f;  ///< top of the ground
    float groundWidth = 40;
    float wallHeight = 40;
    float boundY = 7.5f;  ///< the bullet boundary's centre, above the view
    float boundWidth = 40;
    engine::Vec2 carStart{0, -3.7f};
};

engine::Template MakeBallTemplate(const BallSettings& s);
engine::Template MakeBulletTemplate(const BulletSettings& s);
engine::Template MakeCoinTemplate(const CoinSettings& s);
engine::Template MakeEffectTemplate(const EffectSettings& s);
engine::Template MakeCoinLabelTemplate(const CoinLabelSettings& s);
/// A car whose skeleton bobs the body, recoils the turret and spins the wheels while firing.
CarPrefab MakeCarTemplate(const CarSettings& s);
/// The car skeleton: bones "body", "turret" (at `turret` on the body), "wheelL" and "wheelR"
/// (at ±wheelX, wheelY) and the looping "animation" (body dip, turret recoil, wheels rocking).
std::shared_ptr<const sdk::skeleton::SkeletonData> MakeCarSkeleton(
    float wheelX = 0.3f, float wheelY = -0.3f, engine::Vec2 turret = {0, 0.28f});
/// The pool table, entries 0 to 12 (11 is an empty template with no copies).
std::vector<ObjectPrefabs> MakePoolTable(const PoolSettings& s);

/// The ground (tag "BackGround"), centred at x 0 with its top at `s.groundY`.
engine::GameObject& MakeGround(engine::World& world, const FieldSettings& s,
                               engine::GameObject* parent = nullptr);
/// A side wall (tag "Quad"); the session moves it beside the background at creation.
engine::GameObject& MakeWall(engine::World& world, const FieldSettings& s, const char* name,
                             float x, engine::GameObject* parent = nullptr);
/// The bullet boundary above the view (DestroyObject).
engine::GameObject& MakeBulletBound(engine::World& world, const FieldSettings& s,
                                    engine::GameObject* parent = nullptr);

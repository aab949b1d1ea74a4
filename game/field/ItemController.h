#pragma once
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Math.h"

namespace engine {
class Rigidbody2D;
class CircleCollider2D;
class SpriteRenderer;
class TextMesh;
class AudioSource;
class GameObject;
struct Sprite;
struct ContactPoint2D;
}  // namespace engine
class BallLook;

/// A ball's phase: floating in from a side as a trigger, or falling and bouncing.
enum class ItemState : int32_t {
    Start = 0,
    Play = 1,
};

/// One size class: the ball's local scale on x and y, and its bounce factor (the length of the
/// normal in the bounce formula; above 1/√2 for the bounce to turn the ball back).
struct ScaleItem {
    float scale = 1;
    float mag = 1;
};

/// A contact point kept from a collision: where, and the unit normal there.
struct ItemContact {
    engine::Vec2 point;
    engine::Vec2 normal;
};

/// A numbered ball. It floats in from a side, then falls and bounces off the ground and the
/// walls with a speed fixed by its size class; bullets lower its number, and at zero it bursts:
/// the three larger sizes split into two smaller balls, the smallest counts one unit of level
/// progress and may drop a coin. Pooled; retired, never destroyed.
class ItemController : public engine::Component {
  public:
    int index = 0;
    int indexDefault = 0;
    int indexScale = 0;
    float gravityScaleDefault = 1;
    /// One entry per size class 0 to 3 (a scene setting).
    std::vector<ScaleItem> scaleItem;
    /// Six sprites, 0 to 5, chosen by how much of the number is left (a scene setting).
    std::vector<std::shared_ptr<engine::Sprite>> spriteItem;
    /// The label that shows `index` (a child's world text).
    engine::Ref<engine::TextMesh> textIndex;
    /// Bounce speed: every ground bounce starts from this speed (units per second).
    float speedBound = 8;
    ItemState itemState = ItemState::Start;
    float mag = 1;
    engine::Vec3 lastFrameVelocity;
    int indexItemLevel = 0;
    bool isCollisionBullet_WhenDeactivate = false;
    float timeStayBackGround = 0;
    engine::Vec3 vtStayBackGround;
    ItemContact cp;
    engine::Ref<engine::AudioSource> audioSource;

    /// Sets size class `IndexScale` (0 to 3): its scale and its bounce factor.
    void getScaleItem(int IndexScale);
    /// Writes `index` on the ball's label.
    void GetTextIndex();
    /// Sets both the number and the starting number.
    void GetIndexItem(int Index);
    /// Back to the entering state: Start, default gravity, solid, depth 0.
    void ResetParam();
    /// The ball's unit count: 8, 4, 2, 1 for size classes 0 to 3 (1 otherwise).
    int GetNumberScale() const;
    /// The size class of a unit count: 8→0, 4→1, 2→2, anything else→3.
    static int GetIndexScale(int numberScale);
    /// A sprite of this ball's set, chosen by `item`'s number and starting number.
    std::shared_ptr<engine::Sprite> GetSpriteItem(const ItemController& item) const;
    /// Index 0 to 5 of the sprite for number `i` left of starting number `d`.
    static int SpriteIndexFor(int i, int d);
    /// The bounce formula: v − 2 (N · v) N with N = mag × n (n a unit normal, either sense).
    static engine::Vec2 Bounce(engine::Vec2 v, engine::Vec2 n, float mag);

    engine::Rigidbody2D* body() const { return rb_; }
    engine::CircleCollider2D* circle() const { return collider_; }
    engine::SpriteRenderer* spriteRenderer() const { return sr_; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnCollisionStay2D(const engine::Collision2D& collision) override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    /// Writes the ball's number, starting number, size class and family (for state dumps).
    void DumpState(nlohmann::json& out) const override;

  private:
    void GeneratorTwoItem();
    void Burst(engine::GameObject& bullet);
    ItemController* SpawnChild(float side);
    void SetVelocity(engine::Vec2 v);
    engine::GameObject* TakeEffect(int pool, engine::Vec3 at);
    void ShowBurst(engine::Vec3 at);

    engine::Rigidbody2D* rb_ = nullptr;
    engine::CircleCollider2D* collider_ = nullptr;
    engine::SpriteRenderer* sr_ = nullptr;
    BallLook* look_ = nullptr;
};

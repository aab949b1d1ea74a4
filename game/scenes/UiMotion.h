#pragma once
#include <vector>

#include "engine/render/Color.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Math.h"

namespace engine {
class Graphic;
class Image;
}  // namespace engine

/// Small animations of the screens. They run on unscaled time, because most panels are shown
/// while the field is frozen, and never draw from the game's random source, so a seeded run
/// plays the same with or without them.
namespace UiMotion {

/// A motion that moves its object away from where the layout put it for a while after each
/// Kick, and puts it back when it ends or the object is hidden (Bounce, Shake). At rest the
/// object stands where the layout put it.
class Nudge : public engine::Component {
  public:
    /// Starts (or restarts) the motion.
    void Kick();
    /// True while it moves.
    bool Active() const { return left_ > 0; }
    void Update() override;
    void OnDisable() override;

  protected:
    /// How long one Kick moves the object, seconds.
    virtual float Duration() const = 0;
    /// The object's offset from its rest place, canvas units, with `left` seconds to go.
    virtual engine::Vec2 OffsetAt(float left) const = 0;

  private:
    float left_ = 0;
    bool moved_ = false;
    engine::Vec2 rest_;
};

/// Moves its object out by `offset` canvas units and back, `bounces` times, after each Kick (a
/// pointing hand that insists).
class Bounce : public Nudge {
  public:
    engine::Vec2 offset{0, 34};
    float period = 0.22f;  ///< seconds per bounce
    int bounces = 3;

  protected:
    float Duration() const override { return period * static_cast<float>(bounces); }
    engine::Vec2 OffsetAt(float left) const override;
};

/// Pulses an image's alpha from 0 up to `peak` and back, `pulses` times, after each Kick (a glow
/// behind a card that the player should open). Hidden at rest.
class Glow : public engine::Component {
  public:
    float peak = 0.95f;
    float period = 0.45f;
    int pulses = 3;

    void Kick();
    bool Active() const { return left_ > 0; }
    /// The glow's alpha now (0 at rest).
    float Alpha() const;
    void Awake() override;
    void Update() override;

  private:
    engine::Image* image_ = nullptr;
    float left_ = 0;
};

/// Shakes its object sideways, decaying, for `seconds` after each Kick (a refused price).
class Shake : public Nudge {
  public:
    float amplitude = 12;  ///< canvas units
    float seconds = 0.4f;
    float frequency = 22;  ///< shakes per second

  protected:
    float Duration() const override { return seconds; }
    engine::Vec2 OffsetAt(float left) const override;
};

/// Each time its object is shown it grows from `from` of its size to a little over it and
/// settles, while every graphic under it fades in (a panel or a title arriving).
class PopIn : public engine::Component {
  public:
    float from = 0.55f;
    float seconds = 0.35f;
    float delay = 0;  ///< seconds before it starts (it stays invisible meanwhile)

    /// 0 when the animation starts, 1 once it has settled.
    float Progress() const;
    void Awake() override;
    void OnEnable() override;
    void Update() override;

  private:
    void Pose(float t);
    struct Tinted {
        engine::Ref<engine::Graphic> graphic;
        float alpha;
    };
    std::vector<Tinted> graphics_;
    engine::Vec3 restScale_{1, 1, 1};
    float time_ = 0;
    bool captured_ = false;
};

/// Star sparkles that twinkle in turn around their object while it is shown: each child image
/// grows and fades on its own beat.
class Sparkle : public engine::Component {
  public:
    float period = 0.9f;
    void Update() override;

  private:
    float time_ = 0;
};

}  // namespace UiMotion

#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "sdk/skeleton/AnimationState.h"
#include "sdk/skeleton/SkeletonData.h"

namespace engine {
class GameObject;
}

namespace sdk::skeleton {

/// Poses a skeleton made of child scene objects, one per bone (named after it), each frame from
/// the animation state. Sprites attached to a bone are child objects of the bone's object, so
/// they move with it. Set `skeletonData` before the object wakes (in the template); the bone
/// objects are found by name under the component's object, and made when missing.
class SkeletonAnimation : public engine::Component {
  public:
    std::shared_ptr<const SkeletonData> skeletonData;
    /// Multiplies the (scaled) frame time the animation advances by.
    float timeScale = 1;

    /// The animation state: set and clear animations on its tracks.
    AnimationState& state() { return state_; }
    const AnimationState& state() const { return state_; }
    /// The object of bone `name`, or nullptr.
    engine::GameObject* Bone(std::string_view name) const;

    /// Makes the bone objects of `data` under `root` in setup pose (parents first) and returns
    /// them by bone index; templates call it to attach sprites to bones before the object wakes.
    static std::vector<engine::GameObject*> BuildBones(engine::GameObject& root,
                                                       const SkeletonData& data);
    /// Puts every bone at the pose of the state's tracks at their current times.
    void ApplyPose();

    void Awake() override;
    void Update() override;

  private:
    AnimationState state_;
    std::vector<engine::GameObject*> bones_;  // children of this object, live as long as it
};

}  // namespace sdk::skeleton

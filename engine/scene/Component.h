#pragma once
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/ComponentType.h"
#include "engine/tasks/Task.h"

namespace engine {

class GameObject;
class Transform;
class Collider2D;
struct Collision2D;

/// A behaviour attached to a scene object. The engine calls its hooks in this order:
/// Awake (at once, when the object is created or copied) → OnEnable (each time it becomes
/// active) → Start (once, before its first physics step or frame) → FixedUpdate (each physics
/// step) and the contact hooks (after each world step) → Update (each frame) → OnDisable (each
/// time it becomes inactive) → OnDestroy. Only components of active objects get hooks.
class Component {
  public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    /// True when the component is enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool enabled() const { return enabled_; }
    /// Turns the component's hooks on or off (OnEnable / OnDisable follow when the object is
    /// active).
    void SetEnabled(bool on);

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void OnCollisionEnter2D(const Collision2D&) {}
    virtual void OnCollisionStay2D(const Collision2D&) {}
    virtual void OnTriggerEnter2D(Collider2D&) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    /// After the object was moved under another parent (or to the top), before the active
    /// state follows the new parent.
    virtual void OnParentChanged() {}

    /// Starts a stepwise task owned by this component; it runs at once up to its first wait.
    /// Refused (with a log line) while the object is inactive.
    void StartTask(std::string_view name, Task task);
    /// Stops every task of this component with that name.
    void StopTask(std::string_view name);
    void StopAllTasks();
    bool IsTaskRunning(std::string_view name) const;

    /// True when this component is a T (its class or one derived from it); no dynamic_cast
    /// after the first question per class pair.
    template <class T>
    bool Is() const {
        return componentType_->Is<T>(*this);
    }
    /// The record of the component's own class.
    const ComponentType& componentType() const { return *componentType_; }

    /// The class name used by automation (state dumps); empty for engine components.
    virtual std::string_view TypeName() const { return {}; }
    /// Writes the component's public fields, named as in the code, for automation dumps.
    virtual void DumpState(nlohmann::json& out) const;
    /// Writes "field name" → shown text for each text-label field, for automation dumps.
    virtual void DumpLabels(nlohmann::json& out) const;

  private:
    friend class GameObject;
    friend class World;
    friend class TaskScheduler;
    // True when the engine's hooks may run on it now.
    bool CanRunHooks() const;

    GameObject* owner_ = nullptr;
    const ComponentType* componentType_ = nullptr;  // set by AddComponent
    uint64_t serial_ = 0;                           // creation order, the order hooks run in
    bool enabled_ = true;
    bool hadTasks_ = false;  // has ever started a task: only then is there any to stop
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;       // OnEnable has run without a matching OnDisable
    bool inStartList_ = false;         // waiting in the world's start pass
    bool listed_[2] = {false, false};  // in the world's per-frame / physics-step hook list
};

}  // namespace engine

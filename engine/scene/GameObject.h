#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/ComponentType.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Transform.h"

namespace engine {

class World;

/// A scene object: a name, a tag, an active flag, a parent and children, a transform and the
/// components attached to it. Objects are owned by the World; hold them through `Ref`.
class GameObject {
  public:
    GameObject(World& world, ObjectId id, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    /// The physics layer, 0 to 31 (0 by default); collision filtering is by layer pairs.
    int layer() const { return layer_; }
    /// Sets the physics layer (0 to 31); the physics world picks it up at its next step.
    void SetLayer(int layer);

    /// The object's own active flag.
    bool activeSelf() const { return activeSelf_; }
    /// True when the object and all its ancestors are active.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Shows or hides the object and its subtree; OnEnable / OnDisable run where the state changes.
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    ObjectId id() const { return id_; }
    World& world() const { return world_; }
    /// True once Destroy has been called on this object or an ancestor.
    bool IsDestroying() const { return destroying_; }
    /// The scene the object belongs to (0: objects that survive scene changes).
    int scene() const;

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    /// Moves the object under `parent` (nullptr: to the root); keeps its world placement when
    /// `worldPositionStays`.
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    /// A direct child by name, or a path of names separated by '/'; nullptr when absent.
    GameObject* Find(std::string_view path) const;

    /// Adds a component; its Awake runs at once (or when the template being built is complete).
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        static_cast<Component*>(c.get())->componentType_ = &ComponentType::Of<T>();
        Attach(std::move(c));
        return ref;
    }
    /// The first component of type T on this object, or nullptr.
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (c->template Is<T>()) return static_cast<T*>(c.get());
        return nullptr;
    }
    /// The first component of type T on this object or its descendants (depth first).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto* ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    /// Appends every component of type T on this object and its descendants to `out`.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (c->template Is<T>()) out.push_back(static_cast<T*>(c.get()));
        for (auto* ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  private:
    friend class World;
    void Attach(std::unique_ptr<Component> c);
    void UpdateHierarchyActive(bool parentActive);

    World& world_;
    ObjectId id_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    Transform transform_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    int scene_ = 1;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// Defined here, where the object is whole: hot paths (the physics step, the per-frame hooks)
// read them for every component they visit.
inline Transform& Component::transform() const {
    return owner_->transform();
}

inline bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy() && !owner_->IsDestroying();
}

inline bool Component::CanRunHooks() const {
    return started_ && enabled_ && owner_->activeInHierarchy() && !owner_->IsDestroying();
}

/// A handle to a scene object or a component that reads as absent (nullptr) once its object has
/// been destroyed. Safe to keep in tasks, callbacks and replies that may outlive the target.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) id_ = IdOf(*p);
    }
    /// The target, or nullptr when it is gone.
    T* Get() const { return ptr_ && IsObjectAlive(id_) ? ptr_ : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    ObjectId id() const { return id_; }

  private:
    static ObjectId IdOf(const T& t) {
        if constexpr (std::is_base_of_v<GameObject, T>)
            return t.id();
        else
            return t.gameObject().id();
    }
    T* ptr_ = nullptr;
    ObjectId id_{};
};

}  // namespace engine

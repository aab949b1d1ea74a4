/*
 * Keeps the object tree and the active state that flows down it. SetActive and SetParent both hand
 * over to UpdateHierarchyActive, which caches the combined state in each object, runs the enable
 * hooks, informs the world's lists and recurses into the children.
 */
#include "engine/scene/GameObject.h"

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/scene/ComponentType.h"
#include "engine/scene/World.h"

namespace engine {

GameObject::GameObject(World& world, ObjectId id, std::string name)
    : world_(world), id_(id), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

int GameObject::scene() const {
    return scene_;
}

void GameObject::SetLayer(int layer) {
    VX_ASSERT(layer >= 0 && layer < 32);
    layer_ = layer;
}

// The owner is set and the component stored before Register sees it. The reference survives later
// growth of components_, since the vector holds pointers.
void GameObject::Attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    ref.owner_ = this;
    components_.push_back(std::move(c));
    world_.Register(ref);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    UpdateHierarchyActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::UpdateHierarchyActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // An unchanged result ends the walk: a child whose own flag is off stays inactive when its
    // parent is switched on, so its subtree is not visited.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Index loops: a hook may add components to this object.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (!c.awoken_) continue;
        if (now && c.enabled_ && !c.enabledCalled_) {
            c.enabledCalled_ = true;
            c.OnEnable();
        } else if (!now && (c.enabledCalled_ || c.hadTasks_)) {
            world_.Deactivated(c);  // only these have an OnDisable to call or tasks to stop
        }
        if (!c.started_)
            world_.StartStateChanged(c);
        else if (c.componentType_->updates() || c.componentType_->fixedUpdates())
            world_.HookStateChanged(c);  // the others are in no hook list
    }
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateHierarchyActive(now);
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    // World placement is read before the parent changes, because afterwards the same local values
    // would give a different one.
    Vec3 pos = transform_.Position();
    float rot = transform_.Rotation();
    Vec3 scale = transform_.LossyScale();
    auto& from = parent_ ? parent_->children_ : world_.roots_;
    from.erase(std::remove(from.begin(), from.end(), this), from.end());
    parent_ = parent;
    transform_.Changed();
    (parent ? parent->children_ : world_.roots_).push_back(this);
    if (parent) scene_ = parent->scene_;
    if (worldPositionStays) {
        transform_.SetPosition(pos);
        transform_.SetRotation(rot);
        Vec3 ps = parent ? parent->transform_.LossyScale() : Vec3{1, 1, 1};
        // Local scale is world scale over the parent's: 2 under a parent of 4 becomes 0.5. Where
        // the parent's axis is 0, the world value is kept to avoid dividing by zero.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        transform_.SetLocalScale({div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)});
    }
    // Index loop: a hook may add components to this object.
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i]->awoken_) components_[i]->OnParentChanged();
    UpdateHierarchyActive(parent ? parent->activeInHierarchy_ : true);
}

// Takes one name per pass: "a/b" finds child a, then b beneath it. The first match in child order
// wins without backtracking, objects being destroyed are skipped, and an empty path gives nullptr.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto* ch : at->children_)
            if (!ch->destroying_ && ch->name_ == part) {
                next = ch;
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(at == this ? nullptr : at);
}

}  // namespace engine

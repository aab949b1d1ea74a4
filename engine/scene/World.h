#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/tasks/TaskScheduler.h"

namespace engine {

/// A recipe that builds an object tree: `build` receives the new root object and adds
/// components and children to it. Pools, the shop and effects copy templates.
struct Template {
    std::string name;
    std::function<void(GameObject& root)> build;
};

/// What a scene is made of: loading work done before the swap (one item per frame, so a bar
/// can follow it) and the function that creates the scene's objects.
struct SceneDefinition {
    /// Returns the loading work; each item runs in its own frame. May return nothing.
    std::function<std::vector<std::function<void()>>()> prepare;
    /// Creates the scene's objects, after the previous scene's objects are gone.
    std::function<void(World&)> build;
};

/// A scene load in progress.
class SceneLoad {
  public:
    /// 0 .. 1: the share of the loading work done; 1 once the new scene is active.
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    const std::string& sceneName() const { return name_; }

  private:
    friend class World;
    std::string name_;
    std::vector<std::function<void()>> steps_;
    size_t next_ = 0;
    bool prepared_ = false;
    float progress_ = 0;
    bool done_ = false;
};

/// Owns the scene objects of the loaded scenes, the components' hook lists and the task
/// scheduler. One world is current at a time (the engine's); `Ref` and the singleton accessors
/// look objects up in it.
class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The current world; asserts when there is none.
    static World& Current();
    static bool HasCurrent();

    /// Creates an empty active object (under `parent` when given) in the active scene.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    /// Builds a copy of `recipe` at `position` (world) with rotation `rotation` (degrees about z)
    /// under `parent`; the copy's Awake hooks run once the whole tree is built.
    GameObject& Instantiate(const Template& recipe, Vec3 position = {}, float rotation = 0,
                            GameObject* parent = nullptr);
    /// Marks `object` and its subtree for destruction at the end of the frame; from now on
    /// handles to them read as absent.
    void Destroy(GameObject& object);
    /// Keeps `object` (moved to the root) alive across scene changes.
    void DontDestroyOnLoad(GameObject& object);

    /// The object for `id`, or nullptr when it is gone or marked for destruction.
    GameObject* Get(ObjectId id) const;
    bool IsAlive(ObjectId id) const { return Get(id) != nullptr; }

    /// The first active component of type T in the loaded scenes (creation order), or nullptr.
    template <class T>
    T* FindComponent() const {
        for (Component* c : components_) {
            if (c->owner_->destroying_ || !c->owner_->activeInHierarchy_) continue;
            if (auto* t = dynamic_cast<T*>(c)) return t;
        }
        return nullptr;
    }
    /// Every live component of type T (active or not), in creation order.
    template <class T>
    void FindComponents(std::vector<T*>& out, bool includeInactive = false) const {
        for (Component* c : components_) {
            if (c->owner_->destroying_) continue;
            if (!includeInactive && !c->owner_->activeInHierarchy_) continue;
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        }
    }
    /// The first live object with that name (active or not), or nullptr.
    GameObject* FindObject(std::string_view name) const;
    /// The live root objects in creation order.
    void Roots(std::vector<GameObject*>& out) const;
    /// Live components in creation order (for the engine's hook loops and for automation).
    const std::vector<Component*>& components() const { return components_; }

    /// Registers a scene under `name`.
    void RegisterScene(std::string name, SceneDefinition definition);
    /// Replaces the current scene with `name` at the end of this frame.
    void LoadScene(std::string_view name);
    /// Starts loading `name`: its loading work runs one item per frame, then the scene replaces
    /// the current one. Returns the load's progress handle; nullptr for an unknown scene.
    std::shared_ptr<const SceneLoad> LoadSceneAsync(std::string_view name);
    const std::string& activeSceneName() const { return activeScene_; }
    int activeSceneIndex() const { return activeSceneIndex_; }

    TaskScheduler& tasks() { return tasks_; }

    // Engine loop side.
    /// Runs Start on components that have not started and whose objects are active.
    void RunPendingStarts();
    /// Calls `hook` on every component that is active and enabled (and started), in creation order.
    template <class F>
    void ForEachActive(F&& hook) {
        for (size_t i = 0, n = components_.size(); i < n; ++i) {
            Component* c = components_[i];
            if (c->started_ && c->enabled_ && c->owner_->activeInHierarchy_ &&
                !c->owner_->destroying_)
                hook(*c);
        }
    }
    /// Runs one item of a pending asynchronous scene load.
    void AdvanceSceneLoad();
    /// Destroys what was marked and performs a pending scene swap.
    void EndFrame();
    /// Destroys every object (shutdown).
    void Clear();

  private:
    friend class GameObject;
    struct Slot {
        std::unique_ptr<GameObject> object;
        uint32_t generation = 0;
    };
    GameObject& NewObject(std::string name, GameObject* parent);
    void Register(Component& c);
    void Awaken(Component& c);
    void MarkDestroying(GameObject& o);
    void DestroyNow(GameObject& o);
    void FlushDestroyed();
    void SwapScene(const std::string& name);
    void Deactivated(Component& c);

    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<GameObject*> roots_;
    std::vector<Component*> components_;
    std::vector<Component*> pendingAwake_;
    std::vector<Component*> pendingStart_;
    std::vector<GameObject*> pendingDestroy_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;  // freed at the end of each flush
    int buildDepth_ = 0;
    bool componentsDirty_ = false;
    TaskScheduler tasks_;
    std::map<std::string, SceneDefinition, std::less<>> scenes_;
    std::string activeScene_;
    int activeSceneIndex_ = 1;
    std::string pendingScene_;
    std::shared_ptr<SceneLoad> asyncLoad_;
};

}  // namespace engine

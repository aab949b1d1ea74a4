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

/// What a scene is made of: loading work done before the swap (item by item across frames, so
/// a bar can follow it) and the function that creates the scene's objects.
struct SceneDefinition {
    /// Returns the loading work, run one item per frame or as many as the world's load budget
    /// lets in. May return nothing.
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
            if (c->Is<T>()) return static_cast<T*>(c);
        }
        return nullptr;
    }
    /// Every live component of type T (active or not), in creation order.
    template <class T>
    void FindComponents(std::vector<T*>& out, bool includeInactive = false) const {
        for (Component* c : components_) {
            if (c->owner_->destroying_) continue;
            if (!includeInactive && !c->owner_->activeInHierarchy_) continue;
            if (c->Is<T>()) out.push_back(static_cast<T*>(c));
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
    /// Starts loading `name`: its loading work runs item by item (see SetSceneLoadBudget), then
    /// the scene replaces the current one. Returns the load's progress handle; nullptr for an
    /// unknown scene.
    std::shared_ptr<const SceneLoad> LoadSceneAsync(std::string_view name);
    /// How much wall-clock time a frame may spend on loading work. 0 (the default, and what a
    /// headless run keeps so its frames repeat) runs one item per frame; a positive budget runs
    /// items until it is spent, at least one, so a real-time display is not held back by items
    /// that cost nothing.
    void SetSceneLoadBudget(double seconds) { loadBudget_ = seconds; }
    const std::string& activeSceneName() const { return activeScene_; }
    int activeSceneIndex() const { return activeSceneIndex_; }

    TaskScheduler& tasks() { return tasks_; }

    // Engine loop side.
    /// Runs Start on components that have not started and whose objects are active.
    void RunPendingStarts();
    /// The engine's per-component hooks that run every frame or physics step.
    enum class Hook { Update = 0, FixedUpdate = 1 };
    /// Calls `call` on every component that overrides `hook` and is active, enabled and
    /// started, in creation order. Each hook keeps its own list of such components, so the
    /// cost follows the components that take part, not all that exist.
    template <class F>
    void ForEachActive(Hook hook, F&& call) {
        HookList& list = hooks_[static_cast<int>(hook)];
        if (list.prune) Prune(list, hook);
        list.iterating = true;
        // A component that becomes active during the walk is inserted in place: after the
        // cursor it is visited in this walk, before it not (as an index walk over all would).
        for (list.cursor = 0; list.cursor < list.items.size(); ++list.cursor) {
            Component* c = list.items[list.cursor];
            if (c->CanRunHooks()) call(*c);
        }
        list.iterating = false;
    }
    /// Runs the frame's share of a pending asynchronous scene load.
    void AdvanceSceneLoad();
    /// Destroys what was marked and performs a pending scene swap.
    void EndFrame();
    /// Destroys every object (shutdown).
    void Clear();

  private:
    friend class GameObject;
    friend class Component;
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
    struct HookList {
        std::vector<Component*> items;  // by creation order
        size_t cursor = 0;
        bool iterating = false;
        bool prune = false;  // some items may no longer take part
        // Items that stopped taking part since the last prune (an upper bound). They stay
        // until they are half the list: the walk passes over them, and a pooled object shown
        // again soon keeps its place instead of being inserted again.
        size_t idle = 0;
    };
    // Called wherever a component's started, enabled, active or destroying state changes.
    void HookStateChanged(Component& c);
    // Called where a component that never started may have become able to start.
    void StartStateChanged(Component& c);
    void Prune(HookList& list, Hook hook);
    static bool MayStart(const Component& c);
    void PruneAllHooks();

    std::vector<Slot> slots_;
    std::vector<uint32_t> live_;  // per slot: its object's generation while alive, else 0
    void PublishLive();
    std::vector<uint32_t> freeSlots_;
    std::vector<GameObject*> roots_;
    std::vector<Component*> components_;
    std::vector<Component*> pendingAwake_;
    std::vector<Component*> pendingStart_;  // components that may start; by creation order
    bool pendingStartUnsorted_ = false;
    HookList hooks_[2];
    uint64_t nextSerial_ = 1;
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
    double loadBudget_ = 0;
};

}  // namespace engine

/*
 * Runs the life of scene objects and their components, from slot allocation through Awake,
 * OnEnable and Start to destruction and scene swaps. Objects sit in reusable slots, and a parallel
 * generation table lets handles check themselves without calling in here. Destruction has two
 * phases: Destroy marks a subtree, and a flush at the end of the frame runs the hooks and frees
 * the memory. Scene loads likewise record a name that EndFrame acts on once the flush is done.
 * Components wait in lists ordered by serial number, which hooks may change while those lists are
 * being walked.
 */
#include "engine/scene/World.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/time/Time.h"

namespace engine {
namespace {
World* current = nullptr;
// Generations come from one process-wide counter, so a handle kept from an earlier world (a
// static cache, a test before this one) can never match an object of a later world.
uint32_t nextGeneration = 1;
// Skips 0 when the counter wraps, because 0 marks an empty handle and a free slot: after
// 4294967295 the next number is 1.
uint32_t NewGeneration() {
    uint32_t g = nextGeneration++;
    if (nextGeneration == 0) nextGeneration = 1;
    return g;
}

// The caller passes the assignment in as `self` because `scene_` is private: a lambda written
// inside a World member has access, this free function has not.
void SetSceneOfTree(GameObject& o, int scene, auto& self) {
    self(o, scene);
    for (auto* ch : o.children()) SetSceneOfTree(*ch, scene, self);
}
}  // namespace

namespace detail {
const uint32_t* liveGenerations = nullptr;
uint32_t liveSlots = 0;
}  // namespace detail

World::World() {
    VX_ASSERT(current == nullptr);
    current = this;
    slots_.reserve(1024);
    live_.reserve(1024);
    components_.reserve(2048);
    PublishLive();
}

World::~World() {
    // Clear runs hooks that may ask for World::Current(), so the world stays current until they
    // are done.
    Clear();
    current = nullptr;
    detail::liveGenerations = nullptr;
    detail::liveSlots = 0;
}

// Needed after every change of the table's size, since growth may move the array. Writes to single
// entries show through the published pointer by themselves.
void World::PublishLive() {
    if (current != this) return;
    detail::liveGenerations = live_.data();
    detail::liveSlots = static_cast<uint32_t>(live_.size());
}

World& World::Current() {
    VX_ASSERT(current != nullptr);
    return *current;
}

bool World::HasCurrent() {
    return current != nullptr;
}

GameObject& World::NewObject(std::string name, GameObject* parent) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
        live_.push_back(0);
        PublishLive();
    }
    Slot& slot = slots_[index];
    // A reused slot gets a new number, so old handles miss it: if slot 5 held generation 40 and
    // now holds 97, the handle {5, 40} matches neither here nor in the live table.
    slot.generation = NewGeneration();
    slot.object =
        std::make_unique<GameObject>(*this, ObjectId{index, slot.generation}, std::move(name));
    GameObject& o = *slot.object;
    live_[index] = slot.generation;
    o.parent_ = parent;
    if (parent) {
        parent->children_.push_back(&o);
        o.scene_ = parent->scene_;
        o.activeInHierarchy_ = parent->activeInHierarchy_;
        // Built under an object already marked (e.g. one that removed itself in Awake): it
        // goes with its parent and gets no hooks.
        o.destroying_ = parent->destroying_;
        if (o.destroying_) live_[index] = 0;
    } else {
        roots_.push_back(&o);
        o.scene_ = activeSceneIndex_;
    }
    return o;
}

GameObject& World::CreateObject(std::string name, GameObject* parent) {
    return NewObject(std::move(name), parent);
}

GameObject& World::Instantiate(const Template& recipe, Vec3 position, float rotation,
                               GameObject* parent) {
    // Remembers where this copy's components begin. An Awake may instantiate another copy while
    // the loop below runs: with three entries waiting, the inner call has mark 3, awakens entries
    // 3 and up, cuts the list back to 3, and the outer loop goes on. Inside a build the depth is
    // above 0, so a nested copy's entries wait for the outermost call.
    size_t mark = pendingAwake_.size();
    ++buildDepth_;
    GameObject& root = NewObject(recipe.name, parent);
    if (recipe.build) recipe.build(root);
    // Placed before any Awake runs, so those hooks read the final position and rotation.
    root.transform().SetPosition(position);
    root.transform().SetRotation(rotation);
    --buildDepth_;
    if (buildDepth_ == 0) {
        // Awake hooks run once the whole copy exists, so they can find its parts.
        for (size_t i = mark; i < pendingAwake_.size(); ++i) Awaken(*pendingAwake_[i]);
        pendingAwake_.resize(mark);
    }
    return root;
}

void World::Register(Component& c) {
    // Serials only grow, so appending here keeps both lists in creation order without sorting.
    c.serial_ = nextSerial_++;
    components_.push_back(&c);
    pendingStart_.push_back(&c);
    c.inStartList_ = true;
    if (buildDepth_ > 0)
        pendingAwake_.push_back(&c);
    else
        Awaken(c);
}

// Awake runs once, even on an inactive object; only OnEnable needs the object active.
void World::Awaken(Component& c) {
    if (c.awoken_ || c.owner_->destroying_) return;
    c.awoken_ = true;
    c.Awake();
    // Checked after Awake, which may have disabled, deactivated or destroyed its own object.
    // `enabledCalled_` pairs each OnEnable with at most one OnDisable.
    if (c.enabled_ && c.owner_->activeInHierarchy_ && !c.owner_->destroying_ && !c.enabledCalled_) {
        c.enabledCalled_ = true;
        c.OnEnable();
    }
}

void World::Deactivated(Component& c) {
    tasks_.StopAll(c);
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
    }
}

void World::Destroy(GameObject& object) {
    if (object.destroying_) return;
    MarkDestroying(object);
    // Only the top of the subtree is queued; the flush reaches the descendants through it.
    pendingDestroy_.push_back(&object);
}

void World::MarkDestroying(GameObject& o) {
    o.destroying_ = true;
    live_[o.id_.index] = 0;
    PruneAllHooks();
    for (auto* ch : o.children_) MarkDestroying(*ch);
}

void World::DontDestroyOnLoad(GameObject& object) {
    // Must become a root first: SwapScene looks at the roots alone and spares those with scene 0.
    // Active scenes count up from 1.
    object.SetParent(nullptr);
    auto set = [](GameObject& o, int scene) { o.scene_ = scene; };
    SetSceneOfTree(object, 0, set);
}

GameObject* World::Get(ObjectId id) const {
    if (id.index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[id.index];
    // The null test matters for a handle of generation 0, which equals the generation of a freed
    // slot.
    if (slot.generation != id.generation || !slot.object || slot.object->destroying_)
        return nullptr;
    return slot.object.get();
}

// Searches in slot order, so among equal names the lowest slot wins, which need not be the oldest
// object once slots are reused.
GameObject* World::FindObject(std::string_view name) const {
    for (const Slot& s : slots_)
        if (s.object && !s.object->destroying_ && s.object->name_ == name) return s.object.get();
    return nullptr;
}

void World::Roots(std::vector<GameObject*>& out) const {
    for (auto* r : roots_)
        if (!r->destroying_) out.push_back(r);
}

bool World::MayStart(const Component& c) {
    return c.awoken_ && c.enabled_ && c.owner_->activeInHierarchy_ && !c.owner_->destroying_;
}

void World::RunPendingStarts() {
    if (pendingStart_.empty()) return;
    if (pendingStartUnsorted_) {
        std::sort(pendingStart_.begin(), pendingStart_.end(),
                  [](const Component* a, const Component* b) { return a->serial_ < b->serial_; });
        pendingStartUnsorted_ = false;
    }
    uint64_t last = 0;
    // Size re-read each pass: a Start may create objects that start in this same pass. One that
    // a Start makes able to start but that was created before the one starting waits for the
    // next pass, as it would in a walk over every component in creation order.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (c->started_ || !MayStart(*c)) continue;
        if (c->serial_ < last) {
            pendingStartUnsorted_ = true;
            continue;
        }
        last = c->serial_;
        // Set before the call, so nothing that happens inside Start can queue this component
        // again.
        c->started_ = true;
        c->Start();
        HookStateChanged(*c);
    }
    // Inactive or disabled components leave the pass until they are activated or enabled; the
    // parts of a copy still being built stay, they start once the copy is complete.
    std::erase_if(pendingStart_, [](Component* c) {
        bool keep = !c->started_ && (!c->awoken_ ? !c->owner_->destroying_ : MayStart(*c));
        // Must be cleared on leaving, or StartStateChanged would refuse to queue the component
        // later.
        if (!keep) c->inStartList_ = false;
        return !keep;
    });
}

void World::StartStateChanged(Component& c) {
    if (c.started_ || c.inStartList_ || !MayStart(c)) return;
    // Comparing with the last entry is enough: in a sorted list it has the highest serial, and an
    // unsorted list already has the flag.
    if (!pendingStart_.empty() && pendingStart_.back()->serial_ > c.serial_)
        pendingStartUnsorted_ = true;
    pendingStart_.push_back(&c);
    c.inStartList_ = true;
}

void World::HookStateChanged(Component& c) {
    if (!c.CanRunHooks()) {
        // Only counts, as a walk may be under way. In a list of four, the third drop-out gives 3 *
        // 2 > 4 and asks for a prune. One component switched off twice counts twice.
        for (int h = 0; h < 2; ++h) {
            HookList& list = hooks_[h];
            if (c.listed_[h] && ++list.idle * 2 > list.items.size()) list.prune = true;
        }
        return;
    }
    bool wants[2] = {c.componentType_->updates(), c.componentType_->fixedUpdates()};
    for (int h = 0; h < 2; ++h) {
        if (!wants[h] || c.listed_[h]) continue;
        HookList& list = hooks_[h];
        auto at = std::upper_bound(
            list.items.begin(), list.items.end(), c.serial_,
            [](uint64_t serial, const Component* x) { return serial < x->serial_; });
        size_t index = static_cast<size_t>(at - list.items.begin());
        list.items.insert(at, &c);
        // Keeps the cursor on the component being called. With the cursor at 2, an insert at 1 or
        // 2 moves that component to 3; without the step it would be called again.
        if (list.iterating && index <= list.cursor) ++list.cursor;
        c.listed_[h] = true;
    }
}

// Erasing shifts positions and would upset a cursor, hence the assert. Clearing `listed_` lets a
// component be inserted again later.
void World::Prune(HookList& list, Hook hook) {
    VX_ASSERT(!list.iterating);
    int h = static_cast<int>(hook);
    std::erase_if(list.items, [h](Component* c) {
        if (c->CanRunHooks()) return false;
        c->listed_[h] = false;
        return true;
    });
    list.prune = false;
    list.idle = 0;
}

void World::PruneAllHooks() {
    for (HookList& list : hooks_) list.prune = true;
}

// Children go first, and all of an object's OnDisable calls come before its first OnDestroy.
// Nothing is freed here, so hooks can still reach the other parts.
void World::DestroyNow(GameObject& o) {
    for (auto* ch : o.children_) DestroyNow(*ch);
    for (auto& c : o.components_) {
        tasks_.StopAll(*c);
        if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            c->OnDisable();
        }
    }
    for (auto& c : o.components_)
        if (c->awoken_) c->OnDestroy();
}

void World::FlushDestroyed() {
    if (pendingDestroy_.empty()) return;
    // Holds the removed objects until the end: the queue and the component lists still point at
    // them, and `id_` and `destroying_` are read below. As their memory stays taken, a new object
    // in a reused slot cannot have the same address as a queued one.
    auto& graveyard = graveyard_;
    while (!pendingDestroy_.empty()) {
        GameObject* o = pendingDestroy_.back();
        pendingDestroy_.pop_back();
        // Already gone with an ancestor destroyed earlier in this loop.
        if (slots_[o->id_.index].object.get() != o) continue;
        // Run the hooks first; OnDestroy may mark more objects.
        DestroyNow(*o);
        auto& siblings = o->parent_ ? o->parent_->children_ : roots_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), o), siblings.end());
        o->parent_ = nullptr;
        o->transform_.Changed();
        auto collect = [&](GameObject& x, auto& self) -> void {
            for (auto* ch : x.children_) self(*ch, self);
            // Children attached after the mark must also leave the component lists below.
            x.destroying_ = true;
            live_[x.id_.index] = 0;
            Slot& slot = slots_[x.id_.index];
            graveyard.push_back(std::move(slot.object));
            slot.generation = 0;  // a fresh generation is drawn when the slot is reused
            freeSlots_.push_back(x.id_.index);
        };
        collect(*o, collect);
    }
    // Drop the dead components from the engine's lists before freeing them.
    auto dead = [](Component* c) { return c->owner_->destroying_; };
    std::erase_if(components_, dead);
    std::erase_if(pendingStart_, dead);
    std::erase_if(pendingAwake_, dead);
    for (int h = 0; h < 2; ++h) Prune(hooks_[h], static_cast<Hook>(h));
    graveyard.clear();
}

void World::EndFrame() {
    FlushDestroyed();
    if (!pendingScene_.empty()) {
        std::string name = std::move(pendingScene_);
        // Cleared before the swap, so a LoadScene called by the new scene's build function is kept
        // for the next frame.
        pendingScene_.clear();
        SwapScene(name);
    }
}

void World::RegisterScene(std::string name, SceneDefinition definition) {
    scenes_[std::move(name)] = std::move(definition);
}

void World::LoadScene(std::string_view name) {
    if (scenes_.find(name) == scenes_.end()) {
        Log("unknown scene \"" + std::string(name) + "\"");
        return;
    }
    pendingScene_ = std::string(name);
}

std::shared_ptr<const SceneLoad> World::LoadSceneAsync(std::string_view name) {
    if (scenes_.find(name) == scenes_.end()) {
        Log("unknown scene \"" + std::string(name) + "\"");
        return nullptr;
    }
    // Replaces any load in progress; the earlier handle then stops advancing.
    asyncLoad_ = std::make_shared<SceneLoad>();
    asyncLoad_->name_ = std::string(name);
    return asyncLoad_;
}

void World::AdvanceSceneLoad() {
    if (!asyncLoad_ || asyncLoad_->done_ || !pendingScene_.empty()) return;
    SceneLoad& load = *asyncLoad_;
    if (!load.prepared_) {
        auto& def = scenes_.find(load.name_)->second;
        if (def.prepare) load.steps_ = def.prepare();
        load.prepared_ = true;
    }
    auto start = std::chrono::steady_clock::now();
    while (load.next_ < load.steps_.size()) {
        load.steps_[load.next_++]();
        std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        // Tested after each item, so at least one runs. With a budget of 0.004 s and items of
        // 0.003 s, two run: 0.003 is below the budget, 0.006 is not.
        if (loadBudget_ <= 0 || spent.count() >= loadBudget_) break;
    }
    size_t total = load.steps_.size();
    load.progress_ = total == 0 ? 1.0f : static_cast<float>(load.next_) / static_cast<float>(total);
    // Only requests the swap. `done_` stays false until SwapScene has removed the old scene's
    // objects.
    if (load.next_ >= total) pendingScene_ = load.name_;
}

void World::SwapScene(const std::string& name) {
    auto it = scenes_.find(name);
    if (it == scenes_.end()) return;
    for (auto* r : roots_)
        if (r->scene_ != 0) Destroy(*r);
    // Destroy only marked the roots, leaving `roots_` intact for the loop above; the real removal
    // must finish before the new scene is built.
    FlushDestroyed();
    Time::ResetLevelTime();
    activeScene_ = name;
    // Raised before the build function runs, so the new roots carry the new index.
    ++activeSceneIndex_;
    if (asyncLoad_ && asyncLoad_->name_ == name) {
        asyncLoad_->progress_ = 1;
        asyncLoad_->done_ = true;
        asyncLoad_.reset();
    }
    if (it->second.build) it->second.build(*this);
}

// Takes every root, including those kept across scene changes.
void World::Clear() {
    for (auto* r : roots_) Destroy(*r);
    FlushDestroyed();
    tasks_.Clear();
}

}  // namespace engine

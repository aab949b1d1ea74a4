/*
 * Hands out reusable copies of the templates and takes them back. An object's own active flag is
 * the only record of whether it is free, so activating a copy claims it and deactivating it
 * returns it. The lists must exist before the first request, which is why they are built and
 * filled when the component wakes.
 */
#include "game/field/ObjectPools.h"

#include <nlohmann/json.hpp>

#include "engine/automation/Events.h"
#include "engine/core/Assert.h"

void ObjectPools::Awake() {
    // One list per table entry, so an index that is valid for the lists is valid for the table
    // too. An entry added later would have no pool.
    listPool.assign(theObjectPrefabs.size(), {});
    for (size_t i = 0; i < theObjectPrefabs.size(); ++i)
        Reserve(static_cast<int>(i), theObjectPrefabs[i].totalObject);
}

void ObjectPools::Reserve(int index, int count) {
    if (index < 0 || static_cast<size_t>(index) >= listPool.size()) return;
    auto& list = listPool[static_cast<size_t>(index)];
    if (count <= static_cast<int>(list.size())) return;
    list.reserve(static_cast<size_t>(count));
    engine::World& world = gameObject().world();
    const engine::Template& prefab = theObjectPrefabs[static_cast<size_t>(index)].objectPool;
    while (static_cast<int>(list.size()) < count) {
        engine::GameObject& copy = world.Instantiate(prefab, {0, 0, 0}, 0, &gameObject());
        // Templates build active objects; left that way, the copy would pass for one in use and
        // not be handed out.
        copy.SetActive(false);
        list.push_back(&copy);
    }
}

// Only the active flag and the transform are set on a reused copy. Everything else is as its last
// user left it, so the caller has to reset what it depends on.
engine::GameObject& ObjectPools::GetPooledObject(int index, engine::Vec3 position, float rotation) {
    VX_ASSERT(index >= 0 && static_cast<size_t>(index) < listPool.size());
    auto& list = listPool[static_cast<size_t>(index)];
    for (engine::GameObject* obj : list) {
        if (obj->activeSelf()) continue;
        // Activation comes before placement, so anything that runs inside SetActive still sees the
        // old position.
        obj->SetActive(true);
        obj->transform().SetPosition(position);
        obj->transform().SetRotation(rotation);
        return *obj;
    }
    // The copy keeps the template's own active state: templates are built active.
    engine::GameObject& copy = gameObject().world().Instantiate(
        theObjectPrefabs[static_cast<size_t>(index)].objectPool, position, rotation, &gameObject());
    list.push_back(&copy);
    // Soak runs watch this: a pool that still grows once play is steady is sized wrong or leaks.
    if (engine::Events::Enabled())
        engine::Events::Emit("pool", {{"index", index}, {"size", list.size()}});
    return copy;
}

void ObjectPools::Deactivate(engine::GameObject* oj) {
    if (oj && oj->activeSelf()) oj->SetActive(false);
}

void ObjectPools::ResetObjectPools() {
    const auto& children = gameObject().children();
    // Goes by children rather than by the lists, so it also retires an active child that no list
    // holds.
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->activeSelf()) Deactivate(children[i]);
}

int ObjectPools::PoolSize(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= listPool.size()) return 0;
    return static_cast<int>(listPool[static_cast<size_t>(index)].size());
}

void ObjectPools::DumpState(nlohmann::json& out) const {
    nlohmann::json sizes = nlohmann::json::array();
    for (const auto& list : listPool) {
        int active = 0;
        for (const auto* o : list) active += o->activeSelf() ? 1 : 0;
        sizes.push_back({{"size", list.size()}, {"active", active}});
    }
    out["listPool"] = std::move(sizes);
}

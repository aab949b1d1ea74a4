/*
 * Hands out reusable scene objects by pool index and keeps, beside each list of copies, a bitset
 * of the free ones. Awake fills the pools through Reserve, and Adopt registers a copy the same way
 * whether it was made ahead or on demand. From then on PoolSlot's hooks keep the bits in step
 * while this object is active in the hierarchy. freeExact_ says whether the bits can be relied on:
 * OnDisable clears it, and OnEnable or the next request made while active rebuilds them from the
 * copies.
 */
#include "game/field/ObjectPools.h"

#include <algorithm>
#include <bit>

#include <nlohmann/json.hpp>

#include "engine/automation/Events.h"
#include "engine/core/Assert.h"
#include "engine/scene/Fields.h"

void ObjectPools::Awake() {
    // Both tables are sized before Reserve runs, because Reserve ignores an index beyond listPool.
    listPool.assign(theObjectPrefabs.size(), {});
    freeBits_.assign(theObjectPrefabs.size(), {});
    freeExact_ = gameObject().activeInHierarchy();
    for (size_t i = 0; i < theObjectPrefabs.size(); ++i)
        Reserve(static_cast<int>(i), theObjectPrefabs[i].totalObject);
}

void ObjectPools::Reserve(int index, int count) {
    if (index < 0 || static_cast<size_t>(index) >= listPool.size()) return;
    auto& list = listPool[static_cast<size_t>(index)];
    // The count is a total, not an addition: asking for 5 grows a pool of 3 by two copies and
    // leaves a pool of 8 alone.
    if (count <= static_cast<int>(list.size())) return;
    list.reserve(static_cast<size_t>(count));
    engine::World& world = gameObject().world();
    const engine::Template& prefab = theObjectPrefabs[static_cast<size_t>(index)].objectPool;
    while (static_cast<int>(list.size()) < count) {
        engine::GameObject& copy = world.Instantiate(prefab, {0, 0, 0}, 0, &gameObject());
        // Adopt comes first so that PoolSlot is already attached when the copy is retired and can
        // mark it free.
        Adopt(index, copy).SetActive(false);
    }
}

engine::GameObject& ObjectPools::Adopt(int index, engine::GameObject& copy) {
    auto& list = listPool[static_cast<size_t>(index)];
    size_t slot = list.size();
    list.push_back(&copy);
    auto& bits = freeBits_[static_cast<size_t>(index)];
    // The word must exist before PoolSlot or SetFree indexes it. Slot 64 is the first to need a
    // second one, as 1 * 64 <= 64.
    if (bits.size() * 64 <= slot) bits.push_back(0);
    copy.AddComponent<PoolSlot>(*this, index, slot);
    SetFree(index, slot, !copy.activeSelf());
    return copy;
}

void ObjectPools::SetFree(int index, size_t slot, bool free) {
    // Slot 70 is bit 6 of word 1. The word is not range-checked; Adopt has made it.
    uint64_t& word = freeBits_[static_cast<size_t>(index)][slot / 64];
    uint64_t bit = uint64_t{1} << (slot % 64);
    word = free ? word | bit : word & ~bit;
}

void ObjectPools::OnEnable() {
    if (!freeExact_) RebuildFree();
}

void ObjectPools::OnDisable() {
    freeExact_ = false;  // the copies' hooks no longer follow their own state
}

// Reads each copy's own flag, which hiding the parent leaves alone, so copies in use before the
// hiding still count as in use.
void ObjectPools::RebuildFree() {
    for (size_t i = 0; i < listPool.size(); ++i) {
        auto& bits = freeBits_[i];
        std::fill(bits.begin(), bits.end(), 0);
        for (size_t s = 0; s < listPool[i].size(); ++s)
            if (!listPool[i][s]->activeSelf()) bits[s / 64] |= uint64_t{1} << (s % 64);
    }
    freeExact_ = true;
}

engine::GameObject& ObjectPools::GetPooledObject(int index, engine::Vec3 position, float rotation) {
    VX_ASSERT(index >= 0 && static_cast<size_t>(index) < listPool.size());
    auto& list = listPool[static_cast<size_t>(index)];
    // Covers a request that comes when the object is active again but OnEnable has not yet rebuilt
    // the bits.
    if (!freeExact_ && gameObject().activeInHierarchy()) RebuildFree();
    if (!freeExact_) {  // hidden: the copies' hooks are silent, so look at them
        for (size_t slot = 0; slot < list.size(); ++slot) {
            engine::GameObject* obj = list[slot];
            if (obj->activeSelf()) continue;
            SetFree(index, slot, false);
            obj->SetActive(true);
            obj->transform().SetPosition(position);
            obj->transform().SetRotation(rotation);
            return *obj;
        }
    }
    auto& bits = freeBits_[static_cast<size_t>(index)];
    // The lowest free copy, as a walk over the list in order would find it.
    for (size_t w = 0; freeExact_ && w < bits.size(); ++w) {
        while (bits[w] != 0) {
            // With bits 2 and 3 set in word 1, this gives slot 66, and the next line leaves only
            // bit 3.
            size_t slot = w * 64 + static_cast<size_t>(std::countr_zero(bits[w]));
            bits[w] &= bits[w] - 1;  // taken (its hook says so too once shown)
            engine::GameObject* obj = list[slot];
            if (obj->activeSelf()) continue;  // shown while this object was hidden
            obj->SetActive(true);
            obj->transform().SetPosition(position);
            obj->transform().SetRotation(rotation);
            return *obj;
        }
    }
    // The copy keeps the template's own active state: templates are built active.
    engine::GameObject& copy = gameObject().world().Instantiate(
        theObjectPrefabs[static_cast<size_t>(index)].objectPool, position, rotation, &gameObject());
    // The copy is active, so Adopt records it as in use.
    Adopt(index, copy);
    // Soak runs watch this: a pool that still grows once play is steady is sized wrong or leaks.
    if (engine::Events::Enabled())
        engine::Events::Emit("pool", {{"index", index}, {"size", list.size()}});
    return copy;
}

void ObjectPools::Deactivate(engine::GameObject* oj) {
    // The free bit is not touched here; the copy's PoolSlot sets it when the copy goes inactive.
    if (oj && oj->activeSelf()) oj->SetActive(false);
}

void ObjectPools::ResetObjectPools() {
    // Walks the children, not the lists, so an active child that belongs to no pool is retired
    // too.
    const auto& children = gameObject().children();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->activeSelf()) Deactivate(children[i]);
}

int ObjectPools::PoolSize(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= listPool.size()) return 0;
    return static_cast<int>(listPool[static_cast<size_t>(index)].size());
}

void ObjectPools::DumpState(nlohmann::json& out) const {
    engine::DumpFields(out, *this, VX_FIELDS(ObjectPools, listPool), [](const auto& pools) {
        nlohmann::json sizes = nlohmann::json::array();
        for (const auto& list : pools) {
            int active = 0;
            for (const auto* o : list) active += o->activeSelf() ? 1 : 0;
            sizes.push_back({{"size", list.size()}, {"active", active}});
        }
        return sizes;
    });
}

#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/scene/World.h"
#include "game/core/Singleton.h"

/// One entry of the pool table: the template whose copies the pool holds and how many copies
/// are made when the pools are created.
struct ObjectPrefabs {
    engine::Template objectPool;
    int totalObject = 0;
};

/// Pool indices the game requests.
namespace PoolIndex {
inline constexpr int BULLET = 0;
inline constexpr int BOUNCE_EFFECT = 1;
inline constexpr int BURST_EFFECT = 2;
inline constexpr int COIN = 3;
inline constexpr int COIN_LABEL = 4;
inline constexpr int BALL_FIRST = 5;
inline constexpr int BALL_LAST = 9;
inline constexpr int HIT_EFFECT = 10;
inline constexpr int BEST_SCORE_EFFECT = 12;
inline constexpr int COUNT = 13;
}  // namespace PoolIndex

/// Keeps every short-lived field object in pools of reusable copies, one pool per template.
/// Nothing pooled is destroyed: a finished object is set inactive and reused by the next
/// request. Pools are sized for a level when it starts (Reserve); a request that still finds no
/// free copy grows the pool by one, so nothing the game asks for is dropped. Pools never shrink.
///
/// Each pool keeps a set of its free copies, told by a small component on every copy when it is
/// shown or retired (by the pools or directly), so a request takes the lowest free one without
/// looking at the copies in use.
class ObjectPools : public Singleton<ObjectPools> {
  public:
    /// The pool table (a scene setting); an entry's position is its pool's index.
    std::vector<ObjectPrefabs> theObjectPrefabs;
    /// One list per table entry, in creation order; the copies are children of this object.
    std::vector<std::vector<engine::GameObject*>> listPool;

    /// The first inactive copy of pool `index`, activated and placed at `position` (world) with
    /// `rotation` (degrees about z); a new copy when all are in use. Asserts on a bad index.
    engine::GameObject& GetPooledObject(int index, engine::Vec3 position, float rotation = 0);
    /// Sets `oj` inactive (retires it); already inactive or null: nothing.
    void Deactivate(engine::GameObject* oj);
    void Deactivate(engine::GameObject& oj) { Deactivate(&oj); }
    /// Sets every active child of the pools' object inactive.
    void ResetObjectPools();
    /// Grows pool `index` to at least `count` copies, the new ones inactive; a bad index or a
    /// pool that large already: nothing. Sizing a pool before play keeps play from making copies.
    void Reserve(int index, int count);
    /// Copies in pool `index` (free or not); 0 for a bad index.
    int PoolSize(int index) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    std::string_view TypeName() const override { return "ObjectPools"; }
    void DumpState(nlohmann::json& out) const override;

  private:
    friend class PoolSlot;
    engine::GameObject& Adopt(int index, engine::GameObject& copy);
    void SetFree(int index, size_t slot, bool free);
    void RebuildFree();
    // Bit s of freeBits_[pool]: copy s is inactive. Exact while this object is shown (its copies'
    // hooks follow their own active state then); rebuilt from the copies once shown again.
    std::vector<std::vector<uint64_t>> freeBits_;
    bool freeExact_ = false;
};

/// On every pooled copy: tells its pool when the copy is shown or retired.
class PoolSlot : public engine::Component {
  public:
    PoolSlot(ObjectPools& pools, int index, size_t slot)
        : pools_(&pools), index_(index), slot_(slot) {}
    void OnEnable() override { pools_->SetFree(index_, slot_, false); }
    void OnDisable() override { pools_->SetFree(index_, slot_, true); }

  private:
    ObjectPools* pools_;
    int index_;
    size_t slot_;
};

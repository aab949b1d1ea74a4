// The pools hand out the lowest free copy: the order seeded runs rest on.
#include <gtest/gtest.h>

#include <vector>

#include "game/field/ObjectPools.h"
#include "tests/support/PlayField.h"

namespace {

// Which copy (its place in the pool) a request gets.
int Take(ObjectPools& pools, int index) {
    engine::GameObject& o = pools.GetPooledObject(index, {0, 0, 0});
    const auto& list = pools.listPool[static_cast<size_t>(index)];
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == &o) return static_cast<int>(i);
    return -1;
}

TEST(PoolOrder, TheLowestFreeCopyGoesFirstHoweverCopiesAreRetired) {
    PlayField f;
    f.Frames(1);
    ObjectPools& pools = f.pools();
    const int pool = PoolIndex::HIT_EFFECT;
    pools.ResetObjectPools();
    // More copies than one word of the free set holds, so the search crosses words.
    pools.Reserve(pool, 150);
    const auto& list = pools.listPool[pool];
    for (int i = 0; i < 140; ++i) ASSERT_EQ(Take(pools, pool), i);

    pools.Deactivate(list[130]);
    list[70]->SetActive(false);  // retired directly, not through the pools
    pools.Deactivate(list[3]);
    EXPECT_EQ(Take(pools, pool), 3);
    EXPECT_EQ(Take(pools, pool), 70);
    EXPECT_EQ(Take(pools, pool), 130);
    EXPECT_EQ(Take(pools, pool), 140);

    // Shown again by someone else: no longer free.
    pools.Deactivate(list[5]);
    list[5]->SetActive(true);
    EXPECT_EQ(Take(pools, pool), 141);

    // While the pools' object is hidden its copies' hooks are silent; the order holds anyway,
    // then and once it is shown again.
    pools.gameObject().SetActive(false);
    list[9]->SetActive(false);
    EXPECT_EQ(Take(pools, pool), 9);
    list[20]->SetActive(false);
    list[2]->SetActive(false);
    pools.gameObject().SetActive(true);
    EXPECT_EQ(Take(pools, pool), 2);
    EXPECT_EQ(Take(pools, pool), 20);
    EXPECT_EQ(Take(pools, pool), 142);

    // Every copy in use: the pool grows by one, and that copy is the next free one later on.
    while (pools.PoolSize(pool) == 150 && Take(pools, pool) >= 0) {
    }
    EXPECT_EQ(pools.PoolSize(pool), 151);
    pools.Deactivate(list[150]);
    pools.Deactivate(list[149]);
    EXPECT_EQ(Take(pools, pool), 149);
    EXPECT_EQ(Take(pools, pool), 150);
}

}  // namespace

#pragma once
#include <string_view>
#include <vector>

#include "game/core/Singleton.h"

class ItemController;

/// The ball spawner. While a round is in play it brings balls in from the two sides, numbered
/// and sized through the level controller, keeps at most `NumberItemDisplayMax` families on
/// the field, and near the end of a level spawns exactly the sizes that make up the rest of
/// the quota. It keeps the list of every ball on the field.
class ObjectGenerator : public Singleton<ObjectGenerator> {
  public:
    /// Pool index (5 to 9) of the ball template for new balls and split children.
    int indexItemPool = 5;
    float pointX1 = -5;
    float pointX2 = 5;
    float pointYmin = -0.7f;
    float pointYmax = 5.3f;
    /// Time since the scene loaded at the last spawn.
    float timeCurrent = -10;
    /// Least time between two spawns while balls are on the field, seconds.
    float delayGenerator = 0;
    /// Depth of the next spawned ball; falls by 0.05 per spawn.
    float indexOrderItem = 0;
    /// Every ball on the field, in order of appearance (balls are pooled; never destroyed).
    std::vector<ItemController*> listItemDisPlay;
    /// Spawn counter, stamped on each spawned ball as its family; never reset.
    int indexItemLevel = 0;
    /// Closing sequence: new balls take their sizes from listIndexScaleItemEnd.
    bool isBlockItem = false;
    /// The field carries exactly the units still missing: no more spawns.
    bool isItemDisplayEnd = false;
    /// Size classes still to spawn in the closing sequence, first one next.
    std::vector<int> listIndexScaleItemEnd;

    /// Clears the field and the spawner state (a new attempt at a level).
    void ResetParam();
    /// Returns every ball on the field to its pool (no progress is counted for them).
    void ClearField();
    /// Clears the field and credits its balls' units to the level progress (continue by video).
    void ContinueGame_VideoReward();
    /// Number of distinct families among the balls on the field.
    int NumberListItemDisPlayOtherIndexItemLevel();
    /// Takes one new ball from the pools at a side spawn point and returns it.
    ItemController* GeneratorItem();
    /// Removes `item` from the list of balls on the field (its first occurrence).
    void RemoveItem(ItemController* item);
    /// The units of every ball on the field.
    int UnitsOnField() const;

    void Start() override;
    void Update() override;
    std::string_view TypeName() const override { return "ObjectGenerator"; }
    void DumpState(nlohmann::json& out) const override;

  private:
    void Spawn();
    std::vector<int> familyScratch_;  // reused by the family count, so spawning allocates nothing
};

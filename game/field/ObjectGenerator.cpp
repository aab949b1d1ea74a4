/*
 * Brings balls onto the field one at a time and keeps the list of those in play. Update decides
 * whether a spawn is due; the spawn takes a pooled ball, has the level controller number it and,
 * near the quota, follows a fixed list of closing sizes. The list of balls feeds the unit and
 * family counts, so a ball that leaves the field must also leave the list.
 */
#include "game/field/ObjectGenerator.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Assert.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Fields.h"
#include "engine/time/Time.h"
#include "game/field/ItemController.h"
#include "game/field/LevelController.h"
#include "game/field/ObjectPools.h"
#include "game/session/GameManager.h"

namespace {
constexpr float DEPTH_STEP = 0.05f;
constexpr float RESET_TIME = -10;
}  // namespace

void ObjectGenerator::Start() {
    listItemDisPlay.clear();
    listItemDisPlay.reserve(64);
    familyScratch_.reserve(64);
}

void ObjectGenerator::Update() {
    auto* gm = GameManager::Instance();
    if (!gm || gm->gameState != GameState::Play || gm->isPause) return;
    if (isItemDisplayEnd) return;
    auto* level = LevelController::Instance();
    if (!level) return;
    // An empty field skips both the delay and the family limit, so even a limit of 0 still lets
    // one ball in.
    if (!listItemDisPlay.empty()) {
        if (engine::Time::TimeSinceLevelLoad() - timeCurrent <= delayGenerator) return;
        if (NumberListItemDisPlayOtherIndexItemLevel() >= level->NumberItemDisplayMax()) return;
    }
    Spawn();
}

void ObjectGenerator::Spawn() {
    auto* level = LevelController::Instance();
    ItemController* ball = nullptr;
    if (isBlockItem) {
        // A spent closing list ends the spawning here, although isItemDisplayEnd stays false.
        if (listIndexScaleItemEnd.empty()) return;
        ball = GeneratorItem();
        level->GetIndexItem(*ball);
        // Replaces the random size from GeneratorItem. GetItemBlock is not called in this mode, so
        // the list is worked off as it was first computed.
        ball->getScaleItem(listIndexScaleItemEnd.front());
        listIndexScaleItemEnd.erase(listIndexScaleItemEnd.begin());
    } else {
        ball = GeneratorItem();
        level->GetIndexItem(*ball);
        level->GetItemBlock(*ball);
    }
    // The sprite and the label both depend on the ball's number, so they follow GetIndexItem.
    if (auto* sr = ball->spriteRenderer()) sr->sprite = ball->GetSpriteItem(*ball);
    ball->GetTextIndex();
    timeCurrent = engine::Time::TimeSinceLevelLoad();
    indexOrderItem -= DEPTH_STEP;
}

ItemController* ObjectGenerator::GeneratorItem() {
    ++indexItemLevel;
    float x = engine::Random::Range(1, 11) > 5 ? pointX1 : pointX2;
    float y = engine::Random::Range(pointYmin, pointYmax);
    engine::GameObject& obj =
        ObjectPools::Instance()->GetPooledObject(indexItemPool, {x, y, indexOrderItem}, 0);
    auto* ball = obj.GetComponent<ItemController>();
    VX_ASSERT(ball != nullptr);
    listItemDisPlay.push_back(ball);
    // A pooled ball can carry values from its last use, so they are set again here; zero gravity
    // and a trigger collider let it float in without falling or bouncing.
    ball->isCollisionBullet_WhenDeactivate = false;
    ball->itemState = ItemState::Start;
    ball->body()->SetGravityScale(0);
    ball->circle()->SetTrigger(true);
    ball->getScaleItem(engine::Random::Range(0, 4));
    ball->indexItemLevel = indexItemLevel;
    return ball;
}

// Balls with equal stamps count once: stamps 4, 4 and 7 give 2.
int ObjectGenerator::NumberListItemDisPlayOtherIndexItemLevel() {
    familyScratch_.clear();
    for (const ItemController* b : listItemDisPlay)
        if (std::find(familyScratch_.begin(), familyScratch_.end(), b->indexItemLevel) ==
            familyScratch_.end())
            familyScratch_.push_back(b->indexItemLevel);
    return static_cast<int>(familyScratch_.size());
}

void ObjectGenerator::RemoveItem(ItemController* item) {
    auto it = std::find(listItemDisPlay.begin(), listItemDisPlay.end(), item);
    // An item that is not in the list is ignored.
    if (it != listItemDisPlay.end()) listItemDisPlay.erase(it);
}

int ObjectGenerator::UnitsOnField() const {
    int units = 0;
    for (const ItemController* b : listItemDisPlay) units += b->GetNumberScale();
    return units;
}

void ObjectGenerator::ResetParam() {
    timeCurrent = RESET_TIME;
    indexOrderItem = 0;
    isBlockItem = false;
    isItemDisplayEnd = false;
    listIndexScaleItemEnd.clear();
    ClearField();
}

// The loop walks the live list, so Deactivate must not add or remove entries; the list is emptied
// afterwards.
void ObjectGenerator::ClearField() {
    auto* pools = ObjectPools::Instance();
    for (ItemController* b : listItemDisPlay) pools->Deactivate(b->gameObject());
    listItemDisPlay.clear();
}

// Unlike ResetParam, this keeps the closing state, which still fits because the credit only moves
// units from the field to `number`. With a quota of 20, 9 counted, 6 on the field and {3, 1}
// pending, the credit gives 15 and the pending sizes supply the other 5.
void ObjectGenerator::ContinueGame_VideoReward() {
    timeCurrent = RESET_TIME;
    indexOrderItem = 0;
    auto* level = LevelController::Instance();
    auto* pools = ObjectPools::Instance();
    for (ItemController* b : listItemDisPlay) {
        if (level) level->number += static_cast<float>(b->GetNumberScale());
        pools->Deactivate(b->gameObject());
    }
    listItemDisPlay.clear();
    // The credit can reach the quota with nothing left to burst (full or spent closing mode):
    // then no burst would ever complete the level, so the level checks its progress now.
    if (level) level->CheckComplete();
}

void ObjectGenerator::DumpState(nlohmann::json& out) const {
    engine::DumpFields(
        out, *this,
        VX_FIELDS(ObjectGenerator, indexItemPool, timeCurrent, delayGenerator, indexOrderItem,
                  indexItemLevel, isBlockItem, isItemDisplayEnd, listIndexScaleItemEnd));
    engine::DumpFields(out, *this, VX_FIELDS(ObjectGenerator, listItemDisPlay),
                       [](const auto& list) {
                           nlohmann::json balls = nlohmann::json::array();
                           for (const ItemController* b : list) {
                               nlohmann::json j = nlohmann::json::object();
                               b->DumpState(j);
                               balls.push_back(std::move(j));
                           }
                           return balls;
                       });
}

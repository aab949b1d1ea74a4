/*
 * Gives a coin one random index that picks both its value and its sprite, then counts scaled frame
 * time until the coin goes back through the object pools.
 */
#include "game/field/Coin.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/field/LevelController.h"
#include "game/field/ObjectPools.h"

void Coin::Awake() {
    sr_ = gameObject().GetComponent<engine::SpriteRenderer>();
    rb = gameObject().GetComponent<engine::Rigidbody2D>();
    listNumberCoin = {1, 2, 4, 8};
}

void Coin::GetParam() {
    auto* level = LevelController::Instance();
    // Without a level controller the range 0 to 1 yields index 0, a coin worth 1, because the
    // upper bound is excluded.
    int lo = level ? level->numberMinCoin : 0;
    int hi = level ? level->numberMaxCoin : 1;
    // The table is checked when it is read; the clamp only keeps a bad range from reading
    // past the four values.
    int k =
        std::clamp(engine::Random::Range(lo, hi), 0, static_cast<int>(listNumberCoin.size()) - 1);
    // A missing sprite leaves the old picture, but the value below is still set.
    if (sr_ && static_cast<size_t>(k) < spriteCoin.size())
        sr_->sprite = spriteCoin[static_cast<size_t>(k)];
    numberCoin = listNumberCoin[static_cast<size_t>(k)];
}

void Coin::Update() {
    timeDeactivate += engine::Time::DeltaTime();
    if (engine::Time::Reached(timeDeactivate, timeDeactivateDefault)) {
        ObjectPools::Instance()->Deactivate(gameObject());
        // The same object can be handed out again, so its next stay must count from zero.
        timeDeactivate = 0;
    }
}

#include "game/field/TimeDeactivate.h"

#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/core/GameManager.h"
#include "game/field/ObjectPools.h"

void TimeDeactivate::Update() {
    auto* gm = GameManager::Instance();
    if (!gm || gm->gameState != GameState::Play) return;
    timeDeactivate += engine::Time::DeltaTime();
    if (engine::Time::Reached(timeDeactivate, timeDefaulDeactivate)) {
        timeDeactivate = 0;
        ObjectPools::Instance()->Deactivate(gameObject());
    }
}

// Retired by anyone (a clean-up, the pools' reset): the next use gets its whole life time.
void TimeDeactivate::OnDisable() {
    timeDeactivate = 0;
}

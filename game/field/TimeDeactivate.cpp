#include "game/field/TimeDeactivate.h"

#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/field/ObjectPools.h"
#include "game/session/GameManager.h"

namespace {
bool InPlay() {
    auto* gm = GameManager::Instance();
    return gm && gm->gameState == GameState::Play;
}
}  // namespace

void TimeDeactivate::OnEnable() {
    takenOutsidePlay_ = !InPlay();
}

void TimeDeactivate::Update() {
    if (!takenOutsidePlay_ && !InPlay()) return;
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

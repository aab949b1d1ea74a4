#include "game/field/TimeDeactivate.h"

#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/field/ObjectPools.h"
#include "game/session/GameManager.h"

namespace {
// The manager's handle checked inline; finding it again (its first use) is out of line.
[[gnu::noinline]] GameManager* FindManager() {
    return GameManager::Instance();
}

bool InPlay() {
    GameManager* gm = GameManager::Cached();
    if (!gm) gm = FindManager();
    return gm && gm->gameState == GameState::Play;
}
}  // namespace

void TimeDeactivate::OnEnable() {
    takenOutsidePlay_ = !InPlay();
}

// Runs for every live effect each frame (a thousand in a busy field), so the frame's common case,
// counting on, stays a few instructions: the retiring is out of line.
void TimeDeactivate::Update() {
    if (!takenOutsidePlay_ && !InPlay()) return;
    timeDeactivate += engine::Time::DeltaTime();
    if (engine::Time::Reached(timeDeactivate, timeDefaulDeactivate)) Retire();
}

void TimeDeactivate::Retire() {
    timeDeactivate = 0;
    ObjectPools::Instance()->Deactivate(gameObject());
}

// Retired by anyone (a clean-up, the pools' reset): the next use gets its whole life time.
void TimeDeactivate::OnDisable() {
    timeDeactivate = 0;
}

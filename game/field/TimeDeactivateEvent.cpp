/*
 * Hands the own object back to the pools, or only switches it off when no pools instance exists.
 */
#include "game/field/TimeDeactivateEvent.h"

#include "engine/scene/GameObject.h"
#include "game/field/ObjectPools.h"

void TimeDeactivateEvent::Deactivate() {
    if (auto* pools = ObjectPools::Instance())
        pools->Deactivate(gameObject());
    else
        gameObject().SetActive(false);
}

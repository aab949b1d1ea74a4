#pragma once
#include "engine/scene/World.h"

/// A car template with the price its PlayerController carries, so the session can read the
/// price without making a copy.
struct CarPrefab : engine::Template {
    float coinBuy = 0;
};

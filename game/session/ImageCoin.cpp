/*
 * Moves a coin icon toward its target by a share of the remaining way each frame, then credits its
 * coins to the session and destroys the icon.
 */
#include "game/session/ImageCoin.h"

#include <algorithm>

#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "game/audio/Sounds.h"
#include "game/core/Screens.h"
#include "game/session/GameManager.h"

namespace {

void Arrive(engine::GameObject& icon, int coins) {
    PlaySound("Coin");
    if (auto* gm = GameManager::Instance()) gm->OnImageCoin(coins);
    icon.world().Destroy(icon);
}

}  // namespace

void ImageCoin::Update() {
    engine::GameObject* to = target.Get();
    // A counter that has gone away still shows its coins (they were paid when the burst began).
    if (!to) {
        Arrive(gameObject(), indexCoin);
        return;
    }
    if (gameObject().parent() != to) gameObject().SetParent(to, true);
    engine::Vec3 from = transform().Position();
    engine::Vec3 goal = to->transform().Position();
    // Capped at 1 so that a long frame lands on the goal instead of passing it: speed 5 over 0.3 s
    // gives 1.5, cut to 1.
    float t = std::clamp(speed * engine::Time::DeltaTime(), 0.0f, 1.0f);
    engine::Vec3 now = from + (goal - from) * t;
    transform().SetPosition(now);
    if (engine::Vec3::Distance(now, goal) < ARRIVAL_DISTANCE) Arrive(gameObject(), indexCoin);
}

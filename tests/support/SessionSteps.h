#pragma once
#include <map>
#include <string>

#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/GameObject.h"
#include "game/field/ItemController.h"
#include "game/field/LevelController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/PlayerController.h"
#include "game/session/GameManager.h"
#include "tests/support/PlayField.h"

/// Steps of a game on the headless field that several session tests share.
namespace SessionSteps {

/// True when the object is set and shown.
inline bool Shown(const engine::Ref<engine::GameObject>& o) {
    return o && o->activeSelf();
}

/// Runs the field's first frame (the session reads its stored state) and presses PLAY.
inline void StartGame(PlayField& f) {
    f.Frames(1);
    f.gm().StarGame();
}

/// A small ball drops onto the car: the round is lost as in play (the car calls GameOver2).
/// Returns after the frame in which that happened.
inline void Die(PlayField& f) {
    engine::Vec3 carAt = f.car()->transform().Position();
    f.PlaceBall(carAt + engine::Vec3{0, 0.5f, 0}, 3, 5);
    f.RunUntil([&] { return f.gm().gameState != GameState::Play; }, 30);
}

/// What the car does when a ball touches it, without the physics: the continue offer opens
/// and the round is over.
inline void LoseRound(PlayField& f) {
    f.gm().GameOver2();
    f.gm().SetGameState(GameState::GameOver);
}

/// Completes the current level at once: the quota reached by the next smallest burst.
inline void ClearLevel(PlayField& f) {
    f.gen().isItemDisplayEnd = true;
    f.level().number = f.level().numberMax - 1;
    ItemController& b = f.PlaceBall({2, 2, 0}, 3, 1);
    b.body()->SetGravityScale(0);
    f.PlaceBullet({2, 1.95f, 0}, 1);
    f.Frames(1);
    f.Seconds(2.1);
}

/// Dies with no offer left (or lets the offer run out) and returns to the menu.
inline void LoseAndReturn(PlayField& f) {
    Die(f);
    if (Shown(f.gm().panelGameOver2)) f.gm().HideGameOver2();
    f.gm().ContinueGame_Over();
}

}  // namespace SessionSteps

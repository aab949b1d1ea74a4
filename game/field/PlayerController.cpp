/*
 * Turns the first touch into steering and firing, and handles the coins and balls the car touches.
 * Update begins and ends the gesture once per frame, while FixedUpdate moves the car and wheels on
 * the physics step; isMouse and offsetX carry the gesture between them. Both, like the trigger
 * handler, do nothing unless PlayingSession finds a running, unpaused game. StopSteering ends a
 * gesture, whether the finger lifts, the round is lost or ResetParam puts the car back.
 */
#include "game/field/PlayerController.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Fields.h"
#include "engine/time/Time.h"
#include "engine/ui/UI.h"
#include "game/audio/Sounds.h"
#include "game/core/EventFramework.h"
#include "game/core/Screens.h"
#include "game/field/BackGroundFit.h"
#include "game/field/CameraController.h"
#include "game/field/Coin.h"
#include "game/field/Gun.h"
#include "game/field/LevelController.h"
#include "game/field/ObjectPools.h"
#include "game/session/GameManager.h"
#include "sdk/skeleton/SkeletonAnimation.h"

namespace {
constexpr float WHEEL_FACTOR = 50.0f;  // wheel speed per unit of travel and step
constexpr float WHEEL_DEGREES = 5.0f;

// Null when there is no manager, the state is not Play or the game is paused, so callers need test
// only one pointer.
GameManager* PlayingSession() {
    auto* gm = GameManager::Instance();
    return gm && gm->gameState == GameState::Play && !gm->isPause ? gm : nullptr;
}
}  // namespace

void PlayerController::Awake() {
    positionDefault = transform().Position();
    skeAnim = gameObject().GetComponent<sdk::skeleton::SkeletonAnimation>();
    sizeXBg = BackGroundFit::DrawnHalfWidth();
    // The car's parts as drawn: the clamp keeps the widest of them on screen.
    std::vector<engine::SpriteRenderer*> parts;
    gameObject().GetComponentsInChildren(parts, true);
    // A part's reach is its distance from the car's centre plus half its width plus 0.02. A part
    // 0.4 away and 0.3 wide reaches 0.57, which replaces the starting margin of 0.3.
    float x = transform().Position().x;
    for (engine::SpriteRenderer* sr : parts)
        if (sr->sprite)
            edgeMargin = std::max(edgeMargin, std::fabs(sr->transform().Position().x - x) +
                                                  sr->Size().x * 0.5f + 0.02f);
    EventDispatcherExtension::RegisterListener(this, EventID::OnSoundBreak,
                                               MakeListener<&PlayerController::OnSoundBrak>(this));
}

// Reads touch 0 without checking that it exists, so callers must test TouchCount first. With no
// main camera the screen x comes back unconverted.
float PlayerController::TouchWorldX() const {
    const engine::Touch& t = engine::Input::GetTouch(0);
    engine::Camera* cam = engine::Camera::main();
    float x = cam ? cam->ScreenToWorldPoint({t.position.x, t.position.y, 0}).x : t.position.x;
    // The finger is read against the camera at rest: a shake moves the picture, not the car, so
    // a finger held still means the same place throughout it.
    if (auto* shake = CameraController::Instance()) x -= shake->ShakeOffset().x;
    return x;
}

void PlayerController::Update() {
    if (!PlayingSession()) return;
    int touches = engine::Input::TouchCount();
    // A finger that went down on a control (the pause button) presses it; it does not steer.
    if (touches > 0 && engine::Input::GetTouch(0).phase == engine::TouchPhase::Began &&
        !engine::UI::IsPointerOverControl()) {
        // Keeps the car from jumping to the finger: with the car at 1.0 and the finger at 0.4 the
        // offset is 0.6, and a finger moved to 0.9 puts the car at 1.5.
        offsetX = transform().Position().x - TouchWorldX();
        if (Gun) Gun->isFiring = true;
        isMouse = true;
        if (skeAnim) skeAnim->state().SetAnimation(0, FIRE_ANIMATION, true);
    }
    // Runs on each frame of play without a touch, not just on release, so StopSteering must be
    // harmless to repeat.
    if (touches == 0) StopSteering();
}

void PlayerController::FixedUpdate() {
    // isMouse is still false for a touch that began on a control, so dragging off the pause button
    // does not move the car.
    if (!PlayingSession() || !isMouse || engine::Input::TouchCount() == 0) return;
    engine::TouchPhase phase = engine::Input::GetTouch(0).phase;
    if (phase == engine::TouchPhase::Stationary) {
        // Takes a new anchor while the finger rests. If the car was stopped by the clamp at 2 and
        // the finger went on to 3, the offset becomes -1, and moving back to 2.9 takes the car to
        // 1.9 at once.
        offsetX = transform().Position().x - TouchWorldX();
    } else if (phase == engine::TouchPhase::Moved) {
        float target =
            engine::Clamp(TouchWorldX() + offsetX, edgeMargin - sizeXBg, sizeXBg - edgeMargin);
        // The old position is kept for the wheels: a car held by the clamp has travelled nothing,
        // so they stand still.
        engine::Vec3 p = transform().Position();
        transform().SetPosition({target, p.y, p.z});
        float dt = engine::Time::FixedDeltaTime();
        // The step time cancels out below, leaving 250 degrees per unit of travel: a move of 0.1
        // to the right turns each wheel by -25 degrees.
        float w = (p.x - target) * WHEEL_FACTOR / dt;
        TurnWheel(wheel1, w * dt * WHEEL_DEGREES);
        TurnWheel(wheel2, w * dt * WHEEL_DEGREES);
    }
}

void PlayerController::TurnWheel(const engine::Ref<engine::GameObject>& wheel, float degrees) {
    if (auto* w = wheel.Get())
        w->transform().SetLocalRotation(w->transform().LocalRotation() + degrees);
}

void PlayerController::OnTriggerEnter2D(engine::Collider2D& other) {
    GameManager* gm = PlayingSession();
    if (!gm) return;
    engine::GameObject& obj = other.gameObject();
    if (obj.CompareTag("Coin")) {
        CollectCoin(obj);
    } else if (obj.CompareTag("Item")) {
        // A level whose quota is reached is cleared: in the wait before its completion screen
        // the field still moves, but a ball no longer ends the round.
        if (auto* level = LevelController::Instance(); level && level->QuotaReached()) return;
        culprit = &obj;
        PlaySound("GameOver");
        gm->GameOver2();
        gm->SetGameState(GameState::GameOver);
        // Needed here because Update returns early once the state is no longer Play and would
        // leave the gun firing.
        StopSteering();
    }
}

void PlayerController::CollectCoin(engine::GameObject& coinObj) {
    auto* coin = coinObj.GetComponent<Coin>();
    // A coin object without a Coin component is still collected, with a value of 0.
    int value = coin ? coin->numberCoin : 0;
    PlaySound(audioSource, "Coin");
    if (coin) coin->timeDeactivate = 0;
    engine::GameObject& label = ObjectPools::Instance()->GetPooledObject(
        PoolIndex::COIN_LABEL, transform().Position() + engine::Vec3{0, 1, 0}, 0);
    if (auto* text = label.GetComponentInChildren<engine::TextMesh>())
        text->text = "+" + std::to_string(value);
    if (auto* gm = GameManager::Instance()) {
        gm->OnCoin(value);
        gm->onCoinPicked.Invoke(coinObj.transform().Position());
    }
    // Retired last, after its position has been read for onCoinPicked; once inactive, the copy may
    // be handed out again and moved.
    ObjectPools::Instance()->Deactivate(coinObj);
}

void PlayerController::StopSteering() {
    isMouse = false;
    if (skeAnim) skeAnim->state().ClearTrack(0);
    if (Gun) Gun->isFiring = false;
}

void PlayerController::ResetParam() {
    StopSteering();
    transform().SetPosition(positionDefault);
}

void PlayerController::OnSoundBrak() {
    double now = engine::Time::UnscaledTime();
    // Bursts at 0, 0.5, 0.9 and 2.0 seconds give chain values 0, 1, 2 and 0. The far-past start
    // value of lastBurst_ makes the first burst stand alone.
    burstChain = now - lastBurst_ < CHAIN_SECONDS ? burstChain + 1 : 0;
    lastBurst_ = now;
    if (burstChain == 0) {
        PlaySound(audioSource, "ItemNo");
        return;
    }
    // Chain values 1 to 4 pick their own clip; 5 and above stay on "ItemNo4".
    PlaySound(audioSource, "ItemNo" + std::to_string(std::min(burstChain, CHAIN_CLIPS)));
}

void PlayerController::DumpState(nlohmann::json& out) const {
    engine::Vec3 p = transform().Position();
    out["x"] = p.x;
    engine::DumpFields(out, *this, VX_FIELDS(PlayerController, offsetX, isMouse, sizeXBg, coinBuy));
}

/*
 * Turns the session's fire rate and damage levels into a cadence, a volley size and a damage, and
 * fires pooled bullets with them. Start derives these values once; a later change of level reaches
 * the gun only through another GetParamBullet call. While isFiring is set, Update fires whenever
 * the delay has passed, and each volley draws its own size, then a damage for each bullet.
 */
#include "game/field/Gun.h"

#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Fields.h"
#include "engine/time/Time.h"
#include "game/core/PrefKeys.h"
#include "game/field/Bullet.h"
#include "game/field/ObjectPools.h"
#include "game/field/PlayerController.h"
#include "game/session/GameManager.h"

namespace {
constexpr int VOLLEY_RATE = 20;  // above this fire rate, bullets come in volleys
constexpr float VOLLEY_DELAY = 0.1f;
}  // namespace

// S must be above 0, since it divides here; GetParamBullet sees to that.
GunParams Gun::ComputeParams(int S, int D) {
    GunParams p;
    if (S <= VOLLEY_RATE) {
        p.delayFiring = 1.0f / static_cast<float>(S);
        p.numberBulletDefault = 1;
        p.percenNumberBulletNext = 0;
    } else {
        p.delayFiring = VOLLEY_DELAY;
        // The whole part is the sure volley size and the remainder a chance of one more: S = 50
        // gives 2 bullets and a 0.5 chance of a third.
        p.numberBulletDefault = S / VOLLEY_RATE;
        p.percenNumberBulletNext = static_cast<float>(S) / static_cast<float>(VOLLEY_RATE) -
                                   static_cast<float>(p.numberBulletDefault);
    }
    // D = 250 gives 2 damage and a 50 percent chance of 3.
    p.percentDamage = D % 100;
    p.damageDefault = D / 100;
    return p;
}

// Neighbouring bullets end up 0.2 apart, centred on the muzzle: odd counts put one in the middle,
// even counts straddle it.
int Gun::Shifts(int count, float out[5]) {
    switch (count) {
        case 1:
            out[0] = 0;
            return 1;
        case 2:
            out[0] = 0.1f;
            out[1] = -0.1f;
            return 2;
        case 3:
            out[0] = 0;
            out[1] = 0.2f;
            out[2] = -0.2f;
            return 3;
        case 4:
            out[0] = 0.1f;
            out[1] = -0.1f;
            out[2] = 0.3f;
            out[3] = -0.3f;
            return 4;
        // Caps the volley at the array's five slots, even when the draw adds a sixth bullet.
        default:
            out[0] = 0;
            out[1] = 0.2f;
            out[2] = -0.2f;
            out[3] = 0.4f;
            out[4] = -0.4f;
            return 5;
    }
}

void Gun::GetParamBullet() {
    auto* gm = GameManager::Instance();
    int S = gm ? gm->paramSpeed : PrefKeys::ParamSpeed.def;
    int D = gm ? gm->paramDamage : PrefKeys::ParamDamage.def;
    // Fire rates below 1 would divide by zero; the store never holds one, but a hand-edited
    // one must not stop the game.
    GunParams p = ComputeParams(S > 0 ? S : 1, D);
    delayFiring = p.delayFiring;
    numberBulletDefault = p.numberBulletDefault;
    percenNumberBulletNext = p.percenNumberBulletNext;
    percentDamage = p.percentDamage;
    damageDefault = p.damageDefault;
}

void Gun::Start() {
    GetParamBullet();
}

void Gun::Update() {
    if (isFiring && engine::Time::TimeSinceLevelLoad() - timeCurrent > delayFiring) Firing();
}

void Gun::GetNumberBullet() {
    // The upper bound is exclusive, so r is 1 to 100; a chance of 0 never adds a bullet.
    int r = engine::Random::Range(1, 101);
    numberBullet = static_cast<float>(r) > percenNumberBulletNext * 100.0f
                       ? numberBulletDefault
                       : numberBulletDefault + 1;
}

void Gun::Firing() {
    GetNumberBullet();
    float shifts[5];
    int n = Shifts(numberBullet, shifts);
    for (int i = 0; i < n; ++i) GetGeneratorBullet({shifts[i], 0, 0});
    // Waits from now, so time lost to a slow frame is not made up with extra volleys.
    timeCurrent = engine::Time::TimeSinceLevelLoad();
}

void Gun::GetGeneratorBullet(engine::Vec3 PointChangeX) {
    engine::GameObject& obj =
        ObjectPools::Instance()->GetPooledObject(PoolIndex::BULLET, transform().Position(), 0);
    auto* bullet = obj.GetComponent<Bullet>();
    if (!bullet) return;
    if (auto* car = PlayerController::Instance(); car && bullet->spriteRenderer())
        bullet->spriteRenderer()->sprite = car->spriteBullet;
    bullet->pointChangeX = PointChangeX;
    // Must follow the shift above, which it reads with the bullet's position to fix the drift
    // range.
    bullet->GetPositionChange();
    int r = engine::Random::Range(1, 101);
    bullet->damage = r > percentDamage ? damageDefault : damageDefault + 1;
}

void Gun::DumpState(nlohmann::json& out) const {
    engine::DumpFields(out, *this,
                       VX_FIELDS(Gun, isFiring, delayFiring, numberBullet, numberBulletDefault,
                                 percenNumberBulletNext, percentDamage, damageDefault));
}

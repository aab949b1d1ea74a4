#include "game/field/PoolNeeds.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics/Collider2D.h"
#include "engine/time/Time.h"
#include "game/field/Bullet.h"
#include "game/field/DestroyObject.h"
#include "game/field/Gun.h"
#include "game/field/LevelController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/TimeDeactivate.h"

namespace {
// A ball enters at sizes 0 to 3 and each burst below the smallest size splits it in two: a
// family holds at most 2^3 balls. While a ball splits, it is still in use when its two halves
// are taken: one copy more, for one family at a time.
constexpr int BALLS_PER_FAMILY = 8;
constexpr int SPLIT_OVERLAP = 1;
// A ball and all its halves: 1 + 2 + 4 + 8. Small numbers let a family burst whole within a
// burst effect's life.
constexpr int BALLS_PER_FAMILY_LIFE = 15;
// The boundary notices a bullet one step after it touched, and the gun may fire in the frame
// the first volley is retired.
constexpr int EXTRA_VOLLEYS = 2;
constexpr int HELD_KICK_STEPS = 2;  // see ItemController::OnCollisionStay2D
}  // namespace

std::array<int, PoolIndex::COUNT> PoolNeeds(const LevelDemand& d) {
    std::array<int, PoolIndex::COUNT> need{};
    int volleys = static_cast<int>(std::floor(d.flightSeconds / std::max(d.delayFiring, 1e-3f)));
    int bullets = std::max(d.volley, 1) * (volleys + EXTRA_VOLLEYS);
    int smallest = BALLS_PER_FAMILY * std::max(d.families, 1);
    int balls = smallest + SPLIT_OVERLAP;
    need[PoolIndex::BULLET] = bullets;
    if (d.ballPool >= PoolIndex::BALL_FIRST && d.ballPool <= PoolIndex::BALL_LAST)
        need[static_cast<size_t>(d.ballPool)] = balls;
    // Every hit retires its bullet: no more hits land within an effect's life than bullets fly.
    need[PoolIndex::HIT_EFFECT] = bullets;
    // A ball bounces once within that effect's short life; one held against the ground is
    // kicked every other step.
    int held = static_cast<int>(std::ceil(d.bounceSeconds / (HELD_KICK_STEPS * d.fixedStep)));
    need[PoolIndex::BOUNCE_EFFECT] = balls + held;
    // The families in play may burst whole, and the spawner may send one more meanwhile.
    need[PoolIndex::BURST_EFFECT] = BALLS_PER_FAMILY_LIFE * (std::max(d.families, 1) + 1);
    // A coin comes from a smallest ball; its label from picking the coin up.
    need[PoolIndex::COIN] = smallest;
    need[PoolIndex::COIN_LABEL] = smallest;
    return need;
}

LevelDemand CurrentLevelDemand(engine::World& world) {
    LevelDemand d;
    auto* gun = Gun::Instance();
    if (gun) {
        d.delayFiring = gun->delayFiring;
        // A volley has one bullet more at the drawn chance, five at most (see Gun::Shifts).
        float shifts[5];
        d.volley =
            Gun::Shifts(gun->numberBulletDefault + (gun->percenNumberBulletNext > 0), shifts);
    }
    auto* pools = ObjectPools::Instance();
    float speed = 0;
    if (pools && !pools->listPool.empty() && !pools->listPool[PoolIndex::BULLET].empty())
        if (auto* b = pools->listPool[PoolIndex::BULLET].front()->GetComponent<Bullet>())
            speed = b->speed;
    auto* bound = world.FindComponent<DestroyObject>();
    auto* box = bound ? bound->gameObject().GetComponent<engine::BoxCollider2D>() : nullptr;
    if (gun && box && speed > 0) {
        float bottom = bound->transform().Position().y - box->size().y / 2;
        d.flightSeconds = std::max(bottom - gun->transform().Position().y, 0.0f) / speed;
    }
    if (auto* level = LevelController::Instance()) d.families = level->NumberItemDisplayMax();
    if (auto* gen = ObjectGenerator::Instance()) d.ballPool = gen->indexItemPool;
    if (pools && pools->listPool.size() > PoolIndex::BOUNCE_EFFECT &&
        !pools->listPool[PoolIndex::BOUNCE_EFFECT].empty())
        if (auto* t =
                pools->listPool[PoolIndex::BOUNCE_EFFECT].front()->GetComponent<TimeDeactivate>())
            d.bounceSeconds = t->timeDefaulDeactivate;
    d.fixedStep = engine::Time::FixedDeltaTime();
    return d;
}

void SizePoolsForLevel() {
    auto* pools = ObjectPools::Instance();
    if (!pools) return;
    std::array<int, PoolIndex::COUNT> need =
        PoolNeeds(CurrentLevelDemand(pools->gameObject().world()));
    for (int i = 0; i < PoolIndex::COUNT; ++i) pools->Reserve(i, need[static_cast<size_t>(i)]);
}

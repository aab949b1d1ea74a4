/*
 * Reads the scene into a FieldView and then has every ball's flight predicted from it. Observe
 * takes the car first, because the escape time needs its half width, and predicts last, because
 * the flights rest on the ground, the walls and the balls. The ground box and a bullet are kept in
 * the view between looks, so the world is scanned only when there is none to reuse. SeeCoins
 * appends to the list that Observe empties, so it belongs after Observe, once a look.
 */
#include "app/autopilot/Observe.h"

#include <cmath>

#include "app/autopilot/Predict.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/World.h"
#include "game/field/Coin.h"
#include "game/field/Gun.h"
#include "game/field/ItemController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/ObjectPools.h"
#include "game/field/PlayerController.h"

namespace app::autopilot {
namespace {

using engine::Vec2;

// The top of the first active box tagged as the ground, as a scan of every box finds it. The
// box found is kept: boxes made later come after it, so it stays the first while it is active.
float GroundTop(engine::World& world, FieldView& f) {
    auto* kept = f.ground.Get();
    // The kept box is checked again at each look: once it is inactive or has lost the tag, a new
    // scan may settle on another.
    if (!kept || !kept->gameObject().activeInHierarchy() ||
        !kept->gameObject().CompareTag("BackGround")) {
        kept = nullptr;
        f.ground = nullptr;
        f.boxScratch.clear();
        world.FindComponents(f.boxScratch);
        for (auto* b : f.boxScratch)
            if (b->gameObject().CompareTag("BackGround")) {
                kept = b;
                f.ground = b;
                break;
            }
    }
    if (!kept) return -4.2f;
    return kept->transform().Position().y + kept->offset().y + kept->size().y * 0.5f;
}

// The speed of the first bullet made (pooled bullets are never destroyed, so it stays first).
float BulletSpeed(engine::World& world, FieldView& f) {
    if (!f.bullet) {
        f.bulletScratch.clear();
        world.FindComponents(f.bulletScratch, true);
        // With no bullet made yet nothing is kept, so the next look scans again.
        if (f.bulletScratch.empty()) return 12;
        f.bullet = f.bulletScratch.front();
    }
    return f.bullet->speed;
}

// The x of the wall's inner face; `side` is -1 for the left wall and 1 for the right. A box 1 wide
// centred at 3.5 gives 3.5 - 0.5 = 3 on the right, and at -3.5 gives -3 on the left.
float WallFace(const engine::Ref<engine::GameObject>& wall, float fallback, float side) {
    auto* w = wall.Get();
    if (!w) return fallback;
    auto* box = w->GetComponent<engine::BoxCollider2D>();
    float half = box ? box->size().x * 0.5f : 0;
    return w->transform().Position().x - side * half;
}

void SeeCar(const PlayerController& car, FieldView& f) {
    engine::Vec3 c = car.transform().Position();
    f.carX = c.x;
    f.carY = c.y;
    // The reach is symmetric about x = 0: a sizeXBg of 3 with a margin of 0.3 gives -2.7 to 2.7.
    f.xMin = car.edgeMargin - car.sizeXBg;
    f.xMax = car.sizeXBg - car.edgeMargin;
    f.halfW = 0.55f;
    if (auto* box = car.gameObject().GetComponent<engine::BoxCollider2D>()) {
        f.halfW = box->size().x * 0.5f;
        f.boxLo = c.y + box->offset().y - box->size().y * 0.5f;
        f.boxHi = c.y + box->offset().y + box->size().y * 0.5f;
    } else {
        f.boxLo = c.y - 0.35f;
        f.boxHi = c.y + 0.35f;
    }
    f.muzzleY = car.Gun ? car.Gun->transform().Position().y : f.boxHi;
    f.muzzleDX = car.Gun ? car.Gun->transform().Position().x - c.x : 0;
}

void SeeBall(const ItemController& it, float gravity, BallView& b) {
    engine::Vec3 p = it.transform().Position();
    b.p = {p.x, p.y};
    b.v = it.body() ? it.body()->velocity() : Vec2{};
    // A mirrored ball has a negative x scale, which would otherwise make its radius negative.
    float scale = std::abs(it.transform().LocalScale().x);
    b.r = (it.circle() ? it.circle()->radius() : 0.5f) * scale;
    b.mag = it.mag;
    b.speedBound = it.speedBound;
    // The default scale is taken even while the ball is entering, since Predict itself holds back
    // the fall until the drift ends.
    b.gravity = gravity * it.gravityScaleDefault;
    b.entering = it.itemState == ItemState::Start;
    b.family = it.indexItemLevel;
    b.index = it.index;
    b.scale = it.indexScale;
    b.who = &it;
}

}  // namespace

void Observe(const SessionView& session, const PlayerController& car, const AutopilotTuning& t,
             FieldView& f) {
    engine::World& world = session.world();
    SeeCar(car, f);
    f.escape = EscapeSeconds(f, t);
    f.groundY = GroundTop(world, f);
    f.wallL = WallFace(session.LeftWall(), -car.sizeXBg, -1);
    f.wallR = WallFace(session.RightWall(), car.sizeXBg, 1);
    f.bulletSpeed = BulletSpeed(world, f);
    float g = engine::Physics2D::gravity().y;
    f.balls.clear();
    f.watched.clear();
    f.spans.clear();
    f.coins.clear();
    auto* gen = ObjectGenerator::Instance();
    // The lists are already cleared here, so without a generator the decisions see no balls rather
    // than the last look's.
    if (!gen) return;
    for (ItemController* it : gen->listItemDisPlay) {
        if (!it || !it->gameObject().activeInHierarchy()) continue;
        SeeBall(*it, g, f.balls.emplace_back());
    }
    // A look every frame finds a ball a step on; a slower one, its look's worth of steps (and
    // one to spare for a frame's rounding).
    f.lookAhead = static_cast<size_t>(std::max(1, Steps(t.lookSeconds) + 1));
    // Steps sooner than the escape time are watched out to clearanceWanted, later ones only to the
    // margin, so the weighing must be given this same escape time.
    PredictAll(f, Steps(t.horizon), {t.margin, f.escape, t.clearanceWanted});
}

void SeeCoins(engine::World& world, FieldView& f) {
    f.coinScratch.clear();
    auto* pools = ObjectPools::Instance();
    // Without a coin pool the scan below finds the coins instead.
    if (pools && static_cast<size_t>(PoolIndex::COIN) < pools->listPool.size()) {
        for (engine::GameObject* copy : pools->listPool[static_cast<size_t>(PoolIndex::COIN)])
            if (copy && copy->activeInHierarchy() && !copy->IsDestroying())
                if (auto* coin = copy->GetComponent<Coin>()) f.coinScratch.push_back(coin);
    } else {
        world.FindComponents(f.coinScratch);
    }
    for (Coin* coin : f.coinScratch) {
        engine::Vec3 p = coin->transform().Position();
        f.coins.push_back({p.x, p.y});
    }
}

}  // namespace app::autopilot

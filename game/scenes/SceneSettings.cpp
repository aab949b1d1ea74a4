/*
 * Turns the parsed scene files into settings structs and lists the sprite names those files
 * mention. Each read starts from a struct that already holds its defaults and overwrites members
 * in place, so a later read wins over an earlier one; the ball and car readers are built on that
 * layering. ReadPlaySettings also fetches sprites as it reads, while PlaySpriteGroups walks the
 * same JSON and only collects names, for decoding ahead of time. Both must build the same names,
 * or the early decoding would miss.
 */
#include "game/scenes/SceneSettings.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "game/scenes/SceneJson.h"

using SceneJson::Reader;

namespace {

constexpr int BALL_BANDS = 6;  // sprites per ball look, by how much of the number is left
// A bounce factor at or below 1/√2 would not turn a falling ball back up.
const float MIN_MAG = 1.0f / std::sqrt(2.0f);

// Shared by ReadBalls and BallSpriteGroups to keep their names in step: prefix "ball/2" and band 5
// give "ball/2/5".
std::string BallSprite(const std::string& prefix, int band) {
    return prefix + "/" + std::to_string(band);
}

void ReadCamera(const Reader& r, CameraSceneSettings& c) {
    r.ReadFields(c, VX_FIELDS(CameraSceneSettings, position, backgroundColor));
}

void ReadEffect(const Reader& r, EffectSettings& e) {
    r.ReadFields(e, VX_FIELDS(EffectSettings, sprite, color, lifetime, scale, grow, fade));
}

void ReadField(const Reader& r, FieldSettings& f, FieldPlacement& p) {
    r.ReadFields(p, VX_FIELDS(FieldPlacement, groundAboveBackgroundBottom, boundAboveView,
                              carStartX, bannerRoom));
    r.ReadFields(f, VX_FIELDS(FieldSettings, groundWidth, wallHeight, boundWidth));
}

void ReadGenerator(const Reader& r, GeneratorSettings& g) {
    r.ReadFields(g, VX_GENERATOR_FIELDS(GeneratorSettings));
}

void ReadCoin(const Reader& r, CoinSettings& c) {
    std::vector<std::string> names;
    r.Read("spriteCoin", names);
    // An absent key and an empty array both leave `names` empty and so keep the default sprites.
    if (!names.empty()) {
        if (names.size() != 4)
            r.Problem("spriteCoin", "expected four sprites, one per coin-value index");
        c.spriteCoin.clear();
        for (const auto& n : names) c.spriteCoin.push_back(engine::Sprites::Get(n));
    }
    r.ReadFields(c, VX_FIELDS(CoinSettings, timeDeactivateDefault, radius, gravityScale, mass));
}

void ReadPoolSizes(const Reader& r, std::vector<int>& sizes) {
    std::vector<int> v;
    r.Read("poolSizes", v);
    if (v.empty()) return;
    // More than this would only exhaust memory at start (a billion aborted the game).
    constexpr int MAX_POOL_SIZE = 1000;
    // The table is taken whole or not at all: a single -1 or 1001 among good counts rejects the
    // list, since each position stands for a fixed pool.
    bool ok = v.size() == static_cast<size_t>(PoolIndex::COUNT);
    for (int n : v) ok = ok && n >= 0 && n <= MAX_POOL_SIZE;
    if (!ok) {
        r.Problem("poolSizes", "expected " + std::to_string(PoolIndex::COUNT) +
                                   " start counts of 0 to " + std::to_string(MAX_POOL_SIZE) +
                                   "; the default counts are used");
        return;
    }
    sizes = std::move(v);
}

void ReadScaleItems(const Reader& r, std::array<ScaleItem, 4>& items) {
    const nlohmann::json* v = r.Has("scaleItem") ? &r.j.at("scaleItem") : nullptr;
    if (!v) return;
    if (!v->is_array() || v->size() != items.size()) {
        r.Problem("scaleItem", "expected four size classes; the defaults are used");
        return;
    }
    for (size_t k = 0; k < items.size(); ++k) {
        // A copy is filled, so a rejected entry leaves nothing half-read in `items`; keys the
        // entry omits keep the item's present value.
        ScaleItem s = items[k];
        Reader e{(*v)[k], r.where + ".scaleItem[" + std::to_string(k) + "]"};
        e.ReadFields(s, VX_FIELDS(ScaleItem, scale, mag));
        // Both tests are negated so that a NaN fails them too. A mag of 0.7 is refused and 0.71
        // passes; a bad scale also drops a good mag, because the pair is taken together.
        if (!(s.mag > MIN_MAG) || !(s.scale > 0)) {
            e.Problem("mag",
                      "a size class needs scale > 0 and mag above 0.7071; the default is used");
            continue;
        }
        items[k] = s;
    }
}

// Runs on the file's root for the common values, then on each ball's own look, where an absent key
// keeps the common value.
void ReadBallShared(const Reader& r, BallSettings& b) {
    ReadScaleItems(r, b.scaleItem);
    r.ReadFields(
        b, VX_FIELDS(BallSettings, speedBound, gravityScale, mass, radius, textSize, textColor));
    r.Read("flash", b.flashSprite);
}

void ReadBalls(const Reader& r, std::array<BallSettings, 5>& balls) {
    // Ball 0's defaults are the base for all five balls; only name and tint come back from each
    // ball's own defaults. The copy is made before the loop overwrites balls[0].
    BallSettings shared = balls[0];
    ReadBallShared(r, shared);
    const nlohmann::json* looks = r.Has("looks") ? &r.j.at("looks") : nullptr;
    // A wrong count is logged, but the looks that exist still apply: with three looks, balls 3 and
    // 4 get the common values only.
    if (looks && (!looks->is_array() || looks->size() != balls.size()))
        r.Problem("looks", "expected five ball looks (pools 5 to 9)");
    for (size_t i = 0; i < balls.size(); ++i) {
        BallSettings b = shared;
        b.name = balls[i].name;
        b.tint = balls[i].tint;
        if (looks && looks->is_array() && i < looks->size()) {
            Reader look{(*looks)[i], r.where + ".looks[" + std::to_string(i) + "]"};
            look.ReadFields(b, VX_FIELDS(BallSettings, name));
            ReadBallShared(look, b);
            std::string prefix;
            look.Read("sprites", prefix);
            if (!prefix.empty()) {
                // The inherited sprites go first, so that a sprite's position in the list equals
                // its band, 0 to 5.
                b.spriteItem.clear();
                for (int k = 0; k < BALL_BANDS; ++k)
                    b.spriteItem.push_back(engine::Sprites::Get(BallSprite(prefix, k)));
                b.tint = engine::Color::White();  // the art carries the colours
            }
            // Read after the sprites so that a look's own tint wins over the white set above.
            look.ReadFields(b, VX_FIELDS(BallSettings, tint));
        }
        balls[i] = std::move(b);
    }
}

// Returns a pointer into `rigs`, which must outlive its use, or null when there is no list or no
// match. The first of several rigs with the same id wins.
const nlohmann::json* FindRig(const nlohmann::json& rigs, int id) {
    const auto it = rigs.find("cars");
    if (it == rigs.end() || !it->is_array()) return nullptr;
    for (const auto& r : *it)
        if (r.is_object() && r.value("id", -1) == id) return &r;
    return nullptr;
}

void ApplyRig(const Reader& rig, CarEntry& e) {
    // These hold what applies when the rig omits a key. The muzzle does not start from
    // e.car.muzzle, because that one is measured from the car and this one from the turret.
    engine::Vec2 turret = e.car.turret, muzzle{0, 0.49f}, wheel{e.car.wheelX, e.car.wheelY};
    rig.Read("turret", turret);
    rig.Read("muzzle", muzzle);
    rig.Read("wheelFront", wheel);
    rig.ReadFields(e, VX_FIELDS(CarEntry, bodyAboveGround));
    // With turret (0.1, 0.2) and muzzle (0, 0.49) the stored muzzle becomes (0.1, 0.69).
    e.car.turret = turret;
    // The rig gives the barrel tip from the turret's pivot; the gun sits on the car.
    e.car.muzzle = turret + muzzle;
    // Only the distance from the middle is kept: a front wheel at x -0.3 or 0.3 gives 0.3.
    e.car.wheelX = std::fabs(wheel.x);
    e.car.wheelY = wheel.y;
}

// Builds a car in layers, weakest first: struct defaults, names made from "parts", the rig, then
// the car's own keys. Applying the rig last would overwrite offsets the car sets for itself.
CarEntry ReadCar(const Reader& r, const nlohmann::json& rigs, size_t index) {
    CarEntry e;
    e.car.name = "Car" + std::to_string(index + 1);
    r.ReadFields(e.car, VX_FIELDS(CarSettings, name));
    std::string parts;
    r.Read("parts", parts);
    if (!parts.empty()) {
        e.car.bodySprite = engine::Sprites::Get(parts + "/body");
        e.car.turretSprite = engine::Sprites::Get(parts + "/turret");
        e.car.wheelSprite = engine::Sprites::Get(parts + "/wheel");
        e.car.spriteBullet = engine::Sprites::Get(parts + "/bullet");
        e.preview = parts + "/preview";
    }
    r.ReadFields(e, VX_FIELDS(CarEntry, preview));
    // The place in the list is the rig id unless "rig" says otherwise, so reordering cars without
    // that key also changes their rigs.
    int rigId = static_cast<int>(index);
    r.Read("rig", rigId);
    // An unknown id is logged only when `rigs` has a "cars" member; otherwise the template's
    // offsets stay without a line for each car.
    if (const nlohmann::json* rig = FindRig(rigs, rigId))
        ApplyRig({*rig, "sprites/rigs.json: car " + std::to_string(rigId)}, e);
    else if (rigs.contains("cars"))
        r.Problem("rig", "no rig with id " + std::to_string(rigId) +
                             "; the template's part offsets are used");
    // A muzzle given here is taken as it stands, from the car's origin, and a turret given here
    // does not move the muzzle the rig worked out.
    r.ReadFields(e.car, VX_FIELDS(CarSettings, coinBuy, tint, colliderSize, colliderOffset, turret,
                                  muzzle, wheelX, wheelY));
    r.ReadFields(e, VX_FIELDS(CarEntry, bodyAboveGround));
    if (e.car.coinBuy < 0) {
        r.Problem("coinBuy", "a price below 0; 0 is used");
        e.car.coinBuy = 0;
    }
    return e;
}

void ReadRewards(const Reader& r, RewardSettings& s) {
    // The replacement values 10, 5 and 6 below repeat the defaults of RewardSettings, in the code
    // and in the log text, so they have to change together.
    r.ReadFields(s,
                 VX_FIELDS(RewardSettings, numberCoinHopQua, numberCoinBaseVideo, imageCoinSpeed));
    // A burst of no coins, or icons that never arrive, would take the reward away.
    if (s.numberCoinHopQua < 1) {
        r.Problem("numberCoinHopQua", "below 1; 10 is used");
        s.numberCoinHopQua = 10;
    }
    if (s.numberCoinBaseVideo < 1) {
        r.Problem("numberCoinBaseVideo", "below 1; 5 is used");
        s.numberCoinBaseVideo = 5;
    }
    if (!(s.imageCoinSpeed > 0)) {
        r.Problem("imageCoinSpeed", "not above 0; 6 is used");
        s.imageCoinSpeed = 6;
    }
}

void ReadCars(const Reader& r, const nlohmann::json& rigs, std::vector<CarEntry>& cars,
              bool reported) {
    const nlohmann::json* list = r.Has("cars") ? &r.j.at("cars") : nullptr;
    if (list && list->is_array())
        for (size_t i = 0; i < list->size(); ++i)
            cars.push_back(
                ReadCar({(*list)[i], r.where + ".cars[" + std::to_string(i) + "]"}, rigs, i));
    else if (list)
        r.Problem("cars", "expected an array of cars");
    // Reached for an absent, wrong-kind or empty list alike. `reported` only silences the log
    // line; the default car is added either way.
    if (cars.empty()) {
        // The session needs a car to place: the first car's parts keep the game playable.
        if (!reported) engine::Log(r.where + ": no cars; one default car is used");
        // The nested braces make a JSON object with one member, not an array. Reader only refers
        // to it, so it has to live through the call.
        const nlohmann::json plain = {{"parts", "car/0"}};
        cars.push_back(ReadCar({plain, r.where + ": default car"}, rigs, 0));
    }
}

}  // namespace

LoadingSceneSettings ReadLoadingSettings(const nlohmann::json& loading) {
    LoadingSceneSettings s;
    Reader r{loading, "scene/loading.json"};
    ReadCamera(r.Child("camera"), s.camera);
    r.ReadFields(s, VX_FIELDS(LoadingSceneSettings, backgrounds, backgroundDepth, loadingImage,
                              loadingText));
    if (s.backgrounds.empty()) {
        r.Problem("backgrounds", "the background needs at least one picture; bg/0 is used");
        s.backgrounds = {"bg/0"};
    }
    return s;
}

PlaySceneSettings ReadPlaySettings(const nlohmann::json& play, const nlohmann::json& cars,
                                   const nlohmann::json& balls, const nlohmann::json& rigs,
                                   bool carsReported) {
    PlaySceneSettings s;
    Reader r{play, "scene/play.json"};
    // A section missing from the file reads as an empty object and keeps its defaults. The
    // sections fill separate parts of `s`, so none depends on an earlier one.
    ReadCamera(r.Child("camera"), s.camera);
    ReadField(r.Child("field"), s.field, s.placement);
    ReadGenerator(r.Child("generator"), s.generator);
    r.Child("bullet").ReadFields(s.pools.bullet, VX_FIELDS(BulletSettings, sprite, speed, radius));
    ReadCoin(r.Child("coin"), s.pools.coin);
    r.Child("coinLabel")
        .ReadFields(s.pools.coinLabel, VX_FIELDS(CoinLabelSettings, lifetime, textSize, color));
    Reader fx = r.Child("effects");
    ReadEffect(fx.Child("bounceEffect"), s.pools.bounceEffect);
    ReadEffect(fx.Child("burstEffect"), s.pools.burstEffect);
    ReadEffect(fx.Child("hitEffect"), s.pools.hitEffect);
    ReadEffect(fx.Child("bestScoreEffect"), s.pools.bestScoreEffect);
    ReadPoolSizes(r, s.poolSizes);
    r.ReadFields(s, VX_FIELDS(PlaySceneSettings, timeDelayGameOverDefault));
    ReadRewards(r.Child("rewards"), s.rewards);
    ReadBalls({balls, "scene/balls.json"}, s.pools.balls);
    ReadCars({cars, "scene/cars.json"}, rigs, s.cars, carsReported);
    return s;
}

namespace {

// The text under `key`, or "" when there is none.
std::string TextAt(const nlohmann::json& j, const char* key) {
    // A value that is not text is passed over without a log line, as the Reader reports it when
    // the settings are read.
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// One group per ball look: its bands' sprites.
void BallSpriteGroups(const nlohmann::json& balls, std::vector<std::vector<std::string>>& groups) {
    auto it = balls.find("looks");
    if (it == balls.end() || !it->is_array()) return;
    for (const auto& look : *it) {
        std::string prefix = look.is_object() ? TextAt(look, "sprites") : "";
        if (prefix.empty()) continue;
        std::vector<std::string> g;
        g.reserve(BALL_BANDS);
        for (int k = 0; k < BALL_BANDS; ++k) g.push_back(BallSprite(prefix, k));
        groups.push_back(std::move(g));
    }
}

// One group per car: its parts' sprites.
void CarSpriteGroups(const nlohmann::json& cars, std::vector<std::vector<std::string>>& groups) {
    auto it = cars.find("cars");
    if (it == cars.end() || !it->is_array()) return;
    for (const auto& car : *it) {
        std::string parts = car.is_object() ? TextAt(car, "parts") : "";
        // The names have to match those ReadCar builds from "parts"; the last is its default card
        // picture.
        if (!parts.empty())
            groups.push_back({parts + "/body", parts + "/turret", parts + "/wheel",
                              parts + "/bullet", parts + "/preview"});
    }
}

// The rest: the balls' flash, the coin's frames and the effects' sprites.
std::vector<std::string> OtherSprites(const nlohmann::json& play, const nlohmann::json& balls) {
    std::vector<std::string> misc;
    if (std::string flash = TextAt(balls, "flash"); !flash.empty()) misc.push_back(flash);
    if (auto c = play.find("coin"); c != play.end() && c->is_object())
        if (auto sc = c->find("spriteCoin"); sc != c->end() && sc->is_array())
            for (const auto& n : *sc)
                if (n.is_string()) misc.push_back(n.get<std::string>());
    // Any object under "effects" with a sprite counts, whatever its key, so a new effect needs no
    // change here.
    if (auto fx = play.find("effects"); fx != play.end() && fx->is_object())
        for (const auto& [key, e] : fx->items())
            if (e.is_object() && !TextAt(e, "sprite").empty()) misc.push_back(TextAt(e, "sprite"));
    return misc;
}

}  // namespace

std::vector<std::vector<std::string>> PlaySpriteGroups(const nlohmann::json& play,
                                                       const nlohmann::json& cars,
                                                       const nlohmann::json& balls) {
    // Five looks and three cars, all with prefixes, give eight groups, and the remaining sprites
    // form a ninth. That last one is added only when it has names, so no group is empty.
    std::vector<std::vector<std::string>> groups;
    BallSpriteGroups(balls, groups);
    CarSpriteGroups(cars, groups);
    std::vector<std::string> misc = OtherSprites(play, balls);
    if (!misc.empty()) groups.push_back(std::move(misc));
    return groups;
}

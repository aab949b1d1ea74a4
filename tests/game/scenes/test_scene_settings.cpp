/*
 * Checks how ReadPlaySettings and ReadLoadingSettings turn parsed JSON into scene settings,
 * without opening a file. The tests feed JSON values through Read while an engine::LogCapture
 * collects the log, then compare the result with a default-constructed settings object and look
 * for the expected log line. Together they cover absent values, good values, values of the wrong
 * kind, and values of the right kind but out of range. The capture has to exist before the reader
 * runs, since the reports are made during reading.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/scenes/SceneSettings.h"
#include "tests/support/CaseNames.h"

namespace {

using nlohmann::json;

// Files that a test doesn't care about default to empty objects, so a call names only what it
// examines. The order is play, cars, balls, rigs, and since the four share one type, swapped
// arguments still compile.
PlaySceneSettings Read(const json& play, const json& cars = json::object(),
                       const json& balls = json::object(), const json& rigs = json::object()) {
    return ReadPlaySettings(play, cars, balls, rigs);
}

TEST(SceneSettings, EmptyFilesKeepEveryDefault) {
    engine::LogCapture log;
    PlaySceneSettings s = Read(json::object());
    // The expected values come from a default-constructed object rather than literals, so changing
    // a default doesn't break this test.
    PlaySceneSettings d;
    EXPECT_FLOAT_EQ(s.generator.delayGenerator, d.generator.delayGenerator);
    EXPECT_FLOAT_EQ(s.pools.coin.timeDeactivateDefault, d.pools.coin.timeDeactivateDefault);
    EXPECT_TRUE(s.poolSizes.empty());
    ASSERT_EQ(s.cars.size(), 1u) << "the session always gets a car to place";
    EXPECT_TRUE(log.Contains("no cars"));
}

TEST(SceneSettings, ValuesReplaceDefaultsAndRigsPlaceTheCarParts) {
    engine::LogCapture log;  // car "A" names no rig of the file
    // The pool table has 13 counts, and the 0 at index 11 is deliberate: zero is an accepted start
    // count, unlike the -1 tried further down.
    json play = {{"generator", {{"delayGenerator", 1.25}}},
                 {"coin", {{"timeDeactivateDefault", 6}}},
                 {"poolSizes", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1}}},
         cars = {{"cars",
                  {{{"name", "A"}, {"coinBuy", 0}},
                   {{"name", "B"}, {"coinBuy", 250.5}, {"rig", 7}}}}},
         balls = {{"speedBound", 11},
                  {"scaleItem",
                   {{{"scale", 2}, {"mag", 0.99}},
                    {{"scale", 1.5}, {"mag", 0.97}},
                    {{"scale", 1}, {"mag", 0.95}},
                    {{"scale", 0.5}, {"mag", 0.8}}}}},
         rigs = {{"cars",
                  {{{"id", 7},
                    {"turret", {-0.1, 0.02}},
                    {"muzzle", {0, 0.5}},
                    {"wheelFront", {0.35, -0.22}},
                    {"bodyAboveGround", 0.45}}}}};
    PlaySceneSettings s = Read(play, cars, balls, rigs);
    EXPECT_FLOAT_EQ(s.generator.delayGenerator, 1.25f);
    EXPECT_FLOAT_EQ(s.pools.coin.timeDeactivateDefault, 6);
    EXPECT_EQ(s.poolSizes, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1}));
    // ASSERT rather than EXPECT, because the lines below index cars[1] and would read past the end
    // if a car were dropped.
    ASSERT_EQ(s.cars.size(), 2u);
    EXPECT_EQ(s.cars[1].car.name, "B");
    EXPECT_FLOAT_EQ(s.cars[1].car.coinBuy, 250.5f);
    EXPECT_FLOAT_EQ(s.cars[1].car.muzzle.x,
                    -0.1f);  // the barrel tip is the turret's pivot plus the muzzle
    // Pivot 0.02 plus muzzle 0.5 gives 0.52; for x, -0.1 plus 0 leaves -0.1.
    EXPECT_FLOAT_EQ(s.cars[1].car.muzzle.y, 0.52f);
    EXPECT_FLOAT_EQ(s.cars[1].car.wheelX, 0.35f);
    EXPECT_FLOAT_EQ(s.cars[1].bodyAboveGround, 0.45f);
    // Car "A" has no "rig" key, so it is looked up under id 0, while the file holds only id 7. The
    // fault is logged, yet the car stays in the list.
    EXPECT_TRUE(log.Contains("cars[0]: rig: no rig with id 0"));
    // The balls file gives speedBound and scaleItem once at its top level, and each ball must end
    // up with the same values.
    for (const auto& ball : s.pools.balls) {
        EXPECT_FLOAT_EQ(ball.speedBound, 11);
        EXPECT_FLOAT_EQ(ball.scaleItem[0].scale, 2);
        EXPECT_FLOAT_EQ(ball.scaleItem[3].mag, 0.8f);
    }
}

// Every key the readers take from a file, each given a value of no kind it accepts: each one is
// named in its own line and keeps its default, so no key is missing from its object's list.
TEST(SceneSettings, EveryKeyOfTheFilesIsReadAndCheckedByName) {
    struct Object {
        const char* path;  // json pointer of the object in its file
        std::vector<const char*> keys;
    };
    const std::vector<Object> play = {
        {"/camera", {"position", "backgroundColor"}},
        {"/field",
         {"groundAboveBackgroundBottom", "boundAboveView", "carStartX", "bannerRoom", "groundWidth",
          "wallHeight", "boundWidth"}},
        {"/generator", {"delayGenerator", "pointX1", "pointX2", "pointYmin", "pointYmax"}},
        {"/bullet", {"sprite", "speed", "radius"}},
        {"/coin", {"timeDeactivateDefault", "radius", "gravityScale", "mass"}},
        {"/coinLabel", {"lifetime", "textSize", "color"}},
        {"/effects/hitEffect", {"sprite", "color", "lifetime", "scale", "grow", "fade"}},
        {"", {"timeDelayGameOverDefault"}},
        {"/rewards", {"numberCoinHopQua", "numberCoinBaseVideo", "imageCoinSpeed"}}};
    const std::vector<Object> balls = {
        {"", {"speedBound", "gravityScale", "mass", "radius", "textSize", "textColor"}},
        {"/looks/0", {"name", "tint"}}};
    // Both the car entry and its rig can carry bodyAboveGround, so that key is checked here and
    // again in the rigs file passed below.
    const std::vector<Object> cars = {
        {"/cars/0",
         {"name", "preview", "coinBuy", "tint", "colliderSize", "colliderOffset", "turret",
          "muzzle", "wheelX", "wheelY", "bodyAboveGround"}}};
    const std::vector<Object> loading = {
        {"/camera", {"position", "backgroundColor"}},
        {"", {"backgrounds", "backgroundDepth", "loadingImage", "loadingText"}}};
    // Writes an empty object at each key's pointer, creating missing parents on the way: "/camera"
    // and "position" become "/camera/position", and an empty path puts the key at the top level.
    // Under a missing parent a numeric part creates an array, so "/cars/0" becomes the first
    // element of a list. The base argument supplies arrays that must already have a certain
    // length.
    auto fill = [](const std::vector<Object>& objects, json base = json::object()) {
        for (const Object& o : objects)
            for (const char* key : o.keys)
                base[json::json_pointer(std::string(o.path) + "/" + key)] = json::object();
        return base;
    };
    json looks = json::array();
    for (int i = 0; i < 5; ++i) looks.push_back(json::object());
    // Four entries, because a table of another length is refused as a whole. Only the first has
    // wrong kinds; the others hold usable mags, so the reports concern entry 0.
    json scale = {{{"scale", json::object()}, {"mag", json::object()}},
                  {{"mag", 0.96}},
                  {{"mag", 0.93}},
                  {{"mag", 0.9}}};

    engine::LogCapture log;
    // The rig has id 0 because the car built by fill names no rig and is therefore matched with id
    // 0.
    PlaySceneSettings s =
        Read(fill(play), fill(cars), fill(balls, {{"looks", looks}, {"scaleItem", scale}}),
             {{"cars", {{{"id", 0}, {"bodyAboveGround", json::object()}}}}});
    LoadingSceneSettings l = ReadLoadingSettings(fill(loading));
    // Rebuilds the expected log prefix from the pointer: "/effects/hitEffect" in scene/play.json
    // becomes "scene/play.json.effects.hitEffect", followed by the key. This suits objects reached
    // by names only.
    auto expectNamed = [&](const char* file, const std::vector<Object>& objects) {
        for (const Object& o : objects) {
            std::string where = file;
            for (char c : std::string(o.path)) where += c == '/' ? '.' : c;
            for (const char* key : o.keys) {
                std::string line = where + ": " + key + ": expected";
                EXPECT_TRUE(log.Contains(line)) << line << "\n" << log.Text();
            }
        }
    };
    expectNamed("scene/play.json", play);
    expectNamed("scene/loading.json", loading);
    // Array elements are logged with brackets, as in looks[0], which expectNamed doesn't produce,
    // so these lines are spelled out.
    EXPECT_TRUE(log.Contains("scene/balls.json: speedBound: expected")) << log.Text();
    EXPECT_TRUE(log.Contains("scene/balls.json.looks[0]: tint: expected")) << log.Text();
    EXPECT_TRUE(log.Contains("scene/balls.json.scaleItem[0]: scale: expected")) << log.Text();
    EXPECT_TRUE(log.Contains("scene/balls.json.scaleItem[0]: mag: expected")) << log.Text();
    EXPECT_TRUE(log.Contains("scene/cars.json.cars[0]: wheelY: expected")) << log.Text();
    EXPECT_TRUE(log.Contains("sprites/rigs.json: car 0: bodyAboveGround: expected")) << log.Text();

    // Logging alone is not enough: the refused value must also leave the default in place, sampled
    // here across several parts of the settings.
    PlaySceneSettings d;
    EXPECT_FLOAT_EQ(s.placement.bannerRoom, d.placement.bannerRoom);
    EXPECT_FLOAT_EQ(s.pools.coinLabel.lifetime, d.pools.coinLabel.lifetime);
    EXPECT_FLOAT_EQ(s.rewards.imageCoinSpeed, d.rewards.imageCoinSpeed);
    EXPECT_FLOAT_EQ(s.pools.balls[0].scaleItem[0].mag, d.pools.balls[0].scaleItem[0].mag);
    EXPECT_EQ(l.loadingText, LoadingSceneSettings().loadingText);
}

// One faulty input: the three files handed to Read and a piece of the log line it must cause.
// PrintTo is found by GoogleTest through argument-dependent lookup, so a failure shows the case's
// name instead of a dump of its JSON.
struct BadCase {
    const char* name;
    json play, cars, balls;
    const char* logged;
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

class SceneSettingsRefuses : public ::testing::TestWithParam<BadCase> {};

// Values that would break the game are reported and replaced by the defaults; the rest of the
// file still applies.
TEST_P(SceneSettingsRefuses, BadValuesKeepTheDefault) {
    const BadCase& c = GetParam();
    engine::LogCapture log;
    PlaySceneSettings s = Read(c.play, c.cars, c.balls);
    PlaySceneSettings d;
    EXPECT_TRUE(log.Contains(c.logged)) << c.name << ": " << log.Text();
    // A refused pool table is dropped whole: {1, 2, 3} must not survive as three counts. Cases
    // without a table expect the same empty result.
    EXPECT_TRUE(s.poolSizes.empty()) << c.name;
    // The reader demands a mag above 0.7071, and 0.7072 sits just over it. In the first case entry
    // 0 asks for 0.5, so this passes only if that value was replaced.
    for (size_t k = 0; k < 4; ++k) EXPECT_GT(s.pools.balls[0].scaleItem[k].mag, 0.7072f) << c.name;
    for (const auto& car : s.cars) EXPECT_GE(car.car.coinBuy, 0) << c.name;
    EXPECT_FLOAT_EQ(s.generator.delayGenerator, d.generator.delayGenerator) << c.name;
}

// Each case breaks one rule and keeps the rest valid, so the logged text points at that rule. The
// three mags of 0.9 are fine by themselves, leaving the count as the fault; the -1 and the billion
// stand at index 11 of an otherwise good table of 13.
INSTANTIATE_TEST_SUITE_P(
    Files, SceneSettingsRefuses,
    ::testing::Values(
        BadCase{
            "a bounce factor that cannot turn a ball back",
            json::object(),
            {{"cars", {json::object()}}},
            {{"scaleItem",
              {{{"scale", 1}, {"mag", 0.5}}, {{"mag", 0.96}}, {{"mag", 0.93}}, {{"mag", 0.9}}}}},
            "mag above 0.7071"},
        BadCase{"three size classes",
                json::object(),
                {{"cars", {json::object()}}},
                {{"scaleItem", {{{"mag", 0.9}}, {{"mag", 0.9}}, {{"mag", 0.9}}}}},
                "expected four size classes"},
        BadCase{"a pool table of the wrong length",
                {{"poolSizes", {1, 2, 3}}},
                {{"cars", {json::object()}}},
                json::object(),
                "start counts"},
        BadCase{"a negative pool size",
                {{"poolSizes", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -1, 1}}},
                {{"cars", {json::object()}}},
                json::object(),
                "start counts"},
        // A billion aborted the start with std::bad_alloc.
        BadCase{"a pool of a billion",
                {{"poolSizes", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1000000000, 1}}},
                {{"cars", {json::object()}}},
                json::object(),
                "start counts of 0 to 1000"},
        BadCase{"a negative price",
                json::object(),
                {{"cars", {{{"coinBuy", -5}}}}},
                json::object(),
                "price below 0"},
        BadCase{"a number given as text",
                {{"generator", {{"delayGenerator", "fast"}}}},
                {{"cars", {json::object()}}},
                json::object(),
                "delayGenerator: expected a number"}),
    testsupport::NamedCase());

}  // namespace

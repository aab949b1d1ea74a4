#pragma once
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/render/Color.h"
#include "engine/scene/Math.h"
#include "game/field/Templates.h"

/// The main camera of a scene.
struct CameraSceneSettings {
    engine::Vec3 position{0, 0, -10};
    engine::Color backgroundColor = engine::Color::Bytes(0x3A, 0x3F, 0x78);
};

/// The loading scene ("scene/loading.json").
struct LoadingSceneSettings {
    CameraSceneSettings camera;
    /// The background pictures (BackGround.arrSprite); the first is shown while loading and
    /// gives the size every picture is measured by.
    std::vector<std::string> backgrounds{"bg/0", "bg/1", "bg/2"};
    /// Depth of the background: behind everything of the field.
    float backgroundDepth = 10;
    /// The loading picture.
    std::string loadingImage = "ui/logo";
    /// The text above the bar.
    std::string loadingText = "Loading...";
};

/// Where the field's fixed pieces go, relative to the fitted background and the view.
struct FieldPlacement {
    /// The art's ground line: world units above the background picture's bottom edge at
    /// scale 1 (stretched with the background).
    float groundAboveBackgroundBottom = 1;
    /// The bullet boundary's lower edge above the top of the view, world units.
    float boundAboveView = 1;
    /// x of the car's start point.
    float carStartX = 0;
    /// Canvas units kept below the ground line for the banner (100) and a lip of the ground
    /// above it: on a screen too short for the art's own room under the ground line, the view
    /// moves down until the ground clears the banner.
    float bannerRoom = 124;
};

/// The spawner's scene values.
struct GeneratorSettings {
    float delayGenerator = 0.6f;
    float pointX1 = -5;
    float pointX2 = 5;
    float pointYmin = -0.7f;
    float pointYmax = 5.3f;
};
/// The generator's settings as a field list (engine/scene/Fields.h) of `Class`: the scene file's
/// keys and the ObjectGenerator members they set have the same names, listed here once.
#define VX_GENERATOR_FIELDS(Class) \
    VX_FIELDS(Class, delayGenerator, pointX1, pointX2, pointYmin, pointYmax)

/// One car of the shop list: the template settings and how high its body stands.
struct CarEntry {
    CarSettings car;
    /// Height of the body's pivot above the ground when the wheels touch it.
    float bodyAboveGround = 0.4f;
    /// The shop card's picture (manifest name): "<parts>/preview" unless "preview" says.
    std::string preview;
};

/// The free coins of the menu: how many flying icons (10 coins each) the timed gift and the
/// menu video release, and how fast the icons fly.
struct RewardSettings {
    int numberCoinHopQua = 10;
    int numberCoinBaseVideo = 5;
    /// Per second, the share of its remaining way an icon covers.
    float imageCoinSpeed = 6;
};

/// The play scene ("scene/play.json", "scene/cars.json", "scene/balls.json", and the car rigs
/// in "sprites/rigs.json").
struct PlaySceneSettings {
    CameraSceneSettings camera;
    FieldSettings field;
    FieldPlacement placement;
    GeneratorSettings generator;
    PoolSettings pools;
    /// Start sizes of the pool table, entries 0 to 12; empty: the counts of `pools`.
    std::vector<int> poolSizes;
    /// The cars in shop order; car 0 is the one every player owns.
    std::vector<CarEntry> cars;
    /// Countdown length of the continue offer, seconds of the session's count.
    float timeDelayGameOverDefault = 5;
    RewardSettings rewards;
};

/// Reads the loading scene's settings (defaults for whatever the file leaves out).
LoadingSceneSettings ReadLoadingSettings(const nlohmann::json& loading);
/// Reads the play scene's settings; sprites named by the files are decoded now. Values that
/// break the game's rules (a ball bounce factor at or below 1/√2, a negative pool size, no
/// car) are reported and replaced by the defaults. `carsReported`: the cars file did not read
/// and was reported, so its missing cars need no line of their own.
PlaySceneSettings ReadPlaySettings(const nlohmann::json& play, const nlohmann::json& cars,
                                   const nlohmann::json& balls, const nlohmann::json& rigs,
                                   bool carsReported = false);

/// The sprite names the play scene's files refer to, in groups small enough to decode in one
/// frame each (ball looks, cars, coins and effects).
std::vector<std::vector<std::string>> PlaySpriteGroups(const nlohmann::json& play,
                                                       const nlohmann::json& cars,
                                                       const nlohmann::json& balls);

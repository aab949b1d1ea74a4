#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/files/Files.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/scene/World.h"
#include "game/audio/AudioManager.h"
#include "game/field/BackGround.h"
#include "game/field/ObjectPools.h"
#include "game/field/Templates.h"
#include "game/promo/DialogManager.h"
#include "game/promo/OtherApp.h"
#include "game/scenes/FieldWiring.h"
#include "game/scenes/GameContent.h"
#include "game/scenes/PlayScreens.h"
#include "game/scenes/SceneSettings.h"
#include "game/scenes/Scenes.h"
#include "game/scenes/UiKit.h"
#include "game/session/GameManager.h"
#include "game/session/ScreenNavigator.h"
#include "game/session/SettingsPanel.h"

using engine::GameObject;

namespace GameScenes {

namespace {

constexpr std::string_view RIGS = "sprites/rigs.json";
constexpr float CANVAS_WIDTH = 720;
constexpr float CAR_CLEARANCE = 0.15f;  // world units of air kept between the car and the UI

const nlohmann::json& Rigs() {
    static nlohmann::json rigs;
    static std::filesystem::path from;
    if (from != engine::Files::Assets() || rigs.is_null()) {
        from = engine::Files::Assets();
        rigs = nlohmann::json::object();
        const std::filesystem::path file = engine::Files::AssetPath(RIGS);
        std::string why;
        if (auto text = engine::Files::ReadFile(file, SIZE_MAX, why)) {
            auto j = engine::ParseJson(*text, &why);
            if (j.is_object())
                rigs = std::move(j);
            else if (why.empty())
                why = "not a JSON object";
        } else {
            why = "cannot be read (" + why + ")";
        }
        if (!why.empty())
            engine::Log(file.string() + ": " + why + "; the cars use their template offsets");
    }
    return rigs;
}

// Hands one sound file to the audio manager (once): the music clip goes to its music source,
// which loops it from then on.
void AddSound(const std::filesystem::path& file) {
    AudioManager* am = AudioManager::Instance();
    if (!am) return;
    std::string name = file.stem().string();
    // Clips are added after the manager's start, so they go straight into its lookup too.
    if (am->dicClips.count(name)) return;
    engine::AudioClipPtr clip = engine::AudioClip::Load(file);
    if (!clip) return;
    am->audioClips.push_back(clip);
    am->dicClips.emplace(clip->name(), clip);
    if (clip->name() == MUSIC_CLIP)
        if (engine::AudioSource* music = am->musicSource.Get()) {
            music->clip = clip;
            music->Play();
        }
}

void AddBackgrounds() {
    BackGround* bg = BackGround::Instance();
    if (!bg) return;
    for (const auto& name : ReadLoadingSettings(GameContent::SceneFile("loading")).backgrounds) {
        auto s = engine::Sprites::Get(name);
        if (!s) continue;
        if (std::find(bg->arrSprite.begin(), bg->arrSprite.end(), s) == bg->arrSprite.end())
            bg->arrSprite.push_back(s);
    }
}

// Canvas units from the bottom of the screen to just above the car, so the screens leave it clear.
float ReservedBottom(const PlaySceneSettings& s, float camY, float camHalf) {
    const CarSettings& car = s.cars.front().car;
    float top = s.cars.front().bodyAboveGround +
                (car.bodySprite ? car.bodySprite->WorldSize().y * 0.5f : 0.4f);
    if (car.turretSprite) {
        const auto& t = *car.turretSprite;
        top = std::max(
            top, s.cars.front().bodyAboveGround + car.turret.y + t.WorldSize().y * (1 - t.pivot.y));
    }
    float carTop = s.field.groundY + top + CAR_CLEARANCE;
    float canvasHeight = CANVAS_WIDTH * static_cast<float>(engine::Screen::Height()) /
                         static_cast<float>(std::max(1, engine::Screen::Width()));
    // The canvas starts above the device's home bar, if any.
    float below = CANVAS_WIDTH * static_cast<float>(engine::Screen::Safe().bottom) /
                  static_cast<float>(std::max(1, engine::Screen::Width()));
    return std::max(0.0f, (carTop - (camY - camHalf)) / (2 * camHalf) * canvasHeight - below);
}

// Balls float in below the HUD: the highest entry keeps the largest ball wholly under it.
void KeepEntriesBelowHud(PlaySceneSettings& s, float camY, float camHalf) {
    float canvasHeight = CANVAS_WIDTH * static_cast<float>(engine::Screen::Height()) /
                         static_cast<float>(std::max(1, engine::Screen::Width()));
    // The HUD hangs below the device's notch, if any.
    float above = CANVAS_WIDTH * static_cast<float>(engine::Screen::Safe().top) /
                  static_cast<float>(std::max(1, engine::Screen::Width()));
    float hudBottom =
        camY + camHalf - (ScreenLayout::HUD_HEIGHT + above) / canvasHeight * 2 * camHalf;
    float largest = 0;
    for (const BallSettings& b : s.pools.balls)
        for (const ScaleItem& k : b.scaleItem) largest = std::max(largest, b.radius * k.scale);
    s.generator.pointYmax =
        std::max(s.generator.pointYmin, std::min(s.generator.pointYmax, hudBottom - largest));
}

// The ground line stays above the banner's room at the bottom of the screen: on a screen too
// short for the art's own room under it (wider than 9:16), the view moves down by what is
// missing. Taller screens keep the view as it is.
void KeepGroundAboveBanner(PlaySceneSettings& s, BackGround& bg, float camHalf) {
    float canvasHeight = CANVAS_WIDTH * static_cast<float>(engine::Screen::Height()) /
                         static_cast<float>(std::max(1, engine::Screen::Width()));
    float scaleY = bg.transform().LocalScale().y;
    float groundY = bg.transform().Position().y +
                    (s.placement.groundAboveBackgroundBottom - bg.sizeBgY) * scaleY;
    float room = s.placement.bannerRoom / canvasHeight * 2 * camHalf;
    float below = groundY - (s.camera.position.y - camHalf);
    if (below < room) s.camera.position.y -= room - below;
}

// Puts the ground on the art's ground line, the bullet boundary just above the view, and the
// car's start point on the ground, for the background as fitted to this screen.
void PlaceField(PlaySceneSettings& s, BackGround& bg, float camY, float camHalf) {
    float scaleY = bg.transform().LocalScale().y;
    float bgY = bg.transform().Position().y;
    s.field.groundY = bgY + (s.placement.groundAboveBackgroundBottom - bg.sizeBgY) * scaleY;
    // The boundary box is 2 units tall and centred on boundY.
    s.field.boundY = camY + camHalf + s.placement.boundAboveView + 1;
    s.field.carStart = {s.placement.carStartX, s.field.groundY + s.cars.front().bodyAboveGround};
}

std::vector<ObjectPrefabs> PoolTable(const PlaySceneSettings& s) {
    std::vector<ObjectPrefabs> table = MakePoolTable(s.pools);
    if (s.poolSizes.size() == table.size())
        for (size_t i = 0; i < table.size(); ++i) table[i].totalObject = s.poolSizes[i];
    return table;
}

void WireNavigator(ScreenNavigator& nav, const PlayScreens& ui) {
    nav.buttonPause = ui.buttonPause;
    // Bottom to top, as drawn: the back key closes the topmost one shown.
    nav.panels = {
        {ui.panelShop,
         [] {
             if (auto* gm = GameManager::Instance()) gm->CancelShop();
         }},
        {ui.panelBestScore,
         [] {
             if (auto* gm = GameManager::Instance()) gm->HidePanelBestScore();
         }},
        {ui.panelRate,
         [] {
             if (auto* gm = GameManager::Instance()) gm->CancelRate_GameOver();
         }},
        {ui.panelPause,
         [] {
             if (auto* gm = GameManager::Instance()) gm->Resume();
         }},
        {ui.panelSettings,
         [] {
             if (auto* s = SettingsPanel::Instance()) s->HideSettings();
         }},
        {ui.dialogAds,
         [] {
             if (auto* d = DialogManager::Instance()) d->CancelAds();
         }},
        {ui.dialogPBM,
         [] {
             if (auto* d = DialogManager::Instance()) d->CancelPBM();
         }},
    };
    nav.blockingPanels = {ui.panelComplete, ui.panelGameOver2, ui.panelGameOver, ui.panelBestScore,
                          ui.panelPause,    ui.panelSettings,  ui.panelShop,     ui.panelRate};
}

// What the scene adds to the field: the settings panel and the back key.
void BuildSceneExtras(GameObject& root, const PlayScreens& ui) {
    engine::World& world = root.world();
    auto& settings = world.CreateObject("SettingsPanel", &root).AddComponent<SettingsPanel>();
    settings.panelSettings = ui.panelSettings;
    settings.sliderMusic = ui.sliderMusic;
    settings.sliderEffect = ui.sliderEffect;
    WireNavigator(world.CreateObject("ScreenNavigator", &root).AddComponent<ScreenNavigator>(), ui);
}

}  // namespace

std::vector<std::function<void()>> PlaySceneLoadSteps() {
    std::vector<std::function<void()>> steps;
    GameContent::LoadBasics();
    const nlohmann::json& play = GameContent::SceneFile("play");
    const nlohmann::json& cars = GameContent::SceneFile("cars");
    const nlohmann::json& balls = GameContent::SceneFile("balls");
    Rigs();
    for (auto& group : PlaySpriteGroups(play, cars, balls))
        steps.push_back([group] { GameContent::Warm(group); });
    steps.push_back([] {
        for (const auto& name : UiKit::SpriteNames()) GameContent::Ui(name);
    });
    steps.push_back(AddBackgrounds);
    steps.push_back([] {
        GameContent::TitleFont();
        GameContent::TextFont();
        GameContent::NumberFont();
    });
    for (auto& file : SoundFiles()) steps.push_back([file] { AddSound(file); });
    return steps;
}

void BuildPlayScene(engine::World& world) {
    // Without the loading scene before it (tests, a direct start) its work is done here; with it
    // every step finds its work done.
    for (auto& step : PlaySceneLoadSteps()) step();
    EnsurePersistentObjects(world, ReadLoadingSettings(GameContent::SceneFile("loading")), true);
    AddBackgrounds();
    FieldLayers::Apply();

    FieldParts parts;
    parts.settings = ReadPlaySettings(
        GameContent::SceneFile("play"), GameContent::SceneFile("cars"),
        GameContent::SceneFile("balls"), Rigs(), GameContent::SceneFileReported("cars"));
    PlaySceneSettings& s = parts.settings;
    BackGround* bg = BackGround::Instance();
    // The session fits the camera the same way when it wakes; the field is laid out for it.
    float camHalf = bg ? bg->getSizeCamera() : 5.0f;
    if (bg) KeepGroundAboveBanner(s, *bg, camHalf);
    if (bg) PlaceField(s, *bg, s.camera.position.y, camHalf);
    KeepEntriesBelowHud(s, s.camera.position.y, camHalf);
    parts.table = PoolTable(s);
    for (const auto& car : s.cars) parts.cars.push_back(MakeCarTemplate(car.car));
    std::vector<ShopCard> cards;
    for (size_t i = 0; i < s.cars.size(); ++i)
        cards.push_back({parts.cars[i], s.cars[i].car.name, s.cars[i].preview});
    parts.ui = BuildPlayScreens(world, {ReservedBottom(s, s.camera.position.y, camHalf)}, cards);
    parts.beforeSession = [](GameObject& root) {
        root.world().CreateObject("OtherApp", &root).AddComponent<OtherApp>();
    };
    // One template, so every component wakes once all the scene references are set.
    engine::Template scene{"PlayScene", [&parts](GameObject& root) {
                               BuildField(root, parts);
                               BuildSceneExtras(root, parts.ui);
                           }};
    world.Instantiate(scene);
}

}  // namespace GameScenes

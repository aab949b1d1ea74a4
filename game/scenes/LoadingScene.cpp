/*
 * Builds the loading screen's world and keeps the objects it shares with the play scene from being
 * created twice. BuildLoadingScene loads the basic content and reads the settings, then makes the
 * camera and the shared objects, and last the GameStart object, which is handed the progress bar
 * and logo it works with. EnsurePersistentObjects and SoundFiles also serve the play scene's code:
 * the first when that scene is built, the second to make one loading step per sound file.
 */
#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/files/Files.h"

#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ads/FirebaseManager.h"
#include "game/audio/AudioManager.h"
#include "game/field/BackGround.h"
#include "game/promo/ImageLoader.h"
#include "game/scenes/GameContent.h"
#include "game/scenes/SceneSettings.h"
#include "game/scenes/Scenes.h"
#include "game/scenes/UiKit.h"
#include "game/session/GameStart.h"

using engine::GameObject;

namespace GameScenes {

namespace {

void MakeCamera(engine::World& world, const CameraSceneSettings& s) {
    GameObject& cam = world.CreateObject("Main Camera");
    cam.transform().SetPosition(s.position);
    cam.AddComponent<engine::Camera>().backgroundColor = s.backgroundColor;
}

// The settings must name at least one background, since front() is taken without a check.
void MakeBackGround(engine::World& world, const LoadingSceneSettings& s) {
    GameObject& o = world.CreateObject("BackGround");
    o.transform().SetPosition({0, 0, s.backgroundDepth});
    // Only the first picture is decoded here: it is shown at once and gives the size; the play
    // scene's loading adds the others.
    o.AddComponent<engine::SpriteRenderer>(engine::Sprites::Get(s.backgrounds.front()));
    auto& bg = o.AddComponent<BackGround>();
    // Starts the list with the sprite already on display; AddBackgrounds later compares against
    // this list, so that picture is not added a second time.
    bg.arrSprite = {o.GetComponent<engine::SpriteRenderer>()->sprite};
}

void MakeAudioManager(engine::World& world, bool withSounds) {
    GameObject& o = world.CreateObject("AudioManager");
    auto& effects = o.AddComponent<engine::AudioSource>();
    auto& music = o.AddComponent<engine::AudioSource>();
    music.loop = true;
    music.playOnAwake = true;
    auto& am = o.AddComponent<AudioManager>();
    // Only the effects source goes into this list; the looping music source is kept apart in
    // musicSource.
    am.audioSources = {&effects};
    am.musicSource = &music;
    // Otherwise the clips arrive with the play scene's loading work, one per frame.
    if (!withSounds) return;
    for (const auto& file : SoundFiles())
        if (auto clip = engine::AudioClip::Load(file)) {
            // The music source takes its share of the clip before the push_back below moves the
            // pointer away.
            if (clip->name() == MUSIC_CLIP) music.clip = clip;
            am.audioClips.push_back(std::move(clip));
        }
}

void LoadingScreen(engine::World& world, const LoadingSceneSettings& s, GameStart& gs) {
    engine::Canvas& canvas = engine::UI::CreateCanvas(world, "Canvas", 720);
    GameObject& root = canvas.gameObject();
    engine::Image& logo =
        UiKit::Picture(root, "loadingImage", s.loadingImage, {{0.5f, 0.5f}, {0, 170}, {600, 200}});
    logo.preserveAspect = true;
    // The logo starts hidden, and GameStart gets its object through loadingImage.
    logo.gameObject().SetActive(false);
    engine::Slider& bar = UiKit::Bar(root, "loadingBar", {{0.5f, 0.5f}, {0, -170}, {460, 48}});
    engine::Text& text =
        UiKit::Label(root, "textLoading", s.loadingText, 40, {{0.5f, 0.5f}, {0, -110}, {460, 56}});
    (void)text;
    gs.loadingBar = &bar;
    gs.loadingImage = &logo.gameObject();
}

}  // namespace

// Each object is created only if its Instance() is missing, so repeated calls add nothing.
// withSounds counts only when the AudioManager is made here: after a loading scene, the play
// scene's true changes nothing, while on a direct start it loads every clip at once.
void EnsurePersistentObjects(engine::World& world, const LoadingSceneSettings& settings,
                             bool withSounds) {
    if (!BackGround::Instance()) MakeBackGround(world, settings);
    if (!AudioManager::Instance()) MakeAudioManager(world, withSounds);
    if (!FirebaseManager::Instance())
        world.CreateObject("FirebaseManager").AddComponent<FirebaseManager>();
    if (!ImageLoader::Instance()) world.CreateObject("ImageLoader").AddComponent<ImageLoader>();
}

std::vector<std::filesystem::path> SoundFiles() {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e :
         std::filesystem::directory_iterator(engine::Files::AssetPath(GameContent::SOUNDS), ec)) {
        // The comparison is case-sensitive: "a.ogg" is listed, "a.OGG" is not.
        auto ext = e.path().extension().string();
        // The clip's own check says why a file that is not a regular one is left out.
        if (ext == ".wav" || ext == ".ogg") files.push_back(e.path());
    }
    if (ec) engine::Log("sounds: the folder cannot be read; the game is silent");
    // Directory order is unspecified, so sorting gives a repeatable loading order. If the folder
    // could not be opened, the list is simply empty.
    std::sort(files.begin(), files.end());
    return files;
}

void BuildLoadingScene(engine::World& world) {
    GameContent::LoadBasics();
    LoadingSceneSettings s = ReadLoadingSettings(GameContent::SceneFile("loading"));
    MakeCamera(world, s.camera);
    // No clips are loaded here, which keeps this scene quick to build; PlaySceneLoadSteps brings
    // them in one by one.
    EnsurePersistentObjects(world, s, false);
    GameObject& host = world.CreateObject("GameStart");
    auto& gs = host.AddComponent<GameStart>();
    // Fills in GameStart's references after the component was added, so they are not yet set while
    // AddComponent runs.
    LoadingScreen(world, s, gs);
}

}  // namespace GameScenes

#pragma once
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace engine {
class World;
}
struct LoadingSceneSettings;

/// The game's two scenes: the loading scene, which the app opens on, and the play scene it
/// loads behind its progress bar.
namespace GameScenes {

inline constexpr std::string_view SCENE_LOADING = "SceneLoading";
inline constexpr std::string_view SCENE_PLAY = "ScenePlay";

/// Registers both scenes on `world`.
void Register(engine::World& world);

/// Builds the loading scene: camera, background, audio manager, loading picture and bar, and
/// the GameStart component that loads the play scene.
void BuildLoadingScene(engine::World& world);
/// Builds the play scene from the settings files. Works on its own too (tests, a direct
/// start): whatever the loading scene would have loaded or created is done first.
void BuildPlayScene(engine::World& world);
/// The play scene's loading work, one item per frame: decoding its pictures group by group,
/// the extra backgrounds, the fonts and each sound clip. Each item is cheap when already done.
std::vector<std::function<void()>> PlaySceneLoadSteps();

/// Creates the background, the audio manager and the image cache when they do not exist yet;
/// each registers as persistent and survives later scene loads. A new audio manager gets every
/// sound clip now when `withSounds` (otherwise the play scene's loading work hands them over one by
/// one).
void EnsurePersistentObjects(engine::World& world, const LoadingSceneSettings& settings,
                             bool withSounds);

/// The sound files of the assets, in name order.
std::vector<std::filesystem::path> SoundFiles();
/// The clip that the audio manager's music source loops.
inline constexpr std::string_view MUSIC_CLIP = "Music";

}  // namespace GameScenes

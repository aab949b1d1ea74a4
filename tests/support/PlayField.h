#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/automation/AdAutomation.h"
#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/prefs/PrefStore.h"
#include "engine/time/Clock.h"
#include "game/field/Templates.h"

class GameManager;
class LevelController;
class ObjectGenerator;
class ObjectPools;
class PlayerController;
class Gun;
class AdsManager;
class CameraController;
class ItemController;
class Bullet;
class Scrollview;
namespace engine {
class Text;
class Camera;
class DragStrip;
}  // namespace engine

/// What a test play field is built with.
struct PlayFieldOptions {
    /// Contents written as the assets' "Level.bytes"; nullopt: the table the game ships.
    std::optional<std::string> levelTable;
    /// No "Level.bytes" in the assets at all.
    bool noLevelTable = false;
    uint64_t seed = 1;
    int screenWidth = 1080;
    int screenHeight = 1920;
    /// Integers stored before the scene is built (key, value).
    std::vector<std::pair<std::string, int>> storedInts;
    /// Whole entries stored before the scene is built, after storedInts (a restart passes
    /// the previous field's prefs().All()).
    std::vector<engine::PrefEntry> storedEntries;
    PoolSettings pools = SmallPools();
    FieldSettings field;
    /// Number of car templates; car k costs 100 × k coins (unless carPrices is given).
    int cars = 1;
    /// The cars' prices; when not empty, there is one car per price.
    std::vector<float> carPrices;
    /// The local clock's start (read in frame 1); nullopt: the system clock.
    std::optional<engine::LocalDateTime> clock;
    /// Every ad network has every ad ready at once (rewarded ones answered by AnswerAd).
    bool adsTestFill = false;
    /// Build settings laid over the ad networks' (members replace the same-named ones).
    nlohmann::json settings = nlohmann::json::object();
    /// Flying coins of the gift and of the menu video, and the icons' approach rate.
    int numberCoinHopQua = 5;
    int numberCoinBaseVideo = 3;
    float imageCoinSpeed = 12;
    float delayGenerator = 0.5f;
    /// The store lives in this file (opened with PrefStore::Open, so writes go through the
    /// writer thread) instead of in memory; it is left in place when the field goes.
    std::filesystem::path storeFile;
    /// Keep log lines off stderr (on for custom level tables, which are short on purpose).
    std::optional<bool> captureLog;

    static PoolSettings SmallPools();
    /// Settings under which no ad network ever fills a load.
    static nlohmann::json EmptyAdNetworks();
};

/// A play scene built from code, headless, on the real engine loop and Box2D: the game's own
/// field wiring (camera, ground, walls, bullet boundary, pools, spawner, level controller, ads
/// manager, session) over a minimal set of screens and labels, silent clips and a car. Frames
/// run at a fixed 1/60 s; the random source is seeded; touches are fed to engine::Input.
class PlayField {
  public:
    explicit PlayField(PlayFieldOptions options = {});
    ~PlayField();
    PlayField(const PlayField&) = delete;
    PlayField& operator=(const PlayField&) = delete;

    static constexpr double FRAME = 1.0 / 60.0;
    /// The shop cards' spacing in strip units.
    static constexpr float CARD_SPACING = 250;

    engine::Engine& engine() { return *engine_; }
    engine::PrefStore& prefs() { return *prefs_; }
    const std::filesystem::path& dataDir() const { return data_; }

    GameManager& gm() const;
    LevelController& level() const;
    ObjectGenerator& gen() const;
    ObjectPools& pools() const;
    AdsManager& ads() const;
    CameraController& cameraShake() const;
    engine::Camera& camera() const;
    /// The current car (nullptr when there is none).
    PlayerController* car() const;
    Gun* gun() const;

    /// Runs `n` frames of 1/60 s.
    void Frames(int n);
    /// Runs frames until `seconds` of frame time have passed.
    void Seconds(double seconds);
    /// Runs frames until `done()` holds or `maxFrames` ran; returns whether it held.
    template <class F>
    bool RunUntil(F done, int maxFrames = 6000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }

    /// Finger 0 goes down / moves / lifts at a world point (converted by the main camera).
    void TouchDown(engine::Vec2 world);
    void TouchMove(engine::Vec2 world);
    void TouchUp();

    /// Takes a ball from ball pool `pool` at `at`, as the spawner does (listed on the field,
    /// a family of its own), already in play (solid, falling) unless `entering`.
    ItemController& PlaceBall(engine::Vec3 at, int indexScale, int number, bool entering = false,
                              int pool = 5);
    /// Takes a bullet from the pool at `at` with `damage`, no sideways shift.
    Bullet& PlaceBullet(engine::Vec3 at, int damage);
    /// Active objects of pool `index`.
    int ActiveInPool(int index) const;

    /// A label's text, by the name of the session or level controller field.
    std::string Label(const engine::Ref<engine::Text>& label) const;
    /// Automation events captured so far, and those of one kind.
    const std::vector<nlohmann::json>& events() const { return events_; }
    /// The shop's carousel (found while the shop is shown) and its drag strip.
    Scrollview* scrollview() const;
    engine::DragStrip& strip() const { return *strip_; }
    /// Answers the rewarded video on screen as the script's "ad" step does.
    bool AnswerAd(engine::AdAnswer answer);
    /// Screen pixel of a UI object's centre (for touches on UI).
    static engine::Vec2 ScreenCenter(const engine::GameObject& ui);
    /// Finger 0 in screen pixels (UI touches).
    void ScreenDown(engine::Vec2 pixels);
    void ScreenMove(engine::Vec2 pixels);
    void ScreenUp(engine::Vec2 pixels);

    /// Log lines captured (when the options asked for it), else nullptr.
    const engine::LogCapture* log() const { return log_.get(); }
    std::vector<nlohmann::json> EventsOf(const std::string& kind) const;
    /// How many times clip `clip` was played (the audio device's "sound" events).
    int Sounds(const std::string& clip) const;

  private:
    void Build(const PlayFieldOptions& o);
    void BuildMenuExtras(engine::GameObject& canvas, GameManager& gm, const PlayFieldOptions& o);
    void BuildShop(engine::GameObject& canvas, GameManager& gm);

    std::filesystem::path root_, assets_, data_;
    std::unique_ptr<engine::LogCapture> log_;
    std::unique_ptr<engine::PrefStore> prefs_;
    std::unique_ptr<engine::Engine> engine_;
    std::vector<nlohmann::json> events_;
    bool fingerDown_ = false;
    bool clockSet_ = false;
    engine::DragStrip* strip_ = nullptr;
};

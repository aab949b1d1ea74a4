#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/Options.h"
#include "app/automation/Script.h"

namespace engine {
class SdlPlatform;
}

namespace engine {
class SdlPlatform;
class Engine;
class PrefStore;
class FolderLock;
class World;
}  // namespace engine

namespace app {

class EventLog;
class Autopilot;

/// What the game gives the app: its scenes and where to look for assets.
struct AppSetup {
    /// Registers the game's scenes on the world (called once, after the stores are open).
    std::function<void(engine::World&)> registerScenes;
    /// The scene built before the first frame.
    std::string firstScene;
    /// The assets folder used when neither --assets nor <exe>/../share/vormix/assets exists.
    std::filesystem::path fallbackAssets;
};

/// An input event from a host (a phone shell, a window) in screen fractions.
struct AppEvent {
    enum class Kind { FingerDown, FingerMove, FingerUp, Quit };
    Kind kind = Kind::Quit;
    int finger = 0;
    double x = 0, y = 0;  ///< 0 .. 1 from the top-left of the screen
};

/// The game as a host drives it: Init once, then Event for each input and Iterate for each
/// frame until it returns false, then Quit. One App at a time (it owns the engine).
class App {
  public:
    /// Init's answer when frames should follow.
    static constexpr int CONTINUE = -1;
    /// Begin's and InitStep's answer while more of the start-up is left.
    static constexpr int PENDING = -2;

    explicit App(AppSetup setup);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    /// Parses and checks the command line (argv[0] is the program), then opens the data folder,
    /// the preference store and the outputs and builds the first scene. Returns CONTINUE, or
    /// the exit status: 0 after --help, 2 for bad input (one line on stderr; nothing written to
    /// the data folder), 1 when the assets or the data folder cannot be used.
    int Init(int argc, const char* const* argv);
    /// Init in steps, for a host that must not block: Begin parses and checks the command
    /// line (PENDING, or the exit status as Init gives it); each InitStep then does one stage
    /// of the rest (PENDING while more is left, then Init's answer).
    int Begin(int argc, const char* const* argv);
    int InitStep();
    /// Init with the arguments after the program name.
    int Init(const std::vector<std::string>& args);
    /// Feeds one host event to the input model (before the next Iterate).
    void Event(const AppEvent& event);
    /// Runs one frame (paced to the wall clock with --realtime). False once the run is over:
    /// the frame limit was reached, a script or the game asked to quit, or RequestStop was
    /// called; then it runs no frame.
    bool Iterate();
    /// Ends the run: writes --dump-state, shuts the game down, flushes the events and closes
    /// the stores. Returns the exit status (1 when the state dump could not be written); 0 when
    /// there was no run to end (Init failed, or Quit already ran). The destructor calls it.
    int Quit();

    /// Asks the run to stop before its next frame. Async-signal-safe (for SIGINT/SIGTERM).
    static void RequestStop();

    const Options& options() const { return options_; }
    /// The engine; only between a successful Init and Quit.
    engine::Engine& engine() { return *engine_; }
    /// Frames run so far.
    int64_t framesRun() const { return framesRun_; }
    /// The seed the random source was given (--seed, else one drawn at start-up).
    uint64_t seed() const { return seed_; }

  private:
    int Setup();
    int LoadInputs();
    int LoadScript();
    int CheckOutputFolders();
    int LoadAssets(const nlohmann::json& overrides);
    int OpenOutputs();
    int OpenStores();
    int OpenWindow();
    void ObservePrefs();
    void StartEngine();
    void OnFrameBegin();
    void OnFrameDrawn();
    void ApplyStep(const ScriptStep& step);
    bool RunOver() const;
    void Pace(double frameSeconds);
    bool WriteStateDump();

    AppSetup setup_;
    Options options_;
    bool initialized_ = false;
    int setupStage_ = 0;
    bool quit_ = false;
    std::optional<ScriptCursor> script_;
    std::unique_ptr<EventLog> events_;
    std::unique_ptr<engine::FolderLock> folderLock_;  // outlives prefs_, so its writes land first
    std::unique_ptr<engine::PrefStore> prefs_;
    std::unique_ptr<engine::SdlPlatform> window_;  // the desktop window; none when headless
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<Autopilot> autopilot_;  // --autoplay, --autoplay-human
    std::filesystem::path assetsFolder_;
    int64_t framesRun_ = 0;
    uint64_t seed_ = 0;
    std::chrono::steady_clock::time_point paceStart_;
};

/// The whole program: Init, Iterate until done, Quit; stops cleanly on SIGINT and SIGTERM.
int Main(int argc, const char* const* argv, AppSetup setup);

}  // namespace app

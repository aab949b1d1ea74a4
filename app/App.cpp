#include "app/App.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/automation/EventLog.h"
#include "app/automation/StateDump.h"
#include "app/autopilot/Autopilot.h"
#include "engine/automation/AdAutomation.h"
#include "engine/automation/Events.h"
#include "engine/core/Assert.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/files/Files.h"
#include "engine/files/FolderLock.h"
#include "engine/image/PictureDecoder.h"
#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Host.h"
#include "engine/platform/sdl2/SdlPlatform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Offscreen.h"
#include "engine/render/Screen.h"
#include "engine/time/Clock.h"
#include "engine/time/Time.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

volatile std::sig_atomic_t stopRequested = 0;

// One line whatever it names: a file name may hold a line feed.
void Fail(const std::string& line) {
    engine::Log("vormix: " + engine::OneLine(line));
}

// The whole file, or nullopt with `error` naming the file and what went wrong.
std::optional<std::string> ReadText(const fs::path& file, std::string& error) {
    if (const std::string why = engine::Files::RegularFileProblem(file); !why.empty()) {
        error = file.string() + ": cannot read the file (" + why + ")";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot read the file (" + engine::ErrnoText(errno) + ")";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = file.string() + ": reading the file failed";
        return std::nullopt;
    }
    return text.str();
}

// A JSON object from a file, or nullopt with `error` naming the file.
std::optional<json> ReadJsonObject(const fs::path& file, std::string& error) {
    auto text = ReadText(file, error);
    if (!text) return std::nullopt;
    std::string why;
    json doc = engine::ParseJson(*text, &why);
    if (doc.is_discarded()) {
        error = file.string() + ": " + why;
        return std::nullopt;
    }
    if (!doc.is_object()) {
        error = file.string() + ": expected a JSON object";
        return std::nullopt;
    }
    return doc;
}

// An output file's folder must exist now, so a long run does not fail only at its end.
std::optional<std::string> CheckOutputFolder(const char* flag, const fs::path& file) {
    fs::path folder = file.parent_path();
    std::error_code ec;
    if (fs::is_directory(file, ec))
        return std::string(flag) + " " + file.string() + ": is a folder, expected a file";
    if (folder.empty() || fs::is_directory(folder, ec)) return std::nullopt;
    return std::string(flag) + " " + file.string() + ": folder " + folder.string() +
           " does not exist";
}

// Where an installed binary's assets are: share/vormix/assets beside its bin or games folder.
fs::path InstalledAssets() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return (exe.parent_path() / ".." / "share" / "vormix" / "assets").lexically_normal();
}

fs::path DefaultAssets(const fs::path& fallback) {
    std::error_code ec;
    fs::path installed = InstalledAssets();
    if (!installed.empty() && fs::is_directory(installed, ec)) return installed;
    return fallback;
}

engine::Vec2 ToPixels(double x, double y) {
    return {static_cast<float>(x * engine::Screen::Width()),
            static_cast<float>((1.0 - y) * engine::Screen::Height())};
}

}  // namespace

App::App(AppSetup setup) : setup_(std::move(setup)) {}

App::~App() {
    Quit();
}

void App::RequestStop() {
    stopRequested = 1;
}

int App::Init(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"vormix"};
    for (auto& a : args) argv.push_back(a.c_str());
    return Init(static_cast<int>(argv.size()), argv.data());
}

int App::Init(int argc, const char* const* argv) {
    int status = Begin(argc, argv);
    while (status == PENDING) status = InitStep();
    return status;
}

int App::Begin(int argc, const char* const* argv) {
    VX_ASSERT(!initialized_ && !quit_);
    ParsedOptions parsed = ParseOptions(argc, argv, DefaultAssets(setup_.fallbackAssets));
    if (parsed.exitCode) {
        if (*parsed.exitCode == 0)
            std::cout << parsed.message << std::flush;
        else
            Fail(parsed.message);
        quit_ = true;
        return *parsed.exitCode;
    }
    options_ = std::move(parsed.options);
    setupStage_ = 0;
    return PENDING;
}

int App::InitStep() {
    int status = Setup();
    if (status == PENDING) return PENDING;
    if (status != CONTINUE) {
        // Whatever was opened is closed again; there is no state to dump.
        window_.reset();
        events_.reset();
        prefs_.reset();
        quit_ = true;
        return status;
    }
    initialized_ = true;
    return CONTINUE;
}

namespace {
// "interpolateBodies": false in the settings draws bodies at their stepped places in the window.
bool InterpolateBodies() {
    const json& all = engine::Settings::Json();
    auto it = all.find("interpolateBodies");
    if (it == all.end()) return true;
    if (!it->is_boolean()) {
        engine::Log(
            "app: setting \"interpolateBodies\" is not true or false; drawing bodies between "
            "steps");
        return true;
    }
    return it->get<bool>();
}
}  // namespace

int App::Setup() {
    // One stage per call: in the browser each runs in a task of its own, so the page stays
    // responsive while the game starts.
    switch (setupStage_++) {
        case 0:
            // Everything that can be wrong with the command line is found before anything is
            // written.
            if (!options_.headless) {
                if (auto missing = engine::SdlPlatform::DisplayMissing()) {
                    Fail(*missing);
                    return 1;
                }
            }
            // A headless run plays no sound: the dummy driver keeps it off the sound card (the
            // audio layer still records what was played). An explicit choice in the environment
            // wins. Set before the stores start their writer, the run's first thread.
            // NOLINTNEXTLINE(concurrency-mt-unsafe): no other thread of the run exists yet.
            if (options_.headless) setenv("SDL_AUDIODRIVER", "dummy", 0);
            if (int s = LoadInputs(); s != CONTINUE) return s;
            if (int s = OpenOutputs(); s != CONTINUE) return s;
            if (int s = OpenStores(); s != CONTINUE) return s;
            return PENDING;
        case 1:
            if (!options_.headless) {
                if (int s = OpenWindow(); s != CONTINUE) return s;
                engine::host::Attach();
            }
            return PENDING;
        default:
            break;
    }
    StartEngine();
    // A window's frames never wait for a picture's decoding; a headless run's repeat exactly.
    engine::PictureDecoder::ResumeWhenDone(window_ != nullptr);
    if (window_) {
        engine_->SetPlatform(window_.get());
        // A shown loading bar may take half a frame per frame for loading work; a headless run
        // keeps one item per frame so its frames repeat.
        engine_->world().SetSceneLoadBudget(0.008);
    }
    return CONTINUE;
}

int App::OpenWindow() {
    engine::SdlSettings window;
    window.width = options_.width;
    window.height = options_.height;
    window.interpolate = InterpolateBodies();
    window.fitToDisplay = !options_.sizeGiven;
    window.appId = "com.vormix.game";  // the name of the menu entry (app/desktop)
    window.icon = assetsFolder_ / "app-icon.png";
    window_ = engine::SdlPlatform::Create(window);
    if (!window_) return 1;  // the platform logged why
    // SDL falls back to drivers that show nothing; a player would wait for a window for ever.
    const std::string driver = engine::SdlPlatform::videoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
        window_.reset();
        Fail("no display to open the game's window on (SDL found only its \"" + driver +
             "\" driver); use --headless to run without a window");
        return 1;
    }
    return CONTINUE;
}

int App::LoadInputs() {
    if (int s = LoadScript(); s != CONTINUE) return s;
    json overrides = json::object();
    std::string error;
    if (!options_.config.empty()) {
        auto doc = ReadJsonObject(options_.config, error);
        if (!doc) {
            Fail("--config " + error);
            return 2;
        }
        overrides = std::move(*doc);
    }
    if (int s = CheckOutputFolders(); s != CONTINUE) return s;
    return LoadAssets(overrides);
}

int App::LoadScript() {
    if (options_.script.empty()) return CONTINUE;
    std::string error;
    auto text = ReadText(options_.script, error);
    if (!text) {
        Fail("--script " + error);
        return 2;
    }
    auto script = Script::Parse(*text, options_.script.string(), error);
    if (!script) {
        Fail(error);
        return 2;
    }
    script_.emplace(std::move(*script));
    return CONTINUE;
}

int App::CheckOutputFolders() {
    std::optional<std::string> problem;
    if (options_.dumpState != "-") problem = CheckOutputFolder("--dump-state", options_.dumpState);
    for (auto& shot : options_.screenshots)
        if (!problem) problem = CheckOutputFolder("--screenshot", shot.file);
    if (!problem) return CONTINUE;
    Fail(*problem);
    return 2;
}

int App::LoadAssets(const json& overrides) {
    assetsFolder_ =
        options_.assets.empty() ? DefaultAssets(setup_.fallbackAssets) : options_.assets;
    if (assetsFolder_.empty()) {
        // A packaged binary knows no source tree to fall back on.
        Fail("assets folder: none installed beside the program (" + InstalledAssets().string() +
             "); use --assets DIR");
        return 1;
    }
    engine::FolderResult assets = engine::Files::CheckAssetsFolder(assetsFolder_);
    if (!assets.Ok()) {
        Fail(assets.error + " (use --assets DIR)");
        return 1;
    }
    assetsFolder_ = assets.path;
    std::string error;
    auto config = ReadJsonObject(assetsFolder_ / "config.json", error);
    if (!config) {
        Fail(error);
        return 1;
    }
    for (auto& [key, value] : overrides.items()) (*config)[key] = value;
    engine::Settings::SetJson(std::move(*config));
    return CONTINUE;
}

int App::OpenOutputs() {
    if (options_.events.empty()) return CONTINUE;
    std::string error;
    events_ = EventLog::Open(options_.events, error);
    if (!events_) {
        Fail("--events " + error);
        return 2;
    }
    return CONTINUE;
}

int App::OpenStores() {
    engine::FolderResult data = engine::Files::PrepareDataFolder(options_.dataDir);
    if (!data.Ok()) {
        Fail(data.error + " (use --data-dir DIR)");
        return 1;
    }
    engine::Files::SetFolders(assetsFolder_, data.path);
    const fs::path file = engine::Files::DataPath("prefs.sqlite");
    if (!data.writable) {
        // Nothing can be saved, but what is stored can still be played.
        prefs_ = engine::PrefStore::OpenInMemoryFrom(
            file, false, "the data folder " + data.path.string() + " is not writable");
        ObservePrefs();
        return CONTINUE;
    }
    // Two programs on one store would each spend the same coins.
    if (engine::FolderLock::Acquire(data.path, folderLock_) == engine::FolderLock::Result::Taken) {
        Fail("the game is already running with the data folder " + data.path.string());
        return 1;
    }
    // With the lock held nothing else writes here: a temporary is what a kill mid-write left.
    engine::Files::RemoveStaleTemporaries(data.path);
    std::string failure;
    prefs_ = engine::PrefStore::Open(file, &failure);
    // The game still runs and shows what it can read; this run's changes wait in a side file
    // for a start that can save them.
    if (!prefs_) prefs_ = engine::PrefStore::OpenInMemoryFrom(file, true, failure);
    ObservePrefs();
    return CONTINUE;
}

void App::ObservePrefs() {
    prefs_->SetWriteObserver([](const engine::PrefEntry& entry) {
        if (engine::Events::Enabled())
            engine::Events::Emit("pref", {{"key", entry.key}, {"value", PrefValueJson(entry)}});
        engine::host::DataChanged();
    });
    engine::Prefs::SetCurrent(prefs_.get());
}

void App::StartEngine() {
    seed_ = options_.seed ? *options_.seed
                          : (uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
    engine::Random::Seed(seed_);
    engine::Screen::SetSize(options_.width, options_.height);
    engine::Screen::SetSafe({options_.safeInsets[0], options_.safeInsets[1], options_.safeInsets[2],
                             options_.safeInsets[3]});
    if (events_) {
        EventLog* log = events_.get();
        engine::Events::SetSink([log](const json& line) { log->Add(line); });
    }
    engine_ = std::make_unique<engine::Engine>();
    double frameSeconds = 1.0 / options_.fps;
    // Time::UnscaledTime() reads one frame time during the first frame, which is when the
    // clock is to read exactly --clock.
    if (options_.clock)
        engine::Clock::SetStart(*options_.clock, frameSeconds);
    else
        engine::Clock::Reset();
    if (options_.autoplay || options_.autoplayHuman)
        autopilot_ = std::make_unique<Autopilot>(
            options_.autoplayHuman ? AutopilotStyle::Human : AutopilotStyle::Demo, seed_,
            options_.headless);
    engine_->onFrameBegin = [this] { OnFrameBegin(); };
    engine_->onFrameDrawn = [this] { OnFrameDrawn(); };
    engine::World& world = engine_->world();
    if (setup_.registerScenes) setup_.registerScenes(world);
    if (!setup_.firstScene.empty()) {
        world.LoadScene(setup_.firstScene);
        world.EndFrame();  // builds the scene now, so its objects exist before the first frame
    }
    if (events_) events_->Flush();
}

void App::Event(const AppEvent& event) {
    engine::Vec2 at = ToPixels(event.x, event.y);
    switch (event.kind) {
        case AppEvent::Kind::FingerDown:
            engine::Input::FingerDown(event.finger, at);
            break;
        case AppEvent::Kind::FingerMove:
            engine::Input::FingerMove(event.finger, at);
            break;
        case AppEvent::Kind::FingerUp:
            engine::Input::FingerUp(event.finger, at);
            break;
        case AppEvent::Kind::Quit:
            if (engine_) engine_->Quit();
            break;
    }
}

void App::ApplyStep(const ScriptStep& step) {
    using Kind = ScriptStep::Kind;
    switch (step.kind) {
        case Kind::Touch: {
            // A held finger needs no event: the input model reports it stationary.
            if (step.touch == ScriptStep::Touch::Stationary) break;
            auto kind = step.touch == ScriptStep::Touch::Began   ? AppEvent::Kind::FingerDown
                        : step.touch == ScriptStep::Touch::Ended ? AppEvent::Kind::FingerUp
                                                                 : AppEvent::Kind::FingerMove;
            Event({kind, step.finger, step.x, step.y});
            break;
        }
        case Kind::Tap: {
            engine::TapResult tap = engine::Controls::Tap(step.operation, step.index);
            if (!tap.clicked)
                engine::Events::Emit(
                    "tap-ignored",
                    {{"operation", step.operation}, {"index", step.index}, {"reason", tap.reason}});
            break;
        }
        case Kind::Ad:
            // With no ad on screen (or no ads layer) this does nothing.
            engine::AdAutomation::Answer(step.ad);
            break;
        case Kind::Clock:
            engine::Clock::Shift(step.clockSeconds);
            break;
        case Kind::Quit:
            engine_->Quit();
            break;
    }
}

void App::OnFrameBegin() {
    if (script_)
        script_->Apply(engine::Time::FrameCount(), [this](const ScriptStep& s) { ApplyStep(s); });
    // After the script, so a scripted finger is seen as another finger taking over.
    if (autopilot_) autopilot_->Frame();
}

void App::OnFrameDrawn() {
    int64_t frame = engine::Time::FrameCount();
    for (auto& shot : options_.screenshots)
        if (shot.frame == frame)
            engine::RenderOffscreenPng(engine_->world(), options_.width, options_.height,
                                       shot.file);
}

bool App::RunOver() const {
    if (!initialized_ || quit_ || stopRequested || engine_->QuitRequested()) return true;
    auto limit = options_.FrameLimit();
    return limit && framesRun_ >= *limit;
}

void App::Pace(double frameSeconds) {
    // Frames are due at fixed times from the first one; a late frame does not push the rest back.
    auto now = std::chrono::steady_clock::now();
    if (framesRun_ == 0) paceStart_ = now;
    auto due = paceStart_ +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double>(static_cast<double>(framesRun_) * frameSeconds));
    if (due > now) std::this_thread::sleep_until(due);
}

bool App::Iterate() {
    if (RunOver()) return false;
    if (window_) {
        // In the background (minimized) the game runs no frames, as a phone app pauses.
        if (window_->Paused()) {
            if (!window_->PumpEvents()) engine_->Quit();
            // In the browser the page stops calling while hidden; blocking here would freeze it.
            if (!engine::host::StopsCallingWhileHidden()) window_->WaitWhilePaused();
            return !RunOver();
        }
        engine_->Frame(window_->FrameSeconds());
        ++framesRun_;
        if (events_) events_->Flush();
        return !RunOver();
    }
    double frameSeconds = 1.0 / options_.fps;
    if (options_.realtime) Pace(frameSeconds);
    engine_->Frame(frameSeconds);
    ++framesRun_;
    if (events_) events_->Flush();
    return !RunOver();
}

bool App::WriteStateDump() {
    json dump = BuildStateDump(engine_->world(), prefs_.get());
    dump["run"] = {{"frame", engine::Time::FrameCount()},
                   {"seed", seed_},
                   {"scene", engine_->world().activeSceneName()}};
    std::string text = dump.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    if (options_.dumpState == "-") {
        std::cout << text << std::flush;
        return static_cast<bool>(std::cout);
    }
    std::ofstream out(options_.dumpState, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        engine::Log("vormix: --dump-state " + options_.dumpState.string() +
                    ": cannot write the file (" + engine::ErrnoText(errno) + ")");
        return false;
    }
    return true;
}

int App::Quit() {
    bool running = initialized_ && !quit_;
    quit_ = true;
    stopRequested = 0;  // the request was for this run only
    if (!running) return 0;
    int status = 0;
    if (!options_.dumpState.empty() && !WriteStateDump()) status = 1;
    // The engine goes first: game code may still write preferences or emit events as it shuts down.
    engine_.reset();
    autopilot_.reset();
    engine::Events::SetSink(nullptr);
    events_.reset();
    if (prefs_) prefs_->SetWriteObserver({});
    engine::Prefs::SetCurrent(nullptr);
    prefs_.reset();  // waits for the queued writes
    folderLock_.reset();
    engine::Clock::Reset();
    // The run's settings go with it, so a later run in this process starts from its own.
    engine::Settings::SetJson(json::object());
    return status;
}

}  // namespace app

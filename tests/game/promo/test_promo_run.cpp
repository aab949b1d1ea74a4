#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/automation/StateDump.h"
#include "game/promo/DialogManager.h"
#include "game/promo/OtherApp.h"
#include "tests/game/promo/PromoFixture.h"
#include "tests/game/scenes/SceneFixture.h"

namespace {

using json = nlohmann::json;

// Parses without exceptions: a missing or malformed file gives a discarded value.
json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return json::parse(s.str(), nullptr, false);
}

// Unlike ReadJson, throws on a line that is not valid JSON, an empty one included.
std::vector<json> ReadLines(const std::filesystem::path& file) {
    std::vector<json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
    return out;
}

std::string Tail(const std::filesystem::path& file, size_t lines) {
    std::vector<std::string> all;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    std::string out;
    for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i)
        out += all[i] + "\n";
    return out;
}

// A member of the state by its path ("/DialogManager/dialogAds"); null when it is not there yet.
json At(const json& state, const char* path) {
    json::json_pointer p(path);
    return state.contains(p) ? state.at(p) : json();
}
// The promotion's dialogs: shown, or waiting behind another or a round (queued).
bool Shown(const json& state, const char* dialog) {
    return At(state, (std::string("/DialogManager/") + dialog).c_str()) == true;
}
bool Queued(const char* dialog) {
    DialogManager* dm = DialogManager::Instance();
    return dm && dm->Queued(std::string(dialog) == "dialogAds" ? dm->dialogAds : dm->dialogPBM);
}
// The list of the other games is in and the picture loader has nothing left to fetch.
bool Listed(const json& state) {
    return At(state, "/OtherApp/listApp").size() == 4 &&
           At(state, "/OtherApp/isProcessing") == false &&
           At(state, "/ImageLoader/listImages").empty() &&
           At(state, "/ImageLoader/isLoading") == false;
}

// Runs the program as RunGameApp does, in real time, until `ready` holds after a frame (it may
// act as a player between frames), then ends it as a player's quit does (the dump and the events
// are written). A loaded machine only makes it take longer; after `limit` of the wall clock it
// fails with the program's last events and its state at that moment.
void RunUntil(const std::filesystem::path& dir, std::vector<std::string> args,
              const std::filesystem::path& events, const std::function<bool(const json&)>& ready,
              std::chrono::seconds limit = std::chrono::seconds(90)) {
    app::AppSetup setup;
    setup.registerScenes = GameScenes::Register;
    setup.firstScene = std::string(GameScenes::SCENE_LOADING);
    std::vector<std::string> all{
        "--headless", "--assets", VORMIX_TEST_ASSETS, "--data-dir", (dir / "data").string(),
        "--seed",     "4",        "--realtime",       "--events",   events.string()};
    all.insert(all.end(), args.begin(), args.end());
    app::App a(std::move(setup));
    ASSERT_EQ(a.Init(all), app::App::CONTINUE);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    json state;
    bool done = false;
    while (!done && std::chrono::steady_clock::now() < deadline && a.Iterate()) {
        state = app::BuildStateDump(a.engine().world(), nullptr);
        done = ready(state);
    }
    EXPECT_EQ(a.Quit(), 0);
    if (!done)
        ADD_FAILURE() << "the awaited state did not come in " << limit.count() << " s ("
                      << a.framesRun() << " frames); the last events:\n"
                      << Tail(events, 40) << "the state: " << state.dump();
}

}  // namespace

// The program as a player starts it against the state scripts/play --services serves: the list and
// the update dialog at the first start, the promotion from the second; the dump carries them.
TEST(PromoRun, TheServedStateShowsEveryFeatureThroughTheProgram) {
    std::filesystem::path tools = std::filesystem::path(VORMIX_SOURCE_DIR) / "tools" / "devserver";
    std::ifstream in(tools / "state.json");
    std::stringstream text;
    text << in.rdbuf();
    DevServer server(json::parse(text.str()));
    ASSERT_TRUE(server.ok());
    std::filesystem::copy(tools / "pictures", server.folder() / "pictures");
    std::filesystem::path dir = FreshTempFolder("vormix_promo_run_");
    std::ofstream(dir / "config.json") << json{
        {"PAYMENT_HOST", "127.0.0.1"},
        {"MINIGAME_HOST", "127.0.0.1"},
        {"SERVICE_PORT", server.port()}}.dump();
    // Each run lasts until what it checks has happened, however slow the machine: the replies,
    // the picture's decoding and the dialogs' half-second delay all take real time.
    auto run = [&](const std::string& tag, const std::function<bool(const json&)>& ready) {
        std::vector<std::string> args{"--config",     (dir / "config.json").string(),
                                      "--clock",      "2026-12-25T10:00:00",
                                      "--dump-state", (dir / (tag + ".json")).string()};
        ASSERT_NO_FATAL_FAILURE(RunUntil(dir, args, dir / (tag + ".jsonl"), ready));
    };
    // The list and the update dialog are up, and the promotion's picture is stored for later.
    run("first", [&](const json& st) {
        json name = At(st, "/DialogManager/FILENAME_IMG_ADS_101");
        return Listed(st) && Shown(st, "dialogPBM") && name.is_string() &&
               !name.get<std::string>().empty() &&
               std::filesystem::exists(dir / "data" / "Images" / name.get<std::string>());
    });
    json first = ReadJson(dir / "first.json");
    ASSERT_EQ(first["OtherApp"]["listApp"].size(), 4u);
    EXPECT_EQ(first["OtherApp"]["listApp"][0]["name"], "Sky Hopper");
    EXPECT_EQ(first["OtherApp"]["_key_show_app"], 1);
    EXPECT_TRUE(first["DialogManager"]["dialogPBM"]);
    EXPECT_FALSE(first["DialogManager"]["dialogAds"]);
    EXPECT_EQ(first["DialogManager"]["LINK_ADS_101"], "https://example.com/games/sky-hopper");
    EXPECT_EQ(first["prefs"]["FILENAME_IMG_ADS_101"],
              first["DialogManager"]["FILENAME_IMG_ADS_101"]);

    // One of the two dialogs is up and the other waits behind it, the list in. Which comes first
    // depends on whether the stored picture is decoded before the dialogs' reply arrives.
    run("second", [](const json& st) {
        return Listed(st) && ((Shown(st, "dialogAds") && Queued("dialogPBM")) ||
                              (Shown(st, "dialogPBM") && Queued("dialogAds")));
    });
    json second = ReadJson(dir / "second.json");
    // Neither opens over the other.
    EXPECT_NE(second["DialogManager"]["dialogAds"], second["DialogManager"]["dialogPBM"]);
    if (second["DialogManager"]["dialogAds"] == true) {
        EXPECT_FALSE(second["AdsManager"]["isShowBanner"]);  // the promotion hides the banner
    }
    int httpEvents = 0, promotionShown = 0;
    for (const json& e : ReadLines(dir / "second.jsonl")) {
        if (e["event"] == "http") ++httpEvents;
        if (e["event"] == "screen" && e["object"] == "dialogAds" && e["shown"] == true)
            ++promotionShown;
    }
    EXPECT_EQ(httpEvents, 2);  // the list and the dialogs' request; the picture is on disk
    EXPECT_EQ(promotionShown, second["DialogManager"]["dialogAds"] == true ? 1 : 0);

    // A round started before the dialogs' turn, as soon as the menu is up: no dialog opens over
    // it, both wait. The play button is tapped as a script's tap step taps it, from the frame
    // after the session started (the loading takes a varying number of frames in real time).
    int sessionFrames = 0;
    run("playing", [&](const json& st) {
        if (At(st, "/GameManager/gameState") == "Start" && ++sessionFrames > 1)
            engine::Controls::Tap("StarGame");
        return At(st, "/GameManager/gameState") == "Play" && Queued("dialogAds") &&
               Queued("dialogPBM");
    });
    json playing = ReadJson(dir / "playing.json");
    ASSERT_EQ(playing["GameManager"]["gameState"], "Play");
    EXPECT_FALSE(playing["DialogManager"]["dialogAds"]);
    EXPECT_FALSE(playing["DialogManager"]["dialogPBM"]);
    if (!HasFailure()) std::filesystem::remove_all(dir);
}

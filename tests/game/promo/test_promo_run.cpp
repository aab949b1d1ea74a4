#include <fstream>
#include <sstream>

#include "tests/game/promo/PromoFixture.h"
#include "tests/game/scenes/SceneFixture.h"

namespace {

using json = nlohmann::json;

json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return json::parse(s.str(), nullptr, false);
}

std::vector<json> ReadLines(const std::filesystem::path& file) {
    std::vector<json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
    return out;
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
    // The start-up runs get real seconds enough for the replies, the picture's decoding and the
    // dialog's half-second delay on a loaded machine; the scripted round keeps its short run.
    auto run = [&](const std::string& tag, std::vector<std::string> more = {},
                   const std::string& seconds = "4") {
        std::vector<std::string> args{"--config",
                                      (dir / "config.json").string(),
                                      "--realtime",
                                      "--seconds",
                                      seconds,
                                      "--clock",
                                      "2026-12-25T10:00:00",
                                      "--dump-state",
                                      (dir / (tag + ".json")).string(),
                                      "--events",
                                      (dir / (tag + ".jsonl")).string()};
        args.insert(args.end(), more.begin(), more.end());
        ASSERT_NO_FATAL_FAILURE(RunGameApp(dir, args));
    };
    run("first");
    json first = ReadJson(dir / "first.json");
    ASSERT_EQ(first["OtherApp"]["listApp"].size(), 4u);
    EXPECT_EQ(first["OtherApp"]["listApp"][0]["name"], "Sky Hopper");
    EXPECT_EQ(first["OtherApp"]["_key_show_app"], 1);
    EXPECT_TRUE(first["DialogManager"]["dialogPBM"]);
    EXPECT_FALSE(first["DialogManager"]["dialogAds"]);
    EXPECT_EQ(first["DialogManager"]["LINK_ADS_101"], "https://example.com/games/sky-hopper");
    EXPECT_EQ(first["prefs"]["FILENAME_IMG_ADS_101"],
              first["DialogManager"]["FILENAME_IMG_ADS_101"]);

    run("second");
    json second = ReadJson(dir / "second.json");
    EXPECT_TRUE(second["DialogManager"]["dialogAds"]);
    // The update dialog waits for the promotion to close instead of opening over it.
    EXPECT_FALSE(second["DialogManager"]["dialogPBM"]);
    EXPECT_FALSE(second["AdsManager"]["isShowBanner"]);
    int httpEvents = 0, promotionShown = 0;
    for (const json& e : ReadLines(dir / "second.jsonl")) {
        if (e["event"] == "http") ++httpEvents;
        if (e["event"] == "screen" && e["object"] == "dialogAds" && e["shown"] == true)
            ++promotionShown;
    }
    EXPECT_EQ(httpEvents, 2);  // the list and the dialogs' request; the picture is on disk
    EXPECT_EQ(promotionShown, 1);

    // A round started before the dialogs' turn, half a second after the play scene opens: no
    // dialog opens over it. The play button is tried every 5 frames, since the loading takes
    // a varying number of frames in real time; the taps before and after it click nothing.
    json steps = json::array();
    for (int frame = 5; frame < 90; frame += 5)
        steps.push_back({{"frame", frame}, {"tap", "StarGame"}});
    std::ofstream(dir / "play.json") << json{{"steps", steps}}.dump();
    run("playing", {"--script", (dir / "play.json").string()}, "1.6");
    json playing = ReadJson(dir / "playing.json");
    ASSERT_EQ(playing["GameManager"]["gameState"], "Play");
    EXPECT_FALSE(playing["DialogManager"]["dialogAds"]);
    EXPECT_FALSE(playing["DialogManager"]["dialogPBM"]);
    if (!HasFailure()) std::filesystem::remove_all(dir);
}

/*
 * Runs the whole program twice against a local server and one data folder, then checks the state
 * dump and the event log each run leaves behind. The first run stores the list key and the
 * promotion picture; the second starts from them, which is why the order of the runs matters.
 */
#include <fstream>
#include <sstream>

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
    // The pictures must be in the server's own folder before the first run asks for them.
    std::filesystem::copy(tools / "pictures", server.folder() / "pictures");
    std::filesystem::path dir = FreshTempFolder("vormix_promo_run_");
    std::ofstream(dir / "config.json") << json{
        {"PAYMENT_HOST", "127.0.0.1"},
        {"MINIGAME_HOST", "127.0.0.1"},
        {"SERVICE_PORT", server.port()}}.dump();
    // The tag separates only the output files; both runs share the data folder under dir. The
    // fixed clock, day 359, lies past the window that ends with day 268, so the list is fetched
    // without the show check.
    auto run = [&](const std::string& tag) {
        ASSERT_NO_FATAL_FAILURE(RunGameApp(
            dir,
            {"--config", (dir / "config.json").string(), "--realtime", "--seconds", "1.6",
             "--clock", "2026-12-25T10:00:00", "--dump-state", (dir / (tag + ".json")).string(),
             "--events", (dir / (tag + ".jsonl")).string()}));
    };
    run("first");
    json first = ReadJson(dir / "first.json");
    ASSERT_EQ(first["OtherApp"]["listApp"].size(), 4u);
    EXPECT_EQ(first["OtherApp"]["listApp"][0]["name"], "Sky Hopper");
    EXPECT_EQ(first["OtherApp"]["_key_show_app"], 1);
    EXPECT_TRUE(first["DialogManager"]["dialogPBM"]);
    EXPECT_FALSE(first["DialogManager"]["dialogAds"]);
    EXPECT_EQ(first["DialogManager"]["LINK_ADS_101"], "https://example.com/games/sky-hopper");
    // The stored name is what lets the next start find the picture on disk.
    EXPECT_EQ(first["prefs"]["FILENAME_IMG_ADS_101"],
              first["DialogManager"]["FILENAME_IMG_ADS_101"]);

    run("second");
    json second = ReadJson(dir / "second.json");
    EXPECT_TRUE(second["DialogManager"]["dialogAds"]);
    EXPECT_FALSE(second["AdsManager"]["isShowBanner"]);
    int httpEvents = 0, promotionShown = 0;
    for (const json& e : ReadLines(dir / "second.jsonl")) {
        if (e["event"] == "http") ++httpEvents;
        // The event kind is tested first because operator[] on a const json requires the key to
        // exist.
        if (e["event"] == "screen" && e["object"] == "dialogAds" && e["shown"] == true)
            ++promotionShown;
    }
    EXPECT_EQ(httpEvents, 2);  // the list and the dialogs' request; the picture is on disk
    EXPECT_EQ(promotionShown, 1);
    std::filesystem::remove_all(dir);
}

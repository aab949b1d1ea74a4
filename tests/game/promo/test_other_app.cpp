#include <algorithm>
#include <fstream>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "game/promo/ButtonGameOtherApp.h"
#include "game/promo/ImageLoader.h"
#include "game/promo/OtherApp.h"
#include "game/scenes/Scenes.h"
#include "game/session/GameManager.h"
#include "tests/game/promo/PromoFixture.h"

namespace {

using json = nlohmann::json;

constexpr const char* SHOW_CHECK = "/paymentgame/naptien/checkenablepayment";
constexpr const char* LIST = "/MiniGame/service/getfreecoin";

class OtherAppTest : public PromoTest {
  protected:
    OtherApp* apps = nullptr;

    // A start with only the other-games list in the scene; runs until its fetch is over.
    void Fetch() {
        StartRun([this](engine::World& w) {
            apps = &w.CreateObject("OtherApp").AddComponent<OtherApp>();
        });
        Frames(1);
        ASSERT_TRUE(RunUntil([this] { return !apps->isProcessing; }));
    }
    bool KeyStored() const { return prefs->HasKey(OtherApp::KEYSHOWAPP); }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& a : apps->listApp) out.push_back(a.name);
        return out;
    }
};

json Games(int n) {
    json list = json::array();
    for (int i = 1; i <= n; ++i)
        list.push_back({{"name", "Game " + std::to_string(i)},
                        {"linkdown", "https://store.test/game" + std::to_string(i)},
                        {"linkpic", "http://127.0.0.1:1/pic" + std::to_string(i) + ".png"}});
    return {{"list", list}};
}

}  // namespace

TEST(OtherAppReplies, StatusIsANumberOrANumericStringTruncated) {
    struct Case {
        json reply;
        int status;
    };
    const std::vector<Case> cases = {
        {{{"status", 1}}, 1},       {{{"status", 1.0}}, 1},     {{{"status", 1.9}}, 1},
        {{{"status", "1"}}, 1},     {{{"status", "1.0"}}, 1},   {{{"status", " 1"}}, 1},
        {{{"status", 2}}, 2},       {{{"status", "2"}}, 2},     {{{"status", 0}}, 0},
        {{{"status", "abc"}}, 0},   {{{"status", "1x"}}, 0},    {{{"status", ""}}, 0},
        {{{"status", nullptr}}, 0}, {{{"status", true}}, 0},    {{{"status", {1}}}, 0},
        {json::object(), 0},        {{{"status", "nan"}}, 0},   {{{"status", 1e300}}, INT32_MAX},
        {json::array(), 0},         {{{"status", "-1.5"}}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(OtherApp::ReadStatus(c.reply), c.status) << c.reply;
}

TEST(OtherAppReplies, ListReadsGamesInOrderAndSurvivesWrongShapes) {
    auto games = OtherApp::ReadList(Games(3));
    ASSERT_EQ(games.size(), 3u);
    EXPECT_EQ(games[2].name, "Game 3");
    EXPECT_EQ(games[2].link, "https://store.test/game3");
    EXPECT_EQ(games[2].img, "http://127.0.0.1:1/pic3.png");
    for (const json& bad : {json{{"list", 5}}, json{{"list", "x"}}, json{{"list", nullptr}},
                            json{{"other", json::array()}}, json::array(), json(nullptr)})
        EXPECT_TRUE(OtherApp::ReadList(bad).empty()) << bad;
    // Entries that are not objects are skipped; fields of the wrong type stay empty.
    auto mixed = OtherApp::ReadList(
        {{"list", {nullptr, 3, {{"name", 7}, {"linkdown", nullptr}, {"linkpic", "p"}}}}});
    ASSERT_EQ(mixed.size(), 1u);
    EXPECT_EQ(mixed[0].name, "");
    EXPECT_EQ(mixed[0].link, "");
    EXPECT_EQ(mixed[0].img, "p");
    // A list of 5,000 games once had the game fetch and keep 5 GB of pictures: the first ten
    // are kept, in order.
    auto many = OtherApp::ReadList(Games(5000));
    ASSERT_EQ(many.size(), OtherApp::MAX_APPS);
    EXPECT_EQ(many.back().name, "Game 10");
}

// Inside the window, before the key is set, only "status" 1 lets the list through.
TEST_F(OtherAppTest, TheShowCheckDecidesOnADayInTheWindow) {
    struct Case {
        json status;
        bool listed;
    };
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{"1", true}, Case{2, false}}) {
        prefs = engine::PrefStore::OpenInMemory();
        engine::Prefs::SetCurrent(prefs.get());
        server->SetState({{"service", {{"checkenablepayment", {{"status", c.status}}}}}});
        size_t before = Requested(LIST).size();
        Fetch();
        EXPECT_EQ(Requested(LIST).size() - before, c.listed ? 1u : 0u) << c.status;
        EXPECT_EQ(KeyStored(), c.listed) << c.status;
    }
    EXPECT_EQ(Requested(SHOW_CHECK).size(), 4u);
    // The exact query, the build's values percent-encoded.
    EXPECT_EQ(Requested(SHOW_CHECK)[0],
              std::string(SHOW_CHECK) + "?platform=ANDROID&lang=EN&gameid=vormix&version=103");
    EXPECT_EQ(Requested(LIST)[0], std::string(LIST) + "?platform=ANDROID&gameId=vormix&lang=EN");
}

TEST_F(OtherAppTest, OnceTheKeyIsStoredOrOutsideTheWindowTheListIsAskedDirectly) {
    Serve({{"checkenablepayment", {{"status", 0}}}, {"getfreecoin", Games(3)}});
    date = {2026, 9, 25, 12, 0, 0};  // day 268: still in the window
    Fetch();
    EXPECT_FALSE(KeyStored());
    date = {2026, 9, 26, 12, 0, 0};  // day 269
    Fetch();
    EXPECT_EQ(Requested(SHOW_CHECK).size(), 1u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Game 1", "Game 2", "Game 3"}));
    EXPECT_EQ(prefs->GetInt(OtherApp::KEYSHOWAPP, 0), 1);
    date = {2026, 4, 10, 12, 0, 0};  // back in the window: the key skips the check
    Fetch();
    EXPECT_EQ(Requested(SHOW_CHECK).size(), 1u);
    EXPECT_EQ(Requested(LIST).size(), 2u);
    EXPECT_EQ(apps->listApp.size(), 3u);
}

// Failures and bad replies leave the list empty; the key, once stored, stays 1.
TEST_F(OtherAppTest, BadListRepliesAddNothing) {
    prefs->SetInt(OtherApp::KEYSHOWAPP, 1);
    const std::vector<json> faults = {
        {{"status", 500}},           {{"body", "not json"}}, {{"body", ""}},
        {{"body", "{\"list\": 5}"}}, {{"size", 2'000'000}},  {{"truncate", 5}},
        {{"redirect", "loop"}},
    };
    engine::LogCapture quiet;
    for (const json& f : faults) {
        Serve({{"getfreecoin", Games(2)}, {"faults", {{"getfreecoin", f}}}});
        Fetch();
        EXPECT_TRUE(apps->listApp.empty()) << f;
        EXPECT_EQ(prefs->GetInt(OtherApp::KEYSHOWAPP, 0), 1) << f;
    }
    Serve(json::object());  // 404
    Fetch();
    EXPECT_TRUE(apps->listApp.empty());
    // A refused connection: nothing listens on the port any more.
    server.reset();
    Fetch();
    EXPECT_TRUE(apps->listApp.empty());
    server = std::make_unique<DevServer>();
}

TEST_F(OtherAppTest, NoServiceHostMeansNoRequestAndNoKey) {
    UseServer({{"PAYMENT_HOST", ""}, {"MINIGAME_HOST", ""}});
    date = {2026, 9, 26, 12, 0, 0};
    Fetch();
    EXPECT_FALSE(KeyStored());
    EXPECT_TRUE(server->Requests().empty());
}

// The real play scene: the row fills at the first game over, once per run, in reply order.
class OtherAppSceneTest : public OtherAppTest {
  protected:
    GameManager* gm = nullptr;
    void StartPlay() {
        StartRun([](engine::World& w) { GameScenes::BuildPlayScene(w); });
        Frames(1);
        apps = OtherApp::Instance();
        gm = GameManager::Instance();
        ASSERT_TRUE(RunUntil([this] { return !apps->isProcessing; }));
    }
    // A game over after a round that picked up `coins` (the coin video is offered then).
    void LoseGame(int coins = 0) {
        gm->StarGame();
        if (coins) gm->OnCoin(coins);
        Frames(2);
        gm->GameOver2();
        gm->HideGameOver2();
        Frames(1);
    }
};

// The screen rectangle of `o` (pixels, y up).
engine::UiRect ScreenRect(engine::GameObject& o) {
    engine::Vec2 c[4];
    o.GetComponent<engine::RectTransform>()->GetWorldCorners(c);
    return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}
engine::UiRect ScreenRect(engine::GameObject& root, std::string_view path) {
    engine::GameObject* o = root.Find(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? ScreenRect(*o) : engine::UiRect{};
}

// The game-over window fits what it holds: with the other-games row the row lies between the
// coin video (or, when it is not offered, the best score) and the bottom buttons, without it the
// bottom buttons close up under them. Either way the window with its ribbon stays below the
// level bar's discs, which stay shown behind it, and above the upgrade bar.
void ExpectGameOverFits(GameManager& gm, bool withRow) {
    engine::UI::LayoutAll();
    ASSERT_TRUE(gm.sliderGameLevel->activeInHierarchy());
    engine::GameObject& win = *gm.panelGameOver->Find("Window");
    bool offered = win.Find("buttonCoinVideo")->activeSelf();
    engine::UiRect coins = ScreenRect(win, offered ? "buttonCoinVideo" : "textBestScoreOver");
    engine::UiRect home = ScreenRect(win, "buttonHome");
    engine::UiRect ribbon = ScreenRect(win, "Header");
    engine::UiRect window = ScreenRect(*gm.panelGameOver, "Window");
    float discs = std::min(ScreenRect(*gm.sliderGameLevel, "textLevelDisc").y,
                           ScreenRect(*gm.sliderGameLevel, "textNextLevelDisc").y);
    EXPECT_LT(std::max(ribbon.yMax(), window.yMax()), discs);
    EXPECT_GT(window.y, ScreenRect(*gm.Upgrade).yMax());
    if (withRow) {
        engine::UiRect row = ScreenRect(win, "ScrowviewOtherApp");
        EXPECT_LE(row.yMax(), coins.y);
        EXPECT_LE(home.yMax(), row.y);
    } else {
        EXPECT_GT(coins.y, home.yMax());
        EXPECT_LT(coins.y - home.yMax(), home.height * 0.5f);
    }
}

// The fourth game's name was cut at the strip's edge ("Tiny Tank") and the pictures came only
// after the panel opened: the row shows four whole buttons, pictures fetched with the list.
TEST_F(OtherAppSceneTest, TheRowShowsWholeButtonsWithThePicturesFetchedWithTheList) {
    prefs->SetInt(OtherApp::KEYSHOWAPP, 1);
    json list = Games(5);
    const char* names[] = {"Sky Hopper", "Block Rush", "Gem Drift", "Tiny Tanks", "Fifth Game"};
    json images = json::object();
    for (int i = 0; i < 5; ++i) {
        std::string pic = "pic" + std::to_string(i + 1) + ".png";
        list["list"][i]["name"] = names[i];
        list["list"][i]["linkpic"] = ImageUrl(pic);
        images[pic] = Png(100, 100, pic);
    }
    Serve({{"getfreecoin", list}}, images);
    StartPlay();
    // The list's pictures come into the cache before any game over.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Requested("/images/").size(), 5u);
    LoseGame();
    // Cached pictures decode off the main thread and show a few frames later.
    ASSERT_TRUE(Settle(2));
    std::vector<engine::GameObject*> buttons = gm->GeneratorOtherApp->children();
    ASSERT_EQ(buttons.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(buttons[i]->GetComponent<ButtonGameOtherApp>()->pictureShown()) << i;
    EXPECT_EQ(Requested("/images/").size(), 5u);  // served from the cache, not fetched again
    engine::UI::LayoutAll();
    engine::UiRect strip = ScreenRect(*gm->ScrowviewOtherApp, "Scroll");
    for (int i = 0; i < 4; ++i) {
        engine::UiRect b = ScreenRect(*buttons[i]);
        EXPECT_GE(b.x, strip.x - 0.5f) << names[i];
        EXPECT_LE(b.xMax(), strip.xMax() + 0.5f) << names[i];
        engine::UiRect name = ScreenRect(*buttons[i], "Name");
        EXPECT_GE(name.x, b.x - 0.5f) << names[i];
        EXPECT_LE(name.xMax(), b.xMax() + 0.5f) << names[i];
    }
    // The fifth lies wholly beyond the edge, to scroll in.
    EXPECT_GE(ScreenRect(*buttons[4]).x, strip.xMax());
}

TEST_F(OtherAppSceneTest, GameOverShowsOneButtonPerGameOnce) {
    prefs->SetInt(OtherApp::KEYSHOWAPP, 1);
    prefs->SetInt("Hand", 1);  // the return to the menu is open
    json list = Games(3);
    for (int i = 0; i < 3; ++i)
        list["list"][i]["linkpic"] = ImageUrl("pic" + std::to_string(i + 1) + ".png");
    Serve({{"getfreecoin", list}}, {{"pic1.png", Png(120, 120, "pic1.png")},
                                    {"pic2.png", {{"text", "not a picture"}}},
                                    {"pic3.png", Png(90, 60, "pic3.png")}});
    StartPlay();
    LoseGame();
    ASSERT_TRUE(gm->ScrowviewOtherApp->activeInHierarchy());
    ExpectGameOverFits(*gm, true);
    std::vector<engine::GameObject*> buttons = gm->GeneratorOtherApp->children();
    ASSERT_EQ(buttons.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        auto* label = buttons[i]->GetComponentInChildren<engine::Text>(true);
        EXPECT_EQ(label->text, "Game " + std::to_string(i + 1));
    }
    // Until the cache's queue is done: each body is decoded before the next download starts.
    auto drained = [] {
        ImageLoader* loader = ImageLoader::Instance();
        return loader && !loader->isLoading && loader->listImages.empty();
    };
    {
        engine::LogCapture quiet;  // the second picture does not decode
        ASSERT_TRUE(RunUntil(drained));
        ASSERT_TRUE(Settle());
    }
    auto shown = [&](int i) {
        return buttons[i]->GetComponent<ButtonGameOtherApp>()->pictureShown();
    };
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(shown(1));  // keeps the template's picture, still a working button
    EXPECT_TRUE(shown(2));
    EXPECT_EQ(Requested("/images/").size(), 3u);

    // A press opens the game's link.
    GameHelper::ClearCalls();
    ASSERT_TRUE(engine::Controls::Tap("Onclick", 1).clicked);
    auto opened = GameHelper::CallsOf("OpenUrl");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].args[0], "https://store.test/game2");

    // A later game over adds none.
    gm->ContinueGame_Over();
    LoseGame(4);
    EXPECT_EQ(gm->numberGameOver, 2);
    EXPECT_EQ(gm->GeneratorOtherApp->children().size(), 3u);
    Frames(1);
    ASSERT_TRUE(gm->panelGameOver->Find("Window/buttonCoinVideo")->activeSelf());
    ExpectGameOverFits(*gm, true);  // the row came back with the panel, under the coin video

    // The one that is no picture was never stored. The first one's file has gone bad since (a
    // disk fault, or a body an older build stored unchecked): once it does not decode it is
    // dropped and fetched again, and the button shows it.
    EXPECT_FALSE(std::filesystem::exists(data / "Images" /
                                         ImageLoader::CacheFileName(ImageUrl("pic2.png"))));
    std::ofstream(data / "Images" / ImageLoader::CacheFileName(ImageUrl("pic1.png")),
                  std::ios::trunc)
        << "<html>gone</html>";
    StartPlay();
    LoseGame();
    {
        engine::LogCapture quiet;
        ASSERT_TRUE(RunUntil([&] { return Requested("/images/").size() == 5u && drained(); }));
        Settle(5);
    }
    buttons = gm->GeneratorOtherApp->children();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(shown(1));
    EXPECT_TRUE(shown(2));
    // pic3 came from the cache; pic2 was asked for again, pic1 fetched anew (in either order:
    // pic1 queues once its decode has failed).
    std::vector<std::string> requested = Requested("/images/");
    ASSERT_EQ(requested.size(), 5u);
    std::sort(requested.begin() + 3, requested.end());
    EXPECT_EQ(requested,
              (std::vector<std::string>{"/images/pic1.png", "/images/pic2.png", "/images/pic3.png",
                                        "/images/pic1.png", "/images/pic2.png"}));
}

TEST_F(OtherAppSceneTest, AnEmptyListOrAFailedOneKeepsTheRowHidden) {
    prefs->SetInt(OtherApp::KEYSHOWAPP, 1);
    Serve({{"getfreecoin", {{"list", json::array()}}}});
    StartPlay();
    LoseGame();
    EXPECT_FALSE(gm->ScrowviewOtherApp->activeInHierarchy());
    EXPECT_TRUE(gm->GeneratorOtherApp->children().empty());
    ExpectGameOverFits(*gm, false);
    gm->ContinueGame_Over();
    LoseGame(4);
    Frames(1);
    ExpectGameOverFits(*gm, false);
    Serve({{"getfreecoin", Games(3)}, {"faults", {{"getfreecoin", {{"status", 500}}}}}});
    engine::LogCapture quiet;
    StartPlay();
    LoseGame();
    EXPECT_FALSE(gm->ScrowviewOtherApp->activeInHierarchy());
    EXPECT_EQ(prefs->GetInt(OtherApp::KEYSHOWAPP, 0), 1);
}

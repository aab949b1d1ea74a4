// The mediation and the three adapters over the simulated networks, on the real engine loop:
// the rotation and fallback of the order lists with scripted readiness, the callback orders of
// each network, the banner's hand-over, and the remote lists' parse.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsManager.h"
#include "game/ads/FirebaseManager.h"
#include "sdk/ads/AdHost.h"
#include "sdk/ads/ThirdNetwork.h"
#include "sdk/social/Social.h"
#include "tests/support/DevServer.h"
#include "tests/support/PlayField.h"
#include "tests/support/Threads.h"

namespace {

using nlohmann::json;
using Slots = std::vector<std::string>;

// Per network and kind: {"admob": {"interstitial": {...}}, ...} over networks that fill at once.
PlayFieldOptions Networks(json networks, json more = json::object()) {
    PlayFieldOptions o;
    o.adsTestFill = true;
    o.settings = std::move(more);
    o.settings["adNetworks"] = std::move(networks);
    return o;
}

const json EMPTY = {{"fillRate", 0}};

class Ads {
  public:
    explicit Ads(PlayFieldOptions o) : f(std::move(o)) {
        f.Frames(2);  // the adapters exist and the first loads have finished
        f.ads().RequestAdsFirst();
        f.Frames(2);
    }
    // Replaces both order lists, as the remote settings do.
    void Lists(Slots full, Slots reward) {
        if (!fm)
            fm =
                &f.engine().world().CreateObject("FirebaseManager").AddComponent<FirebaseManager>();
        fm->arrStringFull.store(std::make_shared<const Slots>(std::move(full)));
        fm->arrStringReward.store(std::make_shared<const Slots>(std::move(reward)));
    }
    // The slots tried by requests from now on, with whether they showed ("1+" / "1-").
    Slots Tries() const {
        Slots out;
        for (size_t i = mark_; i < f.events().size(); ++i) {
            const json& e = f.events()[i];
            if (e["event"] == "ad" && e.contains("try"))
                out.push_back(e["try"].get<std::string>() + (e["shown"].get<bool>() ? "+" : "-"));
        }
        return out;
    }
    Slots Loads() const { return Of("load"); }
    Slots Callbacks() const { return Of("callback"); }
    void Mark() { mark_ = f.events().size(); }
    json Dump() const {
        json out;
        f.ads().DumpState(out);
        return out;
    }
    json Host() const {
        json out;
        sdk::ads::AdHost::Get().DumpState(out);
        return out;
    }
    std::string BannerPlace(const std::string& network) const {
        json host = Host();
        for (const json& b : host["banners"])
            if (b["network"] == network) return b["place"];
        return "none";
    }

    PlayField f;
    FirebaseManager* fm = nullptr;

  private:
    Slots Of(const char* key) const {
        Slots out;
        for (size_t i = mark_; i < f.events().size(); ++i) {
            const json& e = f.events()[i];
            if (e["event"] == "ad" && e.contains(key)) out.push_back(e[key].get<std::string>());
        }
        return out;
    }
    size_t mark_ = 0;
};

TEST(Mediation, DefaultListsRotateOverReadyNetworks) {
    Ads a(Networks(json::object()));
    a.Mark();
    for (int i = 0; i < 4; ++i) {
        a.f.ads().ShowInterstitialAds();
        a.f.Frames(2);  // closes at once and loads again
    }
    EXPECT_EQ(a.Tries(), Slots({"1+", "0+", "1+", "0+"}));
    a.Mark();
    for (int i = 0; i < 3; ++i) {
        a.f.ads().ShowRewardedVideo(XCOIN);
        ASSERT_TRUE(a.f.AnswerAd(engine::AdAnswer::Finish));
        a.f.Frames(2);
    }
    EXPECT_EQ(a.Tries(), Slots({"2+", "0+", "2+"}));
    EXPECT_EQ(a.Dump()["countRewardBasedVideo"], 1);
}

TEST(Mediation, FallbackLastChanceAndPreloadFollowTheList) {
    // The video network and the second network never fill; the first network always does.
    {
        Ads a(
            Networks({{"video", {{"rewarded", EMPTY}}}, {"facebook", {{"interstitial", EMPTY}}}}));
        a.Mark();
        a.f.ads().ShowRewardedVideo(CONTINUE_GAME);
        EXPECT_EQ(a.Tries(), Slots({"2-", "0+"}));
        EXPECT_EQ(a.Dump()["countRewardBasedVideo"], 1);
        // The preload of "0" finds the video already attached: no second load.
        EXPECT_EQ(a.Host()["loads"], 1);  // only the video network's own retry
        ASSERT_TRUE(a.f.AnswerAd(engine::AdAnswer::Finish));
        a.f.Frames(2);
    }

    struct Case {
        Slots list;
        Slots tries;  // of one request, from counter 0
        Slots loads;
        int counter;
    };
    const Case cases[] = {
        {{"1"}, {"1-", "0+"}, {"1"}, 0},
        {{"1", "3", "0"}, {"1-", "3-", "0+"}, {"3"}, 1},
        {{"3", "3"}, {"3-", "3-", "0+"}, {"3"}, 1},
        {{"1", "1"}, {"1-", "1-", "0+"}, {"1"}, 1},
        {{" 1", ""}, {" 1-", "-", "0+"}, {""}, 1},
    };
    for (const Case& c : cases) {
        Ads b(
            Networks({{"video", {{"rewarded", EMPTY}}}, {"facebook", {{"interstitial", EMPTY}}}}));
        b.Lists(c.list, c.list);
        b.Mark();
        b.f.ads().ShowInterstitialAds();
        EXPECT_EQ(b.Tries(), c.tries) << c.list.front();
        EXPECT_EQ(b.Loads(), c.loads) << c.list.front();
        EXPECT_EQ(b.Dump()["countInitialization"], c.counter) << c.list.front();
    }
}

TEST(Mediation, ACounterPastTheEndOfAShorterListWrapsModuloItsLength) {
    Ads a(
        Networks({{"facebook", {{"interstitial", EMPTY}}}, {"admob", {{"interstitial", EMPTY}}}}));
    a.Lists({"1", "0", "2", "1"}, {"2", "0"});
    // The video network's placement, shown as an interstitial, waits for an answer.
    auto show = [&] {
        a.f.ads().ShowInterstitialAds();
        a.f.AnswerAd(engine::AdAnswer::Close);
        a.f.Frames(2);
    };
    for (int i = 0; i < 3; ++i) show();
    ASSERT_EQ(a.Dump()["countInitialization"], 3);
    a.Lists({"0", "1"}, {"2", "0"});
    a.Mark();
    show();  // 3 mod 2 = 1: starts at "1"
    EXPECT_EQ(a.Tries(), Slots({"1-", "0-", "0-"}));
    EXPECT_EQ(a.Dump()["countInitialization"], 0);
    // A list of one: every counter is 0 again.
    a.Lists({"2"}, {"2", "0"});
    a.Mark();
    show();
    EXPECT_EQ(a.Tries(), Slots({"2+"}));
    EXPECT_EQ(a.Dump()["countInitialization"], 0);
}

TEST(Mediation, RewardedRequestWithNothingReadyOnlyChangesTheType) {
    Ads a(Networks({{"video", {{"rewarded", EMPTY}}}, {"admob", {{"rewarded", EMPTY}}}}));
    a.Mark();
    a.f.ads().ShowRewardedVideo(COIN_MENU);
    a.f.Frames(120);
    EXPECT_EQ(a.Dump()["typeReward"], COIN_MENU);
    EXPECT_EQ(a.Tries(), Slots({"2-", "0-", "0-"}));
    EXPECT_TRUE(a.Callbacks().empty());
}

TEST(Adapters, RewardedCallbackOrdersPerNetwork) {
    struct Case {
        const char* network;  // the only network that fills
        Slots list;
        std::optional<engine::AdAnswer> answer;  // none: the ad closes by itself
        Slots callbacks;
    };
    const Case cases[] = {
        {"admob",
         {"0"},
         engine::AdAnswer::Finish,
         {"OnStartBasedVideo", "OnRewardBasedVideo", "OnCloseBasedVideo"}},
        {"admob", {"0"}, engine::AdAnswer::Close, {"OnStartBasedVideo", "OnCloseBasedVideo"}},
        // Closed by itself after a second: paid all the same.
        {"facebook", {"1"}, std::nullopt, {"OnStartBasedVideo", "OnRewardBasedVideo"}},
        {"video",
         {"2"},
         engine::AdAnswer::Finish,
         {"OnStartBasedVideo", "OnRewardBasedVideo", "OnCloseBasedVideo"}},
        {"video", {"2"}, engine::AdAnswer::Skip, {"OnStartBasedVideo", "OnCloseBasedVideo"}},
    };
    for (const Case& c : cases) {
        json nets = json::object();
        for (const char* n : {"admob", "facebook", "video"})
            if (std::string(n) != c.network)
                nets[n] = {{"rewarded", EMPTY}, {"interstitial", EMPTY}};
        nets["facebook"]["interstitial"]["showSeconds"] = 1;
        Ads a(Networks(nets, {{"FB_REWARD", "fb-reward"}}));
        a.Lists(c.list, c.list);
        // The second network loads its rewarded ad at its first request.
        if (c.list.front() == "1") a.f.ads().ShowRewardedVideo(XCOIN);
        a.f.Frames(2);
        a.Mark();
        a.f.ads().ShowRewardedVideo(CONTINUE_GAME);
        a.f.Frames(2);
        if (c.answer) {
            ASSERT_TRUE(a.f.AnswerAd(*c.answer)) << c.network;
            a.f.Frames(2);
        } else {
            a.f.Frames(62);
        }
        EXPECT_EQ(a.Callbacks(), c.callbacks) << c.network;
        // Whatever the end, the next video is on its way.
        if (std::string(c.network) == "admob") {
            EXPECT_TRUE(a.Dump()["theAdsAdmob"]["rewardBasedVideo"]);
        }
    }
}

// The test-ad layer and the banners name a network by its slot, never by a maker's name.
TEST(Adapters, TestAdsAndBannersAreLabelledBySlot) {
    auto text = [](const char* path) -> std::string {
        engine::GameObject* layer = engine::World::Current().FindObject("AdLayer");
        engine::GameObject* o = layer ? layer->Find(path) : nullptr;
        auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : "(none)";
    };
    struct Case {
        const char* network;  // the only network that fills
        const char* slot;
        bool rewarded;
        const char* title;
    };
    const Case cases[] = {
        {"admob", "0", false, "Test ad · network 1"},
        {"facebook", "1", false, "Test ad · network 2"},
        {"video", "2", true, "Test ad · network 3"},
    };
    for (const Case& c : cases) {
        json nets = json::object();
        for (const char* n : {"admob", "facebook", "video"})
            if (std::string(n) != c.network)
                nets[n] = {{"rewarded", EMPTY}, {"interstitial", EMPTY}, {"banner", EMPTY}};
        Ads a(Networks(nets));
        a.Lists({c.slot}, {c.slot});
        if (c.rewarded)
            a.f.ads().ShowRewardedVideo(XCOIN);
        else
            a.f.ads().ShowInterstitialAds();
        // An interstitial of these networks closes by itself within the frame.
        ASSERT_TRUE(sdk::ads::AdHost::Get().FullScreenShown()) << c.network;
        EXPECT_EQ(text("TestAd/Network"), c.title);
        if (!c.rewarded) {
            EXPECT_EQ(text("Banners/Banner/Text"),
                      "Test banner · network " + std::to_string(std::stoi(c.slot) + 1));
        }
    }
}

TEST(Adapters, FirstNetworkRewardIsRaisedOnceAfterAFailedLoadAndARetry) {
    Ads a(Networks(
        {{"admob", {{"rewarded", {{"failFirst", 1}}}}}, {"video", {{"rewarded", EMPTY}}}}));
    a.Lists({"0"}, {"0"});
    EXPECT_FALSE(a.Dump()["theAdsAdmob"]["rewardBasedVideo"]);  // the first load failed
    a.f.ads().ShowRewardedVideo(XCOIN);                         // requests again
    a.f.Frames(2);
    a.Mark();
    a.f.ads().ShowRewardedVideo(XCOIN);
    a.f.Frames(2);
    ASSERT_TRUE(a.f.AnswerAd(engine::AdAnswer::Finish));
    a.f.Frames(3);
    EXPECT_EQ(a.Callbacks(),
              Slots({"OnStartBasedVideo", "OnRewardBasedVideo", "OnCloseBasedVideo"}));
}

TEST(Adapters, OneInterstitialObjectAndOneLoadPerNetworkUntilItIsShown) {
    PlayFieldOptions o = Networks(json::object());
    o.settings["adNetworks"] = {{"admob", {{"interstitial", {{"loadSeconds", 1}}}}},
                                {"facebook", {{"interstitial", {{"loadSeconds", 1}}}}}};
    PlayField f(o);
    f.Frames(2);
    f.ads().RequestAdsFirst();
    int loads = sdk::ads::AdHost::Get().loads();
    f.ads().RequestAdsFirst();
    // Still loading: a show returns false and starts nothing more.
    f.ads().ShowInterstitialAds();
    EXPECT_EQ(sdk::ads::AdHost::Get().loads(), loads);
    f.Frames(61);
    f.ads().ShowInterstitialAds();
    EXPECT_TRUE(sdk::ads::AdHost::Get().FullScreenShown());
}

TEST(Banner, HiddenBeforeItLoadsThenShownAndHandedOverOnFailure) {
    {
        PlayFieldOptions o = Networks({{"facebook", {{"banner", {{"loadSeconds", 1}}}}}});
        PlayField f(o);
        f.Frames(2);  // start-up asked for the banner
        f.ads().HideBanner();
        f.Frames(70);
        json host;
        sdk::ads::AdHost::Get().DumpState(host);
        EXPECT_EQ(host["banners"][0]["place"], "hidden");
        f.ads().ShowBanner();
        sdk::ads::AdHost::Get().DumpState(host);
        EXPECT_EQ(host["banners"][0]["network"], "facebook");
        EXPECT_EQ(host["banners"][0]["place"], "bottom");
    }
    // The second network's banner fails: the first one's, at the same position, shows on load.
    // A lower-case "top" moves neither network.
    for (const char* position : {"TOP", "top"}) {
        Ads a(Networks({{"facebook", {{"banner", EMPTY}}}}, {{"STRBANNER", position}}));
        a.f.Frames(3);
        EXPECT_EQ(a.BannerPlace("facebook"), "none");
        EXPECT_EQ(a.BannerPlace("admob"), "top") << position;
        EXPECT_EQ(a.Dump()["theAdsFacebook"]["currentAdViewPosition"],
                  std::string(position) == "TOP" ? "TOP" : "BOTTOM");
    }
    // Both fail: the next ShowBanner asks the second network again.
    Ads a(Networks({{"facebook", {{"banner", EMPTY}}}, {"admob", {{"banner", EMPTY}}}}));
    a.f.Frames(3);
    EXPECT_FALSE(a.Dump()["theAdsFacebook"]["adView"]);
    a.f.ads().ShowBanner();
    EXPECT_TRUE(a.Dump()["theAdsFacebook"]["adView"]);
}

TEST(Adapters, TestModeAsksForTestIdsAndLogsAndRegistersOnlyThoseItGets) {
    auto asked = [](const Ads& a) {
        int n = 0;
        for (const json& e : a.f.events())
            if (e["event"] == "native" && std::string(e["method"]).rfind("GetDeviceTest", 0) == 0)
                ++n;
        return n;
    };
    {
        // Test mode off: no test id is ever asked for.
        Ads a(Networks(json::object(), {{"DEVICE_TEST_ADMOB", "a1"}}));
        a.f.ads().ShowInterstitialAds();
        a.f.Frames(2);
        EXPECT_EQ(asked(a), 0);
        EXPECT_TRUE(sdk::ads::AdHost::Get().TestDevices("admob").empty());
    }
    {
        // On, with no ids: asked, nothing logged or registered.
        engine::LogCapture log;
        Ads a(Networks(json::object(), {{"MODE_TEST", 1}}));
        a.f.ads().ShowInterstitialAds();
        a.f.Frames(2);
        EXPECT_GT(asked(a), 0);
        EXPECT_FALSE(log.Contains("====="));
        EXPECT_TRUE(sdk::ads::AdHost::Get().TestDevices("admob").empty());
        EXPECT_TRUE(sdk::ads::AdHost::Get().TestDevices("facebook").empty());
    }
    // On, with ids: every load names them, with its log line.
    engine::LogCapture log;
    Ads a(Networks(json::object(),
                   {{"MODE_TEST", 1}, {"DEVICE_TEST_ADMOB", "a1"}, {"DEVICE_TEST_FB", "f1"}}));
    EXPECT_TRUE(log.Contains("=====IdTest Admob: a1"));
    EXPECT_TRUE(log.Contains("=====IdTest FacebookBanner: f1"));
    EXPECT_TRUE(log.Contains("=====IdTest Facebook Full: f1"));
    EXPECT_FALSE(sdk::ads::AdHost::Get().TestDevices("admob").empty());
    EXPECT_EQ(sdk::ads::AdHost::Get().TestDevices("facebook").front(), "f1");
}

TEST(Mediation, StartUpInitialisesTheNetworksTheSocialSdkAndTheLeaderboard) {
    sdk::social::Social::Reset();
    {
        Ads a(Networks(json::object()));
        EXPECT_TRUE(sdk::social::Social::IsInitialized());
        EXPECT_EQ(sdk::social::Social::Activations(), 1);
        EXPECT_TRUE(sdk::ads::third::Advertisement::isInitialized());
        EXPECT_TRUE(a.Dump()["isShowBanner"]);
        EXPECT_EQ(a.BannerPlace("facebook"), "bottom");
        int signIns = 0;
        for (const json& e : a.f.events())
            if (e["event"] == "native" && e["method"] == "authenLeaderboard") ++signIns;
        EXPECT_EQ(signIns, 1);
    }
    // A second start (a new play scene) reports an activation to the initialised SDK.
    Ads b(Networks(json::object()));
    EXPECT_EQ(sdk::social::Social::Activations(), 2);
}

TEST(RemoteSettings, ValuesSplitAtCommasAndUnreadableOnesLeaveTheList) {
    struct Case {
        json node;
        Slots full;
        Slots reward;
    };
    const Slots F = {"1", "0"}, R = {"2", "0"};
    const Case cases[] = {
        {{{"step_show_ads", "1"}, {"step_show_gift", "0,1,2"}}, {"1"}, {"0", "1", "2"}},
        {{{"step_show_ads", "0, 1"}}, {"0", " 1"}, R},
        {{{"step_show_ads", "1,,0"}}, {"1", "", "0"}, R},
        {{{"step_show_ads", ""}}, {""}, R},
        {{{"step_show_ads", 2}, {"step_show_gift", 0}}, {"2"}, {"0"}},
        {{{"step_show_gift", "0"}, {"other", "x"}}, F, {"0"}},
        {{{"step_show_ads", {{"a", 1}}}, {"step_show_gift", nullptr}}, F, R},
        {json::array({"1"}), F, R},
        {nullptr, F, R},
    };
    PlayField f;
    auto& fm = f.engine().world().CreateObject("FirebaseManager").AddComponent<FirebaseManager>();
    for (const Case& c : cases) {
        fm.SetDefaults();
        FirebaseManager::List before = fm.arrStringFull.load();
        fm.Parse(c.node);
        EXPECT_EQ(*fm.arrStringFull.load(), c.full) << c.node.dump();
        EXPECT_EQ(*fm.arrStringReward.load(), c.reward) << c.node.dump();
        // An array handed out is never changed: a new one replaces it.
        EXPECT_EQ(*before, F);
    }
}

}  // namespace

namespace {

// Runs frames, ten milliseconds apart, until `done` holds (at most `tries` frames).
template <class F>
bool RunRealtime(PlayField& f, F done, int tries = 500) {
    for (int i = 0; i < tries && !done(); ++i) {
        f.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

TEST(RemoteSettings, TheDatabaseOrderReachesTheNextRequestAndTheClientStopsWithTheGame) {
    const json state = {
        {"rtdb",
         {{"game_config", {{"android", {{"step_show_ads", "0"}, {"step_show_gift", "0,2"}}}}}}}};
    DevServer server(state);
    ASSERT_TRUE(server.ok());
    int before = testsupport::Threads();
    {
        PlayFieldOptions o = Networks(
            json::object(), {{"FIREBASE_URL", server.rtdbUrl() + "/"}, {"rtdbBackoffFirst", 0.05}});
        Ads a(std::move(o));
        a.fm =
            &a.f.engine().world().CreateObject("FirebaseManager").AddComponent<FirebaseManager>();
        FirebaseManager& fm = *a.fm;
        ASSERT_TRUE(RunRealtime(a.f, [&] { return *fm.arrStringFull.load() == Slots{"0"}; }));
        EXPECT_EQ(*fm.arrStringReward.load(), Slots({"0", "2"}));
        a.Mark();
        a.f.ads().ShowInterstitialAds();
        a.f.Frames(2);
        EXPECT_EQ(a.Tries(), Slots({"0+"}));
        // Changed while the game runs: the next request walks the new order.
        ASSERT_EQ(server.Write("PATCH", "game_config/android", {{"step_show_ads", "1"}}), 200);
        ASSERT_TRUE(RunRealtime(a.f, [&] { return *fm.arrStringFull.load() == Slots{"1"}; }));
        a.Mark();
        a.f.ads().ShowInterstitialAds();
        EXPECT_EQ(a.Tries(), Slots({"1+"}));
        // A change to something unreadable leaves the list; other keys are ignored.
        ASSERT_EQ(server.Write("PATCH", "game_config/android",
                               {{"step_show_ads", {{"x", 1}}}, {"step_show_gift", "2"}}),
                  200);
        ASSERT_TRUE(RunRealtime(a.f, [&] { return *fm.arrStringReward.load() == Slots{"2"}; }));
        EXPECT_EQ(*fm.arrStringFull.load(), Slots({"1"}));
        json dump;
        fm.DumpState(dump);
        EXPECT_EQ(dump["arrStringFull"], json::array({"1"}));
    }
    // The client's thread ended with the game.
    EXPECT_EQ(testsupport::Threads(), before);
}

TEST(RemoteSettings, NoDatabaseKeepsTheDefaults) {
    // Nothing listens on the port of a server already gone.
    std::string url;
    {
        DevServer gone;
        url = gone.rtdbUrl();
    }
    Ads a(Networks(json::object(), {{"FIREBASE_URL", url}}));
    a.fm = &a.f.engine().world().CreateObject("FirebaseManager").AddComponent<FirebaseManager>();
    RunRealtime(
        a.f, [] { return false; }, 40);
    EXPECT_EQ(*a.fm->arrStringFull.load(), Slots({"1", "0"}));
    EXPECT_EQ(*a.fm->arrStringReward.load(), Slots({"2", "0"}));
}

}  // namespace

#include <fstream>

#include "engine/core/Base64.h"
#include "engine/image/PictureDecoder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/promo/DialogManager.h"
#include "game/promo/ImageLoader.h"
#include "game/scenes/GameContent.h"
#include "game/scenes/PromoScreens.h"
#include "tests/game/promo/PromoFixture.h"

namespace {

using json = nlohmann::json;
constexpr const char* CHECK = "/paymentgame/naptien/getverupdate";

class DialogTest : public PromoTest {
  protected:
    DialogManager* dm = nullptr;
    AdsManager* ads = nullptr;

    // A start with the dialogs on a canvas and the ad layer, the banner up; runs past the
    // 0.5 s request and until its reply (and any picture download) is in.
    void Start() {
        StartRun([this](engine::World& w) {
            GameContent::LoadBasics();
            ads = &w.CreateObject("AdsManager").AddComponent<AdsManager>();
            engine::Canvas& canvas = engine::UI::CreateCanvas(w, "Canvas", 720);
            dm = &BuildServerDialogs(canvas.gameObject(), 720);
        });
        ads->isShowBanner = true;
        Frames(29);
        promotionBeforeRequest = Showing(dm->dialogAds);
        Frames(2);  // 0.5 s in
        ASSERT_TRUE(Settle(1));
    }
    bool promotionBeforeRequest = false;
    static bool Showing(const engine::Ref<engine::GameObject>& o) { return o && o->activeSelf(); }
    bool PromotionShown() const { return Showing(dm->dialogAds); }
    bool UpdateShown() const { return Showing(dm->dialogPBM); }
    std::string StoredName() const {
        const char* key = "FILENAME_IMG_ADS_101";
        return prefs->HasKey(key) ? prefs->GetString(key, "") : "<absent>";
    }
    json Promotion(const std::string& picture) const {
        return {{"linkpr", "https://promo.test/game"}, {"imgpr", ImageUrl(picture)}};
    }
    engine::Vec2 PictureSize() const {
        auto* pic = dm->gameObject().children().front()->children().front();
        return pic->GetComponent<engine::RectTransform>()->sizeDelta();
    }
};

}  // namespace

TEST(DialogFit, PictureFillsTheCanvasWidthOrItsVisibleHeight) {
    engine::Vec2 wide = DialogManager::FitSize({1080, 1920}, 720, {600, 400});
    EXPECT_FLOAT_EQ(wide.x, 720);
    EXPECT_FLOAT_EQ(wide.y, 480);
    engine::Vec2 tall = DialogManager::FitSize({1080, 1920}, 720, {400, 1200});
    EXPECT_NEAR(tall.x, 426.67f, 0.01f);
    EXPECT_FLOAT_EQ(tall.y, 1280);
    engine::Vec2 exact = DialogManager::FitSize({540, 960}, 720, {720, 1280});
    EXPECT_FLOAT_EQ(exact.x, 720);
    EXPECT_FLOAT_EQ(exact.y, 1280);
}

// The update dialog needs both fields non-empty strings; it shows the text unchanged.
TEST_F(DialogTest, UpdateDialogOnlyWithLinkAndText) {
    struct Case {
        json reply;
        bool shown;
    };
    const std::vector<Case> cases = {
        {{{"link", "https://store.test/up"}, {"text", "Version 2 is out!\nGet it now."}}, true},
        {{{"link", "https://store.test/up"}}, false},
        {{{"text", "Version 2"}}, false},
        {{{"link", "https://store.test/up"}, {"text", ""}}, false},
        {{{"link", 5}, {"text", "Version 2"}}, false},
        {{{"link", nullptr}, {"text", nullptr}}, false},
    };
    for (const Case& c : cases) {
        Serve({{"getverupdate", c.reply}});
        Start();
        EXPECT_EQ(UpdateShown(), c.shown) << c.reply;
        if (!c.shown) continue;
        EXPECT_EQ(dm->textDialogPBM->text, "Version 2 is out!\nGet it now.");
        EXPECT_EQ(dm->linkUpgradePBM, "https://store.test/up");
        GameHelper::ClearCalls();
        dm->UpdatePBM();
        EXPECT_FALSE(UpdateShown());
        ASSERT_EQ(GameHelper::CallsOf("OpenUrl").size(), 1u);
        EXPECT_EQ(GameHelper::CallsOf("OpenUrl")[0].args[0], "https://store.test/up");
    }
    EXPECT_EQ(Requested(CHECK).front(),
              std::string(CHECK) + "?platform=ANDROID&lang=EN&gameid=vormix&version=103");
}

// Stored at one start, shown from the next on (before that start's reply), withdrawn by a
// reply without a promotion from the start after that.
TEST_F(DialogTest, PromotionFromTheSecondStartUntilWithdrawn) {
    Serve({{"getverupdate", Promotion("promo.png")}}, {{"promo.png", Png(600, 400, "promo.png")}});
    Start();
    EXPECT_FALSE(PromotionShown());
    std::string name = ImageLoader::CacheFileName(ImageUrl("promo.png"));
    EXPECT_EQ(StoredName(), name);
    EXPECT_EQ(prefs->GetString(dm->LINK_ADS, ""), "https://promo.test/game");
    EXPECT_TRUE(std::filesystem::exists(data / "Images" / name));

    width = 1080;
    height = 1920;
    Start();
    EXPECT_FALSE(promotionBeforeRequest);  // half a second in, not before
    EXPECT_TRUE(PromotionShown());
    EXPECT_FALSE(ads->isShowBanner);
    EXPECT_FLOAT_EQ(PictureSize().x, 720);
    EXPECT_FLOAT_EQ(PictureSize().y, 480);
    EXPECT_EQ(Requested("/images/").size(), 1u);  // the picture is on disk already

    // A reply without the promotion: still shown at the start in which it arrives...
    Serve({{"getverupdate", {{"link", ""}}}});
    Start();
    EXPECT_TRUE(PromotionShown());
    EXPECT_EQ(StoredName(), "");
    // ... and no longer from the next start on; the link stays stored.
    Start();
    EXPECT_FALSE(PromotionShown());
    EXPECT_TRUE(ads->isShowBanner);
    EXPECT_EQ(prefs->GetString(dm->LINK_ADS, ""), "https://promo.test/game");
}

// Offline, or with replies that are no use, the stored promotion stays and shows every start.
TEST_F(DialogTest, FailuresChangeNothing) {
    Serve({{"getverupdate", Promotion("promo.png")}}, {{"promo.png", Png(400, 1200, "promo.png")}});
    Start();
    std::string name = StoredName();
    engine::LogCapture quiet;
    const std::vector<json> faults = {
        {{"status", 500}},   {{"body", "<html>"}},  {{"body", ""}},
        {{"body", "[1,2]"}}, {{"size", 2'000'000}}, {{"redirect", "loop"}},
    };
    for (const json& f : faults) {
        Serve({{"getverupdate", Promotion("other.png")}, {"faults", {{"getverupdate", f}}}});
        Start();
        EXPECT_TRUE(PromotionShown()) << f;
        EXPECT_EQ(StoredName(), name) << f;
    }
    server.reset();  // offline: refused
    Start();
    EXPECT_TRUE(PromotionShown());
    EXPECT_EQ(StoredName(), name);
    EXPECT_NEAR(PictureSize().x, 426.67f, 0.01f);
    EXPECT_FLOAT_EQ(PictureSize().y, 1280);
    server = std::make_unique<DevServer>();
}

// A picture that is no picture is never shown nor stored, so a later start asks for it again
// (kept, it was served from the disk for good and the promotion never came, even once the
// server was mended); a download that fails leaves no file, and a later reply with the same
// picture tries again.
TEST_F(DialogTest, BadPromotionPicturesAreNotShown) {
    // PNG headers that name 0 × 0 and 20,000 × 20,000 pixels.
    auto header = [](uint32_t side) {
        std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
        for (int k = 0; k < 2; ++k)
            for (int b = 3; b >= 0; --b) png += static_cast<char>((side >> (8 * b)) & 0xff);
        png += std::string("\x08\x06\0\0\0\0\0\0\0", 9);
        return png;
    };
    auto real = Png(64, 64, "real.png");
    std::ifstream in(server->folder() / "real.png", std::ios::binary);
    std::string pngBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    json images = {
        {"text.png", {{"text", "not a picture"}}},
        {"half.png", {{"base64", engine::Base64(pngBytes.substr(0, pngBytes.size() / 2))}}},
        {"zero.png", {{"base64", engine::Base64(header(0))}}},
        {"huge.png", {{"base64", engine::Base64(header(20000))}}}};
    engine::LogCapture quiet;
    for (const char* pic : {"text.png", "half.png", "zero.png", "huge.png"}) {
        Serve({{"getverupdate", Promotion(pic)}}, images);
        Start();  // stores it and downloads the picture
        Start();  // reads it
        EXPECT_FALSE(PromotionShown()) << pic;
        EXPECT_TRUE(ads->isShowBanner) << pic;
        EXPECT_FALSE(std::filesystem::exists(data / "Images" / StoredName())) << pic;
        EXPECT_EQ(Requested(pic).size(), 2u) << pic;  // asked for at both starts
    }
    // A truncated download writes nothing; the next reply naming it tries again.
    auto full = Png(300, 200, "cut.png");
    auto bytes = std::filesystem::file_size(server->folder() / "cut.png");
    Serve({{"getverupdate", Promotion("cut.png")}},
          {{"cut.png", {{"file", "cut.png"}, {"truncate", bytes / 2}}}});
    Start();
    EXPECT_FALSE(std::filesystem::exists(data / "Images" / StoredName()));
    Serve({{"getverupdate", Promotion("cut.png")}}, {{"cut.png", full}});
    Start();
    EXPECT_TRUE(std::filesystem::exists(data / "Images" / StoredName()));
    Start();
    EXPECT_TRUE(PromotionShown());
    // The stored file goes bad (an older build kept bodies unchecked): it is dropped when it
    // does not decode and, as this start's reply names it, fetched again; shown the next start.
    std::ofstream(data / "Images" / StoredName(), std::ios::trunc) << "{}";
    Start();
    EXPECT_FALSE(PromotionShown());
    EXPECT_EQ(Requested("cut.png").size(), 3u);
    Start();
    EXPECT_TRUE(PromotionShown());
}

// The stored file name comes from the preference store, which anything on the device can
// write: only a name the cache could have made is read, never a path out of the folder.
TEST_F(DialogTest, AStoredPictureNameThatIsNoPlainFileNameIsIgnored) {
    std::filesystem::create_directories(data / "Images");
    auto secret = Png(32, 32, "secret.png");
    std::filesystem::copy_file(server->folder() / "secret.png", data / "secret.png");
    std::filesystem::copy_file(server->folder() / "secret.png", data / "Images" / "plain");
    const std::string outside = (data / "secret.png").string();
    for (const std::string& name : {std::string("../secret.png"), outside, std::string(".."),
                                    std::string("a/../../secret.png")}) {
        prefs->SetString("FILENAME_IMG_ADS_101", name);
        prefs->SetString("LINK_ADS_101", "https://promo.test/game");
        engine::LogCapture log;
        Start();
        EXPECT_FALSE(PromotionShown()) << name;
        EXPECT_TRUE(log.Contains("is not a picture file name; ignored")) << log.Text();
    }
    // A plain name in the folder is read as before.
    prefs->SetString("FILENAME_IMG_ADS_101", "plain");
    Start();
    EXPECT_TRUE(PromotionShown());
}

TEST_F(DialogTest, PromotionButtons) {
    Serve({{"getverupdate", Promotion("promo.png")}}, {{"promo.png", Png(600, 400, "promo.png")}});
    Start();
    Start();
    ASSERT_TRUE(PromotionShown());
    GameHelper::ClearCalls();
    dm->CancelAds();
    EXPECT_FALSE(PromotionShown());
    EXPECT_TRUE(ads->isShowBanner);
    ads->isShowBanner = false;
    dm->CancelAds();  // not showing: the banner is left alone
    EXPECT_FALSE(ads->isShowBanner);

    Start();
    ASSERT_TRUE(engine::Controls::Tap("OpenUrlAds").clicked);
    EXPECT_FALSE(PromotionShown());
    EXPECT_TRUE(ads->isShowBanner);
    ASSERT_EQ(GameHelper::CallsOf("OpenUrl").size(), 1u);
    EXPECT_EQ(GameHelper::CallsOf("OpenUrl")[0].args[0], "https://promo.test/game");
}

// Both dialogs in one start used to open stacked: they come one at a time, in the order asked.
TEST_F(DialogTest, DialogsQueueAndTheNextOpensWhenTheFirstCloses) {
    json reply = Promotion("promo.png");
    reply["link"] = "https://store.test/up";
    reply["text"] = "Version 2 is out!";
    Serve({{"getverupdate", reply}}, {{"promo.png", Png(600, 400, "promo.png")}});
    Start();
    ASSERT_TRUE(UpdateShown());  // the first start: the promotion is only stored
    dm->CancelPBM();
    Start();
    EXPECT_TRUE(PromotionShown());
    EXPECT_FALSE(UpdateShown());
    EXPECT_TRUE(dm->Queued(dm->dialogPBM));
    EXPECT_FALSE(ads->isShowBanner);
    dm->CancelAds();
    EXPECT_FALSE(PromotionShown());
    EXPECT_TRUE(UpdateShown());
    EXPECT_EQ(dm->textDialogPBM->text, "Version 2 is out!");
    EXPECT_TRUE(ads->isShowBanner);  // the update dialog leaves the banner up
    dm->UpdatePBM();
    EXPECT_FALSE(UpdateShown());
    EXPECT_FALSE(dm->Queued(dm->dialogPBM));
}

TEST_F(DialogTest, OpenUrlAdsWithoutAStoredLinkLeavesTheDialogOpen) {
    Serve({{"getverupdate", {{"link", ""}}}}, {{"promo.png", Png(600, 400, "promo.png")}});
    // A picture named by an earlier build's reply, with no link stored.
    std::filesystem::create_directories(data / "Images");
    std::filesystem::copy_file(server->folder() / "promo.png", data / "Images" / "pic");
    prefs->SetString("FILENAME_IMG_ADS_101", "pic");
    Serve({}, {});  // 404: the stored state stays
    engine::LogCapture quiet;
    Start();
    ASSERT_TRUE(PromotionShown());
    dm->OpenUrlAds();
    EXPECT_TRUE(PromotionShown());
    EXPECT_TRUE(GameHelper::CallsOf("OpenUrl").empty());
}

// Links from replies that are not web pages are not opened.
TEST_F(DialogTest, OnlyWebLinksAreOpened) {
    Serve({{"getverupdate", {{"link", "file:///etc/passwd"}, {"text", "Update"}}}});
    Start();
    ASSERT_TRUE(UpdateShown());
    engine::LogCapture log;
    dm->UpdatePBM();
    EXPECT_TRUE(GameHelper::CallsOf("OpenUrl").empty());
    EXPECT_EQ(log.Count(), 1);
}

// A server that accepts and never answers: frames go on, and the run ends at once.
TEST_F(DialogTest, ASilentServerNeverHoldsTheGame) {
    Serve({{"getverupdate", Promotion("p.png")}, {"faults", {{"getverupdate", {{"hang", true}}}}}});
    StartRun([this](engine::World& w) {
        GameContent::LoadBasics();
        engine::Canvas& canvas = engine::UI::CreateCanvas(w, "Canvas", 720);
        dm = &BuildServerDialogs(canvas.gameObject(), 720);
    });
    Frames(60);
    EXPECT_EQ(engine->http().InFlight(), 1u);
    engine::LogCapture quiet;
    engine.reset();  // would wait out the 60 s time-out if closing did not end the transfer
    EXPECT_EQ(StoredName(), "<absent>");
}

// In a window the frames never wait for the picture: the dialog shows in whichever frame its
// decode has ended, and the frames before it run on.
TEST_F(DialogTest, InAWindowThePromotionShowsOnceItsPictureHasDecoded) {
    Serve({{"getverupdate", Promotion("big.png")}}, {{"big.png", Png(2048, 2048, "big.png")}});
    Start();
    ASSERT_TRUE(std::filesystem::exists(data / "Images" / StoredName()));
    struct Window {
        Window() { engine::PictureDecoder::ResumeWhenDone(true); }
        ~Window() { engine::PictureDecoder::ResumeWhenDone(false); }
    } window;
    StartRun([this](engine::World& w) {
        GameContent::LoadBasics();
        ads = &w.CreateObject("AdsManager").AddComponent<AdsManager>();
        engine::Canvas& canvas = engine::UI::CreateCanvas(w, "Canvas", 720);
        dm = &BuildServerDialogs(canvas.gameObject(), 720);
    });
    Frames(31);  // 0.5 s in: the picture is handed to the decoding thread
    EXPECT_TRUE(RunUntil([this] { return PromotionShown(); }));
    EXPECT_FLOAT_EQ(PictureSize().x, 720);
}

/*
 * Checks the path from world objects to pixels: camera mapping, draw order, sprites loaded from
 * files and manifests, labels, and finished screenshots. The fixture gives each test an engine
 * with one camera and an empty sprite registry. Picture tests write their own small art into a
 * temporary folder, draw it, then decode the result and look at chosen pixels. Other tests count
 * text renders or log lines, so they take their starting count or begin their capture just before
 * the calls that matter.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/Offscreen.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Returns an empty folder under the system's temporary one. Whatever an earlier run left there is
// deleted first, so two tests must not share a name.
fs::path TempDir(const char* name) {
    fs::path dir = fs::temp_directory_path() / (std::string("vormix_render_") + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A small picture with a red left half and a blue right half, saved the way art is shipped.
fs::path WriteTwoTonePng(const fs::path& file, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    // The right half takes what the integer division leaves: a width of 5 gives 2 red columns and
    // 3 blue ones.
    SDL_Rect left{0, 0, w / 2, h}, right{w / 2, 0, w - w / 2, h};
    SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 220, 30, 30, 255));
    SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 30, 60, 220, 255));
    IMG_SavePNG(s, file.string().c_str());
    SDL_FreeSurface(s);
    return file;
}

class RenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Screen::SetSize(540, 960);
        // The sprite registry is static and outlives a test, so it is emptied before and after;
        // otherwise names from one test's manifest would be found in the next.
        Sprites::Clear();
        GameObject& cam = engine.world().CreateObject("Main Camera");
        cam.transform().SetPosition({0, 0, -10});
        camera = &cam.AddComponent<Camera>();
    }
    void TearDown() override { Sprites::Clear(); }
    Engine engine;
    Camera* camera = nullptr;
};

TEST_F(RenderTest, CameraMapsScreenAndWorldBothWays) {
    camera->orthographicSize = 4;
    camera->transform().SetPosition({1.5f, -2, -10});
    EXPECT_FLOAT_EQ(camera->PixelsPerUnit(), 120);  // 960 pixels over 8 units
    // Half the height times the aspect ratio: 4 * 540 / 960 = 2.25.
    EXPECT_FLOAT_EQ(camera->HalfWidth(), 2.25f);
    Vec3 centre = camera->WorldToScreenPoint({1.5f, -2, 0});
    // The camera looks at (1.5, -2), so that point lands in the middle of the 540 by 960 screen.
    EXPECT_FLOAT_EQ(centre.x, 270);
    EXPECT_FLOAT_EQ(centre.y, 480);
    Vec3 topRight = camera->ScreenToWorldPoint({540, 960, 0});
    EXPECT_FLOAT_EQ(topRight.x, 1.5f + 2.25f);
    // Screen y grows upwards here: 960 is the top edge, four units above the camera.
    EXPECT_FLOAT_EQ(topRight.y, -2 + 4);
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{-3.25f, 7.5f, 2}, Vec3{10, -10, 0}}) {
        Vec3 back = camera->ScreenToWorldPoint(camera->WorldToScreenPoint(p));
        EXPECT_NEAR(back.x, p.x, 1e-4f);
        EXPECT_NEAR(back.y, p.y, 1e-4f);
        // z passes through both conversions unchanged, which is why points at other depths come
        // back whole.
        EXPECT_FLOAT_EQ(back.z, p.z);
    }
    EXPECT_EQ(Camera::main(), camera);
    camera->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(RenderTest, RenderersDrawBackToFrontByLayerThenDepthThenOrderThenCreation) {
    // Makes a white sprite at depth z; the order of these calls is the creation order that settles
    // ties.
    auto make = [&](const char* name, float z, int order) {
        GameObject& o = engine.world().CreateObject(name);
        o.transform().SetPosition({0, 0, z});
        auto& r = o.AddComponent<SpriteRenderer>(Sprites::White());
        r.sortingOrder = order;
        return &r;
    };
    Renderer* front = make("front", -1, 0);
    Renderer* backB = make("backB", 5, 0);
    Renderer* mid2 = make("mid2", 0, 2);
    Renderer* backA = make("backA", 5, 0);  // same depth and order as backB, created later
    Renderer* mid1 = make("mid1", 0, 1);
    GameObject& parent = engine.world().CreateObject("parent");
    parent.transform().SetPosition({0, 0, 10});
    GameObject& child = engine.world().CreateObject("child", &parent);  // world z 10 via its parent
    Renderer* deepest = &child.AddComponent<SpriteRenderer>(Sprites::White());
    // At z = 100 this would come first if inactive objects were collected.
    Renderer* hidden = make("hidden", 100, 0);
    hidden->gameObject().SetActive(false);
    // A higher sorting layer lies over the lower ones whatever its depth.
    Renderer* overlay = make("overlay", 50, -5);
    overlay->sortingLayer = 1;

    std::vector<Renderer*> order;
    Renderer::CollectDrawOrder(order);
    // Within layer 0 the larger z is farther away and comes first: 10, then 5 twice in creation
    // order, then 0 twice by sorting order 1 and 2, then -1. The overlay comes last through its
    // layer, although its z of 50 and order of -5 would put it early.
    EXPECT_EQ(order, (std::vector<Renderer*>{deepest, backB, backA, mid1, mid2, front, overlay}));
}

TEST_F(RenderTest, HeadlessScreenshotIsAPngOfTheScreenWithSpritesAndLabels) {
    fs::path dir = TempDir("shot");
    auto picture = Sprites::LoadFile(WriteTwoTonePng(dir / "ball.png", 64, 64));
    ASSERT_TRUE(picture);
    auto ball = Sprite::Create(picture, 64);  // one world unit across
    for (int i = 0; i < 3; ++i) {
        GameObject& o = engine.world().CreateObject("ball");
        // The balls stand at x = -2, 0 and 2, turned by 0, 30 and 60 degrees. Only the first is
        // upright, so the pixel checks below use that one.
        o.transform().SetPosition({-2.0f + 2.0f * static_cast<float>(i), 1, 0});
        o.transform().SetLocalRotation(30.0f * static_cast<float>(i));
        o.AddComponent<SpriteRenderer>(ball);
        GameObject& n = engine.world().CreateObject("number", &o);
        n.AddComponent<TextMesh>(std::to_string(10 * i + 5), 0.6f, Color::White());
    }
    Canvas& canvas = UI::CreateCanvas(engine.world());
    UI::CreateText(canvas.gameObject(), "score", "Score 42", 60, {{0.5f, 1}, {0, -40}, {600, 80}},
                   Color(1, 0.9f, 0.2f));
    Image& ring =
        UI::CreateImage(canvas.gameObject(), "ring", nullptr, {{0.5f, 0}, {0, 60}, {200, 200}});
    ring.type = Image::Type::Filled;
    ring.fillMethod = Image::FillMethod::Radial360;
    ring.fillAmount = 0.6f;

    HeadlessPlatform platform({360, 640, 60});
    engine.SetPlatform(&platform);
    // Asked for ahead of time and written when the platform reaches that frame, so the loop must
    // run far enough; four frames give exactly one file.
    platform.RequestScreenshot(3, dir / "frame3.png");
    for (int i = 0; i < 4; ++i) engine.Frame(platform.FrameSeconds());
    // The platform is a local and the engine outlives it, so the engine must let go of it before
    // the test ends.
    engine.SetPlatform(nullptr);
    EXPECT_EQ(platform.screenshotsWritten(), 1);

    DecodeResult shot = LoadPicture(dir / "frame3.png");
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(shot.picture->width(), 360);
    EXPECT_EQ(shot.picture->height(), 640);
    std::set<uint32_t> colours;
    for (int y = 0; y < 640; y += 4)
        for (int x = 0; x < 360; x += 4) colours.insert(shot.picture->PixelAt(x, y));
    EXPECT_GT(colours.size(), 10u) << "not a single colour";
    // The unrotated left ball (x = -2, y = 1 at 64 pixels a unit): red half left, blue right.
    uint32_t red = shot.picture->PixelAt(180 - 128 - 20, 320 - 64);
    uint32_t blue = shot.picture->PixelAt(180 - 128 + 20, 320 - 64);
    EXPECT_GT(red >> 24, 150u);
    EXPECT_LT((red >> 8) & 255, 100u);
    EXPECT_GT((blue >> 8) & 255, 150u);
    // The ring's fill reaches the top right of its rect, not the top left (0.6 clockwise from top).
    uint32_t ringRight = shot.picture->PixelAt(180 + 40, 640 - 45 - 70);
    uint32_t ringLeft = shot.picture->PixelAt(180 - 40, 640 - 45 - 70);
    EXPECT_EQ(ringRight, 0xffffffffu);
    EXPECT_NE(ringLeft, 0xffffffffu);

    // The helper the automation calls.
    ASSERT_TRUE(RenderOffscreenPng(engine.world(), 200, 300, dir / "direct.png"));
    DecodeResult direct = LoadPicture(dir / "direct.png");
    ASSERT_TRUE(direct.ok());
    EXPECT_EQ(direct.picture->width(), 200);
    EXPECT_EQ(direct.picture->height(), 300);
    EXPECT_EQ(Screen::Width(), 360) << "the screen size is restored after drawing at another size";
}

TEST_F(RenderTest, UnchangedLabelsAndChangingNumbersDoNotRenderTextEachFrame) {
    Canvas& canvas = UI::CreateCanvas(engine.world());
    Text& label =
        UI::CreateText(canvas.gameObject(), "coin", "1234", 40, {{0.5f, 0.5f}, {0, 0}, {300, 60}});
    GameObject& ball = engine.world().CreateObject("ball");
    TextMesh& number = ball.AddComponent<TextMesh>("17", 0.5f);
    auto target = OffscreenTarget::Create(270, 480);
    ASSERT_TRUE(target);
    // All ten digits are drawn once before counting starts, so later numbers need no glyph that
    // has not been seen.
    number.text = "0123456789";
    target->Draw(engine.world());
    uint64_t rendered = target->context().textRenders();
    // One render accounts for the first draw of the label and the digits together.
    EXPECT_EQ(rendered, 1u);
    for (int i = 0; i < 50; ++i) {
        // The numbers run from 100 to 1913, so both the digits and the length of the text change.
        number.text = std::to_string(100 + i * 37);  // digits come from the glyph cache
        label.color =
            Color(1, 0, 0, 0.5f + static_cast<float>(i) * 0.01f);  // a tint, not a new texture
        target->Draw(engine.world());
    }
    EXPECT_EQ(target->context().textRenders(), rendered);
    label.text = "1235";
    target->Draw(engine.world());
    // New label text costs one render, even at the same length.
    EXPECT_EQ(target->context().textRenders(), rendered + 1);
}

TEST_F(RenderTest, SpriteManifestNamesSpritesAndReportsMissingOnes) {
    fs::path dir = TempDir("manifest");
    fs::create_directories(dir / "ui");
    WriteTwoTonePng(dir / "ui" / "panel.png", 30, 30);
    std::ofstream(dir / "manifest.json") << R"({"sprites": {
        "panel": {"file": "ui/panel.png", "ppu": 200, "pivot": [0.5, 0], "slice": [10, 10, 10, 10]},
        "broken": {"file": "ui/missing.png"}}})";
    ASSERT_TRUE(Sprites::LoadManifest(dir / "manifest.json"));
    auto panel = Sprites::Get("panel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel, Sprites::Get("panel")) << "decoded once, shared";
    EXPECT_FLOAT_EQ(panel->ppu, 200);
    EXPECT_EQ(panel->pivot, (Vec2{0.5f, 0}));
    EXPECT_TRUE(panel->IsSliced());
    // 30 pixels at 200 pixels per unit make 0.15 units.
    EXPECT_FLOAT_EQ(panel->WorldSize().x, 0.15f);
    // Capture starts after the manifest is loaded, so only the failed lookups are counted.
    LogCapture log;
    EXPECT_EQ(Sprites::Get("broken"), nullptr);
    EXPECT_EQ(Sprites::Get("nope"), nullptr);
    EXPECT_EQ(Sprites::Get("nope"), nullptr);
    // Three failed lookups give two lines: one for the missing file and one for the unknown name,
    // whose second lookup stays silent.
    EXPECT_EQ(log.Count(), 2) << log.Text();
    // Placed after the count so that nothing logged here can alter it.
    EXPECT_FALSE(Sprites::LoadManifest(dir / "absent.json"));
}

// One entry of the wrong type used to drop the whole manifest: no sprites, 125 log lines.
TEST_F(RenderTest, AManifestEntryOfTheWrongTypeCostsOnlyThatSprite) {
    fs::path dir = TempDir("manifest_bad_entry");
    fs::create_directories(dir / "ui");
    WriteTwoTonePng(dir / "ui" / "panel.png", 30, 30);
    std::ofstream(dir / "manifest.json") << R"({"sprites": {
        "first": {"file": "ui/panel.png"},
        "wrong": {"file": 17},
        "notAnObject": [1, 2],
        "last": {"file": "ui/panel.png", "ppu": "dense"}}})";
    LogCapture log;
    ASSERT_TRUE(Sprites::LoadManifest(dir / "manifest.json"));
    // One line for each bad entry: a number as file name, an array in place of an object, and text
    // as ppu.
    EXPECT_EQ(log.Count(), 3) << log.Text();
    EXPECT_TRUE(log.Contains("\"wrong\" skipped")) << log.Text();
    EXPECT_TRUE(Sprites::Get("first"));
    EXPECT_FALSE(Sprites::Has("wrong"));
    // A valid file does not save an entry whose other value has the wrong type; it is left out
    // entirely rather than given a default ppu.
    EXPECT_FALSE(Sprites::Has("last"));
}

}  // namespace

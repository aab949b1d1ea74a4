#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Capture.h"
#include "engine/image/Picture.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

TEST(Image, CapturedFrameEncodesAsADecodableJpegAtScreenSize) {
    Engine engine;
    HeadlessPlatform platform({300, 500, 60});
    engine.SetPlatform(&platform);
    GameObject& cam = engine.world().CreateObject("camera");
    cam.AddComponent<Camera>().backgroundColor = Color(0.2f, 0.6f, 0.3f);
    GameObject& box = engine.world().CreateObject("box");
    box.transform().SetLocalScale({3, 3, 1});
    box.AddComponent<SpriteRenderer>(Sprites::White(), Color(0.9f, 0.1f, 0.1f));
    engine.Frame(platform.FrameSeconds());

    fs::path file = fs::temp_directory_path() / "vormix_capture.jpg";
    fs::remove(file);
    ASSERT_TRUE(CaptureScreenJpeg(file));
    DecodeResult back = LoadPicture(file);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.picture->width(), 300);
    EXPECT_EQ(back.picture->height(), 500);
    uint32_t centre = back.picture->PixelAt(150, 250), corner = back.picture->PixelAt(5, 5);
    EXPECT_GT(centre >> 24, 180u) << "the red box in the middle survives the encoding";
    EXPECT_GT((corner >> 16) & 255, 120u) << "the green background at the corner";

    auto frame = CaptureScreen();
    ASSERT_TRUE(frame);
    std::vector<uint8_t> bytes = frame->EncodeJpeg(75);
    ASSERT_GT(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    EXPECT_TRUE(DecodePicture(bytes).ok());
    engine.SetPlatform(nullptr);
}

TEST(Image, PicturesThatDoNotDecodeAreReportedAsSuch) {
    const std::vector<uint8_t> garbage{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
    const std::vector<uint8_t> truncatedPng{0x89, 'P',  'N', 'G', '\r', '\n',
                                            0x1a, '\n', 0,   0,   0,    13};
    for (const auto& bytes : {garbage, truncatedPng, std::vector<uint8_t>{}}) {
        LogCapture log;
        DecodeResult r = DecodePicture(bytes, "promo.png");
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(log.Count(), 1);
        EXPECT_TRUE(log.Contains("promo.png does not decode")) << log.Text();
    }
    LogCapture log;
    EXPECT_FALSE(LoadPicture(fs::temp_directory_path() / "vormix_no_such.png").ok());
    Engine engine;  // no platform: nothing to capture
    EXPECT_EQ(CaptureScreen(), nullptr);
    EXPECT_FALSE(CaptureScreenJpeg(fs::temp_directory_path() / "vormix_never.jpg"));
}

}  // namespace

/*
 * Takes pictures through both directions: a frame drawn without a window is captured, encoded as
 * JPEG and decoded again, and damaged or oversized data is given to the decoder. DecodePicture
 * works on bytes in memory and LoadPicture on a file, and both answer with a result holding either
 * a picture or an error text. The capture calls take no engine argument, so they depend on a
 * living Engine that has a platform set and has run a frame. The refusal tests also count log
 * lines, with a new LogCapture per input where the counts must not add up.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/Log.h"
#include "engine/image/Picture.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Capture.h"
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

    // The name is fixed, so a file left by an earlier run is removed first; otherwise it could
    // make a failed capture look good.
    fs::path file = fs::temp_directory_path() / "vormix_capture.jpg";
    fs::remove(file);
    ASSERT_TRUE(CaptureScreenJpeg(file));
    DecodeResult back = LoadPicture(file);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.picture->width(), 300);
    EXPECT_EQ(back.picture->height(), 500);
    // A pixel is packed with red in the top eight bits and green in the next eight. Red 0.9 is
    // about 229 and green 0.6 is 153, so the limits of 180 and 120 leave room for JPEG loss while
    // still telling box from background.
    uint32_t centre = back.picture->PixelAt(150, 250), corner = back.picture->PixelAt(5, 5);
    EXPECT_GT(centre >> 24, 180u) << "the red box in the middle survives the encoding";
    EXPECT_GT((corner >> 16) & 255, 120u) << "the green background at the corner";

    auto frame = CaptureScreen();
    ASSERT_TRUE(frame);
    std::vector<uint8_t> bytes = frame->EncodeJpeg(75);
    // The size is asserted before indexing. FF D8 is the marker that opens a JPEG stream.
    ASSERT_GT(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    EXPECT_TRUE(DecodePicture(bytes).ok());
    // The platform is declared after the engine and so is destroyed first; detaching it here keeps
    // the engine from holding a pointer to a dead object.
    engine.SetPlatform(nullptr);
}

TEST(Image, PicturesThatDoNotDecodeAreReportedAsSuch) {
    const std::vector<uint8_t> garbage{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
    // A valid PNG signature and the header chunk's length of 13, with nothing after it: the format
    // is recognised but there is no header to read.
    const std::vector<uint8_t> truncatedPng{0x89, 'P',  'N', 'G', '\r', '\n',
                                            0x1a, '\n', 0,   0,   0,    13};
    for (const auto& bytes : {garbage, truncatedPng, std::vector<uint8_t>{}}) {
        LogCapture log;
        // The second argument is just a label for messages, here checked in the log line.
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

// A truncated SVG made SDL_image's parser leak, which failed the sanitizer build.
TEST(Image, TruncatedSvgIsReportedAndLeaksNothing) {
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\">"
        "<rect x=\"0\" y=\"0\" width=\"64\" height=\"64\" fill=\"#f00\"/></svg>";
    // Cuts at a third, at half and just before the closing tag leave the parser in different
    // states.
    for (size_t cut : {svg.size() / 3, svg.size() / 2, svg.size() - 10}) {
        SCOPED_TRACE(cut);
        const std::vector<uint8_t> bytes(svg.begin(), svg.begin() + static_cast<long>(cut));
        LogCapture log;
        DecodeResult r = DecodePicture(bytes, "art.svg");
        // A cut file may still decode, as that is up to the parser. What is fixed is that a
        // failure logs one line.
        if (!r.ok()) {
            EXPECT_EQ(log.Count(), 1);
        }
    }
    const std::vector<uint8_t> whole(svg.begin(), svg.end());
    LogCapture log;
    // The uncut text has to decode, which shows that the input above is bad only because of the
    // cut.
    EXPECT_TRUE(DecodePicture(whole, "art.svg").ok()) << log.Text();
}

// A 20,000 x 20,000 picture decoded to 1.6 GB; its header says so before anything is decoded.
TEST(Image, HugePicturesAreRefusedFromTheirHeader) {
    // Builds just the start of a PNG: signature, chunk length and type, then width and height with
    // the high byte first, so 20000 (0x4E20) becomes 0, 0, 0x4E, 0x20. There is no pixel data and
    // the checksum is plain zeros, so the expected size error can come only from reading the
    // header.
    auto png = [](uint32_t w, uint32_t h) {
        std::vector<uint8_t> b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                               0,    0,   0,   13,  'I',  'H',  'D',  'R'};
        for (uint32_t v : {w, h})
            for (int shift : {24, 16, 8, 0}) b.push_back(static_cast<uint8_t>(v >> shift));
        for (uint8_t rest : {8, 6, 0, 0, 0, 0, 0, 0, 0}) b.push_back(rest);  // depth, colour, crc
        return b;
    };
    auto svg = [](int w, int h) {
        std::string t = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) +
                        "\" height=\"" + std::to_string(h) +
                        "\"><rect width=\"1\" height=\"1\"/></svg>";
        return std::vector<uint8_t>(t.begin(), t.end());
    };
    // The limit is per side, not on the area: 4097 x 10 is a small picture and is still refused.
    // The SVG shows the same rule for a format without a pixel header.
    for (const auto& bytes : {png(20000, 20000), png(4097, 10), svg(10, 5000)}) {
        LogCapture log;
        DecodeResult r = DecodePicture(bytes, "big");
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find("4096 on a side"), std::string::npos) << r.error;
        EXPECT_EQ(log.Count(), 1);
    }
    LogCapture log;
    // 4096 itself is allowed, so this sits right on the edge.
    EXPECT_TRUE(DecodePicture(svg(4096, 16), "edge").ok()) << log.Text();
    const std::vector<uint8_t> tooMany(MAX_PICTURE_BYTES + 1, 0);
    EXPECT_NE(DecodePicture(tooMany, "long").error.find("MiB"), std::string::npos);
    // A file on disk over the size cap is not even read whole.
    const fs::path file = fs::temp_directory_path() / "vormix_big_picture.png";
    {
        std::ofstream out(file, std::ios::binary);
        // Seeking to the cap and writing one byte gives a file of MAX_PICTURE_BYTES + 1 without
        // producing the bytes before it. The inner block closes the stream, so the full size is on
        // disk before loading.
        out.seekp(static_cast<std::streamoff>(MAX_PICTURE_BYTES));
        out.put(0);
    }
    EXPECT_FALSE(LoadPicture(file).ok());
    fs::remove(file);
}

}  // namespace

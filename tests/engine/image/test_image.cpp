/*
 * Exercises the path from a rendered frame to JPEG bytes and back, and the decoder's verdict on
 * good, damaged and oversized input. The capture test runs one frame on a headless platform before
 * it captures, then reads the result back through the same decoding calls as the rest. The other
 * tests mostly build their input in memory: helpers assemble PNG chunks around chosen pixel data,
 * while other formats are written out byte by byte. A refused picture is expected to yield an
 * error text, and where a LogCapture is counted, exactly one log line.
 */
#include <gtest/gtest.h>
#include <zlib.h>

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

    fs::path file = fs::temp_directory_path() / "vormix_capture.jpg";
    // Clears a leftover from an earlier run, so the picture loaded below can only come from this
    // capture.
    fs::remove(file);
    ASSERT_TRUE(CaptureScreenJpeg(file));
    DecodeResult back = LoadPicture(file);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.picture->width(), 300);
    EXPECT_EQ(back.picture->height(), 500);
    // PixelAt packs red in the top byte, then green, blue and alpha. (150, 250) is the middle of
    // the 300 x 500 screen, where the box is drawn.
    uint32_t centre = back.picture->PixelAt(150, 250), corner = back.picture->PixelAt(5, 5);
    // JPEG is lossy, so the checks use floors instead of exact values: red 0.9 is about 229 of 255
    // against a floor of 180, and the background's green 0.6 is 153 against 120.
    EXPECT_GT(centre >> 24, 180u) << "the red box in the middle survives the encoding";
    EXPECT_GT((corner >> 16) & 255, 120u) << "the green background at the corner";

    auto frame = CaptureScreen();
    ASSERT_TRUE(frame);
    std::vector<uint8_t> bytes = frame->EncodeJpeg(75);
    ASSERT_GT(bytes.size(), 2u);
    // 0xFF 0xD8 is the start-of-image marker that opens a JPEG stream.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    EXPECT_TRUE(DecodePicture(bytes).ok());
    // The platform is declared after the engine and so is destroyed first; detaching it keeps the
    // engine from holding a dangling pointer while it is torn down.
    engine.SetPlatform(nullptr);
}

TEST(Image, PicturesThatDoNotDecodeAreReportedAsSuch) {
    const std::vector<uint8_t> garbage{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
    // The signature is whole and a chunk length of 13 follows, but the data ends before the
    // chunk's type.
    const std::vector<uint8_t> truncatedPng{0x89, 'P',  'N', 'G', '\r', '\n',
                                            0x1a, '\n', 0,   0,   0,    13};
    for (const auto& bytes : {garbage, truncatedPng, std::vector<uint8_t>{}}) {
        // A fresh capture per input, so the count of one belongs to this decode alone.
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

// Bytes in memory shaped as pictures: a PNG from its chunks, the pixel data deflated by zlib.
std::vector<uint8_t> PngOf(uint32_t w, uint32_t h, const std::vector<uint8_t>& raw,
                           uint8_t colour = 6, uint8_t depth = 8) {
    // `raw` must already hold a filter byte before each row. Its length is not checked against w
    // and h, which lets tests pass too much or too little pixel data.
    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Appends one chunk: big-endian body length, four-letter type, body, CRC. The length counts
    // the body alone, while the CRC covers type and body, hence the joined `typed` buffer.
    auto chunk = [&out](const char* type, const std::vector<uint8_t>& body) {
        for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<uint8_t>(body.size() >> shift));
        std::vector<uint8_t> typed(type, type + 4);
        typed.insert(typed.end(), body.begin(), body.end());
        out.insert(out.end(), typed.begin(), typed.end());
        uLong crc = crc32(0, typed.data(), static_cast<uInt>(typed.size()));
        for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<uint8_t>(crc >> shift));
    };
    std::vector<uint8_t> ihdr;
    for (uint32_t v : {w, h})
        for (int shift : {24, 16, 8, 0}) ihdr.push_back(static_cast<uint8_t>(v >> shift));
    // After depth and colour type come the compression, filter and interlace methods, all zero:
    // deflate, standard filters, not interlaced.
    for (uint8_t rest : {depth, colour, uint8_t{0}, uint8_t{0}, uint8_t{0}}) ihdr.push_back(rest);
    chunk("IHDR", ihdr);
    // compressBound gives the worst-case size for the buffer; compress2 then overwrites `packed`
    // with the length really used, and the resize drops the unused tail.
    uLongf packed = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> idat(packed);
    compress2(idat.data(), &packed, raw.data(), static_cast<uLong>(raw.size()), 9);
    idat.resize(packed);
    chunk("IDAT", idat);
    chunk("IEND", {});
    return out;
}

std::vector<uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Each of these once allocated or worked far past what its size justified: SDL_image decodes
// formats nothing checked (a 90-byte XCF claiming 30000 x 30000 took 7 GB), rasterised an SVG
// for minutes, and inflated all of a PNG's pixel data however small its header said it was.
TEST(Image, PictureBombsAreRefusedBeforeAnyDecoding) {
    std::vector<uint8_t> xcf = Bytes("gimp xcf file");
    // Bytes copies the text without a terminating zero, so it is added here.
    xcf.push_back(0);
    for (uint32_t v : {30000u, 30000u, 0u})
        for (int shift : {24, 16, 8, 0}) xcf.push_back(static_cast<uint8_t>(v >> shift));
    std::vector<uint8_t> tiff{'I', 'I', 42, 0, 8,    0,    0,    0, 2, 0, 0, 1, 4,
                              0,   1,   0,  0, 0,    0x30, 0x75, 0, 0, 1, 1, 4, 0,
                              1,   0,   0,  0, 0x30, 0x75, 0,    0, 0, 0, 0, 0};
    std::vector<uint8_t> pcx(128, 0);
    pcx[0] = 10, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8, pcx[8] = 0x2f, pcx[9] = 0x75, pcx[10] = 0x2f,
    pcx[11] = 0x75, pcx[65] = 3;
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4000" height="4000">)"
                      R"(<filter id="f"><feGaussianBlur stdDeviation="50"/></filter>)";
    // The delimiter x is needed because the text contains `)"` after url(#f, which would end a
    // plain raw string early.
    for (int i = 0; i < 200; ++i)
        svg += R"x(<circle cx="2000" cy="2000" r="1900" filter="url(#f)"/>)x";
    svg += "</svg>";
    // 1 x 1 pixel, 5 bytes of pixel data needed, 20 MB behind it.
    std::vector<uint8_t> inflating(size_t{20} << 20, 0);
    std::vector<uint8_t> jpeg{0xff, 0xd8, 0xff, 0xc2, 0, 11, 8, 0, 16, 0, 16, 1, 1, 0x11, 0};
    // Each pass adds a 12-byte scan; 100 of them exceed the limit of 64 that the expected error
    // names.
    for (int scan = 0; scan < 100; ++scan)
        jpeg.insert(jpeg.end(), {0xff, 0xda, 0, 8, 1, 1, 0, 0, 63, 0, 0x12, 0x34});
    jpeg.insert(jpeg.end(), {0xff, 0xd9});
    // 16 x 16, then a second frame header of 30311 x 15475: the decoder sizes its pixels by the
    // first it meets.
    std::vector<uint8_t> twoFrames(jpeg.begin(), jpeg.begin() + 15);
    twoFrames.insert(twoFrames.end(),
                     {0xff, 0xc2, 0, 11, 8, 0x3c, 0x73, 0x76, 0x67, 1, 1, 0x11, 0});
    // The first 15 bytes of `jpeg` are its start marker and frame header, so bytes 15 to 26 are
    // its first scan. One scan keeps this case clear of the scan limit.
    twoFrames.insert(twoFrames.end(), jpeg.begin() + 15, jpeg.begin() + 27);
    twoFrames.insert(twoFrames.end(), {0xff, 0xd9});
    std::vector<uint8_t> emptyChunk = PngOf(1, 1, {0, 1, 2, 3, 4});
    // Offset 33 is just past IHDR: 8 signature bytes, then 4 length, 4 type, 13 body and 4 CRC.
    // The inserted chunk has length zero and a zero CRC, and the expected error names the
    // emptiness, not the checksum.
    emptyChunk.insert(emptyChunk.begin() + 33, {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0, 0, 0, 0});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* why;
    };
    // An RGBA row needs one filter byte plus four bytes a pixel: 1 x 1 takes 5 bytes, and 4 x 4
    // takes 4 * 17 = 68, so the 10 bytes of "short" run out.
    const Case cases[] = {
        {"xcf", xcf, "not a PNG or JPEG picture"},
        {"tiff", tiff, "not a PNG or JPEG picture"},
        {"pcx", pcx, "not a PNG or JPEG picture"},
        {"svg", Bytes(svg), "an SVG; only PNG and JPEG pictures are read"},
        {"inflating", PngOf(1, 1, inflating),
         "PNG: its pixel data inflates to more than the 5 bytes its size needs"},
        {"short", PngOf(4, 4, std::vector<uint8_t>(10, 0)), "PNG: its pixel data is cut short"},
        {"scans", jpeg, "JPEG: more than 64 scans"},
        {"frames", twoFrames, "JPEG: more than one frame header"},
        {"empty chunk", emptyChunk, "PNG: an empty pixel data chunk"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        DecodeResult r = DecodePicture(c.bytes, c.name);
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error, c.why) << c.name;
        // One line, with the whole reason in it.
        EXPECT_EQ(log.Count(), 1) << c.name;
        EXPECT_TRUE(log.Contains(std::string("image: ") + c.name + " does not decode: " + c.why))
            << log.Text();
    }
}

TEST(Image, PngsOfEveryKindAndJpegsDecode) {
    // Grey 2 x 1 (filter 0: raw), palette-less RGB, RGBA with the Sub filter, 16-bit grey.
    struct Case {
        std::vector<uint8_t> png;
        uint32_t firstPixel;
    };
    // Expected pixels read as RGBA, with alpha ff where the PNG has none. Grey 0x10 is repeated
    // into three channels; 16-bit 0xabcd keeps its high byte. Sub adds the pixel to the left, and
    // the first pixel has none, so 1, 2, 3, 4 stay as they are.
    const Case cases[] = {
        {PngOf(2, 1, {0, 0x10, 0xf0}, 0), 0x101010ff},
        {PngOf(1, 1, {0, 0x11, 0x22, 0x33}, 2), 0x112233ff},
        {PngOf(2, 1, {1, 1, 2, 3, 4, 1, 1, 1, 1}, 6), 0x01020304},
        {PngOf(1, 1, {0, 0xab, 0xcd}, 0, 16), 0xabababff},
    };
    for (const Case& c : cases) {
        LogCapture log;
        DecodeResult r = DecodePicture(c.png, "kind");
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.picture->PixelAt(0, 0), c.firstPixel);
        // A successful decode logs nothing.
        EXPECT_EQ(log.Count(), 0) << log.Text();
    }
    auto solid = Picture::Solid(40, 24, 0x3366ccff);
    std::vector<uint8_t> jpeg = solid->EncodeJpeg();
    DecodeResult r = DecodePicture(jpeg, "jpeg");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.picture->width(), 40);
    EXPECT_EQ(r.picture->height(), 24);
    // The same JPEG cut short, or with its scans gone.
    std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2));
    EXPECT_EQ(DecodePicture(cut, "cut").error, "JPEG: cut short");
}

// A 20,000 x 20,000 picture decoded to 1.6 GB; its header says so before anything is decoded.
TEST(Image, HugePicturesAreRefusedFromTheirHeader) {
    // Only a signature and an IHDR with a zero CRC, no pixel data at all: the size error must come
    // from the header's width and height.
    auto png = [](uint32_t w, uint32_t h) {
        std::vector<uint8_t> b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                               0,    0,   0,   13,  'I',  'H',  'D',  'R'};
        for (uint32_t v : {w, h})
            for (int shift : {24, 16, 8, 0}) b.push_back(static_cast<uint8_t>(v >> shift));
        for (uint8_t rest : {8, 6, 0, 0, 0, 0, 0, 0, 0}) b.push_back(rest);  // depth, colour, crc
        return b;
    };
    // Both sides over, then only the width by a single pixel, then only the height, so each side
    // is checked by itself.
    for (const auto& bytes : {png(20000, 20000), png(4097, 10), png(10, 5000)}) {
        LogCapture log;
        DecodeResult r = DecodePicture(bytes, "big");
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find("4096 on a side"), std::string::npos) << r.error;
        EXPECT_EQ(log.Count(), 1);
    }
    LogCapture log;
    // 4096 itself is allowed. The single row is 1 + 4096 * 4 = 16385 bytes, filter byte included.
    EXPECT_TRUE(DecodePicture(PngOf(4096, 1, std::vector<uint8_t>(1 + 4096 * 4, 0)), "edge").ok())
        << log.Text();
    const std::vector<uint8_t> tooMany(MAX_PICTURE_BYTES + 1, 0);
    EXPECT_NE(DecodePicture(tooMany, "long").error.find("MiB"), std::string::npos);
    // A file on disk over the size cap is not even read whole.
    const fs::path file = fs::temp_directory_path() / "vormix_big_picture.png";
    {
        std::ofstream out(file, std::ios::binary);
        // Seeking to the cap and writing one byte makes the file one byte too long without
        // building its contents in memory. The enclosing block closes the stream, so the full
        // length is on disk before LoadPicture looks.
        out.seekp(static_cast<std::streamoff>(MAX_PICTURE_BYTES));
        out.put(0);
    }
    EXPECT_FALSE(LoadPicture(file).ok());
    fs::remove(file);
}

}  // namespace

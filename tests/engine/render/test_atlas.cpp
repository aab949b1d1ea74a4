// Packing textures into atlas pages (what the window does on OpenGL) must not change a pixel:
// the same world is drawn with and without packing and the frames are compared.
#include "tests/engine/render/AtlasScene.h"

#include <algorithm>

using namespace engine;
using namespace atlas_test;

namespace {

TEST_F(AtlasTest, PackedDrawingPutsTheSamePixelsAsTexturesOfTheirOwn) {
    MixedScene();
    auto plain = OffscreenTarget::Create(W, H);
    auto packed = OffscreenTarget::Create(W, H, true);
    ASSERT_TRUE(plain && packed);
    EXPECT_EQ(DifferingPixels(*plain, *packed), 0);
    EXPECT_EQ(packed->context().PicturePages(), 1u) << "the small pictures share one page";
    EXPECT_EQ(packed->context().TextPages(), 1u);

    // Fewer batches: a run of pictures from one page is one.
    auto batches = [&](OffscreenTarget& t) {
        uint64_t before = t.context().batches();
        t.Draw(world());
        return t.context().batches() - before;
    };
    uint64_t plainBatches = batches(*plain), packedBatches = batches(*packed);
    EXPECT_LT(packedBatches * 2, plainBatches) << plainBatches << " against " << packedBatches;
}

TEST_F(AtlasTest, TextPagesThatOverflowStartOverAtTheNextFrameAndStillDrawTheSame) {
    Canvas& canvas = UI::CreateCanvas(world());
    Text& label = UI::CreateText(canvas.gameObject(), "label", "", 60,
                                 {{0.5f, 0.5f}, {0, 0}, {520, 300}}, Color::White());
    label.wrap = true;
    GameObject& ball = world().CreateObject("ball");
    TextMesh& number = ball.AddComponent<TextMesh>("", 1.2f);
    auto plain = OffscreenTarget::Create(W, H);
    auto packed = OffscreenTarget::Create(W, H, true);
    ASSERT_TRUE(plain && packed);
    size_t mostPages = 0;
    for (int i = 0; i < 160; ++i) {
        // A new text each frame (a running score), large enough to fill pages quickly.
        label.text =
            "Best " + std::to_string(i * 7919) + " of all the rounds played " + std::to_string(i);
        number.text = std::to_string(i);
        packed->Draw(world());
        mostPages = std::max(mostPages, packed->context().TextPages());
        if (i % 40 == 39) {
            EXPECT_EQ(DifferingPixels(*plain, *packed), 0) << "frame " << i;
        }
    }
    EXPECT_GT(mostPages, RenderContext::TEXT_PAGES) << "the texts did fill the pages";
    EXPECT_LE(packed->context().TextPages(), RenderContext::TEXT_PAGES + 1);
}

TEST_F(AtlasTest, MoreTextsShownAtOnceThanThePagesHoldAreKeptNotRenderedEachFrame) {
    Canvas& canvas = UI::CreateCanvas(world());
    for (int i = 0; i < 80; ++i)
        UI::CreateText(canvas.gameObject(), "label", "Label number " + std::to_string(i * 37), 100,
                       {{0.5f, 0.5f}, {0, -800.0f + 20.0f * static_cast<float>(i)}, {1000, 200}},
                       Color(1, 1, 1, 0.7f));
    auto plain = OffscreenTarget::Create(W, H);
    auto packed = OffscreenTarget::Create(W, H, true);
    ASSERT_TRUE(plain && packed);
    for (int i = 0; i < 5; ++i) packed->Draw(world());
    EXPECT_GT(packed->context().TextPages(), RenderContext::TEXT_PAGES);
    uint64_t rendered = packed->context().textRenders();
    for (int i = 0; i < 20; ++i) packed->Draw(world());
    EXPECT_EQ(packed->context().textRenders(), rendered) << "the texts in use stay";
    EXPECT_EQ(DifferingPixels(*plain, *packed), 0);
}

TEST_F(AtlasTest, APageGoesWhenNoneOfItsPicturesIsLeft) {
    auto plain = OffscreenTarget::Create(W, H);
    auto packed = OffscreenTarget::Create(W, H, true);
    ASSERT_TRUE(plain && packed);
    auto keep = Sprite::Create(Pattern(32, 32, 3), 32);
    Put(keep, {1, 0, 0}, 0, {1, 1}, Color::White());
    SpriteRenderer* gone =
        &Put(Sprite::Create(Pattern(32, 32, 4), 32), {-1, 0, 0}, 0, {1, 1}, Color::White());
    packed->Draw(world());
    EXPECT_EQ(packed->context().PicturePages(), 1u);
    world().Destroy(gone->gameObject());
    engine.Frame(1.0 / 60);
    for (int i = 0; i < 601; ++i) packed->Draw(world());  // Trim runs now and then
    EXPECT_EQ(packed->context().PicturePages(), 1u) << "one picture still uses the page";
    EXPECT_EQ(DifferingPixels(*plain, *packed), 0);
    keep.reset();
    world().Destroy(*world().FindObject("sprite"));
    engine.Frame(1.0 / 60);
    for (int i = 0; i < 601; ++i) packed->Draw(world());
    EXPECT_EQ(packed->context().PicturePages(), 0u);
}

}  // namespace

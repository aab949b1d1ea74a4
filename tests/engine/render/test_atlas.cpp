// Packing textures into atlas pages (what the window does on OpenGL) must not change a pixel:
// the same world is drawn with and without packing and the frames are compared.
#include "tests/engine/render/AtlasScene.h"

#include <algorithm>

using namespace engine;
using namespace atlas_test;

namespace {

// Texts and glyphs move to a page once drawn for a while: draw long enough for that first.
constexpr int SETTLE = static_cast<int>(RenderContext::PACK_AFTER_FRAMES) + 2;

TEST_F(AtlasTest, PackedDrawingPutsTheSamePixelsAsTexturesOfTheirOwn) {
    MixedScene();
    auto plain = OffscreenTarget::Create(W, H);
    auto packed = OffscreenTarget::Create(W, H, true);
    ASSERT_TRUE(plain && packed);
    EXPECT_EQ(DifferingPixels(*plain, *packed), 0) << "texts in textures of their own";
    for (int i = 0; i < SETTLE; ++i) packed->Draw(world());
    EXPECT_EQ(DifferingPixels(*plain, *packed), 0) << "texts packed";
    EXPECT_EQ(packed->context().PicturePages(), 1u) << "the small pictures share one page";
    EXPECT_EQ(packed->context().TextPages(), 1u);

    // Fewer batches: a run of draws from one page is one.
    auto batches = [&](OffscreenTarget& t) {
        uint64_t before = t.context().batches();
        t.Draw(world());
        return t.context().batches() - before;
    };
    uint64_t plainBatches = batches(*plain), packedBatches = batches(*packed);
    EXPECT_LT(packedBatches * 2, plainBatches) << plainBatches << " against " << packedBatches;
}

// Writing into a page that frames still being drawn use makes OpenGL wait for them: a text
// that changes every frame (a score) or a number popping through sizes keeps textures of its
// own; one that stays moves to a page.
TEST_F(AtlasTest, OnlyTextsThatStayMoveToAPage) {
    Canvas& canvas = UI::CreateCanvas(world());
    Text& score = UI::CreateText(canvas.gameObject(), "score", "", 60,
                                 {{0.5f, 0.5f}, {0, 200}, {520, 100}}, Color::White());
    GameObject& ball = world().CreateObject("ball");
    TextMesh& number = ball.AddComponent<TextMesh>("", 1.2f);
    auto plain = OffscreenTarget::Create(W, H);
    auto packed = OffscreenTarget::Create(W, H, true);
    ASSERT_TRUE(plain && packed);
    for (int i = 0; i < 3 * SETTLE; ++i) {
        score.text = std::to_string(1000 + i);
        number.text = "7";
        // A pixel size seen again only after a pause (a number popping now and then).
        number.size = 0.6f + 0.05f * static_cast<float>(i % 30);
        packed->Draw(world());
    }
    EXPECT_EQ(packed->context().TextPages(), 0u);
    EXPECT_EQ(DifferingPixels(*plain, *packed), 0);
    number.size = 1.2f;
    for (int i = 0; i < SETTLE; ++i) packed->Draw(world());
    EXPECT_EQ(packed->context().TextPages(), 1u) << "the score's text and the settled number";
    EXPECT_EQ(DifferingPixels(*plain, *packed), 0);
}

TEST_F(AtlasTest, MoreTextsShownAtOnceThanThePagesHoldAreKeptNotRenderedEachFrame) {
    Canvas& canvas = UI::CreateCanvas(world());
    std::vector<Text*> labels;
    for (int i = 0; i < 80; ++i)
        labels.push_back(&UI::CreateText(
            canvas.gameObject(), "label", "Label number " + std::to_string(i * 37), 100,
            {{0.5f, 0.5f}, {0, -800.0f + 20.0f * static_cast<float>(i)}, {1000, 200}},
            Color(1, 1, 1, 0.7f)));
    auto plain = OffscreenTarget::Create(W, H);
    auto packed = OffscreenTarget::Create(W, H, true);
    ASSERT_TRUE(plain && packed);
    for (int i = 0; i < SETTLE + 2; ++i) packed->Draw(world());
    EXPECT_GT(packed->context().TextPages(), RenderContext::TEXT_PAGES);
    uint64_t rendered = packed->context().textRenders();
    size_t pages = packed->context().TextPages();
    for (int i = 0; i < 20; ++i) packed->Draw(world());
    EXPECT_EQ(packed->context().textRenders(), rendered) << "the texts in use stay";
    EXPECT_EQ(packed->context().TextPages(), pages);
    EXPECT_EQ(DifferingPixels(*plain, *packed), 0);

    // Then only a few new texts: the pages of the old ones start over.
    for (size_t i = 3; i < labels.size(); ++i) labels[i]->gameObject().SetActive(false);
    for (int k = 0; k < 3; ++k) {
        for (size_t i = 0; i < 3; ++i) labels[i]->text = "Round " + std::to_string(k * 10 + i);
        for (int i = 0; i < SETTLE; ++i) packed->Draw(world());
    }
    EXPECT_LE(packed->context().TextPages(), pages);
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

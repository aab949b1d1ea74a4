// Packing textures into atlas pages (what the window does on OpenGL) must not change a pixel:
// the same world is drawn with and without packing and the frames are compared.
#include "tests/engine/render/AtlasScene.h"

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

    // Fewer batches: a run of draws from one page is one.
    auto batches = [&](OffscreenTarget& t) {
        uint64_t before = t.context().batches();
        t.Draw(world());
        return t.context().batches() - before;
    };
    uint64_t plainBatches = batches(*plain), packedBatches = batches(*packed);
    EXPECT_LT(packedBatches * 2, plainBatches) << plainBatches << " against " << packedBatches;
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

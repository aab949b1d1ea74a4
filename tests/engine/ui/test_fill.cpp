/*
 * Checks the geometry of partly filled rectangles: a radial fan of points swept from the top
 * around the centre, and a horizontal bar cut from one end. End points, areas and widths are
 * compared with known values.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/FillGeometry.h"

using namespace engine;

namespace {

TEST(FillGeometry, RadialFanCoversTheSweptShareOfTheRect) {
    // A 200 × 100 rect: the sweep runs in its normalised square, so 45° steps land on corners.
    UiRect r{-100, -50, 200, 100};
    struct Case {
        float amount;
        bool clockwise;
        float share;  // of the rect's area
        Vec2 end;     // last point of the fan
    };
    // An eighth of a turn clockwise goes from the top middle to the corner (100, 50); that
    // triangle has the area 100 × 50 / 2 = 2500, an eighth of 20000.
    for (const Case& k : {Case{0.125f, true, 0.125f, {100, 50}}, Case{0.25f, true, 0.25f, {100, 0}},
                          Case{0.5f, true, 0.5f, {0, -50}}, Case{0.75f, false, 0.75f, {100, 0}},
                          Case{1, true, 1, {0, 50}}, Case{0.375f, false, 0.375f, {-100, -50}}}) {
        std::vector<Vec2> fan;
        RadialFillFan(r, k.amount, FillOrigin360::Top, k.clockwise, fan);
        ASSERT_GE(fan.size(), 3u);
        EXPECT_EQ(fan.front(), (Vec2{0, 0})) << "the fan starts at the centre";
        EXPECT_EQ(fan[1], (Vec2{0, 50})) << "and the sweep at the top";
        EXPECT_NEAR(fan.back().x, k.end.x, 1e-3f) << k.amount;
        EXPECT_NEAR(fan.back().y, k.end.y, 1e-3f) << k.amount;
        EXPECT_NEAR(PolygonArea(fan), k.share * 200 * 100, 1) << k.amount;
        for (Vec2 p : fan) EXPECT_TRUE(r.Contains(p)) << "every point on or inside the rect";
    }
    // Starts with a stale point, to show that the output is emptied and not added to.
    std::vector<Vec2> none{{1, 1}};
    RadialFillFan(r, 0, FillOrigin360::Top, true, none);
    EXPECT_TRUE(none.empty());
}

TEST(FillGeometry, HorizontalFillKeepsTheChosenEnd) {
    UiRect r{10, 0, 200, 20};
    UiRect left = HorizontalFillRect(r, 0.25f, true);
    UiRect right = HorizontalFillRect(r, 0.25f, false);
    EXPECT_FLOAT_EQ(left.x, 10);
    EXPECT_FLOAT_EQ(left.width, 50);
    // Keeps the right end: 10 + 200 - 50 = 160.
    EXPECT_FLOAT_EQ(right.x, 160);
    EXPECT_FLOAT_EQ(right.xMax(), 210);
    EXPECT_FLOAT_EQ(HorizontalFillRect(r, 1.5f, true).width, 200) << "clamped";
    EXPECT_FLOAT_EQ(HorizontalFillRect(r, -1, true).width, 0);
}

}  // namespace

// The field's arithmetic: sprite bands, the bounce formula, M, closing sizes, the gun's cadence
// and volleys, table rows.
#include <gtest/gtest.h>

#include <cmath>

#include "game/field/Gun.h"
#include "game/field/ItemController.h"
#include "game/field/LevelController.h"

namespace {

// The bands widen by one each time: up to 1, 3, 6, 10 and 15, then everything above. The cases are
// the two ends of each band, and 0 and -7 show that nothing left, or less, stays in the lowest.
TEST(SpriteBands, SmallStartingNumbersGoByWhatIsLeft) {
    // d ≤ 20: the number left picks the sprite.
    const std::pair<int, int> cases[] = {{20, 5}, {16, 5}, {15, 4}, {11, 4}, {10, 3},
                                         {7, 3},  {6, 2},  {4, 2},  {3, 1},  {2, 1},
                                         {1, 0},  {0, 0},  {-7, 0}};
    for (auto [i, sprite] : cases)
        EXPECT_EQ(ItemController::SpriteIndexFor(i, 20), sprite) << "i=" << i;
}

// Above 20 the same limits apply to the number left scaled to 21. With d = 42, 30 left scales to
// 15 and is still sprite 4, while 31 scales to 15.5 and is sprite 5.
TEST(SpriteBands, LargeStartingNumbersGoByShareLeft) {
    // d = 21 gives the same bands as the small table.
    for (int i = -2; i <= 21; ++i)
        EXPECT_EQ(ItemController::SpriteIndexFor(i, 21), ItemController::SpriteIndexFor(i, 20))
            << "i=" << i;
    // d = 42: 31–42, 21–30, 13–20, 7–12, 3–6, 2 or less.
    auto band = [](int i) { return ItemController::SpriteIndexFor(i, 42); };
    EXPECT_EQ(band(42), 5);
    EXPECT_EQ(band(31), 5);
    EXPECT_EQ(band(30), 4);
    EXPECT_EQ(band(21), 4);
    EXPECT_EQ(band(20), 3);
    EXPECT_EQ(band(13), 3);
    EXPECT_EQ(band(12), 2);
    EXPECT_EQ(band(7), 2);
    EXPECT_EQ(band(6), 1);
    EXPECT_EQ(band(3), 1);
    EXPECT_EQ(band(2), 0);
    // A hit can take more than was left, so a negative number must still give a valid sprite
    // index.
    EXPECT_EQ(band(-5), 0);
}

TEST(BounceFormula, NormalPartScaledTangentialKept) {
    // The speed along the normal is turned round and multiplied by 2 * 0.81 - 1 = 0.62, so a fall
    // at 7 comes back up at 4.34.
    const float mag = 0.9f;
    engine::Vec2 up = ItemController::Bounce({0, -7}, {0, 1}, mag);
    EXPECT_NEAR(up.x, 0, 1e-6);
    EXPECT_NEAR(up.y, 7 * (2 * mag * mag - 1), 1e-5);
    // Either sense of the normal gives the same result; the part across the normal is kept.
    engine::Vec2 a = ItemController::Bounce({3, -4}, {0, 1}, mag);
    engine::Vec2 b = ItemController::Bounce({3, -4}, {0, -1}, mag);
    EXPECT_FLOAT_EQ(a.x, 3);
    EXPECT_FLOAT_EQ(a.x, b.x);
    EXPECT_FLOAT_EQ(a.y, b.y);
    // mag 1 is a plain mirror, here off a wall.
    engine::Vec2 m = ItemController::Bounce({5, 2}, {-1, 0}, 1);
    EXPECT_FLOAT_EQ(m.x, -5);
    EXPECT_FLOAT_EQ(m.y, 2);
}

TEST(UnitCounts, SizeClassesAndBack) {
    const int units[] = {8, 4, 2, 1};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(ItemController::GetIndexScale(units[k]), k);
    // 5 is not the unit count of any size, and such a count falls through to the smallest class.
    EXPECT_EQ(ItemController::GetIndexScale(5), 3);
}

// The arguments are level L, fire rate S and damage D. The sum L * (D - 100) / 20 + L * S / 2 is
// capped at L * L and then raised to at least 2, in that order, so level 1 still gives 2.
TEST(MaxIndexItem, GrowsWithLevelAndUpgrades) {
    EXPECT_EQ(LevelController::MaxIndexItem(1, 2, 100), 2);   // 1 raised to 2
    EXPECT_EQ(LevelController::MaxIndexItem(1, 50, 500), 2);  // capped at L × L = 1, raised to 2
    // 3 * 50 / 20 and 3 * 5 / 2 both round down to 7; their sum of 14 is then cut to 3 * 3 = 9.
    EXPECT_EQ(LevelController::MaxIndexItem(3, 5, 150), 9);   // min(7 + 7, 9)
    EXPECT_EQ(LevelController::MaxIndexItem(10, 2, 100), 10);
    EXPECT_EQ(LevelController::MaxIndexItem(5, 2, 100), 5);
    EXPECT_EQ(LevelController::MaxIndexItem(400, 200, 500), 400 * 400 / 20 + 400 * 200 / 2);
}

TEST(ItemEnd, ShortfallsOneToSevenSmallestFirst) {
    // The shortfall split into powers of two, lowest first. Size class k stands for 8 >> k units,
    // so 5 = 1 + 4 becomes the classes 3 and 1.
    const std::vector<int> expected[] = {{3}, {2}, {3, 2}, {1}, {3, 1}, {2, 1}, {3, 2, 1}};
    for (int s = 1; s <= 7; ++s) {
        auto sizes = LevelController::ItemEndSizes(s);
        EXPECT_EQ(std::vector<int>(sizes.begin(), sizes.end()), expected[s - 1]) << s;
        int units = 0;
        for (int k : sizes) units += 8 >> k;
        EXPECT_EQ(units, s);
    }
    // Nothing missing, or a full 8 units and more, needs no closing sizes, so the list is empty.
    EXPECT_TRUE(LevelController::ItemEndSizes(0).empty());
    EXPECT_TRUE(LevelController::ItemEndSizes(8).empty());
}

TEST(GunParams, CadenceVolleysAndDamage) {
    struct Case {
        int S, D;
        float delay;
        int base;
        float extra;
        int pct;
        int dmg;
    };
    // Up to a rate of 20 the delay is 1 / S with single bullets. Above it the delay stays at 0.1 s
    // and the volley is S / 20, so 30 gives 1 bullet and a chance of 10 / 20 = 0.5 for another.
    // Damage 130 splits into 1 and 30 percent.
    const Case cases[] = {
        {2, 100, 0.5f, 1, 0, 0, 1},  {20, 100, 0.05f, 1, 0, 0, 1},  {30, 130, 0.1f, 1, 0.5f, 30, 1},
        {40, 200, 0.1f, 2, 0, 0, 2}, {120, 250, 0.1f, 6, 0, 50, 2}, {200, 500, 0.1f, 10, 0, 0, 5},
    };
    for (const Case& c : cases) {
        GunParams p = Gun::ComputeParams(c.S, c.D);
        EXPECT_FLOAT_EQ(p.delayFiring, c.delay) << c.S;
        EXPECT_EQ(p.numberBulletDefault, c.base) << c.S;
        EXPECT_FLOAT_EQ(p.percenNumberBulletNext, c.extra) << c.S;
        EXPECT_EQ(p.percentDamage, c.pct) << c.D;
        EXPECT_EQ(p.damageDefault, c.dmg) << c.D;
    }
}

TEST(GunShifts, VolleysSpreadSymmetrically) {
    // The caller supplies the array, and it needs room for five shifts, as a volley can fill all
    // of them.
    float s[5];
    ASSERT_EQ(Gun::Shifts(1, s), 1);
    EXPECT_EQ(s[0], 0);
    ASSERT_EQ(Gun::Shifts(2, s), 2);
    EXPECT_FLOAT_EQ(s[0], 0.1f);
    EXPECT_FLOAT_EQ(s[1], -0.1f);
    ASSERT_EQ(Gun::Shifts(4, s), 4);
    EXPECT_FLOAT_EQ(s[2], 0.3f);
    EXPECT_FLOAT_EQ(s[3], -0.3f);
    // Larger counts get the same five shifts, and so does 0. Neighbouring bullets are 0.2 apart,
    // as in the even volleys.
    for (int n : {5, 6, 10, 0}) {
        ASSERT_EQ(Gun::Shifts(n, s), 5) << n;
        const float five[] = {0, 0.2f, -0.2f, 0.4f, -0.4f};
        for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(s[i], five[i]);
    }
}

TEST(LevelTableRows, ParsesTrimmedIntegersAndRejectsBadRows) {
    // Spaces around a number and the carriage return of a Windows line ending must not spoil a
    // row.
    auto row = LevelController::ParseRow(" 12 , 3,1 ,4\r");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->numberMax, 12);
    EXPECT_EQ(row->numberItemDisplayMax, 3);
    EXPECT_EQ(row->numberMinCoin, 1);
    EXPECT_EQ(row->numberMaxCoin, 4);
    EXPECT_TRUE(LevelController::ParseRow("8,2,0,1,99,x"));  // fields after the fourth ignored
    // The coin maximum is not itself drawn, so equal limits (4,4) leave no coin to draw and are
    // rejected like reversed ones. A maximum of 5 would go beyond the four coin values.
    for (const char* bad : {"", "  ", "8,2,0", "8,2,a,1", "0,2,0,1", "8,2,4,4", "8,2,2,1",
                            "8,2,0,5", "8,-1,0,1", "8,2,0,1.5"}) {
        std::string why;
        EXPECT_FALSE(LevelController::ParseRow(bad, &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
}

TEST(LevelTableRows, LinesSplitAtEveryLineFeed) {
    EXPECT_EQ(LevelController::SplitLines("a\nb").size(), 2u);
    // A final line feed opens one more, empty line. It counts as a row of the table, so a level
    // can land on it.
    auto withFinal = LevelController::SplitLines("a\nb\n");
    ASSERT_EQ(withFinal.size(), 3u);
    EXPECT_TRUE(withFinal.back().empty());
    EXPECT_EQ(LevelController::SplitLines("").size(), 1u);
}

}  // namespace

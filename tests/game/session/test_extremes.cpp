// Stored values at the int32 limits meet the game's arithmetic: sums and steps hold at the
// limits instead of overflowing (undefined behaviour, which the sanitizer build stops on), and a
// negative stored price reads as the default price.
#include <gtest/gtest.h>

#include <climits>

#include "engine/prefs/Prefs.h"
#include "game/ads/AdsManager.h"
#include "game/field/LevelController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/PlayerController.h"
#include "game/session/GameManager.h"
#include "tests/support/CaseNames.h"
#include "tests/support/PlayField.h"
#include "tests/support/SessionSteps.h"

namespace {

// One row of the table. The stored integers are in place before the field is built, act runs once
// the first frame is over, and expected names just the keys to compare afterwards. With an empty
// expected list, getting through the run is itself the check.
struct Extreme {
    const char* name;
    std::vector<std::pair<std::string, int>> stored;
    // A plain function pointer, so the lambdas in the table must not capture; what they need comes
    // through f.
    void (*act)(PlayField& f);
    std::vector<std::pair<std::string, int>> expected;  // stored afterwards
    friend void PrintTo(const Extreme& e, std::ostream* os) { *os << e.name; }
};

// Plays a round for a few seconds with the finger down, so balls come, are shot and split.
void Play(PlayField& f) {
    SessionSteps::StartGame(f);
    f.TouchDown({0, -3});
    f.Seconds(6);
    f.TouchUp();
}

class StoredExtreme : public ::testing::TestWithParam<Extreme> {};

TEST_P(StoredExtreme, HoldsAtTheLimits) {
    PlayFieldOptions o;
    o.storedInts = GetParam().stored;
    o.captureLog = true;
    PlayField f(o);
    // One frame passes before the action and one after it, so work left to the next frame is done
    // before the store is read.
    f.Frames(1);
    GetParam().act(f);
    f.Frames(1);
    for (const auto& [key, value] : GetParam().expected)
        EXPECT_EQ(engine::Prefs::GetInt(key), value) << key;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredExtreme,
    ::testing::Values(
        Extreme{"GiftOnAFullBalance",
                {{"Coin", INT_MAX}},
                [](PlayField& f) {
                    // The balance has no room left, so the gift must leave it at INT_MAX. The
                    // three seconds let the icons land, which takes the shown counter through its
                    // own additions as well.
                    f.gm().Reward();
                    f.Seconds(3);
                },
                {{"Coin", INT_MAX}}},
        Extreme{"VideoOnAFullBalance",
                {{"Coin", INT_MAX - 5}},
                [](PlayField& f) {
                    // Just 5 coins fit below the limit, fewer than the video pays, so the balance
                    // stops at INT_MAX. OnCoin then adds the largest possible amount to a balance
                    // that is already full.
                    f.gm().OnRewardBasedVideo(COIN_MENU);
                    f.Seconds(3);
                    f.gm().OnCoin(INT_MAX);
                },
                {{"Coin", INT_MAX}}},
        Extreme{"FireRateUpgradeAtTheTop",
                {{"Coin", 100}, {"ParamSpeed", INT_MAX}, {"CoinUpgradeSpeed", INT_MAX - 1}},
                [](PlayField& f) {
                    // The stored 100 coins could not pay a price of INT_MAX - 1, so the balance is
                    // raised by hand first. The purchase then steps the rate by 1 and the price by
                    // 2, both past the limit, and both must stay at INT_MAX.
                    f.gm().coin = INT_MAX;
                    f.gm().UpgradeSpeed();
                    Play(f);
                },
                {{"ParamSpeed", INT_MAX}, {"CoinUpgradeSpeed", INT_MAX}}},
        Extreme{"DamageUpgradeAtTheTop",
                {{"Coin", 2}, {"ParamDamage", INT_MAX - 3}},
                [](PlayField& f) {
                    // No damage price is stored, so the default of 2 applies and the 2 coins just
                    // pay it. The step of 10 from INT_MAX - 3 would pass the limit.
                    f.gm().UpgradeDamage();
                    Play(f);
                },
                {{"ParamDamage", INT_MAX}}},
        Extreme{"LowestDamage", {{"ParamDamage", INT_MIN}}, Play, {{"ParamDamage", INT_MIN}}},
        Extreme{"LowestFireRate", {{"ParamSpeed", INT_MIN}}, Play, {{"ParamSpeed", INT_MIN}}},
        Extreme{"TopLevel",
                {{"Level", INT_MAX}},
                [](PlayField& f) {
                    // Clearing a level moves the stored level up by one, which at INT_MAX has to
                    // leave it where it is.
                    Play(f);
                    SessionSteps::ClearLevel(f);
                },
                {{"Level", INT_MAX}}},
        Extreme{"NextToTopLevel",
                {{"Level", INT_MAX - 1}},
                [](PlayField& f) {
                    // Here the step up from INT_MAX - 1 still fits and lands on the limit. No
                    // stored value is compared; the case is about playing and clearing next to the
                    // edge.
                    Play(f);
                    SessionSteps::ClearLevel(f);
                },
                {}},
        // A negative price paid the player for buying.
        Extreme{"NegativePrice",
                {{"Coin", 10}, {"CoinUpgradeSpeed", -100}, {"CoinUpgradeDamage", INT_MIN}},
                [](PlayField& f) {
                    // Both prices read as the default 2: 10 - 2 - 2 leaves 6 coins, and each price
                    // then steps from 2 to 4.
                    f.gm().UpgradeSpeed();
                    f.gm().UpgradeDamage();
                },
                {{"Coin", 6}, {"CoinUpgradeSpeed", 4}, {"CoinUpgradeDamage", 4}}}),
    testsupport::NamedCase());

}  // namespace

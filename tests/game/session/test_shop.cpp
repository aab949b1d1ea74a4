// Upgrades and the car shop on the headless field: the carousel is moved by real drags and
// taps through the UI, on the real frame loop.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/automation/Events.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/DragStrip.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/field/Gun.h"
#include "game/field/PlayerController.h"
#include "game/session/GameManager.h"
#include "game/session/ImageCar.h"
#include "game/session/Scrollview.h"
#include "tests/support/PlayField.h"
#include "tests/support/SessionSteps.h"

namespace {

using SessionSteps::Shown;

// Distance between the centres of neighbouring cards in canvas units. Card i is centred when the
// strip stands at -i * SPACING, which the position checks below rely on.
constexpr float SPACING = PlayField::CARD_SPACING;

// Both upgrades follow the same price rule, so one loop runs them through pointers to members. The
// price starts at 2 and rises by 2: 2, 4, 6, 8, then 10.
TEST(Upgrades, EachPurchaseCostsTwoMoreThanTheLast) {
    struct Kind {
        void (GameManager::*buy)();
        int GameManager::*value;
        int GameManager::*price;
        int step;
        const char* valueKey;
        const char* priceKey;
    };
    for (Kind k : {Kind{&GameManager::UpgradeSpeed, &GameManager::paramSpeed,
                        &GameManager::coinUpgraeSpeed, 1, "ParamSpeed", "CoinUpgradeSpeed"},
                   Kind{&GameManager::UpgradeDamage, &GameManager::paramDamage,
                        &GameManager::coinUpgradeDamage, 10, "ParamDamage", "CoinUpgradeDamage"}}) {
        PlayFieldOptions o;
        // Exactly enough for four purchases, 20 in all, with 7 over. The fifth costs 10 and has to
        // be refused.
        o.storedInts = {{"Coin", 2 + 4 + 6 + 8 + 7}};
        PlayField f(o);
        f.Frames(1);
        GameManager& gm = f.gm();
        int start = gm.*k.value;
        for (int n = 1; n <= 4; ++n) {
            EXPECT_EQ(gm.*k.price, 2 * n);
            (gm.*k.buy)();
        }
        EXPECT_EQ(gm.coin, 7);
        EXPECT_EQ(gm.*k.price, 10);
        // Four purchases add 4 to the speed but 40 to the damage, whose step is 10.
        EXPECT_EQ(gm.*k.value, start + 4 * k.step);
        (gm.*k.buy)();  // 10 is more than the 7 left: refused in silence
        EXPECT_EQ(gm.coin, 7);
        // The refused fifth purchase makes no sound, so there are four clicks for five calls.
        EXPECT_EQ(f.Sounds("ClickButton"), 4);
        EXPECT_EQ(engine::Prefs::GetInt("Coin"), 7);
        EXPECT_EQ(engine::Prefs::GetInt(k.priceKey), 10);
        EXPECT_EQ(engine::Prefs::GetInt(k.valueKey), start + 4 * k.step);
    }
}

TEST(Upgrades, DetailsToggleAndCloseWhenAGameStarts) {
    PlayField f;
    f.Frames(1);
    GameManager& gm = f.gm();
    gm.ClickButtonImageUpgradeDamage();
    EXPECT_TRUE(Shown(gm.imageUpgradeDamage));
    EXPECT_FALSE(engine::Prefs::HasKey("Hand"));  // the damage button is not the hint
    gm.ClickButtonImageUpgradeSpeed();
    gm.ClickButtonImageUpgradeSpeed();
    EXPECT_FALSE(Shown(gm.imageUpgradeSpeed));
    EXPECT_FALSE(gm.isClickUpgradeSpeed);
    // The first click on the speed button stores the hint as done, and closing the details again
    // does not take it back.
    EXPECT_EQ(engine::Prefs::GetInt("Hand"), 1);
    // The damage details were left open on purpose: starting a game has to hide the picture and
    // reset its flag, or the next click would close what is not shown.
    gm.StarGame();
    EXPECT_FALSE(Shown(gm.imageUpgradeDamage));
    EXPECT_FALSE(gm.isClickUpgradeDamage);
}

// A shop with one card per price, opened and settled.
struct ShopField {
    // Runs one frame before opening the shop, so that the game has started up, and 60 after it, so
    // that the strip rests on the selected card when a test begins.
    explicit ShopField(std::vector<float> prices,
                       std::vector<std::pair<std::string, int>> stored = {},
                       std::vector<engine::PrefEntry> entries = {})
        : f(Options(std::move(prices), std::move(stored), std::move(entries))) {
        f.Frames(1);
        f.gm().ShowShop();
        f.Frames(60);
    }
    // Static because it is called from the constructor's initialiser list, before the play field
    // it configures exists.
    static PlayFieldOptions Options(std::vector<float> prices,
                                    std::vector<std::pair<std::string, int>> stored,
                                    std::vector<engine::PrefEntry> entries) {
        PlayFieldOptions o;
        o.carPrices = std::move(prices);
        o.storedInts = std::move(stored);
        o.storedEntries = std::move(entries);
        return o;
    }
    Scrollview& view() { return *f.scrollview(); }
    float StripX() { return view().panel->anchoredPosition().x; }
    ImageCar& Card(int i) { return *view().bttn[static_cast<size_t>(i)]->GetComponent<ImageCar>(); }
    std::string Price() {
        return f.gm().buttonBuyCoin->GetComponentInChildren<engine::Text>(true)->text;
    }
    // Selects card i and waits a second for the glide to end. The buttons and the price follow the
    // card nearest the centre, so reading them sooner could still give the old card.
    void GoTo(int i) {
        view().GoToButton(i);
        f.Frames(60);
    }
    PlayField f;
};

// Closing the shop (or playing with a car) used to leave the menu without its upgrade bar
// until a round had been played.
TEST(Shop, OpensOverTheMenuWithoutTheUpgradeBarAndGivesItBackOnClosing) {
    // There are two ways out of the shop, CancelShop and SelectCar_Play, and both must bring the
    // upgrade bar back. The first car is owned, so it can be played without buying.
    ShopField s({0, 10});
    EXPECT_TRUE(Shown(s.f.gm().panelShop));
    EXPECT_FALSE(Shown(s.f.gm().Upgrade));
    s.f.gm().CancelShop();
    EXPECT_FALSE(Shown(s.f.gm().panelShop));
    EXPECT_TRUE(Shown(s.f.gm().panelGameMenu));
    EXPECT_TRUE(Shown(s.f.gm().Upgrade));
    s.f.gm().ShowShop();
    s.f.Frames(60);
    s.f.gm().SelectCar_Play();
    EXPECT_FALSE(Shown(s.f.gm().panelShop));
    EXPECT_TRUE(Shown(s.f.gm().Upgrade));
}

TEST(Shop, CardsKnowWhichCarsAreOwned) {
    // The keys count cars from 1 and the cards from 0, so "ImageCar3" belongs to Card(2). For the
    // lock the value matters: 1 is owned, while 0 is still locked, although the shop notice goes
    // by the key alone.
    ShopField s({0, 10, 20, 30}, {{"ImageCar3", 1}, {"ImageCar4", 0}});
    EXPECT_FALSE(s.Card(0).isBlock);  // the first car, stored or not
    EXPECT_TRUE(s.Card(1).isBlock);
    EXPECT_FALSE(s.Card(2).isBlock);
    EXPECT_TRUE(s.Card(3).isBlock);
    EXPECT_TRUE(Shown(s.f.gm().buttonPlay));
    s.GoTo(1);
    EXPECT_FALSE(Shown(s.f.gm().buttonPlay));
    EXPECT_TRUE(Shown(s.f.gm().buttonBuyCoin));
    EXPECT_EQ(s.Price(), "10");
}

TEST(Shop, WholePriceCarIsBoughtAndStaysOwnedAfterARestart) {
    std::vector<engine::PrefEntry> stored;
    {
        ShopField s({0, 150.0f}, {{"Coin", 150}});
        s.GoTo(1);
        EXPECT_EQ(s.Price(), "150");
        s.f.gm().BuyCoin();
        EXPECT_EQ(s.f.gm().coin, 0);
        EXPECT_EQ(s.f.Label(s.f.gm().textCoin), "0");
        EXPECT_TRUE(Shown(s.f.gm().buttonPlay));  // at once, not at the next frame
        EXPECT_FALSE(Shown(s.f.gm().buttonBuyCoin));
        EXPECT_EQ(engine::Prefs::GetInt("ImageCar2"), 1);
        // Buying card 1 writes the key of that car and leaves the first car without one, since it
        // is owned in any case.
        EXPECT_FALSE(engine::Prefs::HasKey("ImageCar1"));
        int clicks = s.f.Sounds("ClickButton");
        s.f.gm().BuyCoin();  // already owned: nothing is sold twice
        EXPECT_EQ(s.f.Sounds("ClickButton"), clicks);
        stored = s.f.prefs().All();
    }
    // No balance is given here; the coins and the bought car both come from the entries saved by
    // the first shop.
    ShopField again({0, 150.0f}, {}, stored);
    EXPECT_FALSE(again.Card(1).isBlock);
    EXPECT_EQ(again.f.gm().coin, 0);
}

// With a price of 99.5, a balance of 99 is refused although the cut price would be 99. A balance
// of 100 is accepted and pays 99, which leaves 1.
TEST(Shop, RealPriceIsComparedAsARealAndPaidTruncated) {
    struct Case {
        int balance;
        bool bought;
        int left;
    };
    for (Case c : {Case{99, false, 99}, Case{100, true, 1}}) {
        ShopField s({0, 99.5f}, {{"Coin", c.balance}});
        s.GoTo(1);
        EXPECT_EQ(s.Price(), "99.5");
        int clicks = s.f.Sounds("ClickButton");
        s.f.gm().BuyCoin();
        EXPECT_EQ(s.f.gm().coin, c.left) << c.balance;
        EXPECT_EQ(engine::Prefs::GetInt("Coin"), c.left) << c.balance;
        EXPECT_EQ(s.Card(1).isBlock, !c.bought);
        EXPECT_EQ(s.f.Sounds("ClickButton"), clicks + (c.bought ? 1 : 0));
    }
}

// A card's scale falls with its distance from the centre, from 1 at the centre to 0.5 one spacing
// away. Half a spacing gives 0.75.
TEST(Shop, CarouselOpensOnTheStoredCarAndScalesCardsByDistance) {
    ShopField s({0, 0, 0, 0, 0}, {{"ImageSelecter", 3}});
    Scrollview& v = s.view();
    EXPECT_EQ(v.minButtonNum, 3);
    EXPECT_EQ(v.imageIdexSelecter, 3);
    EXPECT_EQ(s.StripX(), -3 * SPACING);
    EXPECT_EQ(v.bttnDistance, static_cast<int>(SPACING));
    EXPECT_EQ(v.bttnDistance1, static_cast<int>(SPACING * 1.5f));  // 1080 px for 720 units
    auto scale = [&](int i) { return v.bttn[static_cast<size_t>(i)]->transform().LocalScale(); };
    EXPECT_FLOAT_EQ(scale(3).x, 1);
    EXPECT_FLOAT_EQ(scale(2).x, 0.5f);
    EXPECT_FLOAT_EQ(scale(4).y, 0.5f);
    // Halfway between cards 0 and 1 both are 0.75; card 2, farther than a spacing, keeps its last.
    v.StartDrag();
    // Moved while a drag is in progress, because otherwise the strip would glide back towards its
    // selected card during the next frame.
    v.panel->SetAnchoredPosition({-SPACING / 2, 0});
    s.f.Frames(1);
    EXPECT_FLOAT_EQ(scale(0).x, 0.75f);
    EXPECT_FLOAT_EQ(scale(1).x, 0.75f);
    EXPECT_FLOAT_EQ(scale(2).x, 0.5f);
    EXPECT_FLOAT_EQ(scale(0).z, 1);
}

TEST(Shop, EquallyNearCardsGoToTheLaterOne) {
    ShopField s({0, 0, 0});
    s.view().StartDrag();
    // Midway between cards 1 and 2, at an equal distance from both. The strip has to settle on
    // card 2.
    s.view().panel->SetAnchoredPosition({-1.5f * SPACING, 0});
    s.view().EndDrag();
    s.f.Frames(90);
    EXPECT_EQ(s.view().minButtonNum, 2);
    EXPECT_EQ(s.StripX(), -2 * SPACING);
}

TEST(Shop, DragReleasedNearerTheLaterCardGlidesThereAndSnaps) {
    ShopField s({0, 10, 20, 30, 40});
    engine::Vec2 at = PlayField::ScreenCenter(s.f.strip().gameObject());
    s.f.ScreenDown(at);
    s.f.Frames(1);
    // 2.6 spacings to the left, in screen pixels (1.5 px a unit), in small moves.
    for (int i = 1; i <= 26; ++i) {
        // Each move is measured from the starting point, not from the previous one: step i lies
        // 0.1 * i spacings to the left, so step 26 reaches 2.6.
        s.f.ScreenMove(at + engine::Vec2{-0.1f * SPACING * 1.5f * static_cast<float>(i), 0});
        s.f.Frames(1);
    }
    EXPECT_TRUE(s.view().dragging);
    float released = s.StripX();
    s.f.ScreenUp(at + engine::Vec2{-2.6f * SPACING * 1.5f, 0});
    s.f.Frames(1);
    ASSERT_FALSE(s.view().dragging);
    // Released between 2.5 and 3 spacings, the strip is nearest to card 3 and has not reached it
    // yet, so the glide below has a distance to cover.
    ASSERT_LT(released, -2.5f * SPACING);
    ASSERT_GT(released, -3 * SPACING);
    // The glide eases in without overshooting and ends exactly on card 3.
    float last = s.StripX();
    bool arrived = s.f.RunUntil(
        [&] {
            float x = s.StripX();
            // The strip travels left, so its position may not grow from one frame to the next; the
            // small margin allows for float rounding.
            EXPECT_LE(x, last + 1e-3f);
            EXPECT_GE(x, -3 * SPACING);
            last = x;
            // Compared exactly. An easing glide would just come closer and closer, so this becomes
            // true only if the strip snaps to the card at the end.
            return x == -3 * SPACING;
        },
        120);
    EXPECT_TRUE(arrived);
    EXPECT_EQ(s.view().minButtonNum, 3);
    EXPECT_EQ(s.view().imageIdexSelecter, 3);
    EXPECT_TRUE(Shown(s.f.gm().buttonBuyCoin));
    EXPECT_EQ(s.Price(), "30");
    s.f.Frames(30);
    EXPECT_EQ(s.StripX(), -3 * SPACING);  // and stays
}

TEST(Shop, TappingACardGlidesToIt) {
    ShopField s({0, 10, 20});
    ASSERT_TRUE(engine::Controls::Tap("GoToButton", 1).clicked);
    s.f.Frames(90);
    EXPECT_EQ(s.view().minButtonNum, 1);
    EXPECT_EQ(s.StripX(), -SPACING);
    EXPECT_EQ(s.Price(), "10");
    // With three cards, index 7 is held at the last one, index 2.
    s.view().GoToButton(7);  // past the last card: the last card
    s.f.Frames(90);
    EXPECT_EQ(s.view().minButtonNum, 2);
}

TEST(Shop, PlayingWithACarReplacesItAndTheNextLaunchStartsWithIt) {
    std::vector<engine::PrefEntry> stored;
    {
        ShopField s({0, 0, 0, 0, 0}, {{"ImageCar4", 1}});
        // Kept for comparing addresses only. The car it points to is replaced below, so it must
        // not be dereferenced after that.
        PlayerController* old = s.f.car();
        s.GoTo(3);
        ASSERT_TRUE(Shown(s.f.gm().buttonPlay));
        ASSERT_TRUE(engine::Controls::Tap("SelectCar_Play").clicked);
        EXPECT_FALSE(Shown(s.f.gm().panelShop));
        ASSERT_NE(s.f.car(), nullptr);
        EXPECT_NE(s.f.car(), old);
        EXPECT_EQ(s.f.car()->gameObject().name(), "Car4");
        EXPECT_EQ(engine::Prefs::GetInt("ImageSelecter"), 3);
        // Gives the removal of the old car time to take effect before the cars in the world are
        // counted.
        s.f.Frames(2);
        std::vector<PlayerController*> cars;
        s.f.engine().world().FindComponents(cars);
        EXPECT_EQ(cars.size(), 1u);
        ASSERT_NE(s.f.gun(), nullptr);  // the gun found is the new car's
        EXPECT_EQ(s.f.gun(), s.f.car()->Gun.Get());
        stored = s.f.prefs().All();
    }
    // The new run gets just the saved entries. "ImageSelecter" = 3 decides both the car on the
    // field, Card 3 being "Car4", and the card on which the shop opens.
    ShopField again({0, 0, 0, 0, 0}, {}, stored);
    EXPECT_EQ(again.f.car()->gameObject().name(), "Car4");
    EXPECT_EQ(again.view().minButtonNum, 3);
    EXPECT_EQ(again.StripX(), -3 * SPACING);
}

TEST(Shop, StateDumpCarriesTheCarousel) {
    ShopField s({0, 10});
    nlohmann::json dump, labels;
    s.view().DumpState(dump);
    EXPECT_EQ(dump["minButtonNum"], 0);
    EXPECT_EQ(dump["imageIdexSelecter"], 0);
    // One entry per card in strip order: the first car is free to play and the one for 10 is
    // locked.
    EXPECT_EQ(dump["isBlock"], nlohmann::json::array({false, true}));
    s.GoTo(1);
    s.f.gm().DumpLabels(labels);
    EXPECT_EQ(labels["buttonBuyCoin"], "10");
}

}  // namespace

// The screens' onboarding and feedback on the real play scene: the first round's hint, the
// refused MENU and purchases made visible, the ball that ended the round, celebrations, titles
// and the car kept on screen.
#include <cmath>

#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "game/core/Screens.h"
#include "game/field/ItemController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/ObjectPools.h"
#include "game/field/PlayerController.h"
#include "game/scenes/ScreenCues.h"
#include "game/scenes/UiKit.h"
#include "game/scenes/UiMotion.h"
#include "game/session/GameManager.h"
#include "tests/game/scenes/SceneFixture.h"

namespace {

// Each helper reaches the scene through gm or the field's singletons, so a test has to call
// OpenPlay before using them. Rounds are lost here by a real ball meeting the car, which leaves a
// culprit behind; other tests call the session's game-over methods directly.
class Onboarding : public SceneTest {
  protected:
    // The canvas is found by climbing one step from the menu panel, so the paths given to Find
    // start at a direct child of that canvas, as in "DragHint/holdAndDragHint".
    engine::GameObject& Canvas() const { return *gm->panelGameMenu->parent(); }
    engine::GameObject* Find(std::string_view path) const { return Canvas().Find(path); }
    // A finger on the field low on the screen, clear of every control.
    void Steer(float x) { engine::Input::FingerDown(0, {x, 40}); }
    // Lifts finger 0, the same id Steer puts down; with another id the first touch would stay
    // held.
    void Lift(float x) { engine::Input::FingerUp(0, {x, 40}); }
    // A ball dropped onto the car: the round ends as in play.
    ItemController& DropOnCar() {
        // The ball starts 0.6 units above wherever the car stands now, so it has a short way to go
        // and cannot miss sideways.
        engine::Vec3 at = PlayerController::Instance()->transform().Position();
        auto& obj = ObjectPools::Instance()->GetPooledObject(PoolIndex::BALL_FIRST,
                                                             at + engine::Vec3{0, 0.6f, 0}, 0);
        auto* ball = obj.GetComponent<ItemController>();
        // The ball is taken straight from the pool, not through the generator, so the test itself
        // enters it in the generator's list of displayed balls.
        ObjectGenerator::Instance()->listItemDisPlay.push_back(ball);
        // Scale, current number and starting number are all set for a ball of 3 before
        // GetTextIndex runs. The culprit test relies on this number when it expects the marker to
        // read "3".
        ball->getScaleItem(3);
        ball->index = ball->indexDefault = 3;
        ball->GetTextIndex();
        ball->itemState = ItemState::Play;
        ball->circle()->SetTrigger(false);
        // Stops at the first frame that leaves Play, or after 60 frames. On a miss the ball is
        // returned with the round still running, so callers check the screen they expect next.
        for (int i = 0; i < 60 && gm->gameState == GameState::Play; ++i) Frames(1);
        return *ball;
    }
    // Ends the round and declines the continue offer if one came up. It stops at the game-over
    // screen, and callers tap ContinueGame_Over themselves to go on to the menu. A failed ASSERT
    // leaves just this helper, which is why tests wrap the call in ASSERT_NO_FATAL_FAILURE.
    void LoseToTheMenu() {
        DropOnCar();
        if (Shown(gm->panelGameOver2)) {
            ASSERT_TRUE(Tap("HideGameOver2").clicked);
        }
        Frames(1);
    }
};

// OpenPlay gets no stored values here, which stands for a new install. The hint is followed
// through one whole round and into a second one.
TEST_F(Onboarding, TheHoldAndDragHintShowsOnTheFirstRoundOfAnInstallUntilTheFirstTouch) {
    OpenPlay();
    engine::GameObject* hint = Find("DragHint/holdAndDragHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->activeSelf());  // not on the menu
    ASSERT_TRUE(Tap("StarGame").clicked);
    Frames(1);
    EXPECT_TRUE(hint->activeSelf());
    auto* hand = hint->Find("Hand")->GetComponent<engine::RectTransform>();
    // The start is read one frame into the round and compared 20 frames later. The absolute
    // difference is used, so the hand may slide either way.
    float x0 = hand->anchoredPosition().x;
    Frames(20);
    EXPECT_TRUE(hint->activeSelf());
    EXPECT_GT(std::fabs(hand->anchoredPosition().x - x0), 50.0f);  // it slides along the path

    // The touch is down for one frame before the check, so the hint has to vanish on contact,
    // without waiting for a drag or a release.
    Steer(270);
    Frames(1);
    EXPECT_FALSE(hint->activeSelf());
    Lift(270);
    Frames(30);
    EXPECT_FALSE(hint->activeSelf());  // a lifted finger does not bring it back

    // After the first game over the best score is stored: later rounds start without it.
    ASSERT_NO_FATAL_FAILURE(LoseToTheMenu());
    // The fire-rate card is opened first because a player without the stored "Hand" value has the
    // MENU button refused until then, and the second round could not be reached.
    ASSERT_TRUE(Tap("ClickButtonImageUpgradeSpeed").clicked);
    ASSERT_TRUE(Tap("ContinueGame_Over").clicked);
    ASSERT_TRUE(Tap("StarGame").clicked);
    Frames(2);
    EXPECT_FALSE(hint->activeSelf());
}

// The stored best score is 0 on purpose: an ended game may have scored nothing, so a test for a
// score above zero would not be enough to hide the hint.
TEST_F(Onboarding, TheHintIsNotShownOnceAnEarlierGameOfTheInstallEnded) {
    OpenPlay({{"BestScore", 0}, {"Hand", 1}});
    ASSERT_TRUE(Tap("StarGame").clicked);
    Frames(10);
    EXPECT_FALSE(Find("DragHint/holdAndDragHint")->activeSelf());
}

// Follows one refusal from rest through the animation and back to rest, then shows that opening
// the card lifts the refusal.
TEST_F(Onboarding, TheRefusedMenuBouncesTheHandAndMakesTheFireRateCardGlow) {
    OpenPlay();
    ASSERT_TRUE(Tap("StarGame").clicked);
    ASSERT_NO_FATAL_FAILURE(LoseToTheMenu());
    ASSERT_TRUE(Shown(gm->panelGameOver));
    ASSERT_TRUE(Shown(gm->panelHand));
    engine::GameObject& handObj = *gm->panelHand->Find("Hand");
    auto* bounce = handObj.GetComponent<UiMotion::Bounce>();
    auto* glow = Find("Upgrade/FireRateGlow")->GetComponent<UiMotion::Glow>();
    ASSERT_TRUE(bounce && glow);
    // The resting place is taken before the first tap. The comparison after the animation is
    // exact, so a bounce that left even a small offset, which would add up over repeated refusals,
    // fails.
    engine::Vec2 rest = handObj.GetComponent<engine::RectTransform>()->anchoredPosition();
    EXPECT_FALSE(bounce->Active());
    EXPECT_EQ(glow->Alpha(), 0);

    // Tap reports clicked although the request is refused: the button did receive the tap, and the
    // refusal shows in the game-over panel staying up.
    ASSERT_TRUE(Tap("ContinueGame_Over").clicked);
    Frames(4);
    EXPECT_TRUE(Shown(gm->panelGameOver));  // still refused, as designed
    EXPECT_TRUE(bounce->Active());
    engine::Vec2 now = handObj.GetComponent<engine::RectTransform>()->anchoredPosition();
    EXPECT_GT(now.y, rest.y + 5);  // out along its pointing direction
    EXPECT_LT(now.x, rest.x);
    EXPECT_GT(glow->Alpha(), 0.2f);
    // 120 frames are enough for both the bounce and the glow to run out. The glow must return to
    // exactly 0, not merely fade low.
    Frames(120);
    EXPECT_FALSE(bounce->Active());
    EXPECT_EQ(handObj.GetComponent<engine::RectTransform>()->anchoredPosition(), rest);
    EXPECT_EQ(glow->Alpha(), 0);

    // Once the fire-rate card was opened, MENU goes through and nothing insists.
    ASSERT_TRUE(Tap("ClickButtonImageUpgradeSpeed").clicked);
    ASSERT_TRUE(Tap("ContinueGame_Over").clicked);
    Frames(1);
    EXPECT_TRUE(Shown(gm->panelGameMenu));
    EXPECT_FALSE(glow->Active());
}

// A newcomer with 0 coins was stuck for two taps on the refused MENU: the way out is said in
// words, and the fire-rate card opens although its price is out of reach.
TEST_F(Onboarding, TheFirstGameOverSaysWhatToTapAndTheCardOpensWithoutCoins) {
    OpenPlay();
    ASSERT_TRUE(Tap("StarGame").clicked);
    ASSERT_NO_FATAL_FAILURE(LoseToTheMenu());
    // These two asserts pin the situation the test is about. If a new player started with coins,
    // or the price fell to 0, the rest would pass without proving anything.
    ASSERT_EQ(gm->coin, 0);
    ASSERT_LT(gm->coin, gm->coinUpgraeSpeed);
    engine::GameObject* caption = gm->panelHand->Find("Caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->activeInHierarchy());
    EXPECT_EQ(caption->Find("Text")->GetComponent<engine::Text>()->text,
              "TAP FIRE RATE, THEN MENU");
    // On screen, and below the hand it explains.
    engine::UI::LayoutAll();
    // GetWorldCorners puts a bottom corner at index 0 and a top corner at index 1. So the
    // caption's bottom must be above the screen's lower edge, and its top below the hand's bottom.
    // The layout pass just before makes the corners current.
    engine::Vec2 said[4], hand[4];
    caption->GetComponent<engine::RectTransform>()->GetWorldCorners(said);
    gm->panelHand->Find("Hand")->GetComponent<engine::RectTransform>()->GetWorldCorners(hand);
    EXPECT_GT(said[0].y, 0);
    EXPECT_LT(said[1].y, hand[0].y);
    ASSERT_TRUE(Tap("ContinueGame_Over").clicked);
    Frames(2);
    EXPECT_TRUE(caption->GetComponent<UiMotion::Shake>()->Active());
    // Opening the card must do two things at once: show the detail and take the caption away. Both
    // are checked without a frame in between.
    ASSERT_TRUE(Tap("ClickButtonImageUpgradeSpeed").clicked);
    EXPECT_TRUE(Shown(gm->imageUpgradeSpeed));
    EXPECT_FALSE(caption->activeInHierarchy());
    ASSERT_TRUE(Tap("ContinueGame_Over").clicked);
    EXPECT_TRUE(Shown(gm->panelGameMenu));
}

// Takes one price from affordable to too dear by buying once: 3 coins less the price of 2 leaves
// 1. The damage price next to it serves as the control that must not react.
TEST_F(Onboarding, APriceTheBalanceDoesNotCoverLooksDisabledAndShakesWhenRefused) {
    OpenPlay({{"Coin", 3}, {"Hand", 1}});
    engine::GameObject& speedPill = *gm->textCoinUpgradeSpeed->gameObject().parent();
    engine::GameObject& damagePill = *gm->textCoinUpgradeDamage->gameObject().parent();
    auto* speedTag = speedPill.GetComponent<PriceTag>();
    auto* speedShake = speedPill.GetComponent<UiMotion::Shake>();
    auto* damageShake = damagePill.GetComponent<UiMotion::Shake>();
    ASSERT_TRUE(speedTag && speedShake && damageShake);
    Frames(1);
    EXPECT_FALSE(speedTag->disabled());  // 3 coins, price 2
    // Sampled while the price can still be paid, after a frame in which the tag could set its
    // look. The dimmed colour is judged against this, so no fixed colour is written into the test.
    engine::Color bright = gm->textCoinUpgradeSpeed->color;

    ASSERT_TRUE(Tap("ClickButtonImageUpgradeSpeed").clicked);
    ASSERT_TRUE(Tap("UpgradeSpeed").clicked);  // bought: 1 coin left, the next costs more
    Frames(1);
    EXPECT_EQ(gm->coin, 1);
    EXPECT_FALSE(speedShake->Active());
    EXPECT_TRUE(speedTag->disabled());
    EXPECT_LT(gm->textCoinUpgradeSpeed->color.r, bright.r);
    EXPECT_LT(gm->textCoinUpgradeSpeed->color.a, bright.a);

    // Read after the purchase, so it is the pill's place at rest just before the refused tap.
    float rest = speedPill.GetComponent<engine::RectTransform>()->anchoredPosition().x;
    ASSERT_TRUE(Tap("UpgradeSpeed").clicked);  // refused: the balance stays
    Frames(2);
    EXPECT_EQ(gm->coin, 1);
    EXPECT_TRUE(speedShake->Active());
    // The refusal has to shake the pill whose button was tapped, not every price on the screen.
    EXPECT_FALSE(damageShake->Active());
    EXPECT_NE(speedPill.GetComponent<engine::RectTransform>()->anchoredPosition().x, rest);
    Frames(60);
    EXPECT_FALSE(speedShake->Active());
    EXPECT_EQ(speedPill.GetComponent<engine::RectTransform>()->anchoredPosition().x, rest);
}

// Uses DropOnCar and not a direct GameOver2 call, because the marker needs an actual ball that
// touched the car.
TEST_F(Onboarding, TheBallThatEndedTheRoundStaysMarkedAboveTheDimmedOffer) {
    OpenPlay({{"Hand", 1}});
    ASSERT_TRUE(Tap("StarGame").clicked);
    ItemController& ball = DropOnCar();
    ASSERT_TRUE(Shown(gm->panelGameOver2));
    Frames(1);
    engine::GameObject& mark = *gm->panelGameOver2->Find("Culprit");
    auto* marker = mark.GetComponent<CulpritMarker>();
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->marking());
    // Drawn last in the offer, so nothing of it covers the ball.
    EXPECT_EQ(gm->panelGameOver2->children().back(), &mark);
    // The ball lives in world units and the mark on the canvas in screen pixels, so the ball's
    // position goes through the camera before the two are compared, with one pixel of slack.
    engine::Vec3 at = engine::Camera::main()->WorldToScreenPoint(ball.transform().Position());
    EXPECT_NEAR(mark.transform().Position().x, at.x, 1);
    EXPECT_NEAR(mark.transform().Position().y, at.y, 1);
    EXPECT_EQ(marker->ball->sprite, ball.spriteRenderer()->sprite);
    EXPECT_EQ(marker->number->text, "3");
    EXPECT_TRUE(marker->ring->gameObject().activeInHierarchy());
    // The mark is a child of the offer panel, so declining the offer has to take it off the screen
    // as well.
    ASSERT_TRUE(Tap("HideGameOver2").clicked);
    Frames(1);
    EXPECT_FALSE(mark.activeInHierarchy());
}

TEST_F(Onboarding, TitlesReadInCapitalsWhileTheirTextStaysAsWritten) {
    const std::pair<const char*, const char*> cases[] = {
        {"Level 1 Clear", "LEVEL 1 CLEAR"}, {"Level 12 Clear", "LEVEL 12 CLEAR"},
        {"BestScore: 5", "BEST SCORE: 5"},  {"Best Score: 5", "BEST SCORE: 5"},
        {"NEW BEST!", "NEW BEST!"},         {"GAME OVER", "GAME OVER"},
        {"CONTINUE?", "CONTINUE?"},         {"", ""}};
    // Besides raising the letters, TitleCase splits the joined "BestScore" into two words, while a
    // label already written with the space gains no second one. Digits, punctuation and the empty
    // string come through unchanged.
    for (auto [text, shown] : cases) EXPECT_EQ(UiKit::TitleCase(text), shown) << text;

    OpenPlay({{"Hand", 1}});
    // The cast checks the component's real type: these labels have to be TitleText, since a plain
    // Text would show the string as written.
    EXPECT_NE(dynamic_cast<UiKit::TitleText*>(gm->textLevelComplete.Get()), nullptr);
    EXPECT_NE(dynamic_cast<UiKit::TitleText*>(gm->textBestScoreMenu.Get()), nullptr);
    EXPECT_NE(dynamic_cast<UiKit::TitleText*>(gm->textBestScoreOver.Get()), nullptr);
    ASSERT_TRUE(Tap("StarGame").clicked);
    gm->GameComplete();
    gm->SetGameState(GameState::GameComplete);
    Frames(1);
    // The stored string keeps its mixed case. Other tests compare labels with that form, so
    // capitals must not be written back into the text.
    EXPECT_EQ(LabelText(gm->textLevelComplete), "Level 1 Clear");
}

TEST_F(Onboarding, TheLevelClearAndNewBestPanelsPopInAndSettle) {
    OpenPlay({{"Hand", 1}});
    ASSERT_TRUE(Tap("StarGame").clicked);
    gm->GameComplete();
    gm->SetGameState(GameState::GameComplete);
    Frames(1);
    engine::GameObject& window = *gm->panelComplete->Find("Window");
    auto* pop = window.GetComponent<UiMotion::PopIn>();
    ASSERT_NE(pop, nullptr);
    // One frame after the panel appears the pop must have barely begun. A window that appeared at
    // full size would report a progress near 1 here.
    EXPECT_LT(pop->Progress(), 0.2f);
    auto* title = gm->textLevelComplete.Get();
    EXPECT_LT(title->color.a, 0.9f);  // fading up
    Frames(30);
    EXPECT_EQ(pop->Progress(), 1);
    EXPECT_EQ(title->color.a, 1);
    // The end scale is measured from the settled window, so the replay below is compared with what
    // this screen really shows and not with an assumed scale of 1.
    const float settled = window.transform().LocalScale().x;
    EXPECT_GT(settled, 0.5f);
    // Shown again, it pops again from small.
    ASSERT_TRUE(Tap("GameContinue").clicked);
    gm->GameComplete();
    gm->SetGameState(GameState::GameComplete);
    Frames(1);
    EXPECT_LT(window.transform().LocalScale().x, settled);
    // This panel is not opened here; the test just makes sure its window carries the same pop-in
    // component.
    EXPECT_NE(gm->panelBestScore->Find("Window")->GetComponent<UiMotion::PopIn>(), nullptr);
}

TEST_F(Onboarding, TheCarStaysFullyOnScreenAtBothClamps) {
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}, std::pair{1080, 2400}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        OpenPlay({{"Hand", 1}, {"BestScore", 0}}, w, h);
        ASSERT_TRUE(Tap("StarGame").clicked);
        ObjectGenerator::Instance()->isItemDisplayEnd = true;  // no balls
        Frames(1);
        engine::Camera* cam = engine::Camera::main();
        // orthographicSize is half the visible height, so half the width follows from the aspect
        // ratio: a size of 5.333 at 540 by 960 gives 3 world units.
        float halfW = cam->orthographicSize * static_cast<float>(w) / static_cast<float>(h);
        auto* car = PlayerController::Instance();
        // Both drags cover 2.5 screen widths from the middle, far past either edge. At 540 wide
        // the finger goes from 270 to 1620, then from 270 to -1080, so the second drag has to
        // bring the car across from the right clamp.
        for (float to : {static_cast<float>(w) * 3, -static_cast<float>(w) * 2}) {
            float from = static_cast<float>(w) * 0.5f;
            engine::Input::FingerDown(0, {from, 40});
            Frames(1);
            engine::Input::FingerMove(0, {to, 40});
            Frames(3);
            engine::Input::FingerUp(0, {to, 40});
            Frames(1);
            std::vector<engine::SpriteRenderer*> parts;
            car->gameObject().GetComponentsInChildren(parts, true);
            ASSERT_FALSE(parts.empty());
            for (auto* sr : parts) {
                // A renderer without a sprite draws nothing and has no width to hold against the
                // edge.
                if (!sr->sprite) continue;
                float x = sr->transform().Position().x, half = sr->Size().x * 0.5f;
                EXPECT_LE(x + half, halfW + 1e-3f) << sr->gameObject().name();
                EXPECT_GE(x - half, -halfW - 1e-3f) << sr->gameObject().name();
            }
        }
        // Each pass needs a fresh world at its own screen size, so the scene is taken down inside
        // the loop. The test framework calls TearDown once more after the body, so it has to bear
        // a second call.
        TearDown();
    }
}

}  // namespace

namespace {

TEST_F(Onboarding, BallsFloatInBelowTheHud) {
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 2400}, std::pair{1200, 1600}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        OpenPlay({{"Hand", 1}}, w, h);
        ObjectGenerator* gen = ObjectGenerator::Instance();
        engine::Camera* cam = engine::Camera::main();
        // The HUD's lower edge: the level bar's lowest pixel, as drawn.
        engine::Vec2 corners[4];
        gm->sliderGameLevel->GetComponent<engine::RectTransform>()->GetWorldCorners(corners);
        // The rectangle's bottom corner is lowered by 20 pixels to take in what is drawn below it,
        // then turned into world height, the unit the generator's limits use.
        float hudBottom = cam->ScreenToWorldPoint({0, corners[0].y - 20, 0}).y;
        auto* ball = ObjectPools::Instance()
                         ->listPool[PoolIndex::BALL_FIRST]
                         .front()
                         ->GetComponent<ItemController>();
        // The first size class is taken as the largest. If the order of scaleItem changed, this
        // would measure a smaller ball.
        float largest = ball->circle()->radius() * ball->scaleItem.front().scale;
        // pointYmax is where a ball's centre may enter, so the radius is added to get its upper
        // edge. The next check keeps the lowered limit from crossing the lower one.
        EXPECT_LE(gen->pointYmax + largest, hudBottom);
        EXPECT_GE(gen->pointYmax, gen->pointYmin);
        TearDown();
    }
}

}  // namespace

namespace {

TEST_F(Onboarding, APickedUpCoinFliesToTheCounterAfterItWasCredited) {
    OpenPlay({{"Hand", 1}, {"BestScore", 0}});
    ASSERT_TRUE(Tap("StarGame").clicked);
    // Without this a ball could end the round while the coin is still on its way.
    ObjectGenerator::Instance()->isItemDisplayEnd = true;
    Frames(1);
    engine::Vec3 at =
        PlayerController::Instance()->transform().Position() + engine::Vec3{0, 0.8f, 0};
    engine::GameObject& coin = ObjectPools::Instance()->GetPooledObject(PoolIndex::COIN, at, 0);
    // A coin goes inactive when it is collected, but its own timer may also retire it. The
    // positive balance checked below is what proves a pickup.
    for (int i = 0; i < 60 && coin.activeSelf(); ++i) Frames(1);
    ASSERT_FALSE(coin.activeSelf());
    int balance = gm->coin;
    EXPECT_GT(balance, 0);
    engine::GameObject* flights = Find("CoinFlights");
    ASSERT_NE(flights, nullptr);
    ASSERT_EQ(flights->children().size(), 1u);
    engine::GameObject* icon = flights->children().front();
    engine::Vec3 counter = gm->imageCoin->transform().Position();
    // The starting distance is the yardstick for both flights: after 5 frames at least a fifth of
    // the way must be covered, and a relaunched icon must again be farther off than that.
    float d0 = engine::Vec3::Distance(icon->transform().Position(), counter);
    Frames(5);
    EXPECT_LT(engine::Vec3::Distance(icon->transform().Position(), counter), d0 * 0.8f);
    Frames(120);
    EXPECT_FALSE(icon->activeSelf());
    EXPECT_EQ(gm->coin, balance);  // the flight only shows it
    // The next pickup flies the landed icon again, from the new coin.
    engine::GameObject& next = ObjectPools::Instance()->GetPooledObject(PoolIndex::COIN, at, 0);
    for (int i = 0; i < 60 && next.activeSelf(); ++i) Frames(1);
    ASSERT_FALSE(next.activeSelf());
    // Still one child after two pickups: the icon that landed was used again, so flights do not
    // pile up objects as coins are collected.
    ASSERT_EQ(flights->children().size(), 1u);
    EXPECT_TRUE(icon->activeSelf());
    EXPECT_GT(engine::Vec3::Distance(icon->transform().Position(), counter), d0 * 0.8f);
    Frames(120);
    EXPECT_FALSE(icon->activeSelf());
}

}  // namespace

namespace {

TEST_F(Onboarding, ACarTheBalanceDoesNotCoverLooksDisabledAndItsPriceShakesWhenRefused) {
    OpenPlay({{"Hand", 1}, {"Coin", 5}});
    ASSERT_TRUE(Tap("ShowShop").clicked);
    Frames(2);
    ASSERT_TRUE(Tap("GoToButton", 1).clicked);  // the next card: a locked car
    // Gives the shop time to settle on the chosen card before its buy button is looked at.
    Frames(60);
    ASSERT_TRUE(Shown(gm->buttonBuyCoin));
    auto* tag = gm->buttonBuyCoin->GetComponent<PriceTag>();
    // The shake sits on the label inside the button while the price tag sits on the button itself,
    // so a refusal moves the price and leaves the button in place.
    auto* shake = gm->buttonBuyCoin->Find("Label")->GetComponent<UiMotion::Shake>();
    ASSERT_TRUE(tag && shake);
    EXPECT_TRUE(tag->disabled());
    ASSERT_TRUE(Tap("BuyCoin").clicked);
    Frames(2);
    EXPECT_EQ(gm->coin, 5);
    EXPECT_TRUE(shake->Active());
    Frames(60);
    EXPECT_FALSE(shake->Active());
}

}  // namespace

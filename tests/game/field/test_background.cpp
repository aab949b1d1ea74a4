#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "engine/core/Random.h"
#include "engine/loop/Engine.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/field/BackGround.h"
#include "tests/support/CaseNames.h"

namespace {

// A picture-less sprite of `w` × `h` pixels at 100 pixels per unit: only its size matters here.
std::shared_ptr<engine::Sprite> SizedSprite(int w, int h, std::string name = "bg") {
    auto s = std::make_shared<engine::Sprite>();
    s->region = {0, 0, w, h};
    s->ppu = 100;
    s->name = std::move(name);
    return s;
}

BackGround& MakeBackGround(engine::World& world, std::shared_ptr<engine::Sprite> sprite) {
    engine::GameObject& o = world.CreateObject("BackGround");
    o.AddComponent<engine::SpriteRenderer>(std::move(sprite));
    return o.AddComponent<BackGround>();
}

struct FitCase {
    const char* name;
    int width, height;
    float sizeCamera;
    float scaleX, scaleY;
    friend void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }
};

class BackGroundFitRule : public ::testing::TestWithParam<FitCase> {};

// A background of half-size 3 × 5 units on two phone shapes: one relatively narrower than the
// background (the camera shows its width), one relatively wider (the camera shows its height).
TEST_P(BackGroundFitRule, FitsTheCameraAndStretchesTheOtherAxis) {
    const FitCase c = GetParam();
    engine::Engine eng;
    engine::Screen::SetSize(c.width, c.height);
    BackGround& bg = MakeBackGround(eng.world(), SizedSprite(600, 1000));
    EXPECT_FLOAT_EQ(bg.sizeBgX, 3);
    EXPECT_FLOAT_EQ(bg.sizeBgY, 5);
    for (int call = 0; call < 2;
         ++call) {  // the measured sizes never change, so neither does the fit
        EXPECT_NEAR(bg.getSizeCamera(), c.sizeCamera, 1e-4f) << "call " << call;
        EXPECT_NEAR(bg.transform().LocalScale().x, c.scaleX, 1e-4f);
        EXPECT_NEAR(bg.transform().LocalScale().y, c.scaleY, 1e-4f);
    }
    // The stretched picture covers the whole view.
    float halfW = c.sizeCamera * static_cast<float>(c.width) / static_cast<float>(c.height);
    EXPECT_NEAR(bg.spriteRenderer->Size().x * 0.5f, halfW, 1e-3f);
    EXPECT_NEAR(bg.spriteRenderer->Size().y * 0.5f, c.sizeCamera, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Screens, BackGroundFitRule,
                         ::testing::Values(FitCase{"narrower 1080x1920", 1080, 1920,
                                                   3.0f * 1920 / 1080, 1, (3.0f * 1920 / 1080) / 5},
                                           FitCase{"wider 1080x1600", 1080, 1600, 5,
                                                   (5.0f * 1080 / 1600) / 3, 1}),
                         testsupport::NamedCase());

TEST(BackGround, TheFirstOneSurvivesSceneLoadsAndALaterOneRemovesItself) {
    engine::Engine eng;
    engine::World& world = eng.world();
    world.RegisterScene("Next", {nullptr, [](engine::World& w) {
                                     MakeBackGround(w, SizedSprite(100, 100, "late"));
                                 }});
    BackGround& first = MakeBackGround(world, SizedSprite(600, 1000));
    engine::ObjectId id = first.gameObject().id();
    world.LoadScene("Next");
    world.EndFrame();  // the swap builds "Next", whose background destroys itself at creation
    world.EndFrame();
    ASSERT_NE(BackGround::Instance(), nullptr);
    EXPECT_EQ(BackGround::Instance()->gameObject().id(), id);
    std::vector<BackGround*> all;
    world.FindComponents(all, true);
    EXPECT_EQ(all.size(), 1u);
    EXPECT_FLOAT_EQ(BackGround::Instance()->sizeBgY, 5);
}

TEST(BackGround, GetBackGroundShowsEachPictureOfTheList) {
    engine::Engine eng;
    engine::Random::Seed(3);
    BackGround& bg = MakeBackGround(eng.world(), SizedSprite(600, 1000, "a"));
    bg.arrSprite = {SizedSprite(600, 1000, "a"), SizedSprite(600, 1000, "b"),
                    SizedSprite(600, 1000, "c")};
    std::set<std::string> seen;
    for (int i = 0; i < 60; ++i) {
        bg.GetBackGround();
        seen.insert(bg.spriteRenderer->sprite->name);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c"}));
    // An empty list leaves the picture as it is.
    bg.arrSprite.clear();
    auto shown = bg.spriteRenderer->sprite;
    bg.GetBackGround();
    EXPECT_EQ(bg.spriteRenderer->sprite, shown);
}

}  // namespace

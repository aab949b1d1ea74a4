#include <set>

#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/ui/Slider.h"
#include "game/audio/AudioManager.h"
#include "game/field/BackGround.h"
#include "game/session/GameManager.h"
#include "game/session/GameStart.h"
#include "tests/game/scenes/SceneFixture.h"

namespace {

using LoadingScene = SceneTest;

TEST_F(LoadingScene, TheBarShowsTheLoadersOwnProgressUntilThePlaySceneTakesOver) {
    Open(GameScenes::SCENE_LOADING);
    ASSERT_EQ(world().activeSceneName(), GameScenes::SCENE_LOADING);
    BackGround* bg = BackGround::Instance();
    AudioManager* am = AudioManager::Instance();
    ASSERT_TRUE(bg && am);
    engine::ObjectId bgId = bg->gameObject().id(), amId = am->gameObject().id();

    // In each frame the task reads the progress before the loader does that frame's work, so
    // the bar shows exactly what the loader reported at the end of the frame before.
    float reported = 0;
    std::set<float> shown;
    int frames = 0;
    while (world().activeSceneName() == GameScenes::SCENE_LOADING && frames < 300) {
        Frames(1);
        ++frames;
        GameStart* gs = GameStart::Instance();
        if (!gs) break;  // swapped at the end of this frame
        ASSERT_TRUE(gs->async);
        EXPECT_FLOAT_EQ(gs->loadingBar->value(), reported) << "frame " << frames;
        EXPECT_GE(gs->async->progress(), reported);
        reported = gs->async->progress();
        shown.insert(gs->loadingBar->value());
    }
    ASSERT_EQ(world().activeSceneName(), GameScenes::SCENE_PLAY);
    EXPECT_GE(shown.size(), 5u) << "the bar should move over several frames";

    // The background and the audio manager are the very objects of the loading scene.
    ASSERT_NE(BackGround::Instance(), nullptr);
    ASSERT_NE(AudioManager::Instance(), nullptr);
    EXPECT_EQ(BackGround::Instance()->gameObject().id(), bgId);
    EXPECT_EQ(AudioManager::Instance()->gameObject().id(), amId);
    EXPECT_EQ(GameStart::Instance(), nullptr);
    std::vector<BackGround*> backgrounds;
    world().FindComponents(backgrounds, true);
    EXPECT_EQ(backgrounds.size(), 1u);

    // The loading work handed over every picture and sound: three backgrounds, the clips the
    // game plays, and the music looping on the music source.
    EXPECT_EQ(BackGround::Instance()->arrSprite.size(), 3u);
    am = AudioManager::Instance();
    for (const char* clip : {"ClickButton", "clickButton", "HitItem", "ItemNo", "Coin", "GameOver",
                             "GameComplete", "BestScore"})
        EXPECT_TRUE(am->dicClips.count(clip)) << clip;
    ASSERT_TRUE(am->musicSource);
    ASSERT_TRUE(am->musicSource->clip);
    EXPECT_EQ(am->musicSource->clip->name(), "Music");
    EXPECT_TRUE(am->musicSource->loop);
    EXPECT_TRUE(am->musicSource->isPlaying());

    // The session measured the same fitted background the loading scene sized the camera with.
    Frames(1);
    ASSERT_NE(GameManager::Instance(), nullptr);
    EXPECT_NEAR(engine::Camera::main()->orthographicSize, 3.0f * 960 / 540, 1e-4f);
}

}  // namespace

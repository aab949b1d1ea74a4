/*
 * Assembles the play field's objects under one root and connects them by reference. BuildField
 * creates the objects in a fixed order, copies the settings into their components and makes the
 * session last, when the objects it refers to exist. WireSession then hands the session its screen
 * elements. Fields are filled in after AddComponent returns, so the code relies on components
 * waking later, once the caller's scene template is complete.
 */
#include "game/scenes/FieldWiring.h"

#include "engine/render/Camera.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "game/ads/AdsManager.h"
#include "game/field/CameraController.h"
#include "game/field/LevelController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/ObjectPools.h"
#include "game/scenes/PromoScreens.h"
#include "game/session/GameManager.h"

using engine::GameObject;

namespace GameScenes {

namespace {

// Copies references one by one, so a screen field added to GameManager needs its own line here.
// The level controller's two labels and slider are not part of this; BuildField sets them.
void WireSession(GameManager& gm, const PlayScreens& ui) {
    gm.panelGameMenu = ui.panelGameMenu;
    gm.imageButtonMenu = ui.imageButtonMenu;
    gm.Upgrade = ui.Upgrade;
    gm.sliderGameLevel = ui.sliderGameLevel;
    gm.textScore = ui.textScore;
    gm.textBestScoreMenu = ui.textBestScoreMenu;
    gm.textCoin = ui.textCoin;
    gm.imageCoin = ui.imageCoin;
    gm.buttonShop = ui.buttonShop;
    gm.panelComplete = ui.panelComplete;
    gm.textScoreComplete = ui.textScoreComplete;
    gm.textLevelComplete = ui.textLevelComplete;
    gm.panelGameOver2 = ui.panelGameOver2;
    gm.textDelayGameOver2 = ui.textDelayGameOver2;
    gm.imageDelayGameOver2 = ui.imageDelayGameOver2;
    gm.panelGameOver = ui.panelGameOver;
    gm.textPercentScoreOver = ui.textPercentScoreOver;
    gm.textScoreOver = ui.textScoreOver;
    gm.textBestScoreOver = ui.textBestScoreOver;
    gm.panelBestScore = ui.panelBestScore;
    // The one field not taken from `ui`: the button comes from its own factory function.
    gm.ButtonOtherApp = MakeOtherAppButton();
    gm.GeneratorOtherApp = ui.GeneratorOtherApp;
    gm.ScrowviewOtherApp = ui.ScrowviewOtherApp;
    gm.textBestScore_BestScore = ui.textBestScore_BestScore;
    gm.panelHand = ui.panelHand;
    gm.panelPause = ui.panelPause;
    gm.imageUpgradeSpeed = ui.imageUpgradeSpeed;
    gm.imageUpgradeDamage = ui.imageUpgradeDamage;
    gm.textParamUpgradeSpeed = ui.textParamUpgradeSpeed;
    gm.textParamUpgradeDamage = ui.textParamUpgradeDamage;
    gm.textCoinUpgradeSpeed = ui.textCoinUpgradeSpeed;
    gm.textCoinUpgradeDamage = ui.textCoinUpgradeDamage;
    gm.buttonReward = ui.buttonReward;
    gm.imageRewardHide = ui.imageRewardHide;
    gm.textTimeReward = ui.textTimeReward;
    gm.positionGeneratorCoinHopQua = ui.positionGeneratorCoinHopQua;
    gm.positionGeneratorCoinBaseVideo = ui.positionGeneratorCoinBaseVideo;
    gm.panelRate = ui.panelRate;
    gm.textRate = ui.textRate;
    gm.panelShop = ui.panelShop;
    gm.buttonPlay = ui.buttonPlay;
    gm.buttonBuyCoin = ui.buttonBuyCoin;
}

}  // namespace

// `p` is const, so the pool table, the cars and the settings are copied out of it and the caller's
// parts stay as they were.
GameManager& BuildField(GameObject& root, const FieldParts& p) {
    engine::World& world = root.world();
    const PlaySceneSettings& s = p.settings;
    GameObject& cam = world.CreateObject("Main Camera", &root);
    cam.transform().SetPosition(s.camera.position);
    cam.AddComponent<engine::Camera>().backgroundColor = s.camera.backgroundColor;
    cam.AddComponent<CameraController>();
    MakeGround(world, s.field, &root);
    // The two walls differ only in name and in the last number, -5 and 5. Their references are
    // kept because the session needs both further down.
    GameObject& q1 = MakeWall(world, s.field, "quad1", -5, &root);
    GameObject& q2 = MakeWall(world, s.field, "quad2", 5, &root);
    MakeBulletBound(world, s.field, &root);
    // A bare object without components: it serves purely as a position, which the session gets
    // through pointCarStart.
    GameObject& start = world.CreateObject("pointCarStart", &root);
    start.transform().SetPosition({s.field.carStart, 0});
    world.CreateObject("ObjectPools", &root).AddComponent<ObjectPools>().theObjectPrefabs = p.table;
    auto& gen = world.CreateObject("ObjectGenerator", &root).AddComponent<ObjectGenerator>();
    // Both field lists come from the same macro, expanded once for the component and once for its
    // settings. A field added to that macro therefore has to exist under the same name in
    // ObjectGenerator and in GeneratorSettings.
    engine::CopyFields(gen, VX_GENERATOR_FIELDS(ObjectGenerator), s.generator,
                       VX_GENERATOR_FIELDS(GeneratorSettings));
    auto& lc = world.CreateObject("LevelController", &root).AddComponent<LevelController>();
    lc.textLevel = p.ui.textLevel;
    lc.textNextLevel = p.ui.textNextLevel;
    lc.sliderLevel = p.ui.sliderLevel;
    world.CreateObject("AdsManager", &root).AddComponent<AdsManager>();
    // The hook is optional, and calling an empty std::function would throw. Its place between the
    // two managers is part of the contract in FieldParts, so keep it here when adding objects.
    if (p.beforeSession) p.beforeSession(root);
    auto& gm = world.CreateObject("GameManager", &root).AddComponent<GameManager>();
    gm.carPrefabs = p.cars;
    // The session only points to the start object and the walls. They are children of the same
    // root, so they belong to the same scene as the session.
    gm.pointCarStart = &start;
    gm.quad1 = &q1;
    gm.quad2 = &q2;
    gm.timeDelayGameOverDefault = s.timeDelayGameOverDefault;
    gm.numberCoinHopQua = s.rewards.numberCoinHopQua;
    gm.numberCoinBaseVideo = s.rewards.numberCoinBaseVideo;
    // The coin's speed goes into the template made here, while the two coin counts above are plain
    // numbers on the session.
    gm.objectCoin = MakeImageCoinTemplate(s.rewards.imageCoinSpeed);
    WireSession(gm, p.ui);
    return gm;
}

}  // namespace GameScenes

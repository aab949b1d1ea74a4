/*
 * Builds a headless play scene for tests and drives it frame by frame. The constructor sets up
 * process-wide engine state (asset and data folders, preference store, random seed, screen size,
 * event sink, settings) and then has Build create the screens and wire the game's own field, menu
 * extras and car shop in a single template. Tests then feed touches, place balls or bullets
 * straight from the pools, run fixed steps and read back pools, labels and captured events.
 * Because that state is static, two fields must not be alive at the same time, and the destructor
 * undoes much of it before the next test.
 */
#include "tests/support/PlayField.h"

#include <unistd.h>
#include <atomic>
#include <cmath>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/automation/AdAutomation.h"
#include "engine/automation/Events.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/files/Files.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DragStrip.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "game/ads/AdsManager.h"
#include "game/audio/AudioManager.h"
#include "game/core/PrefKeys.h"
#include "game/core/Screens.h"
#include "game/device/GameHelper.h"
#include "game/field/Bullet.h"
#include "game/field/CameraController.h"
#include "game/field/Gun.h"
#include "game/field/ItemController.h"
#include "game/field/LevelController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/ObjectPools.h"
#include "game/field/PlayerController.h"
#include "game/scenes/FieldWiring.h"
#include "game/session/GameManager.h"
#include "game/session/ImageCar.h"
#include "game/session/ImageCoin.h"
#include "game/session/Scrollview.h"

using engine::GameObject;

namespace {

// The process id keeps test processes running side by side apart, and the counter separates
// several fields of one process: the first two fields of process 4321 end in 4321_0 and 4321_1. A
// process id can come round again, so a directory left over under the same name is emptied before
// use.
std::filesystem::path UniqueDir() {
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("vormix_field_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

// Gives a fill rate of 0 to every pairing of the three networks with the three ad kinds, nine
// entries in total.
nlohmann::json PlayFieldOptions::EmptyAdNetworks() {
    nlohmann::json none = {{"fillRate", 0}};
    nlohmann::json kinds = {{"banner", none}, {"interstitial", none}, {"rewarded", none}};
    return {{"adNetworks", {{"admob", kinds}, {"facebook", kinds}, {"video", kinds}}}};
}

// Members not assigned here keep their PoolSettings defaults. PlayFieldOptions uses this as the
// default for its pools, so changing a count affects every test that doesn't pass its own.
PoolSettings PlayFieldOptions::SmallPools() {
    PoolSettings s;
    s.bulletCount = 16;
    s.effectCount = 4;
    s.coinCount = 4;
    s.ballCount = 6;
    return s;
}

// The order matters: folders, store, seed, clock and settings must be in place before Build,
// because the components that wake there may already read them.
PlayField::PlayField(PlayFieldOptions o) {
    // An explicit captureLog wins in both directions; without one, capturing is on exactly when
    // the level table is custom or absent. It starts before anything else so that messages from
    // the setup itself are caught.
    if (o.captureLog.value_or(o.levelTable.has_value() || o.noLevelTable))
        log_ = std::make_unique<engine::LogCapture>();
    root_ = UniqueDir();
    data_ = root_ / "data";
    std::filesystem::create_directories(data_);
    // Both options need a private assets folder so that the shipped one stays untouched. With
    // noLevelTable alone the folder stays empty; if both are given, the table is still written.
    if (o.levelTable || o.noLevelTable) {
        assets_ = root_ / "assets";
        std::filesystem::create_directories(assets_);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything can load it. Binary mode keeps the bytes exactly as given.
        if (o.levelTable) std::ofstream(assets_ / "Level.bytes", std::ios::binary) << *o.levelTable;
    } else {
        assets_ = VORMIX_TEST_ASSETS;
    }
    engine::Files::SetFolders(assets_, data_);
    // A null result from Open is not an error here: the next line then supplies an in-memory
    // store, so prefs_ is set either way.
    if (!o.storeFile.empty()) prefs_ = engine::PrefStore::Open(o.storeFile);
    if (!prefs_) prefs_ = engine::PrefStore::OpenInMemory();
    // The engine gets a bare pointer while prefs_ keeps ownership, which is why the destructor
    // clears it before the store is destroyed.
    engine::Prefs::SetCurrent(prefs_.get());
    for (auto& [key, value] : o.storedInts) prefs_->SetInt(key, value);
    // Runs after storedInts, so for a key present in both the entry's value is the one that stays.
    // Only the value member matching the entry's kind is read.
    for (const engine::PrefEntry& e : o.storedEntries) {
        if (e.kind == engine::PrefKind::Int) prefs_->SetInt(e.key, e.intValue);
        if (e.kind == engine::PrefKind::Float) prefs_->SetFloat(e.key, e.floatValue);
        if (e.kind == engine::PrefKind::String) prefs_->SetString(e.key, e.stringValue);
    }
    GameHelper::ClearCalls();
    // Seeding before Build makes random draws during the scene's wake-up repeatable as well, not
    // just those made in later frames.
    engine::Random::Seed(o.seed);
    engine::Screen::SetSize(o.screenWidth, o.screenHeight);
    // The sink captures this, so it must be removed before events_ is destroyed; the destructor
    // does so.
    engine::Events::SetSink([this](const nlohmann::json& line) { events_.push_back(line); });
    engine_ = std::make_unique<engine::Engine>();
    // As the app does: the first frame reads exactly the start.
    if (o.clock) engine::Clock::SetStart(*o.clock, FRAME);
    FieldLayers::Apply();
    // The ad networks read their behaviour from the settings when they load and show: with
    // the test fill every ad is ready at once, otherwise no network ever has one.
    nlohmann::json settings =
        o.adsTestFill ? nlohmann::json{{"adsTestFill", true}} : PlayFieldOptions::EmptyAdNetworks();
    // The overlay works on top-level members only and does not merge deeper. Passing an adNetworks
    // object that holds just admob therefore replaces the whole default object, and the zero fill
    // rates of facebook and video go with it.
    for (auto& [key, value] : o.settings.items()) settings[key] = value;
    engine::Settings::SetJson(settings);
    Build(o);
}

// The body runs before the members are destroyed, so the shared pointers and callbacks are
// withdrawn while the objects behind them still exist.
PlayField::~PlayField() {
    engine::Input::CancelAll();
    // The engine goes before the clock, sink, settings and store are taken away, so components
    // being torn down still find them in place.
    engine_.reset();
    engine::Clock::Reset();
    engine::AdAutomation::SetAnswerer(nullptr);
    // These callbacks are static and would outlive the scene; a handler left by one test could
    // otherwise run in the next.
    AdsManager::OnRewardBasedVideo = nullptr;
    AdsManager::OnStartBasedVideo = nullptr;
    AdsManager::OnCloseBasedVideo = nullptr;
    engine::Events::SetSink(nullptr);
    engine::Settings::SetJson(nlohmann::json::object());
    engine::Prefs::SetCurrent(nullptr);
    // The error_code overload reports failure instead of throwing; an exception leaving a
    // destructor would end the test process. A storeFile outside root_ is not touched.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
    // Released last so that messages logged during teardown are still captured.
    log_.reset();
}

// Creates the widgets first, then collects their addresses and the settings in a FieldParts, and
// finally instantiates one template that consumes it.
void PlayField::Build(const PlayFieldOptions& o) {
    engine::World& world = engine_->world();
    // The screens: the menu shown, everything of play and the panels hidden.
    GameObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    // Without a parent the object hangs directly under the canvas. The flag sets only the object's
    // own active state, so a shown child of a hidden panel appears as soon as that panel is
    // activated.
    auto panel = [&](const char* name, bool shown, GameObject* parent = nullptr) -> GameObject& {
        GameObject& p = world.CreateObject(name, parent ? parent : &canvas);
        p.SetActive(shown);
        return p;
    };
    auto label = [&](const char* name, GameObject& parent, bool shown = true) -> engine::Text& {
        GameObject& l = world.CreateObject(name, &parent);
        l.SetActive(shown);
        return l.AddComponent<engine::Text>("");
    };
    GameObject& menu = panel("panelGameMenu", true);
    GameObject& buttons = panel("imageButtonMenu", true);
    GameObject& upgrade = panel("Upgrade", true);
    GameObject& sliderObj = panel("sliderGameLevel", false);
    auto& slider = sliderObj.AddComponent<engine::Slider>();
    slider.interactable = false;
    engine::Text& textScore = label("textScore", canvas, false);
    engine::Text& textBest = label("textBestScoreMenu", menu);
    engine::Text& textCoin = label("textCoin", canvas);
    engine::Text& textLevel = label("textLevel", sliderObj);
    engine::Text& textNextLevel = label("textNextLevel", sliderObj);
    GameObject& shop = panel("buttonShop", true, &menu);
    panel("notice", false, &shop);
    GameObject& complete = panel("panelComplete", false);
    engine::Text& textScoreComplete = label("textScoreComplete", complete);
    engine::Text& textLevelComplete = label("textLevelComplete", complete);
    GameObject& offer = panel("panelGameOver2", false);
    engine::Text& textDelay = label("textDelayGameOver2", offer);
    auto& ring = world.CreateObject("imageDelayGameOver2", &offer).AddComponent<engine::Image>();
    GameObject& over = panel("panelGameOver", false);
    engine::Text& textPercent = label("textPercentScoreOver", over);
    engine::Text& textScoreOver = label("textScoreOver", over);
    engine::Text& textBestOver = label("textBestScoreOver", over);
    GameObject& best = panel("panelBestScore", false);
    engine::Text& textBestBest = label("textBestScore_BestScore", best);
    GameObject& hand = panel("panelHand", false);
    GameObject& pause = panel("panelPause", false);
    GameObject& speedDetail = panel("imageUpgradeSpeed", false, &upgrade);
    GameObject& damageDetail = panel("imageUpgradeDamage", false, &upgrade);
    engine::Text& textParamSpeed = label("textParamUpgradeSpeed", upgrade);
    engine::Text& textParamDamage = label("textParamUpgradeDamage", upgrade);
    engine::Text& textCoinSpeed = label("textCoinUpgradeSpeed", upgrade);
    engine::Text& textCoinDamage = label("textCoinUpgradeDamage", upgrade);

    std::vector<CarPrefab> cars;
    // A price list decides the number of cars by itself: prices {0, 250} give two cars whatever
    // o.cars says.
    int carCount = o.carPrices.empty() ? o.cars : static_cast<int>(o.carPrices.size());
    for (int k = 0; k < carCount; ++k) {
        CarSettings cs;
        cs.name = "Car" + std::to_string(k + 1);
        // k starts at 0 while names start at 1, so without a price list Car1 is free, Car2 costs
        // 100 and Car3 costs 200.
        cs.coinBuy = o.carPrices.empty() ? 100.0f * static_cast<float>(k)
                                         : o.carPrices[static_cast<size_t>(k)];
        cars.push_back(MakeCarTemplate(cs));
    }
    GameScenes::FieldParts parts;
    PlaySceneSettings& s = parts.settings;
    s.field = o.field;
    s.generator.delayGenerator = o.delayGenerator;
    s.rewards.numberCoinHopQua = o.numberCoinHopQua;
    s.rewards.numberCoinBaseVideo = o.numberCoinBaseVideo;
    parts.table = MakePoolTable(o.pools);
    // The local vector is moved from here and must not be read afterwards; BuildShop takes the
    // cars from the manager's carPrefabs instead.
    parts.cars = std::move(cars);
    PlayScreens& ui = parts.ui;
    ui.panelGameMenu = &menu;
    ui.imageButtonMenu = &buttons;
    ui.Upgrade = &upgrade;
    ui.sliderGameLevel = &sliderObj;
    ui.sliderLevel = &slider;
    ui.textLevel = &textLevel;
    ui.textNextLevel = &textNextLevel;
    ui.textScore = &textScore;
    ui.textBestScoreMenu = &textBest;
    ui.textCoin = &textCoin;
    ui.buttonShop = &shop;
    ui.panelComplete = &complete;
    ui.textScoreComplete = &textScoreComplete;
    ui.textLevelComplete = &textLevelComplete;
    ui.panelGameOver2 = &offer;
    ui.textDelayGameOver2 = &textDelay;
    ui.imageDelayGameOver2 = &ring;
    ui.panelGameOver = &over;
    ui.textPercentScoreOver = &textPercent;
    ui.textScoreOver = &textScoreOver;
    ui.textBestScoreOver = &textBestOver;
    ui.panelBestScore = &best;
    ui.textBestScore_BestScore = &textBestBest;
    ui.panelHand = &hand;
    ui.panelPause = &pause;
    ui.imageUpgradeSpeed = &speedDetail;
    ui.imageUpgradeDamage = &damageDetail;
    ui.textParamUpgradeSpeed = &textParamSpeed;
    ui.textParamUpgradeDamage = &textParamDamage;
    ui.textCoinUpgradeSpeed = &textCoinSpeed;
    ui.textCoinUpgradeDamage = &textCoinDamage;
    // No other-games service (it goes to the network); silent clips on an audio manager of
    // the field's own, in the session's place in the wake order.
    parts.beforeSession = [](GameObject& root) {
        GameObject& audioObj = root.world().CreateObject("AudioManager", &root);
        auto& shared = audioObj.AddComponent<engine::AudioSource>();
        auto& audio = audioObj.AddComponent<AudioManager>();
        // The clips make no noise but keep their names, and those names are what tests pass to
        // Sounds.
        for (const char* clip :
             {"ClickButton", "HitItem", "ItemNo", "ItemNo1", "ItemNo2", "ItemNo3", "ItemNo4",
              "Coin", "GameOver", "GameComplete", "BestScore"})
            audio.audioClips.push_back(engine::AudioClip::Silent(clip));
        // One source serves as the entire list, so every sound of the manager goes through it.
        audio.audioSources = {&shared};
    };
    // Built as one template so every component wakes after all scene references are set.
    engine::Template scene{"PlayScene", [&](GameObject& root) {
                               // BuildField has to come first: the two calls after it need the
                               // GameManager it returns, and BuildShop makes its cards from that
                               // manager's carPrefabs.
                               GameManager& gm = GameScenes::BuildField(root, parts);
                               BuildMenuExtras(canvas, gm, o);
                               BuildShop(canvas, gm);
                           }};
    // The template's builder holds parts, canvas and o by reference, so it may only be
    // instantiated while this call is running and must not be stored for later.
    world.Instantiate(scene);
}

// The gift, the menu video, the coin counter with the flying icons' template, the rate prompt.
void PlayField::BuildMenuExtras(GameObject& canvas, GameManager& gm, const PlayFieldOptions& o) {
    using engine::UI;
    // The listeners keep a Ref and look the manager up at each click, so a click that finds no
    // manager does nothing.
    engine::Ref<GameManager> session(&gm);
    // The listener copies session and op because bind and its arguments are gone by the time a
    // button is pressed.
    auto bind = [session](engine::Button& b, void (GameManager::*op)()) {
        b.onClick.AddListener([session, op] {
            if (auto* g = session.Get()) (g->*op)();
        });
    };
    engine::Button& gift = UI::CreateButton(canvas, "buttonReward", "Reward", nullptr,
                                            {{0, 1}, {20, -300}, {120, 120}});
    bind(gift, &GameManager::Reward);
    // Has the same rectangle as the gift button, so one can stand in for the other without the
    // layout moving. It starts hidden, and its countdown label, being a child, shows and hides
    // with it.
    GameObject& waiting =
        UI::CreateObject(canvas, "imageRewardHide", {{0, 1}, {20, -300}, {120, 120}});
    waiting.SetActive(false);
    gm.textTimeReward = &UI::CreateText(waiting, "textTimeReward", "", 28, {});
    gm.buttonReward = &gift.gameObject();
    gm.imageRewardHide = &waiting;
    bind(UI::CreateButton(canvas, "buttonVideo", "ShowRewardBasedVideo", nullptr,
                          {{0, 1}, {20, -450}, {120, 120}}),
         &GameManager::ShowRewardBasedVideo);
    gm.imageCoin =
        &UI::CreateImage(canvas, "imageCoin", nullptr, {{0, 1}, {20, -20}, {50, 50}}).gameObject();
    // This and the next object are bare position markers with nothing to draw, placed apart so
    // that the two kinds of coin reward can start from different points.
    gm.positionGeneratorCoinHopQua =
        &UI::CreateObject(canvas, "positionGeneratorCoinHopQua", {{0.5f, 0.5f}, {0, 0}, {10, 10}});
    gm.positionGeneratorCoinBaseVideo = &UI::CreateObject(canvas, "positionGeneratorCoinBaseVideo",
                                                          {{0.5f, 0.5f}, {0, -200}, {10, 10}});
    // Copied out of the options because the template below is stored in the manager and can be
    // instantiated long after o is gone; a captured reference to o would dangle.
    float speed = o.imageCoinSpeed;
    gm.objectCoin = {
        "ImageCoin", [speed](GameObject& root) {
            root.AddComponent<engine::RectTransform>().Place({0.5f, 0.5f}, {0, 0}, {40, 40});
            root.AddComponent<engine::Image>(nullptr, engine::Color(1, 0.85f, 0.2f, 1));
            root.AddComponent<ImageCoin>().speed = speed;
        }};
    GameObject& rate = UI::CreatePanel(canvas, "panelRate").gameObject();
    rate.SetActive(false);
    gm.panelRate = &rate;
    gm.textRate = &UI::CreateText(rate, "textRate", "", 30, {{0.5f, 0.5f}, {0, 100}, {600, 100}});
    bind(UI::CreateButton(rate, "buttonRate", "Rate_GameOver", nullptr,
                          {{0.5f, 0.5f}, {-120, -100}, {200, 80}}),
         &GameManager::Rate_GameOver);
    bind(UI::CreateButton(rate, "buttonCancelRate", "CancelRate_GameOver", nullptr,
                          {{0.5f, 0.5f}, {120, -100}, {200, 80}}),
         &GameManager::CancelRate_GameOver);
}

// The car shop: a carousel of one card per car (a tap on a card glides to it), play and buy.
void PlayField::BuildShop(GameObject& canvas, GameManager& gm) {
    using engine::UI;
    // Same guard as in BuildMenuExtras: the shop's buttons look the manager up when clicked.
    engine::Ref<GameManager> session(&gm);
    GameObject& shop =
        UI::CreatePanel(canvas, "panelShop", engine::Color(0, 0, 0, 0.6f)).gameObject();
    shop.SetActive(false);
    gm.panelShop = &shop;
    engine::DragStrip& strip =
        UI::CreateDragStrip(shop, "Scrollview", {{0.5f, 0.5f}, {0, 100}, {600, 300}});
    // The scene owns the strip and this pointer only borrows it, so strip() is usable from the end
    // of construction until the engine is destroyed.
    strip_ = &strip;
    // The game's own carousel wiring, so the tests drive what the shop scene builds.
    Scrollview& view = Scrollview::OnStrip(strip, 10);
    // Cards follow the order of carPrefabs. The index counts from 0, but card names and preference
    // keys count from 1: for i = 2 the card is card3, lies at x = 500 and uses the image key of
    // car 3.
    for (size_t i = 0; i < gm.carPrefabs.size(); ++i) {
        engine::Button& card = UI::CreateButton(
            strip.content->gameObject(), "card" + std::to_string(i + 1), "GoToButton", nullptr,
            {{0.5f, 0.5f}, {CARD_SPACING * static_cast<float>(i), 0}, {200, 260}});
        auto& ic = card.gameObject().AddComponent<ImageCar>();
        ic.strImageCar = PrefKeys::ImageCarKey(static_cast<int>(i) + 1);
        ic.car = gm.carPrefabs[i];
        view.AddCard(card);
    }
    auto bind = [session](engine::Button& b, void (GameManager::*op)()) {
        b.onClick.AddListener([session, op] {
            if (auto* g = session.Get()) (g->*op)();
        });
    };
    engine::Button& play = UI::CreateButton(shop, "buttonPlay", "SelectCar_Play", nullptr,
                                            {{0.5f, 0.5f}, {0, -150}, {200, 80}}, "Play");
    bind(play, &GameManager::SelectCar_Play);
    // Shares its rectangle with the play button and starts hidden, so only one of the two should
    // be active at a time.
    engine::Button& buy = UI::CreateButton(shop, "buttonBuyCoin", "BuyCoin", nullptr,
                                           {{0.5f, 0.5f}, {0, -150}, {200, 80}}, "0");
    buy.gameObject().SetActive(false);
    bind(buy, &GameManager::BuyCoin);
    bind(UI::CreateButton(shop, "buttonCancelShop", "CancelShop", nullptr,
                          {{0.5f, 0.5f}, {250, 400}, {80, 80}}),
         &GameManager::CancelShop);
    gm.buttonPlay = &play.gameObject();
    gm.buttonBuyCoin = &buy.gameObject();
}

// Can be null while the shop is closed, so open the shop before using the result.
Scrollview* PlayField::scrollview() const {
    return Scrollview::Instance();
}

bool PlayField::AnswerAd(engine::AdAnswer answer) {
    return engine::AdAutomation::Answer(answer);
}

// An object without a RectTransform yields its transform's position with z dropped. The result can
// go straight to ScreenDown, with no camera conversion.
engine::Vec2 PlayField::ScreenCenter(const GameObject& ui) {
    auto* rt = ui.GetComponent<engine::RectTransform>();
    return rt ? rt->WorldCenter() : ui.transform().Position().xy();
}

// Uses finger 0 just as TouchDown does, so a UI touch and a touch on the field cannot be held at
// the same time.
void PlayField::ScreenDown(engine::Vec2 pixels) {
    engine::Input::FingerDown(0, pixels);
}

void PlayField::ScreenMove(engine::Vec2 pixels) {
    engine::Input::FingerMove(0, pixels);
}

void PlayField::ScreenUp(engine::Vec2 pixels) {
    engine::Input::FingerUp(0, pixels);
}

// This accessor and the others returning references dereference the current instance unchecked, so
// they are meant for the time between construction and teardown.
GameManager& PlayField::gm() const {
    return *GameManager::Instance();
}
LevelController& PlayField::level() const {
    return *LevelController::Instance();
}
ObjectGenerator& PlayField::gen() const {
    return *ObjectGenerator::Instance();
}
ObjectPools& PlayField::pools() const {
    return *ObjectPools::Instance();
}
AdsManager& PlayField::ads() const {
    return *AdsManager::Instance();
}
CameraController& PlayField::cameraShake() const {
    return *CameraController::Instance();
}
engine::Camera& PlayField::camera() const {
    return *engine::Camera::main();
}
// Returns a pointer because a field may have no current car; check it before use.
PlayerController* PlayField::car() const {
    return PlayerController::Instance();
}
Gun* PlayField::gun() const {
    return Gun::Instance();
}

// Each step has the same fixed length, so results don't depend on the machine's speed. Zero or a
// negative count runs nothing.
void PlayField::Frames(int n) {
    for (int i = 0; i < n; ++i) engine_->Frame(FRAME);
}

// Rounds to the nearest whole frame: 2.1 seconds is 126 frames, 0.01 is one and 0.008 is none.
// Truncating instead could lose a frame whenever the division lands just below a whole number.
void PlayField::Seconds(double seconds) {
    Frames(static_cast<int>(std::lround(seconds / FRAME)));
}

// Input works in screen pixels, so the point on the z = 0 plane is converted with the camera as it
// stands now. If the camera moves later, the finger stays at the same pixel, not at the same world
// point.
void PlayField::TouchDown(engine::Vec2 world) {
    engine::Vec3 s = camera().WorldToScreenPoint({world, 0});
    engine::Input::FingerDown(0, s.xy());
    fingerDown_ = true;
}

void PlayField::TouchMove(engine::Vec2 world) {
    engine::Vec3 s = camera().WorldToScreenPoint({world, 0});
    engine::Input::FingerMove(0, s.xy());
}

// The lift is reported at pixel (0, 0), not at the last touched point; use ScreenUp where the
// place of release matters.
void PlayField::TouchUp() {
    engine::Input::FingerUp(0, {0, 0});
    fingerDown_ = false;
}

ItemController& PlayField::PlaceBall(engine::Vec3 at, int indexScale, int number, bool entering,
                                     int pool) {
    ObjectGenerator& g = gen();
    // A pooled object may still carry state from an earlier use, so the flag, numbers, state,
    // gravity and trigger are all written again below.
    engine::GameObject& obj = pools().GetPooledObject(pool, at, 0);
    auto* ball = obj.GetComponent<ItemController>();
    g.listItemDisPlay.push_back(ball);
    ball->isCollisionBullet_WhenDeactivate = false;
    // Advances the generator's own counter, so later balls it numbers continue from here: with the
    // counter at 4, this ball gets 5 and the counter stays at 5.
    ball->indexItemLevel = ++g.indexItemLevel;
    ball->getScaleItem(indexScale);
    // Both numbers start equal, as for a ball that has not been hit. They are set before
    // GetTextIndex so that the label is made from the new value.
    ball->index = ball->indexDefault = number;
    ball->GetTextIndex();
    // An entering ball has no gravity and a trigger collider, so it neither falls nor bounces off
    // anything.
    if (entering) {
        ball->itemState = ItemState::Start;
        ball->body()->SetGravityScale(0);
        ball->circle()->SetTrigger(true);
    } else {
        // Gravity and solidity are restored explicitly because the pooled ball may last have been
        // used as an entering one, with gravity 0 and a trigger.
        ball->itemState = ItemState::Play;
        ball->body()->SetGravityScale(ball->gravityScaleDefault);
        ball->circle()->SetTrigger(false);
    }
    return *ball;
}

Bullet& PlayField::PlaceBullet(engine::Vec3 at, int damage) {
    engine::GameObject& obj = pools().GetPooledObject(PoolIndex::BULLET, at, 0);
    auto* b = obj.GetComponent<Bullet>();
    // The shift is cleared before GetPositionChange runs, so that a value left from the bullet's
    // last use cannot push it sideways.
    b->pointChangeX = {};
    b->GetPositionChange();
    b->damage = damage;
    return *b;
}

// Counts objects by their own active flag, without looking at their parents. The index is not
// range-checked and must name an existing pool.
int PlayField::ActiveInPool(int index) const {
    int n = 0;
    for (auto* o : pools().listPool[static_cast<size_t>(index)]) n += o->activeSelf() ? 1 : 0;
    return n;
}

std::string PlayField::Label(const engine::Ref<engine::Text>& label) const {
    return LabelText(label);
}

// Counts from the field's construction onwards and never resets, so to measure one action compare
// the counts before and after it. Events lacking either key read as an empty string instead of
// throwing.
int PlayField::Sounds(const std::string& clip) const {
    int n = 0;
    for (const auto& e : events_)
        if (e.value("event", "") == "sound" && e.value("clip", "") == clip) ++n;
    return n;
}

// Returns copies in the order of capture, so the result stays valid and unchanged while further
// frames add events, unlike the reference from events().
std::vector<nlohmann::json> PlayField::EventsOf(const std::string& kind) const {
    std::vector<nlohmann::json> out;
    for (const auto& e : events_)
        if (e.value("event", "") == kind) out.push_back(e);
    return out;
}

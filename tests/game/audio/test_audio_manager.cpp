/*
 * Runs the audio manager on a real engine with generated sound files, a preference store on disk
 * and recording of every play. The fixture builds the store first and the engine second, each test
 * then assembles a manager with its sources, and the first frame starts them, so stored volumes
 * and clip lists must be in place before that frame. After it, tests call the manager and read the
 * result from the sources, from the recorded plays and from captured log lines. The recorded plays
 * and the current preference store are reached through static calls, so each launch sets them up
 * afresh.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/prefs/PrefStore.h"
#include "engine/prefs/Prefs.h"
#include "game/audio/AudioManager.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/WavFile.h"

using engine::AudioDevice;
using engine::AudioSource;
namespace fs = std::filesystem;

namespace {

// One frame at 60 frames per second, in seconds.
constexpr double DT = 1.0 / 60;

using testsupport::WriteWav;

// What a scene sets up: the manager with two effect sources and a looping music source, all
// on the manager's object so they travel with it.
struct Rig {
    // The world's objects own all four components; these are plain pointers that dangle once the
    // engine is reset, so a Rig must not be used after Restart.
    AudioManager* manager;
    AudioSource* shared;
    AudioSource* second;
    AudioSource* music;
};

// Both the engine and the store can be torn down and rebuilt inside one test, which is how a
// relaunch is played out. Only the files in the test's directory carry over from one launch to the
// next.
struct AudioManagerTest : ::testing::Test {
    fs::path dir;
    std::unique_ptr<engine::PrefStore> store;
    std::optional<engine::Engine> engine;
    std::optional<testsupport::ScopedEnv> dummyAudio;

    void SetUp() override {
        // Process id and test name together keep the directories of tests running at the same time
        // apart.
        dir = fs::path(::testing::TempDir()) /
              ("audiomanager-" + std::to_string(::getpid()) + "-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "sounds");
        for (const char* name : {"ClickButton", "HitItem", "ItemNo", "Coin", "Music"})
            WriteWav(dir / "sounds" / (std::string(name) + ".wav"), 1.0);
        // No sound card needed: SDL's dummy driver plays (silently) in real time. A driver
        // chosen in the environment wins.
        if (!std::getenv("SDL_AUDIODRIVER")) dummyAudio.emplace("SDL_AUDIODRIVER", "dummy");
        // This comes after the driver variable is set and before Restart builds the engine, so a
        // real device left open from earlier does not carry its old driver into this test.
        if (AudioDevice::IsOpen() && !AudioDevice::IsHeadless()) AudioDevice::Close();
        Restart();
    }
    void TearDown() override {
        // Teardown runs from user to used: the engine goes while its store is still current, then
        // the raw current pointer is cleared, and only then is the store it pointed to freed.
        engine.reset();
        engine::Prefs::SetCurrent(nullptr);
        store.reset();
        fs::remove_all(dir);
    }
    // A new launch: a new engine and the store reopened from its file.
    void Restart() {
        engine.reset();
        engine::Prefs::SetCurrent(nullptr);
        store.reset();  // a launch ends before the next one starts: its writes have landed
        store = engine::PrefStore::Open(dir / "prefs.sqlite");
        ASSERT_NE(store, nullptr);
        engine::Prefs::SetCurrent(store.get());
        // The store is already current here, so whatever the new engine runs can read its
        // preferences.
        engine.emplace();
        AudioDevice::SetRecording(true);
        // Plays from an earlier launch would otherwise be counted, and their source pointers
        // belong to objects that are gone.
        AudioDevice::ClearPlays();
    }
    engine::World& world() { return engine->world(); }

    // Nothing has started when this returns, so a test can still change the clips or preferences
    // before its first frame. The music source is left out of audioSources, which keeps the effect
    // volume away from it. presetEffect stands for the value saved in a scene.
    Rig Build(engine::World& w, float presetEffect = 1.0f) {
        auto& object = w.CreateObject("AudioManager");
        auto& manager = object.AddComponent<AudioManager>();
        auto& shared = object.AddComponent<AudioSource>();
        auto& second = w.CreateObject("effects 2", &object).AddComponent<AudioSource>();
        auto& music = w.CreateObject("music", &object).AddComponent<AudioSource>();
        music.clip = engine::AudioClip::Load(dir / "sounds" / "Music.wav");
        music.loop = true;
        music.playOnAwake = true;
        manager.audioClips = engine::AudioClip::LoadAll(dir / "sounds");
        manager.audioSources = {&shared, &second};
        manager.musicSource = &music;
        manager.effectVolume = presetEffect;
        return {&manager, &shared, &second, &music};
    }
    // The source sits on an object of its own and is not in audioSources, so the manager does not
    // know it until it is passed to Play.
    AudioSource& OwnSource(const char* name) {
        return world().CreateObject(name).AddComponent<AudioSource>();
    }
};

TEST_F(AudioManagerTest, StartAppliesStoredOrDefaultVolumes) {
    struct Case {
        std::optional<float> storedMusic, storedEffect;
        float presetEffect, music, effect;
    };
    // The columns are stored music, stored effect, preset, expected music and expected effect. In
    // the second row nothing is stored, so music falls to 0.4 and the effects keep the preset 0.7.
    const Case cases[] = {
        {{}, {}, 1.0f, 0.4f, 1.0f},      // fresh install
        {{}, {}, 0.7f, 0.4f, 0.7f},      // the scene's preset is the effect default
        {0.1f, 0.3f, 0.7f, 0.1f, 0.3f},  // stored values win
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.presetEffect);
        fs::remove(dir / "prefs.sqlite");
        Restart();
        // Written after the relaunch and before the first frame, where the manager reads them. An
        // empty optional writes no key at all, which differs from storing a zero.
        if (c.storedMusic) engine::Prefs::SetFloat("MUSIC_VOLUME", *c.storedMusic);
        if (c.storedEffect) engine::Prefs::SetFloat("EFFECT_VOLUME", *c.storedEffect);
        Rig rig = Build(world(), c.presetEffect);
        engine->Frame(DT);
        EXPECT_FLOAT_EQ(rig.manager->GetMusicVolume(), c.music);
        EXPECT_FLOAT_EQ(rig.manager->GetEffectVolume(), c.effect);
        EXPECT_FLOAT_EQ(rig.shared->volume(), c.effect);
        EXPECT_FLOAT_EQ(rig.second->volume(), c.effect);
        EXPECT_FLOAT_EQ(rig.music->volume(), c.music);
        ASSERT_TRUE(rig.music->isPlaying());
        // The looping music is the latest play after the first frame, so back() is its channel.
        // This checks that the volume reached the sounding channel and not just the source's
        // field.
        EXPECT_NEAR(AudioDevice::ChannelVolume(AudioDevice::Plays().back().channel), c.music,
                    0.01f);
        // One entry for each of the five files written in SetUp, Music included.
        EXPECT_EQ(rig.manager->dicClips.size(), 5u);
        EXPECT_TRUE(rig.manager->dicClips.contains(std::string("clickbutton")));
        nlohmann::json dump;
        rig.manager->DumpState(dump);
        EXPECT_FLOAT_EQ(dump["musicVolume"].get<float>(), c.music);
        EXPECT_FLOAT_EQ(dump["effectVolume"].get<float>(), c.effect);
        EXPECT_EQ(engine::Prefs::HasKey("MUSIC_VOLUME"),
                  c.storedMusic.has_value());  // start only reads
    }
}

TEST_F(AudioManagerTest, SetVolumesAreStoredAndHeldAfterARestart) {
    Rig rig = Build(world());
    engine->Frame(DT);
    rig.manager->SetMusicVolume(0.1f);
    rig.manager->SetEffectVolume(0.25f);
    // The music's play is still the last one recorded, so this shows that a volume change reaches
    // a channel already playing.
    EXPECT_NEAR(AudioDevice::ChannelVolume(AudioDevice::Plays().back().channel), 0.1f, 0.01f);

    Restart();
    // The preset is 1.0 again and the music default is 0.4, so 0.25 and 0.1 can only have come
    // from the reopened store.
    Rig again = Build(world());
    engine->Frame(DT);
    EXPECT_FLOAT_EQ(again.music->volume(), 0.1f);
    EXPECT_FLOAT_EQ(again.shared->volume(), 0.25f);
    EXPECT_FLOAT_EQ(again.second->volume(), 0.25f);
    EXPECT_EQ(AudioManager::Instance(), again.manager);
}

TEST_F(AudioManagerTest, NamesAreLookedUpIgnoringCaseOnTheSharedSource) {
    Rig rig = Build(world());
    engine->Frame(DT);
    // Drops the music's own play from the first frame, leaving only the effects to be counted.
    AudioDevice::ClearPlays();
    for (const char* name : {"ClickButton", "clickButton", "CLICKBUTTON"})
        AudioManager::Instance()->Play(name);
    ASSERT_EQ(AudioDevice::Plays().size(), 3u);
    for (const auto& play : AudioDevice::Plays()) {
        EXPECT_EQ(play.clip, "ClickButton");
        EXPECT_EQ(play.source, rig.shared);
    }
}

// Plays name a handful of clips over and over in many spellings; whatever it remembered of the
// last lookups, each play is of its own clip, and an unknown name among them is still logged once.
TEST_F(AudioManagerTest, RepeatedAndInterleavedNamesFindTheirOwnClips) {
    engine::LogCapture log;
    Rig rig = Build(world());
    engine->Frame(DT);
    AudioDevice::ClearPlays();
    const char* names[] = {"HitItem", "ClickButton", "hititem", "Coin",    "NoSuchClip",
                           "HITITEM", "clickbutton", "coin",    "HitItem", "NoSuchClip",
                           "Coin",    "ClickButton", "HitItem", "hitItem", "Coin"};
    std::vector<std::string> expected;
    for (const char* name : names) {
        rig.manager->Play(name);
        std::string lower(name);
        // tolower is undefined for negative values other than EOF, hence the cast through unsigned
        // char.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Unknown names add nothing: of the 15 names two are NoSuchClip, so 13 plays are expected,
        // in the order of the calls.
        if (lower == "hititem") expected.emplace_back("HitItem");
        if (lower == "clickbutton") expected.emplace_back("ClickButton");
        if (lower == "coin") expected.emplace_back("Coin");
    }
    const auto& plays = AudioDevice::Plays();
    ASSERT_EQ(plays.size(), expected.size());
    for (size_t i = 0; i < plays.size(); ++i) EXPECT_EQ(plays[i].clip, expected[i]) << i;
    const std::string text = log.Text();
    const std::string line = "no clip named \"NoSuchClip\"";
    size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos);
    // Searching again from one past the first match finds a second line if there is one.
    EXPECT_EQ(text.find(line, at + 1), std::string::npos);
}

TEST_F(AudioManagerTest, EffectVolumeReachesOnlyTheListedSources) {
    Rig rig = Build(world());
    AudioSource& ball = OwnSource("ball");
    // 0.8 differs from the 0.3 set below and from the defaults 1.0 and 0.4, so any overwrite would
    // show.
    ball.SetVolume(0.8f);
    engine->Frame(DT);
    rig.manager->SetEffectVolume(0.3f);
    EXPECT_FLOAT_EQ(rig.shared->volume(), 0.3f);
    EXPECT_FLOAT_EQ(rig.second->volume(), 0.3f);
    EXPECT_FLOAT_EQ(ball.volume(), 0.8f);
    EXPECT_FLOAT_EQ(rig.music->volume(), 0.4f);

    AudioDevice::ClearPlays();
    rig.manager->Play(&ball, "HitItem");
    rig.manager->Play(nullptr, "HitItem");  // a missing source is silent
    ASSERT_EQ(AudioDevice::Plays().size(), 1u);
    // A play on a passed source uses that source's own volume, not the manager's effect volume.
    EXPECT_FLOAT_EQ(AudioDevice::Plays()[0].volume, 0.8f);
}

TEST_F(AudioManagerTest, QuickHitsOnOneSourceBothSound) {
    Rig rig = Build(world());
    AudioSource& ball = OwnSource("ball");
    engine->Frame(DT);
    AudioDevice::ClearPlays();
    rig.manager->Play(&ball, "HitItem");
    engine->Frame(DT);
    rig.manager->Play(&ball, "HitItem");
    const auto& plays = AudioDevice::Plays();
    ASSERT_EQ(plays.size(), 2u);
    // One source can hold several channels at once; reusing the first would cut off the earlier
    // hit.
    EXPECT_NE(plays[0].channel, plays[1].channel);
    EXPECT_TRUE(AudioDevice::IsChannelPlaying(plays[0].channel));  // not cut off by the second
    EXPECT_TRUE(AudioDevice::IsChannelPlaying(plays[1].channel));
}

TEST_F(AudioManagerTest, ALaterScenesManagerRemovesItselfAndVolumesStay) {
    world().RegisterScene("Loading", {nullptr, [this](engine::World& w) { Build(w); }});
    // The preset 0.9 differs from the 0.6 set later, so a second manager that applied its preset
    // to the surviving sources would be noticed.
    world().RegisterScene("ScenePlay", {nullptr, [this](engine::World& w) { Build(w, 0.9f); }});
    world().LoadScene("Loading");
    engine->Frame(DT);
    engine->Frame(DT);
    AudioManager* first = AudioManager::Instance();
    ASSERT_NE(first, nullptr);
    first->SetMusicVolume(0.2f);
    first->SetEffectVolume(0.6f);

    world().LoadScene("ScenePlay");
    engine->Frame(DT);
    engine->Frame(DT);
    std::vector<AudioManager*> managers;
    world().FindComponents(managers, true);
    ASSERT_EQ(managers.size(), 1u);
    EXPECT_EQ(managers[0], first);
    EXPECT_EQ(AudioManager::Instance(), first);
    // The values are read through the first manager's own pointers, so its sources must have
    // survived the scene change with it.
    EXPECT_FLOAT_EQ(first->musicSource->volume(), 0.2f);
    EXPECT_FLOAT_EQ(first->audioSources[0]->volume(), 0.6f);
    EXPECT_TRUE(first->musicSource->isPlaying());
    std::vector<AudioSource*> sources;
    world().FindComponents(sources, true);
    // Two scenes built three sources each; three instead of six means the later manager's whole
    // object went, children included.
    EXPECT_EQ(sources.size(), 3u);  // only the first manager's
}

TEST_F(AudioManagerTest, BadContentIsOneLogLinePerClipAndTheGameGoesOn) {
    engine::Prefs::SetFloat("EFFECT_VOLUME", 0.5f);
    Rig rig = Build(world());
    // The silent clip's name matches Coin when case is ignored. With the clips in name order,
    // ClickButton and Coin hold indices 0 and 1, so index 2 puts the duplicate right behind the
    // audible one. It has to be inserted before the first frame, when the manager takes in its
    // clips.
    rig.manager->audioClips.insert(rig.manager->audioClips.begin() + 2,
                                   engine::AudioClip::Silent("coin"));
    engine::LogCapture log;
    engine->Frame(DT);
    EXPECT_EQ(log.Count(), 1);
    EXPECT_TRUE(log.Contains("\"coin\""));
    // The stored 0.5 differs from the preset 1.0, so it can only be here if the stored volume was
    // applied despite the duplicate.
    EXPECT_FLOAT_EQ(rig.shared->volume(), 0.5f);  // the later start steps still ran
    EXPECT_FLOAT_EQ(rig.music->volume(), 0.4f);

    AudioDevice::ClearPlays();
    rig.manager->Play("Coin");
    ASSERT_EQ(AudioDevice::Plays().size(), 1u);
    EXPECT_GE(AudioDevice::Plays()[0].channel, 0);  // the first, audible "Coin" was kept
    AudioDevice::ClearPlays();
    rig.manager->Play("NoSuchClip");
    rig.manager->Play("NoSuchClip");
    EXPECT_TRUE(AudioDevice::Plays().empty());
    // The count runs on from the start: one line for the duplicate plus one for both NoSuchClip
    // plays makes 2.
    EXPECT_EQ(log.Count(), 2);
    EXPECT_TRUE(log.Contains("\"NoSuchClip\""));
}

}  // namespace

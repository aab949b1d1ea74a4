/*
 * Exercises clip loading, the record of plays, and the way the audio device hands out, ends and
 * frees channels for AudioSource. The tests write short WAV files, load them as clips, play them
 * through a source, and read the outcome from AudioDevice::Plays() and the channel queries. The
 * device is reached through static calls and outlives a test, so SetUp reopens it and empties the
 * record, while the Engine belongs to one test. On a headless device channels end in game time,
 * which moves only when a test calls engine.Frame.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/automation/Events.h"
#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/WavFile.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// One frame at 60 a second; the frame counts below are chosen against clip lengths with this step,
// so 20 frames are a third of a second.
constexpr double DT = 1.0 / 60;

using testsupport::WriteWav;

struct AudioTest : ::testing::Test {
    // Named after the running test, so cases do not meet each other's files.
    fs::path dir;
    Engine engine;
    std::vector<nlohmann::json> events;
    // Filled only when the environment names no driver, and kept as a member so that the setting
    // lasts through the test body and TearDown.
    std::optional<testsupport::ScopedEnv> dummyAudio;

    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("audio-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was cut short may have left files here, and LoadAll would pick them up.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // No sound card needed: SDL's dummy driver plays (silently) in real time. A driver
        // chosen in the environment wins.
        if (!std::getenv("SDL_AUDIODRIVER")) dummyAudio.emplace("SDL_AUDIODRIVER", "dummy");
        // A fresh device for every case, so no channel is left sounding by an earlier one.
        AudioDevice::Close();
        // The driver has to be in the environment by now, since opening the device is what makes
        // SDL choose one.
        ASSERT_TRUE(AudioDevice::Open());
        AudioDevice::SetRecording(true);
        AudioDevice::ClearPlays();
        // The sink captures this, so it must not outlive the fixture; TearDown takes it off.
        Events::SetSink([this](const nlohmann::json& e) { events.push_back(e); });
    }
    void TearDown() override {
        Events::SetSink(nullptr);
        fs::remove_all(dir);
    }
    // The file name becomes the clip's name. The result is null when loading fails, so a test that
    // dereferences it relies on the file having been written.
    AudioClipPtr Clip(const std::string& name, double seconds) {
        WriteWav(dir / (name + ".wav"), seconds);
        return AudioClip::Load(dir / (name + ".wav"));
    }
    // The source belongs to an object in the engine's world, so the reference is good only until
    // that object is destroyed.
    AudioSource& Source(const std::string& name) {
        return engine.world().CreateObject(name).AddComponent<AudioSource>();
    }
};

TEST_F(AudioTest, ClipsLoadByFileNameAndBadFilesAreReported) {
    AudioClipPtr hit = Clip("HitItem", 0.5);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name(), "HitItem");
    EXPECT_NEAR(hit->length(), 0.5, 0.01);

    std::ofstream(dir / "broken.ogg") << "not a sound";
    std::ofstream(dir / "notes.txt") << "ignored";
    WriteWav(dir / "Coin.wav", 0.1);
    LogCapture log;
    EXPECT_EQ(AudioClip::Load(dir / "absent.wav"), nullptr);
    EXPECT_EQ(AudioClip::Load(dir / "broken.ogg"), nullptr);
    // One line for the absent file and one for the broken one.
    EXPECT_EQ(log.Count(), 2);
    std::vector<AudioClipPtr> all = AudioClip::LoadAll(dir);
    // The text file and the broken one are left out, and the order goes by name: Coin comes first
    // although it was written last.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->name(), "Coin");
    EXPECT_EQ(all[1]->name(), "HitItem");
    EXPECT_EQ(log.Count(), 2) << log.Text();  // one bad file, one line, however often it is met
    // A file that changed is a new case.
    std::ofstream(dir / "broken.ogg") << "still not a sound, and longer";
    EXPECT_EQ(AudioClip::Load(dir / "broken.ogg"), nullptr);
    EXPECT_EQ(log.Count(), 3) << log.Text();
}

// A long run keeps the last plays, oldest first: past 4,096 the older half goes at once.
TEST_F(AudioTest, TheRecordKeepsTheLatestPlaysInOrderPastItsCap) {
    AudioClipPtr hit = Clip("HitItem", 0.01);
    AudioSource& ball = Source("ball");
    // Each play is told apart by its volume: play i at i / 10000.
    auto volumeOf = [](int i) { return static_cast<float>(i) / 10000.0f; };
    struct Mark {
        size_t kept;    // records then
        int plays;      // made so far
        int firstKept;  // the oldest record's play
    };
    // Play 4097 finds the record full, so the oldest 2048 go and 4096 - 2048 + 1 = 2049 stay, with
    // play 2048 in front. The record is full again at 6144 plays, and the next one drops another
    // 2048. A third drop comes at play 8193, so after 8200 plays 8200 - 6144 = 2056 are left.
    const Mark marks[] = {{1, 1, 0},          {2048, 2048, 0},    {2049, 2049, 0},
                          {4096, 4096, 0},    {2049, 4097, 2048}, {4096, 6144, 2048},
                          {2049, 6145, 4096}, {2056, 8200, 6144}};
    int made = 0;
    for (const Mark& m : marks) {
        // The count carries on from mark to mark, so the plays form one long run and not a new one
        // for each row.
        for (; made < m.plays; ++made) {
            ball.SetVolume(volumeOf(made));
            ball.PlayOneShot(*hit);
        }
        const PlayLog& log = AudioDevice::Plays();
        ASSERT_EQ(log.size(), m.kept) << m.plays;
        EXPECT_FLOAT_EQ(log.front().volume, volumeOf(m.firstKept)) << m.plays;
        EXPECT_FLOAT_EQ(log.back().volume, volumeOf(m.plays - 1)) << m.plays;
        int expected = m.firstKept;
        size_t walked = 0;
        // Walks by iterator and by index side by side, as both must give the same order after a
        // drop.
        for (const PlayRecord& r : log) {
            EXPECT_FLOAT_EQ(r.volume, volumeOf(expected)) << m.plays << " at " << walked;
            EXPECT_FLOAT_EQ(log[walked].volume, r.volume);
            // Stops at the first wrong record instead of reporting thousands; walked then falls
            // short and the check after the loop fails too.
            if (r.volume != volumeOf(expected)) break;
            ++expected;
            ++walked;
        }
        EXPECT_EQ(walked, m.kept);
    }
    AudioDevice::ClearPlays();
    EXPECT_TRUE(AudioDevice::Plays().empty());
    ball.PlayOneShot(*hit);
    ASSERT_EQ(AudioDevice::Plays().size(), 1u);
    EXPECT_EQ(AudioDevice::Plays().begin()->clip, "HitItem");
}

TEST_F(AudioTest, OneShotsLayerOnTheirOwnChannelsAtTheSourceVolume) {
    AudioClipPtr hit = Clip("HitItem", 1.0);
    AudioSource& ball = Source("ball");
    ball.SetVolume(0.5f);
    // More than the starting channel count: the device grows rather than cut anything off.
    const int plays = AudioDevice::CHANNELS + 8;
    for (int i = 0; i < plays; ++i) ball.PlayOneShot(*hit);

    const auto& recorded = AudioDevice::Plays();
    ASSERT_EQ(recorded.size(), static_cast<size_t>(plays));
    std::set<int> channels;
    for (const PlayRecord& r : recorded) {
        EXPECT_EQ(r.clip, "HitItem");
        EXPECT_EQ(r.source, &ball);
        EXPECT_FLOAT_EQ(r.volume, 0.5f);
        // One-shots stay out of the reserved channels, which leaves those free for a looping
        // source such as the music.
        EXPECT_GE(r.channel, AudioDevice::RESERVED_CHANNELS);
        channels.insert(r.channel);
    }
    // A set drops duplicates, so equal sizes prove that no two plays shared a channel.
    EXPECT_EQ(channels.size(), static_cast<size_t>(plays));
    for (int ch : channels) {
        EXPECT_TRUE(AudioDevice::IsChannelPlaying(ch)) << ch;
        EXPECT_NEAR(AudioDevice::ChannelVolume(ch), 0.5f, 0.01f);
    }
    ASSERT_EQ(events.size(), static_cast<size_t>(plays));
    EXPECT_EQ(events[0]["event"], "sound");
    EXPECT_EQ(events[0]["clip"], "HitItem");
}

TEST_F(AudioTest, HeadlessChannelsEndInGameTimeNotRealTime) {
    ASSERT_TRUE(AudioDevice::IsHeadless());
    AudioClipPtr hit = Clip("HitItem", 0.5);
    AudioSource& ball = Source("ball");
    // The comma operator makes the play happen first, and then its record is read.
    int first = (ball.PlayOneShot(*hit), AudioDevice::Plays().back().channel);
    ASSERT_GE(first, AudioDevice::RESERVED_CHANNELS);
    // Real time passing changes nothing: the game has not moved on.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_TRUE(AudioDevice::IsChannelPlaying(first));
    for (int i = 0; i < 20; ++i) engine.Frame(DT);  // a third of a second
    EXPECT_TRUE(AudioDevice::IsChannelPlaying(first));
    // That makes 32 frames, or about 0.53 seconds, just past the clip's half second.
    for (int i = 0; i < 12; ++i) engine.Frame(DT);
    EXPECT_FALSE(AudioDevice::IsChannelPlaying(first));
    // A game hundreds of times faster than real time never runs out of channels: thousands of
    // plays over a simulated minute stay on the starting channels.
    LogCapture log;
    // A play every third frame is 20 a second, and each lasts half a second, so about 10 sound at
    // once however long the loop goes on. The 3600 frames make 1200 plays, few enough for the
    // record to keep them all.
    for (int frame = 0; frame < 3600; ++frame) {
        if (frame % 3 == 0) ball.PlayOneShot(*hit);
        engine.Frame(DT);
    }
    for (const PlayRecord& r : AudioDevice::Plays()) EXPECT_LT(r.channel, AudioDevice::CHANNELS);
    EXPECT_EQ(log.Count(), 0) << log.Text();
}

TEST_F(AudioTest, AtTheChannelCapPlaysAreDroppedUntilAStopOrTheirEndFreesAChannel) {
    ASSERT_TRUE(AudioDevice::IsHeadless());
    // Long enough that nothing ends by itself until the test runs its frames, so the channels
    // really fill up.
    AudioClipPtr hit = Clip("HitItem", 10.0);
    AudioSource& ball = Source("ball");
    LogCapture log;
    const int free = AudioDevice::MAX_CHANNELS - AudioDevice::RESERVED_CHANNELS;
    for (int i = 0; i < free + 5; ++i) ball.PlayOneShot(*hit);
    const auto& plays = AudioDevice::Plays();
    ASSERT_EQ(plays.size(), static_cast<size_t>(free + 5));
    // Compares two truths: the first plays, as many as there are free channels, got one, and the
    // five after them got -1. They are still recorded.
    for (size_t i = 0; i < plays.size(); ++i)
        EXPECT_EQ(plays[i].channel >= 0, i < static_cast<size_t>(free)) << i;
    // Five plays were dropped, yet the log has a single line.
    EXPECT_EQ(log.Count(), 1) << log.Text();
    // A stop frees its channel for the same frame's next play.
    const int stopped = plays[7].channel;
    AudioDevice::StopChannel(stopped);
    ball.PlayOneShot(*hit);
    EXPECT_EQ(AudioDevice::Plays().back().channel, stopped);
    ball.PlayOneShot(*hit);
    // The freed channel is taken again, so the device is back at its cap and this play is dropped.
    EXPECT_EQ(AudioDevice::Plays().back().channel, -1);
    // Once the sounds have ended in game time, plays are heard again.
    for (int i = 0; i < 11 * 60; ++i) engine.Frame(DT);
    ball.PlayOneShot(*hit);
    EXPECT_GE(AudioDevice::Plays().back().channel, AudioDevice::RESERVED_CHANNELS);
}

// If a is 2, then b is 3, c is 4 and the next play gets 5. Once the brief clip has ended, 3 is
// given out again, then 6, because 4 and 5 still sound. Stopping 2 makes it the next one taken.
TEST_F(AudioTest, APlayTakesTheLowestFreeChannelAsTheClockMovesOn) {
    ASSERT_TRUE(AudioDevice::IsHeadless());
    AudioClipPtr along = Clip("Long", 5.0), brief = Clip("Brief", 0.1);
    AudioSource& ball = Source("ball");
    auto play = [&](const AudioClip& clip) {
        ball.PlayOneShot(clip);
        return AudioDevice::Plays().back().channel;
    };
    // The declarations run from left to right, so the channels are handed out in the order a, b,
    // c.
    int a = play(*along), b = play(*brief), c = play(*along);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, b + 1);
    EXPECT_EQ(play(*along), c + 1) << "the same frame: the next one up";
    // Twelve frames are 0.2 seconds, twice the brief clip, while the long ones play on.
    for (int i = 0; i < 12; ++i) engine.Frame(DT);  // the brief one has ended
    EXPECT_EQ(play(*along), b) << "the clock moved on: the lowest free one again";
    EXPECT_EQ(play(*along), c + 2);
    AudioDevice::StopChannel(a);
    EXPECT_EQ(play(*brief), a) << "a stop frees a channel below the ones just taken";
}

TEST_F(AudioTest, OutOfRangeVolumesAreClampedAtTheMixerOnly) {
    AudioClipPtr hit = Clip("HitItem", 0.5);
    AudioSource& loud = Source("loud");
    const float volumes[] = {-1.0f, 2.0f, std::nanf("")};
    // A volume below the range is heard as silence, one above it as full, and a value that is not
    // a number as silence.
    const float heard[] = {0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        loud.SetVolume(volumes[i]);
        loud.PlayOneShot(*hit);
        EXPECT_NEAR(AudioDevice::ChannelVolume(AudioDevice::Plays().back().channel), heard[i],
                    0.01f);
    }
    // The last volume set was the NaN, which compares unequal even to itself, hence isnan.
    EXPECT_TRUE(std::isnan(loud.volume()));  // the source keeps what it was given
}

TEST_F(AudioTest, AMusicSourceLoopsFromStartAndFollowsItsVolume) {
    AudioSource& music = Source("music");
    // Very short, so the real-time wait below spans several loops; without looping the clip would
    // be long over.
    music.clip = Clip("Music", 0.05);
    music.loop = true;
    music.playOnAwake = true;
    music.SetVolume(0.4f);
    EXPECT_FALSE(music.isPlaying());  // fields are set after creation; Start plays
    engine.Frame(DT);
    ASSERT_TRUE(music.isPlaying());
    // A copy, because switching the object on again starts another play and the record may move
    // its contents as it grows.
    const PlayRecord start = AudioDevice::Plays().back();
    EXPECT_TRUE(start.loop);
    EXPECT_LT(start.channel, AudioDevice::RESERVED_CHANNELS);
    EXPECT_NEAR(AudioDevice::ChannelVolume(start.channel), 0.4f, 0.01f);

    music.SetVolume(0.1f);
    // No frame runs in between: a new volume reaches the sounding channel at once.
    EXPECT_NEAR(AudioDevice::ChannelVolume(start.channel), 0.1f, 0.01f);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // four clip lengths
    EXPECT_TRUE(music.isPlaying());

    music.gameObject().SetActive(false);
    EXPECT_FALSE(music.isPlaying());
    EXPECT_FALSE(AudioDevice::IsChannelPlaying(start.channel));
    // Switching the object back on starts the music again without a call to Play.
    music.gameObject().SetActive(true);
    EXPECT_TRUE(music.isPlaying());
    engine.world().Destroy(music.gameObject());
    // The channel is checked only after a frame has passed since the Destroy call.
    engine.Frame(DT);
    EXPECT_FALSE(AudioDevice::IsChannelPlaying(start.channel));
}

TEST_F(AudioTest, WithoutADeviceThePlaysAreOnlyRecorded) {
    WriteWav(dir / "Coin.wav", 0.2);
    // SetUp left a device open; it has to go before Open can fail with the driver named below.
    AudioDevice::Close();
    {
        testsupport::ScopedEnv noDriver("SDL_AUDIODRIVER", "no-such-driver");
        LogCapture log;
        EXPECT_FALSE(AudioDevice::Open());
        EXPECT_EQ(log.Count(), 1);
        EXPECT_TRUE(AudioDevice::IsHeadless());
        AudioClipPtr coin = AudioClip::Load(dir / "Coin.wav");
        ASSERT_NE(coin, nullptr);
        AudioSource& car = Source("car");
        car.PlayOneShot(*coin);
        car.clip = coin;
        car.Play();
        // A source counts as playing even though no channel stands behind it, and its record shows
        // -1.
        EXPECT_TRUE(car.isPlaying());
        ASSERT_EQ(AudioDevice::Plays().size(), 2u);
        EXPECT_EQ(AudioDevice::Plays()[0].clip, "Coin");
        EXPECT_EQ(AudioDevice::Plays()[0].channel, -1);
        EXPECT_EQ(events.size(), 2u);
        engine.Frame(DT);
        EXPECT_EQ(log.Count(), 1);  // no retry, no more lines
    }
    AudioDevice::Close();
    // The override ended with the block, so the earlier driver is back, and a failed attempt must
    // not keep the device from opening after a Close.
    EXPECT_TRUE(AudioDevice::Open());
}

}  // namespace

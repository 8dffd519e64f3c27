// SPDX-License-Identifier: MIT
#include "shell/AudioClip.h"

#include "platform/audio/audio_file.h"
#include "platform/audio/audio_mixer.h"
#include "resources/ResourceFile.h"
#include "resources/ResourceFileWriter.h"
#include "shell/Audio.h"
#include "support/audio_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

using brix::AudioClip;
using brix::AudioKind;

namespace {

void wait(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The clips against the real kit, on SDL's silent driver, which pulls from the
// mixer in real time.
class ClipTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Must be set before startAudio opens the device. The last argument overwrites a value
        // already in the environment, so a developer's own setting cannot make the tests audible.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(brix::startAudio(nullptr, -1, false));
        ASSERT_TRUE(brix::audioReady());
        dir = lang::String(temp.path().c_str());
    }
    // Also runs after tests that stopped the kit themselves, so stopping it twice has to be
    // harmless.
    void TearDown() override { brix::stopAudio(); }

    // A file of that many milliseconds of a 440 Hz tone.
    void writeTone(const std::string& name, int milliseconds)
    {
        // Multiplies before dividing, so a rate that is no multiple of 1000 loses nothing early:
        // at 44100, 20 ms would give 882 frames.
        const int frames = platform::mixRate * milliseconds / 1000;
        temp.write(name, audiotest::wav(audiotest::sine(frames, 1, platform::mixRate, 440, 8000), 1, platform::mixRate));
    }

    // Loads through the same function as the shell, relative to the temporary directory. The flag
    // asks for a sample or a stream, but a music name overrides it.
    lang::Ref<AudioClip> clip(const char* name, bool asSample = true)
    {
        return brix::loadAudioClip(lang::String(name), asSample, dir);
    }

    // Some tests ask the mixer after stopAudio, so it has to stay reachable while the kit is
    // stopped.
    static platform::AudioMixer& mixer() { return brix::audioMixer(); }

    // The framework builds a new fixture for each test, so files written by one test are not seen
    // by the next.
    audiotest::TempDir temp;
    lang::String dir;
};

} // namespace

// A name ending in lower-case .s3m, .mod or .xm is music whatever the flag says; for the others
// the flag picks sample or stream. Only the end counts, so a.mod.wav is a sample. None of the
// files exist, which shows that the kind is settled from the name alone.
TEST_F(ClipTest, TheNameChoosesTheKind)
{
    struct Case {
        const char* name;
        bool asSample;
        AudioKind kind;
    };
    const Case cases[] = {
        { "a.s3m", true, AudioKind::music },
        { "a.mod", false, AudioKind::music },
        { "a.xm", true, AudioKind::music },
        { "a.MOD", true, AudioKind::sample },
        { "a.Xm", false, AudioKind::stream },
        { "a.it", true, AudioKind::sample },
        { "a.wav", true, AudioKind::sample },
        { "a.ogg", false, AudioKind::stream },
        { "a.mod.wav", true, AudioKind::sample },
    };
    for (const Case& c : cases) {
        const auto missing = clip(c.name, c.asSample);
        EXPECT_EQ(missing->kind(), c.kind) << c.name;
        EXPECT_TRUE(missing->loadFailed()) << c.name;
        // The full path is kept even though the load failed.
        EXPECT_EQ(missing->name(), lang::String::concat(dir, lang::String::concat(lang::String("/"), c.name)));
    }
    // Items of the resource file keep their name as it is.
    EXPECT_EQ(clip("+jingle")->name(), "+jingle");
}

TEST_F(ClipTest, AModuleNamedInCapitalsIsNotMusic)
{
    const auto song = audiotest::mod();
    // Both names get the same valid module, so only the spelling of the extension can explain the
    // different results.
    temp.write("song.mod", song);
    temp.write("song.MOD", song);
    const auto music = clip("song.mod");
    EXPECT_EQ(music->kind(), AudioKind::music);
    EXPECT_TRUE(music->hasHandle());
    const auto notMusic = clip("song.MOD");
    EXPECT_EQ(notMusic->kind(), AudioKind::sample);
    EXPECT_TRUE(notMusic->loadFailed());
}

TEST_F(ClipTest, PlayStartsAPlayingSampleOver)
{
    writeTone("long.wav", 2000);
    const auto sound = clip("long.wav");
    sound->play();
    const int first = sound->channel();
    ASSERT_NE(first, -1);
    EXPECT_TRUE(sound->isPlaying());
    sound->play();
    // Playing again takes a new channel number and ends the old playback. The busy count of 1
    // below shows that the two do not overlap.
    EXPECT_NE(sound->channel(), first);
    EXPECT_FALSE(mixer().isPlaying(first));
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_EQ(mixer().busyChannelCount(), 1);
}

TEST_F(ClipTest, LoopAfterAFinishedPlayClearsFirstAndLoopsNextTime)
{
    writeTone("blip.wav", 20);
    const auto sound = clip("blip.wav");
    sound->play();
    ASSERT_TRUE(audiotest::eventually([&] { return !sound->isPlaying(); }));
    // The clip keeps its channel number after the sound has ended by itself; nothing resets it
    // until the next call.
    EXPECT_NE(sound->channel(), -1);

    // Finding that stale channel, this call only clears it and starts nothing. The second call
    // finds no channel and really starts the loop.
    sound->loop();
    EXPECT_EQ(sound->channel(), -1);
    EXPECT_FALSE(sound->isPlaying());

    sound->loop();
    EXPECT_TRUE(sound->isPlaying());
    wait(200); // ten times its length
    EXPECT_TRUE(sound->isPlaying());
    sound->stop();
    EXPECT_EQ(sound->channel(), -1);
    EXPECT_FALSE(sound->isPlaying());
}

TEST_F(ClipTest, PauseHoldsASampleAndLoopResumesIt)
{
    writeTone("long.wav", 2000);
    const auto sound = clip("long.wav");
    sound->loop();
    const int channel = sound->channel();
    sound->pause();
    EXPECT_TRUE(mixer().isPaused(channel));
    // A paused sample still counts as playing because it keeps its channel. That lets the next
    // loop resume it there instead of starting a new one.
    EXPECT_TRUE(sound->isPlaying());
    sound->loop();
    EXPECT_EQ(sound->channel(), channel);
    EXPECT_FALSE(mixer().isPaused(channel));
}

TEST_F(ClipTest, LoopStartsAPlayingSongOverAndResumesAPausedOne)
{
    temp.write("tune.mod", audiotest::mod());
    const auto tune = clip("tune.mod");
    // The clip's handle is the mixer's song number, which lets the test ask the mixer directly.
    const platform::SongId song { tune->handle() };
    tune->play();
    // Lets the song get beyond 0.5 first, so that a position below 0.5 after loop can only come
    // from a restart.
    ASSERT_TRUE(audiotest::eventually([&] { return mixer().songPosition(song) > 0.5; }));
    tune->loop();
    EXPECT_LT(mixer().songPosition(song), 0.5);
    EXPECT_TRUE(tune->isPlaying());

    // The song needs some progress before the pause; near zero, resuming and restarting would look
    // the same.
    ASSERT_TRUE(audiotest::eventually([&] { return mixer().songPosition(song) > 0.3; }));
    tune->pause();
    EXPECT_TRUE(mixer().isSongPaused(song));
    const double pausedAt = mixer().songPosition(song);
    tune->loop();
    EXPECT_FALSE(mixer().isSongPaused(song));
    // Not less than the paused position, so the song went on from there.
    EXPECT_GE(mixer().songPosition(song), pausedAt);

    tune->stop();
    EXPECT_FALSE(tune->isPlaying());
}

TEST_F(ClipTest, AVolumeSetBeforePlayingIsApplied)
{
    writeTone("tone.wav", 2000);
    const auto sample = clip("tone.wav");
    // No channel exists yet, so the clip has to remember the value and hand it over when play gets
    // one. Once it plays, a change reaches the channel at once.
    sample->setVolume(77);
    EXPECT_EQ(sample->volume(), 77);
    sample->play();
    EXPECT_EQ(mixer().volume(sample->channel()), 77);
    sample->setVolume(30);
    EXPECT_EQ(mixer().volume(sample->channel()), 30);

    // The same file opened as a stream, to check that path separately from the sample's.
    const auto stream = clip("tone.wav", false);
    stream->setVolume(66);
    stream->loop();
    EXPECT_EQ(mixer().volume(stream->channel()), 66);

    temp.write("tune.mod", audiotest::mod());
    const auto music = clip("tune.mod");
    music->setVolume(100);
    music->loop();
    EXPECT_EQ(mixer().songVolume(platform::SongId { music->handle() }), 100);
}

TEST_F(ClipTest, AStreamPlaysOnceButLoopsUnstolenAndUnpanned)
{
    writeTone("short.wav", 50);
    const auto stream = clip("short.wav", false);
    ASSERT_EQ(stream->kind(), AudioKind::stream);
    stream->play();
    EXPECT_NE(stream->channel(), -1);
    // Played once, the stream ends by itself, unlike the loop that follows.
    ASSERT_TRUE(audiotest::eventually([&] { return !stream->isPlaying(); }));

    stream->loop();
    const int channel = stream->channel();
    ASSERT_NE(channel, -1);
    // The reserved priority keeps other sounds from taking over the looping stream's channel.
    EXPECT_EQ(mixer().priority(channel), platform::reservedPriority);
    EXPECT_EQ(mixer().pan(channel), platform::stereoPan);
    // Six times the length of the file, so a stream that played only once would have ended.
    wait(300);
    EXPECT_TRUE(stream->isPlaying());

    stream->pause();
    EXPECT_TRUE(mixer().isPaused(channel));
    stream->loop();
    EXPECT_FALSE(mixer().isPaused(channel));

    stream->stop();
    EXPECT_EQ(stream->channel(), -1);
    EXPECT_FALSE(mixer().isPlaying(channel));
}

TEST_F(ClipTest, AStreamFromMemoryPlaysFromItsOwnCopy)
{
    const auto clip = lang::make<AudioClip>();
    {
        // A quarter of a second of sound: 11025 frames at 44100 per second.
        const auto pcm = audiotest::sine(11025, 1, 44100, 440, 8000);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(platform::encodeSound(pcm.data(), 11025, 1, 44100, platform::SoundFileFormat::oggVorbis, bytes));
        ASSERT_TRUE(clip->loadFromMemory(AudioKind::stream, static_cast<int32_t>(bytes.size()), bytes.data()));
    } // the caller's bytes are gone
    // The stream is decoded while it plays, so it would read freed memory here if the clip had
    // kept only the caller's pointer.
    clip->loop();
    wait(400); // well past its end: the kit has read it over and over
    EXPECT_TRUE(clip->isPlaying());
}

TEST_F(ClipTest, LoadingAgainFreesWhatTheClipHeld)
{
    const auto bytes = audiotest::wav(audiotest::constant(1000, 1, 100), 1, platform::mixRate);
    const auto sound = lang::make<AudioClip>();
    ASSERT_TRUE(sound->loadFromMemory(AudioKind::sample, static_cast<int32_t>(bytes.size()), bytes.data()));
    // Keeps the first number, because the second load replaces the clip's handle.
    const platform::SampleId first { sound->handle() };
    ASSERT_TRUE(sound->loadFromMemory(AudioKind::sample, static_cast<int32_t>(bytes.size()), bytes.data()));
    // The mixer answers -1 for a sample it no longer has, which proves that the second load freed
    // the first.
    EXPECT_EQ(mixer().playSample(platform::anyChannel, first), -1);
    const platform::SampleId second { sound->handle() };
    sound->unload();
    EXPECT_FALSE(sound->hasHandle());
    EXPECT_EQ(mixer().playSample(platform::anyChannel, second), -1);
}

TEST_F(ClipTest, AClipLoadedBeforeTheKitStartedLoadsOnFirstUse)
{
    // Undoes the start made by SetUp, so both clips are created with no kit running.
    brix::stopAudio();
    writeTone("late.wav", 2000);
    temp.write("late.mod", audiotest::mod());
    const auto sample = clip("late.wav");
    const auto music = clip("late.mod");
    EXPECT_FALSE(sample->hasHandle());
    // No handle and yet no failure: the load is only postponed, and a clip marked as failed would
    // never try again.
    EXPECT_FALSE(sample->loadFailed());
    EXPECT_EQ(music->kind(), AudioKind::music);

    sample->play(); // the kit is still stopped: nothing happens
    EXPECT_FALSE(sample->hasHandle());
    EXPECT_FALSE(sample->loadFailed());

    ASSERT_TRUE(brix::startAudio(nullptr, -1, false));
    // The first use after the start performs the postponed load and then plays, all in one call.
    sample->play();
    EXPECT_TRUE(sample->hasHandle());
    EXPECT_TRUE(sample->isPlaying());
    music->loop();
    EXPECT_TRUE(music->hasHandle());
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(ClipTest, AFailedLoadStaysSilent)
{
    const auto sound = clip("missing.wav");
    EXPECT_TRUE(sound->loadFailed());
    // The file now exists and the kit is running, so only the remembered failure can keep the clip
    // silent.
    writeTone("missing.wav", 100); // too late: the clip does not try again
    sound->play();
    sound->loop();
    EXPECT_FALSE(sound->hasHandle());
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_EQ(mixer().busyChannelCount(), 0);
    // Both calls must do nothing on a clip that has neither handle nor channel.
    sound->pause();
    sound->stop();
}

TEST_F(ClipTest, WithoutTheKitNothingHappensButTheVolumeIsKept)
{
    writeTone("tone.wav", 2000);
    const auto sound = clip("tone.wav");
    // The clip is loaded before the kit stops, so the silence below is not due to a failed load.
    ASSERT_TRUE(sound->hasHandle());
    brix::stopAudio();
    EXPECT_FALSE(brix::audioReady());
    sound->play();
    sound->loop();
    EXPECT_FALSE(sound->isPlaying());
    sound->setVolume(12);
    EXPECT_EQ(sound->volume(), 12);
    brix::setEffectsVolume(5);
    // The 5 does not reach the stopped mixer, which still reports 255.
    EXPECT_EQ(mixer().effectsVolume(), 255);
    // Unloading has to clear the clip's handle even when the kit is no longer running.
    sound->unload();
    EXPECT_FALSE(sound->hasHandle());
}

TEST_F(ClipTest, EffectsVolumeReachesTheKit)
{
    brix::setEffectsVolume(90);
    EXPECT_EQ(mixer().effectsVolume(), 90);
}

TEST_F(ClipTest, ADestroyedClipFreesItsSound)
{
    writeTone("tone.wav", 2000);
    auto sound = clip("tone.wav");
    sound->loop();
    // The number must be saved first, since the clip is gone after the next line.
    const platform::SampleId sample { sound->handle() };
    // Drops the last reference while the sound still loops, so the destructor has to end the
    // playback as well as free the sample.
    sound = nullptr;
    EXPECT_EQ(mixer().busyChannelCount(), 0);
    EXPECT_EQ(mixer().playSample(platform::anyChannel, sample), -1);
}

// Music from the data file keeps no copy of its module: it is read again
// from the item at each play, and opened only from a play to a stop.
TEST_F(ClipTest, MusicOfTheDataFileOpensAtEachPlay)
{
    brix::ResourceFileWriter writer;
    writer.addItem("song.mod", audiotest::mod());
    std::string error;
    ASSERT_TRUE(writer.writeTo(temp.path() + "/items.dat", error)) << error;
    // The current resource file is a global shared with other tests, so the old one is kept and
    // put back at the end.
    const lang::Ref<brix::ResourceFile> previous = brix::currentResourceFile;
    // Has to be in place before the clip is made, because a name starting with + is looked up in
    // the current resource file.
    brix::currentResourceFile = lang::make<brix::ResourceFile>(lang::String((temp.path() + "/items.dat").c_str()));

    const auto music = clip("+song.mod");
    ASSERT_TRUE(music->hasHandle());
    // The clip has a handle although the mixer has no song open, so here a handle means ready to
    // play, not opened.
    EXPECT_EQ(mixer().openSongCount(), 0);
    music->loop();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(mixer().openSongCount(), 1);
    music->stop();
    EXPECT_EQ(mixer().openSongCount(), 0);
    // A second round shows that stop left the item usable and that the song can be opened again.
    music->loop();
    EXPECT_TRUE(music->isPlaying());
    music->unload();
    brix::currentResourceFile = previous;
}

// SPDX-License-Identifier: MIT
#include "platform/audio/audio_file.h"
#include "platform/audio/audio_mixer.h"

#include "support/audio_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace platform;

namespace {

// Drives the mixer without a sound device: tests load generated sound data, start it, then pull a
// chosen number of stereo frames and inspect the values. Playback advances only through pull, so
// ends, loops and pauses can be checked at exact frames. A channel handle names one play of a
// sample or stream, while sample, stream and song ids name loaded material that can be played
// again. Parameterised suites build on the same fixture to run one check over tables of sums, pan
// positions and file formats.
class MixerTest : public testing::Test {
protected:
    // The encoded bytes are local and gone when this returns, so it relies on loadSample not
    // needing them afterwards.
    SampleId load(const std::vector<int16_t>& pcm, int channels = 1, int rate = mixRate)
    {
        const auto bytes = audiotest::wav(pcm, channels, rate);
        return mixer.loadSample(bytes.data(), bytes.size());
    }

    // The next `frames` stereo frames of the mix.
    std::vector<int16_t> pull(int frames)
    {
        // A frame is a left and a right value, so the buffer holds twice as many values as the
        // frame count given to mix.
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        mixer.mix(out.data(), frames);
        return out;
    }

    static int16_t left(const std::vector<int16_t>& out, size_t frame) { return out[2 * frame]; }
    static int16_t right(const std::vector<int16_t>& out, size_t frame) { return out[2 * frame + 1]; }

    AudioMixer mixer;
};

} // namespace

TEST_F(MixerTest, SilentWithNothingPlaying)
{
    EXPECT_EQ(pull(500), std::vector<int16_t>(1000, 0));
}

struct SumCase {
    int16_t a;
    int16_t b;
    int16_t expected;
    // GoogleTest finds this by argument-dependent lookup and prints the sum in a failure message
    // instead of raw bytes.
    friend void PrintTo(const SumCase& c, std::ostream* os) { *os << c.a << " + " << c.b; }
};

class MixerSums : public MixerTest, public testing::WithParamInterface<SumCase> { };

TEST_P(MixerSums, ChannelsAddUpAndClampTo16Bits)
{
    const SumCase c = GetParam();
    ASSERT_GE(mixer.playSample(anyChannel, load(audiotest::constant(100, 1, c.a))), 0);
    ASSERT_GE(mixer.playSample(anyChannel, load(audiotest::constant(100, 1, c.b))), 0);
    // Ten frames out of 100 keep both sounds running, so frame 5 holds the sum of the two.
    const auto out = pull(10);
    EXPECT_EQ(left(out, 5), c.expected);
    EXPECT_EQ(right(out, 5), c.expected);
}

// 30000 + 30000 is 60000, which has to stop at 32767; plain 16-bit wrapping would give -5536, a
// loud click of the opposite sign.
INSTANTIATE_TEST_SUITE_P(Mixer, MixerSums,
    testing::Values(SumCase { 1000, 2000, 3000 }, SumCase { 1000, -3000, -2000 }, SumCase { 30000, 30000, 32767 },
        SumCase { -30000, -30000, -32768 }));

TEST_F(MixerTest, ChannelVolumeAndEffectsVolumeScale)
{
    const int channel = mixer.playSample(anyChannel, load(audiotest::constant(1000, 1, 10000)));
    EXPECT_EQ(mixer.volume(channel), 255);
    mixer.setVolume(channel, 128);
    // 10000 * 128 / 255 is 5019; the tolerance of 1 leaves the mixer free to round either way.
    EXPECT_NEAR(left(pull(4), 2), 10000 * 128 / 255, 1);
    mixer.setEffectsVolume(51);
    // The two volumes multiply: 5019 * 51 / 255 is 1003. Both are changed while the channel plays
    // and apply from the next pull.
    EXPECT_NEAR(left(pull(4), 2), 10000 * 128 / 255 * 51 / 255, 1);
    mixer.setVolume(channel, 0);
    EXPECT_EQ(left(pull(4), 2), 0);
    mixer.setVolume(channel, 1000); // clamped
    EXPECT_EQ(mixer.volume(channel), 255);
}

struct PanCase {
    int pan;
    bool stereoMaterial;
    int16_t left;
    int16_t right;
    friend void PrintTo(const PanCase& c, std::ostream* os) { *os << "pan " << c.pan << (c.stereoMaterial ? " stereo" : " mono"); }
};

class MixerPan : public MixerTest, public testing::WithParamInterface<PanCase> { };

TEST_P(MixerPan, PanPlacesTheSound)
{
    const PanCase c = GetParam();
    // The stereo sides differ in size and sign, so swapping them or blending them into one would
    // show up in the result.
    const SampleId sample = c.stereoMaterial ? load(audiotest::stereoConstant(100, 8000, -4000), 2)
                                             : load(audiotest::constant(100, 1, 8000));
    const int channel = mixer.playSample(anyChannel, sample);
    EXPECT_EQ(mixer.pan(channel), middlePan);
    mixer.setPan(channel, c.pan);
    const auto out = pull(4);
    EXPECT_NEAR(left(out, 1), c.left, 1);
    EXPECT_NEAR(right(out, 1), c.right, 1);
}

// Pan works as a balance: moving to one side only lowers the other. At 64 a mono sound keeps 8000
// on the left and gets 8000 * 64 / 128 = 4000 on the right, and at 128 both sides are full. Stereo
// material keeps each side's own content, so pan 0 just mutes its right side. With stereoPan both
// kinds pass unchanged.
INSTANTIATE_TEST_SUITE_P(Mixer, MixerPan,
    testing::Values(PanCase { 0, false, 8000, 0 }, PanCase { 64, false, 8000, 4000 }, PanCase { 128, false, 8000, 8000 },
        PanCase { 255, false, 0, 8000 }, PanCase { stereoPan, false, 8000, 8000 },
        PanCase { stereoPan, true, 8000, -4000 }, PanCase { 128, true, 8000, -4000 }, PanCase { 0, true, 8000, 0 }));

TEST_F(MixerTest, ASampleEndsUnlessItLoops)
{
    const SampleId sample = load(audiotest::constant(100, 1, 5000));
    const int once = mixer.playSample(anyChannel, sample);
    auto out = pull(150);
    // The 100 frames are numbered 0 to 99, so frame 100 is the first silent one.
    EXPECT_EQ(left(out, 99), 5000);
    EXPECT_EQ(left(out, 100), 0);
    EXPECT_FALSE(mixer.isPlaying(once));
    EXPECT_EQ(mixer.busyChannelCount(), 0);

    mixer.setSampleLoop(sample, LoopMode::normal);
    const int looping = mixer.playSample(anyChannel, sample);
    out = pull(1000);
    // Frame 999 is the last of the tenth pass over the 100-frame sample; a gap at the seam or an
    // early end would read 0.
    EXPECT_EQ(left(out, 999), 5000);
    EXPECT_TRUE(mixer.isPlaying(looping));
    // The loop mode of a channel can be changed while it plays.
    mixer.setLoopMode(looping, LoopMode::off);
    // One sample length is enough to reach the end from whatever point of the loop the channel is
    // at.
    pull(100);
    EXPECT_FALSE(mixer.isPlaying(looping));
}

TEST_F(MixerTest, SampleLoopModeAppliesToLaterPlaysOnly)
{
    const SampleId sample = load(audiotest::constant(100, 1, 5000));
    const int channel = mixer.playSample(anyChannel, sample);
    // The channel took its loop mode when it started, so this change must not reach it; the sound
    // still ends after 100 frames.
    mixer.setSampleLoop(sample, LoopMode::normal);
    pull(200);
    EXPECT_FALSE(mixer.isPlaying(channel));
}

TEST_F(MixerTest, PauseKeepsThePosition)
{
    const int channel = mixer.playSample(anyChannel, load(audiotest::ramp(1000)));
    // The ramp holds 1, 2, 3 and so on, so frame 49 reads 50 and a value tells exactly which frame
    // was played.
    EXPECT_EQ(left(pull(50), 49), 50);
    mixer.setPaused(channel, true);
    EXPECT_TRUE(mixer.isPaused(channel));
    // A paused channel still counts as playing: it keeps its sound and place and just adds silence
    // to the mix.
    EXPECT_TRUE(mixer.isPlaying(channel));
    EXPECT_EQ(pull(200), std::vector<int16_t>(400, 0));
    mixer.setPaused(channel, false);
    // 51 follows directly on 50, so the 200 frames mixed during the pause did not move the
    // position.
    EXPECT_EQ(left(pull(1), 0), 51);
}

TEST_F(MixerTest, StopSilencesAndFreesTheChannel)
{
    const int channel = mixer.playSample(anyChannel, load(audiotest::constant(1000, 1, 5000)));
    pull(10);
    mixer.stopChannel(channel);
    EXPECT_FALSE(mixer.isPlaying(channel));
    EXPECT_EQ(mixer.busyChannelCount(), 0);
    EXPECT_EQ(pull(10), std::vector<int16_t>(20, 0));
}

TEST_F(MixerTest, AnOldHandleDoesNotReachTheSoundThatTookItsChannel)
{
    const SampleId sample = load(audiotest::constant(1000, 1, 5000));
    const int first = mixer.playSample(anyChannel, sample);
    mixer.stopChannel(first);
    const int second = mixer.playSample(anyChannel, sample);
    // Handles must differ for each play even if the same channel is reused, otherwise the stale
    // calls below would hit the new sound.
    ASSERT_NE(second, first);
    mixer.stopChannel(first);
    mixer.setVolume(first, 0);
    mixer.setPaused(first, true);
    EXPECT_FALSE(mixer.isPlaying(first));
    EXPECT_TRUE(mixer.isPlaying(second));
    // The full value shows that neither the zero volume nor the pause sent through the old handle
    // got through.
    EXPECT_EQ(left(pull(2), 1), 5000);
    // Playing "on" the old handle takes a free channel instead.
    const int third = mixer.playSample(first, sample);
    EXPECT_TRUE(mixer.isPlaying(second));
    EXPECT_TRUE(mixer.isPlaying(third));
    // Playing on its own current handle replaces the sound on that channel.
    const int again = mixer.playSample(third, sample);
    EXPECT_FALSE(mixer.isPlaying(third));
    EXPECT_TRUE(mixer.isPlaying(again));
    // The low five bits of a handle select the channel and the rest tell plays apart. Replacing a
    // sound therefore keeps those bits but yields a new handle, and a bare channel number such as
    // 5 matches no play.
    EXPECT_EQ(again & 31, third & 31);
    // Nonsense handles are ignored.
    for (int bogus : { -1, 0, 5, 31, 1 << 30 })
        EXPECT_FALSE(mixer.isPlaying(bogus));
}

TEST_F(MixerTest, AFullMixerStealsTheLowestPriorityOldestChannel)
{
    const SampleId sample = load(audiotest::constant(1000, 1, 100));
    std::vector<int> channels;
    // The plays start in list order, so channels[0] is the oldest when the mixer is full.
    for (int i = 0; i < mixChannels; ++i)
        channels.push_back(mixer.playSample(anyChannel, sample));
    EXPECT_EQ(mixer.busyChannelCount(), mixChannels);

    // All of default priority: the oldest goes.
    int stolen = mixer.playSample(anyChannel, sample);
    ASSERT_GE(stolen, 0);
    EXPECT_FALSE(mixer.isPlaying(channels[0]));
    EXPECT_EQ(stolen & 31, channels[0] & 31);
    // The list must hold live handles for the later priority calls. From here channels[1] is the
    // oldest play.
    channels[0] = stolen;

    // A lower priority goes before an older one.
    mixer.setPriority(channels[10], 20);
    stolen = mixer.playSample(anyChannel, sample);
    EXPECT_FALSE(mixer.isPlaying(channels[10]));
    // Age only decides between equal priorities: channels[1] is older than channels[10] but
    // survives because its priority is higher.
    EXPECT_TRUE(mixer.isPlaying(channels[1]));
    channels[10] = stolen;

    // Priority 255 is never taken; when nothing else is left, the play fails.
    for (int c : channels)
        mixer.setPriority(c, reservedPriority);
    EXPECT_EQ(mixer.playSample(anyChannel, sample), -1);
    for (int c : channels)
        EXPECT_TRUE(mixer.isPlaying(c));
    // 254 is one below the reserved value, so even the highest ordinary priority can still be
    // taken.
    mixer.setPriority(channels[31], 254);
    EXPECT_GE(mixer.playSample(anyChannel, sample), 0);
    EXPECT_FALSE(mixer.isPlaying(channels[31]));
}

TEST_F(MixerTest, SamplesAreConvertedToTheMixingRate)
{
    // 4410 frames at 44100 Hz last 2205 frames at 22050 Hz.
    const int channel = mixer.playSample(anyChannel, load(audiotest::constant(4410, 1, 9000), 1, 44100));
    // Pulls 95 frames more than the converted length of 2205, so that the end falls inside the
    // buffer.
    const auto out = pull(2300);
    EXPECT_NEAR(left(out, 1100), 9000, 1);
    // The converted sound must end on this very frame; a wrong length would leave a tail here.
    EXPECT_EQ(left(out, 2205), 0);
    EXPECT_FALSE(mixer.isPlaying(channel));

    // Each side keeps its own material.
    mixer.playSample(anyChannel, load(audiotest::stereoConstant(4800, 8000, -4000), 2, 48000));
    // 4800 frames at 48000 Hz are a tenth of a second, or 2205 mixed frames, so frame 500 is well
    // inside the sound.
    const auto stereo = pull(1000);
    EXPECT_NEAR(left(stereo, 500), 8000, 1);
    EXPECT_NEAR(right(stereo, 500), -4000, 1);
}

TEST_F(MixerTest, FreeingASampleStopsItsChannels)
{
    const SampleId sample = load(audiotest::constant(1000, 1, 100));
    const int a = mixer.playSample(anyChannel, sample);
    const int b = mixer.playSample(anyChannel, sample);
    // Freeing has to stop both channels first, since they would otherwise go on reading a sample
    // that no longer exists.
    mixer.freeSample(sample);
    EXPECT_FALSE(mixer.isPlaying(a));
    EXPECT_FALSE(mixer.isPlaying(b));
    EXPECT_EQ(mixer.playSample(anyChannel, sample), -1);
    mixer.freeSample(sample); // twice is harmless
}

TEST_F(MixerTest, BadSoundDataGivesNoHandle)
{
    auto good = audiotest::wav(audiotest::constant(1000, 1, 100), 1, mixRate);
    // Samples and streams must refuse the same inputs. The last entry is a valid module, which
    // only loadSong accepts.
    std::vector<std::vector<uint8_t>> bad = {
        {},
        std::vector<uint8_t>(good.begin(), good.begin() + 30), // header cut short
        audiotest::wav({}, 1, mixRate),                      // no frames
        std::vector<uint8_t>(5000, 0xA5),
        audiotest::mod(),
    };
    auto zeroRate = good;
    // Bytes 24 to 27 of a plain WAV header hold the sample rate. With zero there is no ratio for
    // converting to the mixing rate, so the file must be refused at load.
    zeroRate[24] = zeroRate[25] = zeroRate[26] = zeroRate[27] = 0;
    bad.push_back(zeroRate);
    for (const auto& bytes : bad) {
        EXPECT_FALSE(mixer.loadSample(bytes.data(), bytes.size()));
        EXPECT_FALSE(mixer.openStream(bytes.data(), bytes.size(), LoopMode::off));
    }
    EXPECT_FALSE(mixer.loadSample(nullptr, 10));
    EXPECT_FALSE(mixer.loadSample("/nonexistent/sound.wav"));
    EXPECT_FALSE(mixer.openStream("/nonexistent/sound.ogg", LoopMode::normal));
    EXPECT_FALSE(mixer.loadSong("/nonexistent/song.mod"));
    // The reverse of the module case above: a sound file that loads as a sample is not a song.
    EXPECT_FALSE(mixer.loadSong(good.data(), good.size()));
    const std::vector<uint8_t> noise(3000, 0x5A);
    EXPECT_FALSE(mixer.loadSong(noise.data(), noise.size()));
}

TEST_F(MixerTest, MemorySampleBytesMayBeFreedAfterLoading)
{
    // Held by pointer so that reset really releases the bytes before the sample is played.
    auto bytes = std::make_unique<std::vector<uint8_t>>(audiotest::wav(audiotest::constant(100, 1, 700), 1, mixRate));
    const SampleId sample = mixer.loadSample(bytes->data(), bytes->size());
    bytes.reset();
    mixer.playSample(anyChannel, sample);
    EXPECT_EQ(left(pull(2), 1), 700);
}

struct FormatCase {
    SoundFileFormat format;
    const char* name;
    friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }
};

class MixerFormats : public MixerTest, public testing::WithParamInterface<FormatCase> { };

TEST_P(MixerFormats, DecodesAsSampleAndAsStream)
{
    const int rate = 44100;
    // Half a second of stereo sine at 440 Hz with a peak of 12000, at twice the mixing rate so
    // that conversion is covered too.
    const auto pcm = audiotest::sine(rate / 2, 2, rate, 440, 12000);
    std::vector<uint8_t> bytes;
    // Not every build of libsndfile can write every format, so a missing encoder skips the case
    // instead of failing it.
    if (!encodeSound(pcm.data(), rate / 2, 2, rate, GetParam().format, bytes))
        GTEST_SKIP() << "this libsndfile does not write " << GetParam().name;

    const int sampleChannel = mixer.playSample(anyChannel, mixer.loadSample(bytes.data(), bytes.size()));
    ASSERT_GE(sampleChannel, 0);
    auto out = pull(mixRate / 4);
    // The RMS of a sine is its peak divided by the square root of two, here about 8485. The margin
    // of 600 leaves room for lossy formats.
    EXPECT_NEAR(audiotest::rms(out, 2, 0), 12000 / std::sqrt(2.0), 600);
    // Looks for 440 Hz at the mixing rate on the right side: playing the file unconverted would
    // shift the pitch and lose this peak.
    EXPECT_NEAR(audiotest::amplitudeAt(out, 2, 1, mixRate, 440), 12000, 600);
    // Without this the rest of the sample would add to the stream measured next.
    mixer.stopChannel(sampleChannel);

    const StreamId stream = mixer.openStream(bytes.data(), bytes.size(), LoopMode::off);
    ASSERT_TRUE(stream);
    const int streamChannel = mixer.playStream(anyChannel, stream);
    ASSERT_GE(streamChannel, 0);
    out = pull(mixRate / 4);
    EXPECT_NEAR(audiotest::rms(out, 2, 0), 12000 / std::sqrt(2.0), 600);
    EXPECT_NEAR(audiotest::amplitudeAt(out, 2, 1, mixRate, 440), 12000, 600);
    mixer.closeStream(stream);
}

INSTANTIATE_TEST_SUITE_P(Mixer, MixerFormats,
    testing::Values(FormatCase { SoundFileFormat::wav16, "wav" }, FormatCase { SoundFileFormat::flac16, "flac" },
        FormatCase { SoundFileFormat::oggVorbis, "ogg" }, FormatCase { SoundFileFormat::mp3, "mp3" }),
    [](const testing::TestParamInfo<FormatCase>& test) { return std::string(test.param.name); });

TEST_F(MixerTest, AStreamPlaysOnceOrLoops)
{
    // Half a second of Ogg Vorbis at 44100 Hz.
    const auto pcm = audiotest::sine(22050, 1, 44100, 440, 10000);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(encodeSound(pcm.data(), 22050, 1, 44100, SoundFileFormat::oggVorbis, bytes));

    const StreamId once = mixer.openStream(bytes.data(), bytes.size(), LoopMode::off);
    int channel = mixer.playStream(anyChannel, once);
    auto out = pull(mixRate);
    // Measures frames 1000 to 9999, inside the 11025 frames the sound lasts after conversion. A
    // full sine would give about 7071.
    EXPECT_GT(audiotest::rms(out, 2, 0, 1000, 9000), 6000);
    // Starts 75 frames after the expected end, so a slightly late finish by the decoder does not
    // count as sound.
    EXPECT_LT(audiotest::rms(out, 2, 0, 11100, 10000), 1.0);
    EXPECT_FALSE(mixer.isPlaying(channel));

    const StreamId looping = mixer.openStream(bytes.data(), bytes.size(), LoopMode::normal);
    channel = mixer.playStream(anyChannel, looping);
    // Three seconds are about six passes, and the check below covers the last second, which is out
    // of reach without looping.
    out = pull(3 * mixRate);
    EXPECT_TRUE(mixer.isPlaying(channel));
    EXPECT_GT(audiotest::rms(out, 2, 0, 2 * mixRate, mixRate), 6000);
    // The channel's loop mode governs: switched off, the stream ends at its end.
    mixer.setLoopMode(channel, LoopMode::off);
    pull(mixRate);
    EXPECT_FALSE(mixer.isPlaying(channel));
}

TEST_F(MixerTest, PlayingAStreamStartsItOverAndMovesIt)
{
    const auto bytes = audiotest::wav(audiotest::ramp(3000), 1, mixRate);
    const StreamId stream = mixer.openStream(bytes.data(), bytes.size(), LoopMode::off);
    const int first = mixer.playStream(anyChannel, stream);
    EXPECT_EQ(left(pull(100), 99), 100);
    // A stream has a single read position, so it plays on one channel at a time: playing it again
    // ends the first handle and rewinds to the first frame.
    const int second = mixer.playStream(anyChannel, stream);
    EXPECT_FALSE(mixer.isPlaying(first));
    EXPECT_EQ(left(pull(1), 0), 1);
    mixer.stopStream(stream);
    EXPECT_FALSE(mixer.isPlaying(second));
    EXPECT_EQ(pull(10), std::vector<int16_t>(20, 0));
    // An ended stream starts again from its first frame.
    mixer.playStream(anyChannel, stream);
    // 100 frames more than the stream holds, to see both its last value and the silence after it.
    const auto out = pull(3100);
    EXPECT_EQ(left(out, 0), 1);
    EXPECT_EQ(left(out, 2999), 3000);
    EXPECT_EQ(left(out, 3000), 0);
    EXPECT_EQ(left(pull(1), 0), 0);
}

TEST_F(MixerTest, AClosedStreamIsGone)
{
    const auto bytes = audiotest::wav(audiotest::constant(30000, 1, 500), 1, mixRate);
    // Looping means the channel would never end by itself, so only closeStream can account for the
    // stop.
    const StreamId stream = mixer.openStream(bytes.data(), bytes.size(), LoopMode::normal);
    const int channel = mixer.playStream(anyChannel, stream);
    pull(100);
    mixer.closeStream(stream);
    EXPECT_FALSE(mixer.isPlaying(channel));
    EXPECT_EQ(mixer.playStream(anyChannel, stream), -1);
    EXPECT_EQ(pull(10), std::vector<int16_t>(20, 0));
}

TEST_F(MixerTest, ABrokenLoopingStreamEndsInsteadOfSpinning)
{
    // Valid header, data cut off: the stream yields nothing to loop over.
    auto bytes = audiotest::wav(audiotest::constant(1000, 1, 500), 1, mixRate);
    // A plain WAV header takes 44 bytes, so no frame is left although the header still announces
    // 1000.
    bytes.resize(44);
    const StreamId stream = mixer.openStream(bytes.data(), bytes.size(), LoopMode::normal);
    if (!stream)
        return; // refusing it at open is fine too
    const int channel = mixer.playStream(anyChannel, stream);
    // This call must return: rewinding after every empty read would loop forever inside mix.
    pull(2000);
    EXPECT_FALSE(mixer.isPlaying(channel));
}

TEST_F(MixerTest, ASongPlaysAtItsOwnVolumeAndIgnoresTheEffectsVolume)
{
    const auto bytes = audiotest::mod();
    const SongId song = mixer.loadSong(bytes.data(), bytes.size());
    ASSERT_TRUE(song);
    EXPECT_FALSE(mixer.isSongPlaying(song));
    // Loading alone starts nothing; a song is heard only after playSong.
    EXPECT_EQ(pull(1000), std::vector<int16_t>(2000, 0));

    mixer.playSong(song);
    EXPECT_TRUE(mixer.isSongPlaying(song));
    // Full volume is 256 for songs, whereas channels use 255.
    EXPECT_EQ(mixer.songVolume(song), 256);
    const double full = audiotest::rms(pull(mixRate / 2), 2, 0);
    EXPECT_GT(full, 500);

    // Starting over makes each measurement cover the same half second, so only the volume can
    // change the loudness.
    mixer.playSong(song);
    mixer.setSongVolume(song, 128);
    const double half = audiotest::rms(pull(mixRate / 2), 2, 0);
    EXPECT_NEAR(half, full / 2, full * 0.02);

    mixer.playSong(song);
    mixer.setEffectsVolume(0);
    // The song volume of 128 outlasts the new playSong, so the level stays at half; had the
    // effects volume applied, it would be zero.
    EXPECT_NEAR(audiotest::rms(pull(mixRate / 2), 2, 0), half, full * 0.02);
}

TEST_F(MixerTest, AFreedSongFallsSilentAndIsGone)
{
    const auto bytes = audiotest::mod();
    const SongId song = mixer.loadSong(bytes.data(), bytes.size());
    // The same bytes loaded twice give two independent songs, which the last check relies on.
    const SongId other = mixer.loadSong(bytes.data(), bytes.size());
    mixer.playSong(song);
    pull(1000);
    mixer.freeSong(song);
    EXPECT_FALSE(mixer.isSongPlaying(song));
    // Volume -1 means the id is unknown, which sets a freed song apart from one that is merely
    // stopped.
    EXPECT_EQ(mixer.songVolume(song), -1);
    EXPECT_EQ(pull(1000), std::vector<int16_t>(2000, 0));
    mixer.freeSong(song); // twice is harmless
    EXPECT_EQ(mixer.songVolume(other), 256) << "only the freed song goes";
}

TEST_F(MixerTest, ASongPausesStopsAndStartsOver)
{
    const auto bytes = audiotest::mod();
    const SongId song = mixer.loadSong(bytes.data(), bytes.size());
    mixer.playSong(song);
    pull(mixRate);
    const double at = mixer.songPosition(song);
    // One second of frames was pulled, and the position counts in seconds; the margin allows for
    // coarse steps in the reported value.
    EXPECT_NEAR(at, 1.0, 0.05);

    mixer.setSongPaused(song, true);
    EXPECT_TRUE(mixer.isSongPaused(song));
    EXPECT_TRUE(mixer.isSongPlaying(song));
    EXPECT_EQ(pull(1000), std::vector<int16_t>(2000, 0));
    // Mixing 1000 frames while paused must not move the song at all, hence the exact comparison.
    EXPECT_DOUBLE_EQ(mixer.songPosition(song), at);
    mixer.setSongPaused(song, false);
    EXPECT_GT(audiotest::rms(pull(2000), 2, 0), 100);

    mixer.playSong(song);
    EXPECT_LT(mixer.songPosition(song), 0.01);

    mixer.stopSong(song);
    EXPECT_FALSE(mixer.isSongPlaying(song));
    EXPECT_EQ(pull(1000), std::vector<int16_t>(2000, 0));
}

TEST_F(MixerTest, OnlyASongThatPlaysHoldsItsModuleAndItStartsOverTheSame)
{
    const auto bytes = audiotest::mod(8); // 8 rows: about 0.96 s
    const SongId first = mixer.loadSong(bytes.data(), bytes.size());
    const SongId second = mixer.loadSong(bytes.data(), bytes.size());
    // Loading checks the data but keeps no module open, so a long list of songs costs little until
    // one is played.
    EXPECT_EQ(mixer.openSongCount(), 0);

    mixer.playSong(first);
    const auto opening = pull(2000);
    EXPECT_EQ(mixer.openSongCount(), 1);
    mixer.setSongPaused(first, true);
    EXPECT_EQ(mixer.openSongCount(), 1) << "a paused song keeps its place";
    mixer.stopSong(first);
    EXPECT_EQ(mixer.openSongCount(), 0);
    // A closed song has no place to report and reads as zero.
    EXPECT_EQ(mixer.songPosition(first), 0.0);

    mixer.playSong(second);
    EXPECT_EQ(mixer.openSongCount(), 1);
    mixer.stopSong(second);
    // Opened again, it sounds as it did, and keeps what it was told while closed.
    mixer.setSongLooping(first, false);
    // Set while the song is closed, so both settings have to be stored and applied when playSong
    // opens the module again.
    mixer.setSongVolume(first, 256);
    mixer.playSong(first);
    const auto again = pull(2000);
    // Must stop the test on a mismatch, because the loop below indexes both buffers by the size of
    // one.
    ASSERT_EQ(again.size(), opening.size());
    int apart = 0; // the library dithers its output: a step either way
    for (size_t i = 0; i < again.size(); ++i)
        apart = std::max(apart, std::abs(again[i] - opening[i]));
    EXPECT_LE(apart, 2);
    EXPECT_GT(audiotest::rms(again, 2, 0), 500);
    // Well past the 0.96 s the song lasts, so it has ended only if the looping switched off
    // earlier was kept.
    pull(2 * mixRate);
    EXPECT_FALSE(mixer.isSongPlaying(first));
}

// A song that keeps no file reads it again at each play; a file that cannot
// be read at the start is no song, one that cannot at a play stays silent.
TEST_F(MixerTest, ASongWithoutItsFileReadsItAtEachPlay)
{
    const auto module = audiotest::mod();
    int reads = 0;
    bool readable = true;
    // The reader captures locals by reference, so it may only be called while this test body runs.
    // It fills in the bytes even when it returns false, which makes the return value alone decide.
    const SongId song = mixer.loadSong([&](std::string& bytes) {
        ++reads;
        bytes.assign(module.begin(), module.end());
        return readable;
    });
    ASSERT_TRUE(song);
    EXPECT_EQ(reads, 1);
    mixer.playSong(song);
    mixer.playSong(song); // already open: no read
    // One read checked the file at load and one opened it at the first play; the second play only
    // rewinds.
    EXPECT_EQ(reads, 2);
    EXPECT_GT(audiotest::rms(pull(2000), 2, 0), 500);
    mixer.stopSong(song);

    readable = false;
    mixer.playSong(song);
    // The failed read is attempted and counted, and the song stays known but does not start.
    EXPECT_EQ(reads, 3);
    EXPECT_FALSE(mixer.isSongPlaying(song));
    EXPECT_EQ(pull(1000), std::vector<int16_t>(2000, 0));
    EXPECT_FALSE(mixer.loadSong([](std::string&) { return false; }));
    EXPECT_FALSE(mixer.loadSong([](std::string& bytes) {
        bytes = "not a module";
        return true;
    }));
}

TEST_F(MixerTest, ASongLoopsUnlessToldNotTo)
{
    const auto bytes = audiotest::mod(8); // 8 rows: about 0.96 s
    const SongId song = mixer.loadSong(bytes.data(), bytes.size());
    mixer.playSong(song);
    auto out = pull(3 * mixRate);
    EXPECT_TRUE(mixer.isSongPlaying(song));
    // Two seconds in, a song of 0.96 s is in its third pass, so sound here proves that it looped.
    EXPECT_GT(audiotest::rms(out, 2, 0, 2 * mixRate, mixRate / 2), 500);

    mixer.setSongLooping(song, false);
    mixer.playSong(song);
    out = pull(2 * mixRate);
    EXPECT_FALSE(mixer.isSongPlaying(song));
    // Covers 1.5 to 2 seconds, safely after the single pass has ended.
    EXPECT_LT(audiotest::rms(out, 2, 0, 3 * mixRate / 2, mixRate / 2), 1.0);
    // An ended song plays again from the beginning.
    mixer.playSong(song);
    EXPECT_TRUE(mixer.isSongPlaying(song));
    EXPECT_GT(audiotest::rms(pull(mixRate / 2), 2, 0), 500);
}

TEST_F(MixerTest, ResetStopsAndForgetsEverything)
{
    const SampleId sample = load(audiotest::constant(1000, 1, 100));
    const int channel = mixer.playSample(anyChannel, sample);
    const auto modBytes = audiotest::mod();
    const SongId song = mixer.loadSong(modBytes.data(), modBytes.size());
    mixer.playSong(song);
    // Any value other than the default of 255 would do, so that the check after reset can see it
    // restored.
    mixer.setEffectsVolume(3);
    mixer.reset();
    EXPECT_FALSE(mixer.isPlaying(channel));
    EXPECT_FALSE(mixer.isSongPlaying(song));
    // Ids from before the reset are refused like freed ones, so callers have to load their sounds
    // again.
    EXPECT_EQ(mixer.playSample(anyChannel, sample), -1);
    EXPECT_EQ(mixer.songVolume(song), -1);
    EXPECT_EQ(mixer.effectsVolume(), 255);
    EXPECT_EQ(pull(100), std::vector<int16_t>(200, 0));
    // Ids are never handed out twice.
    EXPECT_NE(load(audiotest::constant(10, 1, 1)), sample);
}

// SPDX-License-Identifier: MIT
#include "platform/audio/audio_kit.h"

#include "support/audio_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace platform;

namespace {

// Runs the audio kit against SDL's dummy driver and checks how its device opens, sleeps, fails and
// closes, plus two static rules for buffer size and driver choice. The fixture selects the driver
// through the environment before a test calls start, and closes the kit afterwards even when an
// assertion ended the test early. Sounds go through kit.mixer() and no test pulls the mix by hand,
// so a sound can only run out if the device's callback consumes it; the tests poll for that with
// eventually.
class KitTest : public testing::Test {
protected:
    // Never a real sound card: SDL's silent driver runs the callback in real time.
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override { kit.close(); }

    AudioKit kit;
};

} // namespace

TEST_F(KitTest, TheDeviceDrivesTheMixer)
{
    ASSERT_TRUE(kit.start({}));
    EXPECT_TRUE(kit.isStarted());
    EXPECT_EQ(kit.driver(), "dummy");
    EXPECT_EQ(kit.bufferFrames(), AudioKit::defaultBufferFrames);
    EXPECT_TRUE(kit.start({})); // already running

    const auto bytes = audiotest::wav(audiotest::constant(2000, 1, 1000), 1, mixRate);
    const int channel = kit.mixer().playSample(anyChannel, kit.mixer().loadSample(bytes.data(), bytes.size()));
    ASSERT_GE(channel, 0);
    // 2000 frames at 22050 Hz last about 91 ms, so the channel falls idle soon once the callback
    // is pulling frames.
    EXPECT_TRUE(audiotest::eventually([&] { return !kit.mixer().isPlaying(channel); }));
}

TEST_F(KitTest, TheBufferLengthFollowsTheSetting)
{
    ASSERT_TRUE(kit.start({ .bufferMilliseconds = 100 }));
    EXPECT_EQ(kit.bufferFrames(), 2048);
}

TEST_F(KitTest, AFailedStartLeavesTheKitReadyToRetry)
{
    // Replaces the value from SetUp, and must come before start for the failure to happen.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(kit.start({}));
    EXPECT_FALSE(kit.isStarted());
    EXPECT_TRUE(kit.driver().empty());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_TRUE(kit.start({}));
}

TEST_F(KitTest, CloseStopsEverySoundAndFreesEverything)
{
    ASSERT_TRUE(kit.start({}));
    // 200000 frames last about nine seconds, so the sound is still running when close is called.
    const auto bytes = audiotest::wav(audiotest::constant(200000, 1, 1000), 1, mixRate);
    const SampleId sample = kit.mixer().loadSample(bytes.data(), bytes.size());
    const int channel = kit.mixer().playSample(anyChannel, sample);
    kit.close();
    EXPECT_FALSE(kit.isStarted());
    EXPECT_FALSE(kit.mixer().isPlaying(channel));
    EXPECT_EQ(kit.mixer().playSample(anyChannel, sample), -1);
    // And it starts again.
    EXPECT_TRUE(kit.start({}));
}

TEST(AudioKitRules, BufferFramesFromMilliseconds)
{
    // At 22050 Hz, 10 ms is 220 frames and gives 256, while 140 ms is 3087 and gives 4096. Results
    // stay within 128 and 16384, and zero or less gives 1024. The last case would overflow a
    // 32-bit product of milliseconds and rate.
    const std::pair<int, int> cases[] = {
        { -1, 1024 },
        { 0, 1024 },
        { 1, 128 },
        { 10, 256 },
        { 46, 1024 },
        { 100, 2048 },
        { 140, 4096 },
        { 2000, 16384 },
        { 1 << 30, 16384 },
    };
    for (const auto& [milliseconds, frames] : cases)
        EXPECT_EQ(AudioKit::bufferFramesFor(milliseconds), frames) << milliseconds << " ms";
}

TEST(AudioKitRules, TheAlternateOutputIsAnotherAudibleDriver)
{
    using List = std::vector<std::string>;
    // The result keeps this order and drops the current driver as well as "disk" and "dummy".
    const List compiledIn = { "pulseaudio", "alsa", "sndio", "pipewire", "disk", "dummy" };
    EXPECT_EQ(AudioKit::alternateDrivers(compiledIn, "pulseaudio"), (List { "alsa", "sndio", "pipewire" }));
    EXPECT_EQ(AudioKit::alternateDrivers(compiledIn, "pipewire"), (List { "pulseaudio", "alsa", "sndio" }));
    EXPECT_EQ(AudioKit::alternateDrivers(compiledIn, "dummy"), (List { "pulseaudio", "alsa", "sndio", "pipewire" }));
    EXPECT_EQ(AudioKit::alternateDrivers({ "alsa", "dummy" }, "alsa"), List {});
}

// After sleepAfterMs of silence the device closes; the next sound opens it
// again and is heard to its end, and the kit counts as started throughout.
TEST_F(KitTest, SilenceClosesTheDeviceAndTheNextSoundOpensItAgain)
{
    ASSERT_TRUE(kit.start({}));
    const auto bytes = audiotest::wav(audiotest::constant(2000, 1, 1000), 1, mixRate);
    const SampleId sample = kit.mixer().loadSample(bytes.data(), bytes.size());
    ASSERT_TRUE(audiotest::eventually([&] { return kit.isAsleep(); }));
    EXPECT_TRUE(kit.isStarted());
    EXPECT_EQ(kit.driver(), "dummy");
    const int channel = kit.mixer().playSample(anyChannel, sample);
    ASSERT_GE(channel, 0);
    // Checked without polling, so the wake-up has to show by the time playSample returns.
    EXPECT_FALSE(kit.isAsleep());
    EXPECT_TRUE(audiotest::eventually([&] { return !kit.mixer().isPlaying(channel); }));
}

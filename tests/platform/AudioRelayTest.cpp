// SPDX-License-Identifier: MIT
#include "platform/audio/audio_relay.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// A source whose every frame carries its own number in both channels, so
// a frame lost, doubled or reordered shows in what is played.
struct Counting {
    int16_t next = 1;
    void operator()(int16_t* out, int frames)
    {
        for (int i = 0; i < frames; ++i, ++next) {
            out[2 * i] = next;
            out[2 * i + 1] = static_cast<int16_t>(-next);
        }
    }
};

std::vector<int16_t> played(platform::AudioRelay& relay, int frames)
{
    std::vector<int16_t> out(2 * static_cast<size_t>(frames), 77);
    relay.play(out.data(), frames);
    return out;
}

TEST(AudioRelay, PlaysEveryFrameInOrderAcrossTheRingsEnd)
{
    Counting source;
    platform::AudioRelay relay([&](int16_t* out, int frames) { source(out, frames); }, 1000); // ring of 1024
    int16_t expected = 1;
    // Reads of odd sizes make the ring wrap at every place.
    for (int round = 0; round < 40; ++round) {
        relay.refill();
        EXPECT_EQ(relay.buffered(), 1000);
        const int frames = 137 + round * 19 % 600;
        const std::vector<int16_t> out = played(relay, frames);
        for (int i = 0; i < frames; ++i, ++expected) {
            ASSERT_EQ(out[2 * i], expected) << "round " << round << " frame " << i;
            ASSERT_EQ(out[2 * i + 1], -expected);
        }
    }
    EXPECT_EQ(relay.underruns(), 0u);
}

TEST(AudioRelay, ShortOfFramesPlaysSilenceForTheRestAndCountsAnUnderrun)
{
    Counting source;
    platform::AudioRelay relay([&](int16_t* out, int frames) { source(out, frames); }, 8);
    relay.refill();
    const std::vector<int16_t> out = played(relay, 12);
    EXPECT_EQ(out[2 * 7], 8);
    for (int i = 8; i < 12; ++i)
        EXPECT_EQ(out[2 * i], 0) << i;
    EXPECT_EQ(relay.underruns(), 1u);
    EXPECT_EQ(played(relay, 4), std::vector<int16_t>(8, 0));
    EXPECT_EQ(relay.underruns(), 2u);
    relay.refill(); // the next frames follow on, none lost to the silence
    EXPECT_EQ(played(relay, 1)[0], 9);
}

TEST(AudioRelay, ItsThreadKeepsADeviceOnAnotherThreadFed)
{
    Counting source;
    platform::AudioRelay relay([&](int16_t* out, int frames) { source(out, frames); }, 4096);
    relay.refill();
    relay.start();
    int16_t expected = 1;
    std::vector<int16_t> out(2 * 256);
    for (int k = 0; k < 2000; ++k) {
        while (relay.buffered() < 256)
            std::this_thread::yield();
        relay.play(out.data(), 256);
        for (int i = 0; i < 256; ++i, ++expected)
            ASSERT_EQ(out[2 * i], expected);
    }
    EXPECT_EQ(relay.underruns(), 0u);
}

} // namespace

// SPDX-License-Identifier: MIT
#include "shell/Audio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <utility>
#include <vector>

namespace {

// Checks in which order brix::initAudio tries to start the sound output, and how
// brix::AudioStartup runs such attempts on a thread of its own. The table test hands in callbacks
// that record each start and each pause and answer from a script, so nothing really sleeps. The
// records are then compared whole with the expected lists, which is why Call has an equality. The
// AudioStartup tests go through begin, waitFirstAttempt and join, counting attempts in an atomic
// because they happen on another thread.
struct Call {
    int mixBuffer;
    bool useWaveOut;
    bool operator==(const Call&) const = default;
};

struct RetryCase {
    const char* name;
    bool useWaveOut;                // the setting
    // Needs an entry for each start made, since the callback indexes it without a check.
    std::vector<bool> results;      // what the successive starts answer
    std::vector<Call> calls;        // the starts expected
    std::vector<int> sleeps;
    bool started;
    friend void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.name; }
};

class InitAudioOrder : public testing::TestWithParam<RetryCase> { };

} // namespace

TEST_P(InitAudioOrder, StartsAgainAfterAPauseThenTriesTheAlternateOutput)
{
    const RetryCase& c = GetParam();
    std::vector<Call> calls;
    std::vector<int> sleeps;
    const bool started = brix::initAudio(
        250, c.useWaveOut,
        [&](int mixBuffer, bool useWaveOut) {
            calls.push_back({ mixBuffer, useWaveOut });
            // This call is already recorded, so the size less one is its own index: the second
            // start reads results[1].
            return c.results[calls.size() - 1];
        },
        [&](int milliseconds) {
            sleeps.push_back(milliseconds);
            return true;
        });
    EXPECT_EQ(started, c.started);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(sleeps, c.sleeps);
}

// In "alternate" the first start fails, 3000 ms pass, the same start fails again, and the third
// follows with useWaveOut true and no further pause. In "forced" the setting is already true, so
// the third start repeats the same arguments.
INSTANTIATE_TEST_SUITE_P(Shell, InitAudioOrder,
    testing::Values(RetryCase { "first", false, { true }, { { 250, false } }, {}, true },
        RetryCase { "second", false, { false, true }, { { 250, false }, { 250, false } }, { 3000 }, true },
        RetryCase { "alternate", false, { false, false, true }, { { 250, false }, { 250, false }, { 250, true } },
            { 3000 }, true },
        RetryCase { "silent", false, { false, false, false }, { { 250, false }, { 250, false }, { 250, true } },
            { 3000 }, false },
        RetryCase { "forced", true, { false, false, false }, { { 250, true }, { 250, true }, { 250, true } }, { 3000 },
            false }),
    [](const testing::TestParamInfo<RetryCase>& test) { return std::string(test.param.name); });

// On a thread of its own: the caller goes on at once, and a cancel cuts the
// wait before the retry short (here an hour long: a wait that could not be
// cut would hold the test up).
TEST(AudioStartup, ACancelEndsTheWaitBeforeTheRetryAtOnce)
{
    std::atomic<int> calls { 0 };
    brix::AudioStartup startup;
    startup.begin(
        -1, false,
        [&](int, bool) {
            ++calls;
            return false;
        },
        3600 * 1000);
    startup.waitFirstAttempt();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(startup.isFinished());
    startup.cancel();
    startup.join();
    // Still one: the cancelled wait is not followed by the retry.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(startup.isFinished());
}

TEST(AudioStartup, AStartThatWorksEndsAfterOneCall)
{
    std::atomic<int> calls { 0 };
    brix::AudioStartup startup;
    EXPECT_TRUE(startup.isFinished());
    startup.begin(250, true, [&](int mixBuffer, bool useWaveOut) {
        ++calls;
        // Wrong arguments would answer false and lead to a retry, which the count of one would
        // catch.
        return mixBuffer == 250 && useWaveOut;
    });
    startup.waitFirstAttempt();
    startup.join();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(startup.isFinished());
}

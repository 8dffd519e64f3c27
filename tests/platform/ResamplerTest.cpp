// SPDX-License-Identifier: MIT
#include "platform/audio/audio_resampler.h"

#include "support/audio_fixtures.h"

#include <gtest/gtest.h>

using platform::Resampler;

namespace {

// Runs a whole mono input through a resampler, pushing `piece` frames at a time.
std::vector<int16_t> convert(const std::vector<int16_t>& input, int from, int to, int piece = 1000)
{
    // The checks in this helper run for every test that converts through it. The input is mono, so
    // frames and samples count the same.
    Resampler resampler(from, to, 1, piece);
    std::vector<int16_t> out(static_cast<size_t>(resampler.maxOutputPerPush()));
    std::vector<int16_t> result;
    // Pulls until nothing more comes. Running it after each push also makes room again: if
    // inputSpace() stayed at 0, the loop below would push nothing and never end.
    auto drain = [&] {
        int n;
        while ((n = resampler.pull(out.data(), static_cast<int>(out.size()))) > 0)
            result.insert(result.end(), out.begin(), out.begin() + n);
    };
    std::vector<float> floats;
    // Dividing by 32768 maps the samples to -1 up to just below 1: 16384 becomes 0.5 and -32768
    // becomes -1.
    for (int16_t s : input)
        floats.push_back(s / 32768.0f);
    size_t done = 0;
    while (done < floats.size()) {
        const int n = std::min<int>(resampler.inputSpace(), static_cast<int>(floats.size() - done));
        resampler.push(floats.data() + done, n);
        done += static_cast<size_t>(n);
        drain();
    }
    // The last output may depend on input that never comes, so the end is announced and the rest
    // drained before finished() is asked.
    resampler.endInput();
    drain();
    EXPECT_TRUE(resampler.finished());
    return result;
}

} // namespace

TEST(Resampler, OutputHasTheLengthOfTheInputAtTheNewRate)
{
    EXPECT_EQ(convert(audiotest::constant(44100, 1, 0), 44100, 22050).size(), 22050u);
    EXPECT_EQ(convert(audiotest::constant(8000, 1, 0), 8000, 22050).size(), 22050u);
    // 1001 frames at half the rate would be 500.5, and the half frame is rounded up to 501.
    EXPECT_EQ(convert(audiotest::constant(1001, 1, 0), 44100, 22050).size(), 501u);
    // Equal rates must give back each sample unchanged, not only the same count.
    EXPECT_EQ(convert(audiotest::ramp(777), 22050, 22050), audiotest::ramp(777));
}

TEST(Resampler, KeepsAConstantLevelExactly)
{
    // 4410 frames become 2205, of which the first and last 100 are not compared.
    const auto out = convert(audiotest::constant(4410, 1, 12000), 44100, 22050);
    // Away from the edges, where the filter reaches into silence.
    for (size_t i = 100; i + 100 < out.size(); ++i)
        ASSERT_NEAR(out[i], 12000, 1) << "at " << i;
}

TEST(Resampler, PieceSizeDoesNotChangeTheResult)
{
    // 32000 to 22050 reduces to 640:441, but 44056 to 22050 only to 22028:11025, so a short and a
    // long cycle of phases are tried.
    for (int rate : { 32000, 44056 }) {
        const auto input = audiotest::sine(5000, 1, rate, 1234, 20000);
        const auto whole = convert(input, rate, 22050, 4096);
        EXPECT_EQ(convert(input, rate, 22050, 1), whole) << rate;
        EXPECT_EQ(convert(input, rate, 22050, 77), whole) << rate;
    }
}

struct RateCase {
    int from;
    double hz;
    // The lower of the input's and the output's limits counts: 12500 Hz fits in 32000 Hz input but
    // lies above the output's 11025 Hz, so it is false.
    bool audible; // below the lower Nyquist frequency, so it must come through
    // GoogleTest finds this by argument-dependent lookup and uses it to show the parameter.
    friend void PrintTo(const RateCase& c, std::ostream* os) { *os << c.hz << " Hz at " << c.from; }
};

class ResamplerRates : public testing::TestWithParam<RateCase> { };

TEST_P(ResamplerRates, PassesTheBandAndRejectsWhatWouldAlias)
{
    const RateCase c = GetParam();
    const double amplitude = 16000;
    // As many frames as the input rate is one second, so about 22050 come out at any rate. Cutting
    // 2000 from each end leaves the filter's edges out of the measurement.
    const auto out = convert(audiotest::sine(c.from, 1, c.from, c.hz, amplitude), c.from, 22050);
    const std::vector<int16_t> middle(out.begin() + 2000, out.end() - 2000);
    // A tone above 11025 Hz would fold back if it were not filtered: 15000 Hz would appear at
    // 22050 - 15000 = 7050 Hz.
    if (c.audible) {
        // A sine's RMS is its amplitude over the square root of 2, here about 11314, give or take
        // 160. The RMS alone would accept a tone of the wrong pitch, so the amplitude at c.hz is
        // measured too.
        EXPECT_NEAR(audiotest::rms(middle, 1, 0), amplitude / std::sqrt(2.0), amplitude * 0.01);
        EXPECT_NEAR(audiotest::amplitudeAt(middle, 1, 0, 22050, c.hz), amplitude, amplitude * 0.01);
    } else {
        // Whatever remains (an alias folded below 11025 Hz) is at least 60 dB down.
        EXPECT_LT(audiotest::rms(middle, 1, 0), amplitude * 0.001);
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, ResamplerRates,
    testing::Values(RateCase { 44100, 1000, true }, RateCase { 44100, 7000, true }, RateCase { 48000, 440, true },
        RateCase { 8000, 1000, true }, RateCase { 11025, 3000, true }, RateCase { 44100, 15000, false },
        RateCase { 48000, 20000, false }, RateCase { 32000, 12500, false },
        // An odd rate whose phases do not reduce: the interpolated kernel.
        RateCase { 44056, 5000, true }, RateCase { 44056, 14000, false }));

TEST(Resampler, UpsamplingLeavesNoImages)
{
    // 1 kHz at 8 kHz mirrors to 7 and 9 kHz unless the filter removes it.
    const auto out = convert(audiotest::sine(8000, 1, 8000, 1000, 16000), 8000, 22050);
    const std::vector<int16_t> middle(out.begin() + 2000, out.end() - 2000);
    // 16 is a thousandth of the tone's 16000, or 60 dB down. Both mirror tones lie below the
    // output's 11025 Hz limit, so they would show at their own frequencies.
    EXPECT_LT(audiotest::amplitudeAt(middle, 1, 0, 22050, 7000), 16.0);
    EXPECT_LT(audiotest::amplitudeAt(middle, 1, 0, 22050, 9000), 16.0);
}

// SPDX-License-Identifier: MIT
#include "Synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace brix::assets {

// Makes sounds as float buffers, computed one sample at a time. Oscillator, Noise and Biquad carry
// state from call to call; tone and noiseBurst start them afresh for each buffer and, like bell,
// shape it with an envelope taken at i / rate seconds. The other helpers mix, measure, level, fade
// or echo a finished buffer. The noise rests on xorshift steps, which never turn a nonzero state
// into zero, so swapping seed 0 for 1 in the constructor is enough to keep it running.
uint32_t Noise::nextWord()
{
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
}

float Noise::next()
{
    // Dividing by 2^31 maps the word to 0..2 and the subtraction centres it: 0x80000000 gives 0.0,
    // 0xC0000000 gives 0.5.
    return static_cast<float>(static_cast<double>(nextWord()) / 2147483648.0 - 1.0);
}

namespace {

// PolyBLEP: removes the aliasing of the jumps in saw and square waves.
double polyBlep(double t, double dt)
{
    // The correction acts only within one step of the jump at phase 0: it climbs from 0 to 1 just
    // before it and from -1 back to 0 just after. With dt 0 neither branch is taken for a phase in
    // 0..1, so nothing divides by zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

} // namespace

float Oscillator::next(double frequency)
{
    // At most half a cycle per sample, so the single subtraction below is enough to bring the
    // phase back under 1. A negative frequency holds the phase still.
    const double dt = std::clamp(frequency / m_rate, 0.0, 0.5);
    const double t = m_phase;
    double value = 0;
    switch (m_wave) {
    case Wave::Sine:
        value = std::sin(2 * pi * t);
        break;
    case Wave::Triangle:
        value = t < 0.5 ? 4 * t - 1 : 3 - 4 * t;
        break;
    case Wave::Saw:
        // At t = 0 the bare saw is -1 and the correction is -1 too, so the result is 0, halfway
        // down the jump from 1 to -1.
        value = 2 * t - 1 - polyBlep(t, dt);
        break;
    case Wave::Square:
        // The square also jumps at half a cycle, downwards, hence the second correction with
        // shifted phase and opposite sign.
        value = (t < 0.5 ? 1.0 : -1.0) + polyBlep(t, dt) - polyBlep(std::fmod(t + 0.5, 1.0), dt);
        break;
    }
    m_phase += dt;
    if (m_phase >= 1.0)
        m_phase -= 1.0;
    return static_cast<float>(value);
}

// The three share the cookbook's pole side; numerator(c, alpha) gives the
// zeros' coefficients before the scaling by a0.
template <class Numerator>
Biquad Biquad::design(double rate, double frequency, double q, Numerator numerator)
{
    Biquad f;
    // The clamp keeps w strictly between 0 and pi, so alpha is positive for a positive q and the
    // filter stays stable. At a rate of 22050 the upper limit is 9922.5 Hz.
    const double w = 2 * pi * std::clamp(frequency, 10.0, rate * 0.45) / rate;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    const double a0 = 1 + alpha;
    const std::array<double, 3> b = numerator(c, alpha);
    f.b0 = b[0] / a0;
    f.b1 = b[1] / a0;
    f.b2 = b[2] / a0;
    f.a1 = -2 * c / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
}

Biquad Biquad::lowPass(double rate, double cutoff, double q)
{
    return design(rate, cutoff, q, [](double c, double) { return std::array { (1 - c) / 2, 1 - c, (1 - c) / 2 }; });
}

Biquad Biquad::highPass(double rate, double cutoff, double q)
{
    return design(rate, cutoff, q, [](double c, double) { return std::array { (1 + c) / 2, -(1 + c), (1 + c) / 2 }; });
}

Biquad Biquad::bandPass(double rate, double centre, double q)
{
    return design(rate, centre, q, [](double, double alpha) { return std::array { alpha, 0.0, -alpha }; });
}

float Biquad::process(float input)
{
    const double x = input;
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return static_cast<float>(y);
}

void Biquad::retune(const Biquad& other)
{
    b0 = other.b0;
    b1 = other.b1;
    b2 = other.b2;
    a1 = other.a1;
    a2 = other.a2;
}

double adsr(double t, double attack, double decay, double sustain, double release, double noteLength)
{
    // Level while the note is held. A zero attack or decay skips its branch, and with it the
    // division.
    auto held = [&](double u) {
        if (u < 0)
            return 0.0;
        if (u < attack)
            return u / attack;
        if (u < attack + decay)
            return 1.0 - (1.0 - sustain) * (u - attack) / decay;
        return sustain;
    };
    if (t < noteLength)
        return held(t);
    // The release starts from the level reached at the note's end, not from sustain. With attack
    // 0.1 and noteLength 0.05 that level is 0.5, and halfway through the release the result is 0.5
    // * 0.25 = 0.125.
    const double level = held(noteLength);
    const double r = (t - noteLength) / release;
    return r >= 1 ? 0.0 : level * (1 - r) * (1 - r);
}

double percussive(double t, double attack, double decayTime)
{
    if (t < 0)
        return 0;
    if (t < attack)
        return t / attack;
    // -60 dB after decayTime.
    return std::exp(-6.907755 * (t - attack) / decayTime);
}

int samplesFor(double seconds, double rate) { return static_cast<int>(std::lround(seconds * rate)); }

void addInto(Signal& into, const Signal& from, int offset, float gain)
{
    // A negative offset drops the whole signal, not just the part before the start.
    if (offset < 0)
        return;
    if (into.size() < from.size() + static_cast<size_t>(offset))
        into.resize(from.size() + static_cast<size_t>(offset), 0.0f);
    for (size_t i = 0; i < from.size(); ++i)
        into[i + static_cast<size_t>(offset)] += from[i] * gain;
}

void scale(Signal& s, float gain)
{
    for (float& v : s)
        v *= gain;
}

float peakOf(const Signal& s)
{
    float peak = 0;
    for (float v : s)
        peak = std::max(peak, std::fabs(v));
    return peak;
}

double rmsOf(const Signal& s)
{
    if (s.empty())
        return 0;
    double sum = 0;
    for (float v : s)
        sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(s.size()));
}

double dbToGain(double db) { return std::pow(10.0, db / 20.0); }
// Zero and negative gains have no logarithm, so they get a floor of -200 dB.
double gainToDb(double gain) { return gain > 0 ? 20.0 * std::log10(gain) : -200.0; }

void normalisePeak(Signal& s, double dbfs)
{
    const float peak = peakOf(s);
    // A silent buffer is left as it is, since no gain could lift it and the division would be by
    // zero.
    if (peak > 0)
        scale(s, static_cast<float>(dbToGain(dbfs) / peak));
}

void fadeEdges(Signal& s, double rate, double fadeIn, double fadeOut)
{
    // A fade longer than the signal is cut to its length. The ramps start at 0, so the outermost
    // samples become exactly zero.
    const size_t in = std::min(s.size(), static_cast<size_t>(samplesFor(fadeIn, rate)));
    const size_t out = std::min(s.size(), static_cast<size_t>(samplesFor(fadeOut, rate)));
    for (size_t i = 0; i < in; ++i)
        s[i] *= static_cast<float>(i) / static_cast<float>(in);
    for (size_t i = 0; i < out; ++i)
        s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

Signal tone(double rate, double seconds, Wave wave, const std::function<double(double)>& frequency,
    const std::function<double(double)>& amplitude)
{
    Signal out(static_cast<size_t>(samplesFor(seconds, rate)));
    Oscillator osc(wave, rate);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        out[i] = static_cast<float>(osc.next(frequency(t)) * amplitude(t));
    }
    return out;
}

Signal bell(double rate, double seconds, double frequency, const std::vector<double>& ratios,
    const std::vector<double>& levels, double decay)
{
    Signal out(static_cast<size_t>(samplesFor(seconds, rate)), 0.0f);
    // levels needs an entry for each ratio. The partials are summed without normalising, so the
    // peak may pass 1.
    for (size_t p = 0; p < ratios.size(); ++p) {
        const double f = frequency * ratios[p];
        if (f >= rate * 0.45)
            continue;
        // Higher partials die away sooner, as on struck metal.
        const double partialDecay = decay / (1.0 + 0.6 * static_cast<double>(p));
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            out[i] += static_cast<float>(levels[p] * std::sin(2 * pi * f * t) * percussive(t, 0.002, partialDecay));
        }
    }
    return out;
}

Signal noiseBurst(double rate, double seconds, uint32_t seed, const std::function<double(double)>& centre, double q,
    const std::function<double(double)>& amplitude)
{
    Signal out(static_cast<size_t>(samplesFor(seconds, rate)));
    Noise noise(seed);
    Biquad filter = Biquad::bandPass(rate, centre(0), q);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // Recomputing the coefficients every 32 samples is enough for a smooth sweep and saves
        // trigonometry. Retuning keeps the filter's history, where a new filter would start from
        // silence each time.
        if (i % 32 == 0)
            filter.retune(Biquad::bandPass(rate, centre(t), q));
        out[i] = static_cast<float>(filter.process(noise.next()) * amplitude(t));
    }
    return out;
}

void echo(Signal& s, double rate, double delaySeconds, double feedback, double mix)
{
    const size_t delay = static_cast<size_t>(samplesFor(delaySeconds, rate));
    if (delay == 0)
        return;
    Signal wet(s.size(), 0.0f);
    // Reads the dry signal, which is changed only in the next loop. With feedback 0.5 and mix 0.4,
    // an impulse of 1 returns as 0.4, 0.2, 0.1 at successive delays; echoes past the end are cut
    // off.
    for (size_t i = delay; i < s.size(); ++i)
        wet[i] = static_cast<float>(s[i - delay] + feedback * wet[i - delay]);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<float>(s[i] + mix * wet[i]);
}

} // namespace brix::assets

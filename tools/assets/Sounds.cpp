// SPDX-License-Identifier: MIT
#include "Sounds.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace brix::assets {

namespace {

// Synthesises the game's sound effects and encodes sample buffers as WAV or Ogg Vorbis in memory.
// Each effect is built from tones, noise bursts or bells, usually layered with addInto, and ends
// by setting the peak level, so the levels inside it only balance its layers. makeEffects pairs
// the results with file names. The encoders run libsndfile against a MemoryFile instead of a disk
// file, and the Vorbis path then rewrites the finished pages to carry a fixed stream number.
constexpr double rate = effectRate;

// Equal temperament around MIDI note 69 at 440 Hz: note 72 is three semitones up, 440 * 2^(3/12),
// about 523.3 Hz. Dividing by 12.0 keeps the fraction that integer division would drop.
double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// A soft struck tone: sine with a little second and third harmonic.
Signal softBell(double seconds, double f, double decay, double brightness = 0.3)
{
    return bell(rate, seconds, f, { 1.0, 2.0, 3.0, 4.17 }, { 1.0, brightness, brightness * 0.35, brightness * 0.2 },
        decay);
}

// The signal comes by value, so the caller's copy keeps its samples. The filter carries state from
// sample to sample, so each call starts a new one and feeds it in order.
Signal lowPassed(Signal s, double cutoff)
{
    Biquad f = Biquad::lowPass(rate, cutoff);
    for (float& v : s)
        v = f.process(v);
    return s;
}

Signal highPassed(Signal s, double cutoff)
{
    Biquad f = Biquad::highPass(rate, cutoff);
    for (float& v : s)
        v = f.process(v);
    return s;
}

Signal countdownBeep()
{
    Signal s = tone(rate, 0.16, Wave::Sine, [](double) { return 988.0; }, [](double t) { return percussive(t, 0.004, 0.22); });
    // One octave up, at a quarter of the level and with a shorter decay, so it mainly colours the
    // onset.
    addInto(s, tone(rate, 0.16, Wave::Sine, [](double) { return 1976.0; }, [](double t) { return 0.25 * percussive(t, 0.003, 0.08); }));
    fadeEdges(s, rate, 0, 0.01);
    normalisePeak(s, -7);
    return s;
}

Signal missTock()
{
    Signal s = tone(rate, 0.11, Wave::Sine, [](double t) { return 230.0 - 500.0 * t; }, [](double t) { return percussive(t, 0.002, 0.09); });
    addInto(s, noiseBurst(rate, 0.03, 11, [](double) { return 1400.0; }, 1.2, [](double t) { return 0.35 * percussive(t, 0.001, 0.02); }));
    fadeEdges(s, rate, 0, 0.01);
    normalisePeak(s, -9);
    return s;
}

Signal landThud()
{
    Signal s = tone(rate, 0.17, Wave::Sine, [](double t) { return 120.0 * std::exp(-6 * t) + 60.0; }, [](double t) { return percussive(t, 0.002, 0.14); });
    addInto(s, lowPassed(noiseBurst(rate, 0.06, 21, [](double) { return 500.0; }, 0.8, [](double t) { return 0.5 * percussive(t, 0.001, 0.05); }), 1200));
    fadeEdges(s, rate, 0, 0.015);
    normalisePeak(s, -8);
    return s;
}

Signal dropAway()
{
    // Both layers sink along exponentials towards a floor: the noise from 2850 Hz to about 450 Hz,
    // the triangle from 740 Hz to about 190 Hz.
    Signal s = noiseBurst(rate, 0.8, 31, [](double t) { return 2600.0 * std::exp(-3.2 * t) + 250.0; }, 2.0, [](double t) { return adsr(t, 0.05, 0.2, 0.6, 0.4, 0.35); });
    addInto(s, tone(rate, 0.8, Wave::Triangle, [](double t) { return 660.0 * std::exp(-2.2 * t) + 80.0; }, [](double t) { return 0.3 * adsr(t, 0.02, 0.3, 0.4, 0.3, 0.45); }));
    fadeEdges(s, rate, 0.005, 0.05);
    normalisePeak(s, -7);
    return s;
}

Signal columnsClosed()
{
    Signal s = noiseBurst(rate, 0.14, 41, [](double t) { return 900.0 + 3000.0 * t; }, 3.0, [](double t) { return percussive(t, 0.01, 0.1); });
    addInto(s, softBell(0.14, 587.3, 0.1, 0.2), samplesFor(0.02, rate), 0.4f);
    fadeEdges(s, rate, 0.002, 0.02);
    normalisePeak(s, -10);
    return s;
}

Signal arpeggio(const std::vector<int>& notes, double step, double tail, double decay, double db)
{
    Signal s;
    for (size_t i = 0; i < notes.size(); ++i) {
        // Earlier notes last longer, so all end together at step * count + tail. With 4 notes,
        // step 0.085 and tail 0.5, the first lasts 0.84 seconds; the last starts at 0.255, lasts
        // 0.585 and also ends at 0.84.
        Signal n = softBell(step * static_cast<double>(notes.size() - i) + tail, noteHz(notes[i]), decay, 0.4);
        // Later notes are quieter: 1, 0.92, 0.84, 0.76. The factor turns negative from the
        // fourteenth note on, so this suits short runs.
        addInto(s, n, samplesFor(step * static_cast<double>(i), rate), 1.0f - 0.08f * static_cast<float>(i));
    }
    // The echo goes in before the fade, so that its repeats fade out too, and before the peak is
    // set, since it changes the level.
    echo(s, rate, 0.11, 0.25, 0.25);
    fadeEdges(s, rate, 0, 0.08);
    normalisePeak(s, db);
    return s;
}

Signal sparkle()
{
    Signal s = softBell(0.12, 2637.0, 0.08, 0.15);
    addInto(s, softBell(0.1, 3951.0, 0.05, 0.1), samplesFor(0.012, rate), 0.6f);
    fadeEdges(s, rate, 0, 0.02);
    normalisePeak(s, -13);
    return s;
}

Signal rowPush()
{
    Signal s = tone(rate, 0.1, Wave::Sine, [](double t) { return 170.0 - 500.0 * t; }, [](double t) { return percussive(t, 0.004, 0.08); });
    addInto(s, lowPassed(noiseBurst(rate, 0.09, 51, [](double t) { return 700.0 + 4000.0 * t; }, 1.0, [](double t) { return 0.35 * percussive(t, 0.01, 0.07); }), 2500));
    fadeEdges(s, rate, 0.002, 0.015);
    normalisePeak(s, -10);
    return s;
}

Signal incomingTick()
{
    Signal s = highPassed(noiseBurst(rate, 0.035, 61, [](double) { return 3200.0; }, 4.0, [](double t) { return percussive(t, 0.0015, 0.025); }), 1500);
    addInto(s, tone(rate, 0.03, Wave::Sine, [](double) { return 1760.0; }, [](double t) { return 0.25 * percussive(t, 0.001, 0.02); }));
    fadeEdges(s, rate, 0, 0.008);
    normalisePeak(s, -18);
    return s;
}

Signal boardCleared()
{
    Signal s;
    // C major rising, then a held chord that shimmers.
    const std::vector<int> run { 72, 76, 79, 84, 88 };
    for (size_t i = 0; i < run.size(); ++i)
        addInto(s, softBell(1.4, noteHz(run[i]), 0.5, 0.35), samplesFor(0.07 * static_cast<double>(i), rate), 0.7f);
    for (int note : { 72, 76, 79, 84 }) {
        // The pitch wobbles by 0.4 percent five times a second, about 2 Hz either way on note 72.
        // The factor 0.18 keeps four summed notes modest beside the bells.
        Signal chord = tone(rate, 1.4, Wave::Triangle, [note](double t) { return noteHz(note) * (1 + 0.004 * std::sin(2 * pi * 5 * t)); }, [](double t) { return 0.18 * adsr(t, 0.05, 0.3, 0.7, 0.6, 0.7); });
        addInto(s, lowPassed(chord, 3000), samplesFor(0.35, rate));
    }
    echo(s, rate, 0.13, 0.3, 0.3);
    fadeEdges(s, rate, 0, 0.15);
    normalisePeak(s, -4);
    return s;
}

Signal bigRemoval()
{
    Signal s = noiseBurst(rate, 0.45, 71, [](double t) { return 600.0 + 7000.0 * t; }, 2.5, [](double t) { return 0.6 * adsr(t, 0.15, 0.1, 0.6, 0.15, 0.25); });
    for (int i = 0; i < 5; ++i)
        addInto(s, softBell(0.3, noteHz(84 + 3 * i), 0.2, 0.2), samplesFor(0.05 * i, rate), 0.35f);
    fadeEdges(s, rate, 0.003, 0.05);
    normalisePeak(s, -6);
    return s;
}

Signal danger()
{
    Signal s;
    for (int i = 0; i < 2; ++i) {
        const double f = i == 0 ? 220.0 : 185.0;
        Signal part = tone(rate, 0.22, Wave::Square, [f](double) { return f; }, [](double t) { return adsr(t, 0.01, 0.05, 0.7, 0.05, 0.16); });
        // The second tone starts at 0.2 while the first lasts 0.22, so they overlap by 20 ms and
        // leave no gap. The low-pass softens the upper harmonics of the square wave.
        addInto(s, lowPassed(part, 900), samplesFor(0.2 * i, rate));
    }
    fadeEdges(s, rate, 0.002, 0.03);
    normalisePeak(s, -13);
    return s;
}

Signal hurry()
{
    Signal s;
    for (int i = 0; i < 3; ++i) {
        Signal b = tone(rate, 0.09, Wave::Triangle, [](double) { return 1318.5; }, [](double t) { return adsr(t, 0.004, 0.02, 0.8, 0.02, 0.06); });
        // Starts lie 0.13 seconds apart and each beep lasts 0.09, which leaves 40 ms of silence
        // between them.
        addInto(s, lowPassed(b, 4000), samplesFor(0.13 * i, rate));
    }
    fadeEdges(s, rate, 0, 0.01);
    normalisePeak(s, -10);
    return s;
}

Signal click(double body, double snap, double db, uint32_t seed)
{
    Signal s = tone(rate, 0.06, Wave::Sine, [body](double t) { return body * (1 - 2 * t); }, [](double t) { return percussive(t, 0.001, 0.05); });
    addInto(s, noiseBurst(rate, 0.02, seed, [snap](double) { return snap; }, 2.0, [](double t) { return 0.5 * percussive(t, 0.0005, 0.012); }));
    fadeEdges(s, rate, 0, 0.008);
    normalisePeak(s, db);
    return s;
}

Signal bubblePop()
{
    // The squared term makes the rise accelerate: 320 Hz at the start, 500 Hz at 0.05 seconds,
    // about 1357 Hz at the end.
    Signal s = tone(rate, 0.12, Wave::Sine, [](double t) { return 320.0 + 9000.0 * t * t * 8; }, [](double t) { return percussive(t, 0.003, 0.1); });
    addInto(s, tone(rate, 0.09, Wave::Sine, [](double t) { return 640.0 + 5000.0 * t; }, [](double t) { return 0.35 * percussive(t, 0.006, 0.06); }), samplesFor(0.02, rate));
    fadeEdges(s, rate, 0.001, 0.02);
    normalisePeak(s, -6);
    return s;
}

Signal bombBlast()
{
    Signal s = lowPassed(noiseBurst(rate, 1.0, 81, [](double t) { return 1800.0 * std::exp(-4 * t) + 120.0; }, 0.7, [](double t) { return percussive(t, 0.004, 0.8); }), 2400);
    addInto(s, tone(rate, 0.8, Wave::Sine, [](double t) { return 70.0 * std::exp(-1.5 * t) + 35.0; }, [](double t) { return 0.9 * percussive(t, 0.003, 0.7); }));
    fadeEdges(s, rate, 0.001, 0.1);
    normalisePeak(s, -4);
    return s;
}

// One second of a soft chord whose every partial and its tremolo repeat a
// whole number of times, so that the loop point cannot be heard.
Signal hoverHum()
{
    const int length = static_cast<int>(rate);
    Signal s(static_cast<size_t>(length));
    // Whole numbers of Hz matter here: in one second 523 makes 523 full cycles, while the exact
    // pitch, about 523.25, would end a quarter cycle off and click at the loop.
    const double partials[] = { 523.0, 659.0, 784.0, 1046.0 };
    const double levels[] = { 1.0, 0.6, 0.5, 0.2 };
    for (int i = 0; i < length; ++i) {
        const double t = i / rate;
        double v = 0;
        for (int p = 0; p < 4; ++p)
            v += levels[p] * std::sin(2 * pi * partials[p] * t + p);
        v *= 0.75 + 0.25 * std::sin(2 * pi * 3 * t);
        s[static_cast<size_t>(i)] = static_cast<float>(v);
    }
    // No fade here, unlike in the other effects: it would put a dip at the loop point.
    normalisePeak(s, -20);
    return s;
}

Signal paintSplash()
{
    Signal s = noiseBurst(rate, 0.35, 91, [](double t) { return 3000.0 * std::exp(-5 * t) + 400.0; }, 1.5, [](double t) { return percussive(t, 0.005, 0.3); });
    const double blips[] = { 523.3, 659.3, 784.0, 1046.5 };
    for (int i = 0; i < 4; ++i) {
        const double f = blips[i];
        addInto(s, tone(rate, 0.08, Wave::Sine, [f](double t) { return f * (1 + 2.5 * t); }, [](double t) { return 0.45 * percussive(t, 0.002, 0.07); }), samplesFor(0.04 + 0.05 * i, rate));
    }
    fadeEdges(s, rate, 0.001, 0.03);
    normalisePeak(s, -7);
    return s;
}

Signal stoneKnock()
{
    Signal s;
    const double modes[] = { 610.0, 1130.0, 1790.0, 2470.0 };
    for (int i = 0; i < 4; ++i) {
        const double f = modes[i];
        // Higher modes are weaker and die sooner: levels 1, 0.8, 0.6, 0.4, and decay values from
        // 0.09 down to 0.045. Each band gets its own seed, so they do not share one.
        addInto(s, noiseBurst(rate, 0.16, 101 + i, [f](double) { return f; }, 12.0, [i](double t) { return (1.0 - 0.2 * i) * percussive(t, 0.0008, 0.09 - 0.015 * i); }));
    }
    addInto(s, tone(rate, 0.08, Wave::Sine, [](double) { return 180.0; }, [](double t) { return 0.4 * percussive(t, 0.001, 0.06); }));
    fadeEdges(s, rate, 0, 0.02);
    normalisePeak(s, -8);
    return s;
}

Signal jingle()
{
    Signal s;
    const int notes[] = { 79, 76, 72 };
    // Later start and shorter length cancel out, so the three falling notes all end at 0.9
    // seconds; for the last, 0.24 + 0.66.
    for (int i = 0; i < 3; ++i)
        addInto(s, softBell(0.9 - 0.12 * i, noteHz(notes[i]), 0.5, 0.3), samplesFor(0.12 * i, rate));
    echo(s, rate, 0.15, 0.2, 0.2);
    fadeEdges(s, rate, 0, 0.1);
    normalisePeak(s, -10);
    return s;
}

} // namespace

std::vector<Effect> makeEffects()
{
    std::vector<Effect> effects;
    effects.push_back({ "beep.wav", countdownBeep() });
    effects.push_back({ "miss.wav", missTock() });
    effects.push_back({ "land.wav", landThud() });
    effects.push_back({ "drop.wav", dropAway() });
    effects.push_back({ "close.wav", columnsClosed() });
    effects.push_back({ "levelup.wav", arpeggio({ 72, 76, 79, 84 }, 0.085, 0.5, 0.35, -5) });
    effects.push_back({ "rowbonus.wav", arpeggio({ 79, 86 }, 0.06, 0.35, 0.3, -8) });
    effects.push_back({ "sparkle.wav", sparkle() });
    effects.push_back({ "push.wav", rowPush() });
    effects.push_back({ "tick.wav", incomingTick() });
    effects.push_back({ "boardclear.wav", boardCleared() });
    effects.push_back({ "big.wav", bigRemoval() });
    effects.push_back({ "danger.wav", danger() });
    effects.push_back({ "hurry.wav", hurry() });
    effects.push_back({ "dialog.wav", click(900, 2500, -10, 111) });
    effects.push_back({ "pop.wav", bubblePop() });
    effects.push_back({ "bomb.wav", bombBlast() });
    effects.push_back({ "button.wav", click(520, 1800, -8, 121) });
    effects.push_back({ "hover.wav", hoverHum() });
    effects.push_back({ "paint.wav", paintSplash() });
    effects.push_back({ "stone.wav", stoneKnock() });
    effects.push_back({ "jingle.wav", jingle() });
    return effects;
}

namespace {

// libsndfile writes through these callbacks into a growing byte buffer.
struct MemoryFile {
    std::vector<uint8_t> bytes;
    // Where the next read or write starts. Never negative, but a seek may leave it beyond the end
    // of bytes.
    sf_count_t position = 0;
};

sf_count_t memoryLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }

sf_count_t memorySeek(sf_count_t offset, int whence, void* user)
{
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = f->position;
    else if (whence == SEEK_END)
        base = static_cast<sf_count_t>(f->bytes.size());
    // SEEK_SET leaves base at 0. A target before the start becomes 0; one past the end stays, and
    // a later write there fills the gap with zeros.
    f->position = std::max<sf_count_t>(0, base + offset);
    return f->position;
}

sf_count_t memoryRead(void* ptr, sf_count_t count, void* user)
{
    auto* f = static_cast<MemoryFile*>(user);
    // Zero rather than negative when a seek has gone past the end, so the read copies nothing and
    // returns 0.
    const sf_count_t available = std::max<sf_count_t>(0, static_cast<sf_count_t>(f->bytes.size()) - f->position);
    const sf_count_t n = std::min(count, available);
    if (n > 0)
        std::memcpy(ptr, f->bytes.data() + f->position, static_cast<size_t>(n));
    f->position += n;
    return n;
}

sf_count_t memoryWrite(const void* ptr, sf_count_t count, void* user)
{
    auto* f = static_cast<MemoryFile*>(user);
    // A write in the middle overwrites, and the buffer grows only as needed: with 100 bytes,
    // position 90 and count 20, it becomes 110. This lets libsndfile go back and fill in header
    // sizes.
    const size_t end = static_cast<size_t>(f->position + count);
    if (f->bytes.size() < end)
        f->bytes.resize(end);
    std::memcpy(f->bytes.data() + f->position, ptr, static_cast<size_t>(count));
    f->position += count;
    return count;
}

sf_count_t memoryTell(void* user) { return static_cast<MemoryFile*>(user)->position; }

std::vector<uint8_t> encode(const Signal& interleaved, int channels, int sampleRate, int format, double quality)
{
    SF_VIRTUAL_IO io { memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell };
    MemoryFile file;
    SF_INFO info {};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    // The address of file comes back to the callbacks as their user pointer, so file has to live
    // until sf_close.
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (!sf)
        throw std::runtime_error(std::string("libsndfile cannot write: ") + sf_strerror(nullptr));
    // A negative quality leaves the encoder's setting alone, as encodeWav wants. The setting has
    // to come before the first samples are written.
    if (quality >= 0)
        sf_command(sf, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
    // Clipping, not wrapping, should a sample ever pass full scale.
    sf_command(sf, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // Counts whole frames and drops samples that do not fill one: 5 samples in 2 channels give 2
    // frames.
    const sf_count_t frames = static_cast<sf_count_t>(interleaved.size() / static_cast<size_t>(channels));
    if (sf_writef_float(sf, interleaved.data(), frames) != frames) {
        sf_close(sf);
        throw std::runtime_error("libsndfile wrote short");
    }
    // Closing writes out what the encoder still holds and completes the header, so bytes must not
    // be taken earlier.
    sf_close(sf);
    return file.bytes;
}

// CRC-32 as Ogg defines it: highest bit first, starting at 0, no final inversion, so zlib's CRC
// gives other values. Table entry 1 shifts seven times, then folds in the polynomial and becomes
// 0x04C11DB7.
uint32_t oggCrc(const uint8_t* data, size_t size)
{
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            table[i] = r;
        }
        ready = true;
    }
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xFF];
    return crc;
}

// libsndfile picks a random serial number for the Ogg stream; replace it
// with a fixed one in every page and recompute the page checksums.
void fixOggSerial(std::vector<uint8_t>& bytes, uint32_t serial)
{
    size_t at = 0;
    while (at + 27 <= bytes.size()) {
        if (std::memcmp(bytes.data() + at, "OggS", 4) != 0)
            throw std::runtime_error("unexpected bytes in the Ogg stream");
        // A page is a 27-byte header ending in the segment count, one length byte per segment,
        // then the body. Two segments of 255 and 40 give 27 + 2 + 295 = 324 bytes.
        const size_t segments = bytes[at + 26];
        if (at + 27 + segments > bytes.size())
            throw std::runtime_error("truncated Ogg page");
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += bytes[at + 27 + i];
        const size_t length = 27 + segments + body;
        if (at + length > bytes.size())
            throw std::runtime_error("truncated Ogg page");
        for (int i = 0; i < 4; ++i)
            bytes[at + 14 + static_cast<size_t>(i)] = static_cast<uint8_t>(serial >> (8 * i));
        // The checksum covers the whole page with its own field set to zero, so this must follow
        // the new serial and precede oggCrc; otherwise readers would see a mismatch.
        std::memset(bytes.data() + at + 22, 0, 4);
        const uint32_t crc = oggCrc(bytes.data() + at, length);
        for (int i = 0; i < 4; ++i)
            bytes[at + 22 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
        at += length;
    }
}

} // namespace

std::vector<uint8_t> encodeWav(const Signal& interleaved, int channels, int sampleRate)
{
    // The -1 skips the quality setting, which has no meaning for 16-bit PCM.
    return encode(interleaved, channels, sampleRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16, -1);
}

std::vector<uint8_t> encodeVorbis(const Signal& interleaved, int channels, int sampleRate, double quality)
{
    std::vector<uint8_t> bytes = encode(interleaved, channels, sampleRate, SF_FORMAT_OGG | SF_FORMAT_VORBIS, quality);
    // All pages get the same serial, which suits a file holding a single stream.
    fixOggSerial(bytes, 0x42726978u);
    return bytes;
}

} // namespace brix::assets

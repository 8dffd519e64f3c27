// SPDX-License-Identifier: MIT
#include "Music.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>

namespace brix::assets {

namespace {

// Composes three tunes from note text and turns them into playable music. compose() numbers the
// bars across the sections and collects timed events per voice in a Score, with time in sixteenth
// steps from the song's start and pitch as MIDI numbers. The two level songs then synthesise short
// samples, and toModule() writes the events into pattern cells; bonusTune() instead mixes rendered
// notes straight into a stereo loop. A song must set its channel count and samples before calling
// toModule(), which reads both.
constexpr int stepsPerBar = 16;
constexpr int barsPerPattern = 4;

// Equal temperament around A4: 69 gives 440 Hz, and 81, an octave higher, gives 880.
double hz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// ---------------------------------------------------------------- notation

// "A4", "Bb4", "C#5": a MIDI number; "-" holds the note before, "." rests.
int parseNote(const std::string& token)
{
    static const std::map<char, int> names { { 'C', 0 }, { 'D', 2 }, { 'E', 4 }, { 'F', 5 }, { 'G', 7 }, { 'A', 9 },
        { 'B', 11 } };
    auto it = names.find(token.empty() ? '?' : token[0]);
    if (it == names.end())
        throw std::invalid_argument("not a note: " + token);
    int semitone = it->second;
    size_t at = 1;
    if (at < token.size() && token[at] == 'b') {
        --semitone;
        ++at;
    } else if (at < token.size() && token[at] == '#') {
        ++semitone;
        ++at;
    }
    // The rest of the token must start with the octave, or std::stoi throws. "Bb4" gives 11 - 1 =
    // 10, then 12 * 5 + 10 = 70.
    const int octave = std::stoi(token.substr(at));
    return 12 * (octave + 1) + semitone;
}

struct Chord {
    int root = 48;                  // in the octave from C3
    std::vector<int> tones;         // semitones above the root: root, third, fifth
};

// "F", "Dm", "Bb", "C#", "Gm": a triad.
Chord parseChord(const std::string& name)
{
    // The 'm' has to go before the octave is appended: "Dm" becomes "D3", which is 50, while
    // parseNote() would throw on "Dm3".
    std::string note = name;
    bool minor = false;
    if (!note.empty() && note.back() == 'm') {
        minor = true;
        note.pop_back();
    }
    Chord c;
    c.root = parseNote(note + "3");
    c.tones = { 0, minor ? 3 : 4, 7 };
    return c;
}

// One note or drum hit. bonusTune() renders a note according to its length; toModule() places it
// by its step and does not read the length.
struct Event {
    int step = 0;                   // sixteenths from the start of the song
    int length = 1;
    int midi = 60;
    float velocity = 1;
};

// The values index Score::voices and the table of gains in bonusTune(), so a voice added here
// needs an entry there in the same place. VoiceCount sizes both arrays and must stay last.
enum Voice {
    Melody,
    Arp,
    PadLow,
    PadHigh,
    Bass,
    Kick,
    Snare,
    Hat,
    VoiceCount
};

struct Score {
    int bars = 0;
    std::vector<Event> voices[VoiceCount];
};

struct Bar {
    const char* chord;
    const char* melody;             // 16 tokens, or empty for none
};

// Reads one token per sixteenth and appends the notes at their place in the song. In bar 4, "A4 -
// - - C5" puts A4 at step 64 with length 4 and C5 at step 68.
void addMelody(Score& score, int bar, const std::string& text, float velocity)
{
    std::istringstream in(text);
    std::string token;
    int step = 0;
    // The note that a "-" prolongs. It starts empty in each bar, so a "-" at the front uses up a
    // step but does not extend the previous bar's last note.
    Event* open = nullptr;
    while (in >> token) {
        if (token == "-") {
            if (open)
                ++open->length;
        } else if (token == ".") {
            open = nullptr;
        } else {
            score.voices[Melody].push_back({ bar * stepsPerBar + step, 1, parseNote(token), velocity });
            // Taken afresh after each push_back, because a growing vector may move its events.
            open = &score.voices[Melody].back();
        }
        ++step;
    }
    // Blank text counts 0 steps and passes as a silent bar.
    if (step != 0 && step != stepsPerBar)
        throw std::invalid_argument("a bar of melody has 16 steps: " + text);
}

// The accompaniment figures, one character per sixteenth.
struct Figures {
    // All three figures need 16 characters, because addAccompaniment() reads them by step, 0 to
    // 15, without checking their length.
    const char* bass;               // R root, 5 fifth, 8 octave
    const char* arp;                // 0..3: chord tone (3 is the octave), '.' rest
    const char* drums;              // K kick, S snare, h hat, x kick and hat
    int arpOctave = 12;             // above the chord's root octave
    int bassOctave = -12;
    bool pads = false;
    float arpVelocity = 0.5f;
};

void addAccompaniment(Score& score, int bar, const Chord& chord, const Figures& f, bool drums)
{
    const int base = bar * stepsPerBar;
    for (int s = 0; s < stepsPerBar; ++s) {
        const char b = f.bass[s];
        if (b == 'R' || b == '5' || b == '8') {
            const int offset = b == 'R' ? 0 : b == '5' ? 7
                                                       : 12;
            // Each '-' after a bass letter adds a sixteenth, up to the end of the bar.
            // "R-----R-5---8-5-" gives lengths 6, 2, 4, 2 and 2.
            int length = 1;
            while (s + length < stepsPerBar && f.bass[s + length] == '-')
                ++length;
            // An F chord has root 53, so with a bass octave of -12 'R' plays 41, '5' plays 48 and
            // '8' plays 53. The bar's first step is accented.
            score.voices[Bass].push_back({ base + s, length, chord.root + f.bassOctave + offset, s == 0 ? 0.9f : 0.75f });
        }
        const char a = f.arp[s];
        if (a >= '0' && a <= '3') {
            const int index = a - '0';
            // The chord holds just three tones, so index 3 must not reach the vector; it means the
            // root an octave up.
            const int tone = index == 3 ? 12 : chord.tones[static_cast<size_t>(index)];
            score.voices[Arp].push_back({ base + s, 2, chord.root + f.arpOctave + tone, f.arpVelocity });
        }
        if (drums) {
            const char d = f.drums[s];
            if (d == 'K' || d == 'x')
                score.voices[Kick].push_back({ base + s, 1, 60, 0.9f });
            if (d == 'S')
                score.voices[Snare].push_back({ base + s, 1, 60, 0.7f });
            if (d == 'h' || d == 'x')
                score.voices[Hat].push_back({ base + s, 1, 60, s % 4 == 2 ? 0.55f : 0.35f });
        }
    }
    // The pads hold the third and fifth for the whole bar and leave the root to the bass. For Dm
    // that is 50 + 12 + 3 = 65 and 50 + 12 + 7 = 69.
    if (f.pads) {
        score.voices[PadLow].push_back({ base, stepsPerBar, chord.root + 12 + chord.tones[1], 0.5f });
        score.voices[PadHigh].push_back({ base, stepsPerBar, chord.root + 12 + chord.tones[2], 0.45f });
    }
}

// Joins the sections into one score. Bars are counted across sections, so a section listed twice
// is written out twice.
Score compose(const std::vector<std::vector<Bar>>& sections, const Figures& figures, int introBars, float melodyVelocity)
{
    Score score;
    int bar = 0;
    for (const auto& section : sections) {
        for (const Bar& b : section) {
            const Chord chord = parseChord(b.chord);
            if (b.melody && *b.melody)
                addMelody(score, bar, b.melody, melodyVelocity);
            // Drums enter halfway through the intro: at bar 2 when it has 4 bars, and at the first
            // bar when it has none.
            addAccompaniment(score, bar, chord, figures, bar >= introBars / 2);
            ++bar;
        }
    }
    score.bars = bar;
    return score;
}

// ---------------------------------------------------------------- instruments

// A soft electric piano: sine partials that die away, the upper ones sooner.
Signal electricPiano(double rate, double f, double seconds)
{
    Signal s = bell(rate, seconds, f, { 1.0, 2.0, 3.0, 4.0, 7.0 }, { 1.0, 0.32, 0.1, 0.05, 0.02 }, 1.6);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] *= static_cast<float>(1.0 - 0.08 * std::sin(2 * pi * 4.5 * static_cast<double>(i) / rate));
    fadeEdges(s, rate, 0.002, 0.05);
    return s;
}

Signal marimba(double rate, double f, double seconds)
{
    Signal s = bell(rate, seconds, f, { 1.0, 3.93, 9.2 }, { 1.0, 0.22, 0.05 }, 0.7);
    fadeEdges(s, rate, 0.001, 0.04);
    return s;
}

// A saw through a low-pass that closes as the note goes on. The sine at the same pitch bypasses
// the filter and keeps the bottom full once the saw is dull.
Signal pluckBass(double rate, double f, double seconds)
{
    Signal s(static_cast<size_t>(samplesFor(seconds, rate)));
    Oscillator saw(Wave::Saw, rate);
    Oscillator sub(Wave::Sine, rate);
    Biquad filter = Biquad::lowPass(rate, 900, 0.9);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The cutoff falls from 1650 Hz towards 250 and is near 820 after 0.1 s. Updating it on
        // one sample in 32 saves work; the update at i = 0 replaces the initial 900.
        if (i % 32 == 0)
            filter.retune(Biquad::lowPass(rate, 250 + 1400 * std::exp(-t * 9), 0.9));
        const double v = 0.55 * filter.process(saw.next(f)) + 0.6 * sub.next(f);
        s[i] = static_cast<float>(v * percussive(t, 0.004, 1.4));
    }
    fadeEdges(s, rate, 0.001, 0.05);
    return s;
}

// A round, breathy lead whose last part loops: `cycles` whole periods of
// `period` samples, so the loop joins without a click.
Signal flute(double rate, int period, int attackCycles, int loopCycles)
{
    const double f = rate / period;
    // Both parts are whole periods, so the end meets the loop's start at the same phase. The
    // attack cycles must last at least 0.06 s, or the loop would include part of the swell; 60
    // cycles of 42 samples at 22050 Hz take 0.114 s.
    const int total = period * (attackCycles + loopCycles);
    Signal s(static_cast<size_t>(total));
    for (int i = 0; i < total; ++i) {
        const double t = i / rate;
        const double phase = 2 * pi * f * t;
        const double attack = std::min(1.0, t / 0.06);
        s[static_cast<size_t>(i)] = static_cast<float>(attack * (std::sin(phase) + 0.18 * std::sin(2 * phase) + 0.06 * std::sin(3 * phase)));
    }
    return s;
}

// Three saws a whole number of cycles apart over the loop: a chorus that loops cleanly.
Signal pad(double rate, int period, int loopCycles)
{
    const int total = period * loopCycles;
    Signal s(static_cast<size_t>(total));
    // With 260 cycles of 84 samples at 22050 Hz the loop lasts 0.99 s, so the outer two saws lie
    // about 1 Hz either side of the first and still close their cycles at the loop's end.
    const double cycles[] = { static_cast<double>(loopCycles), loopCycles + 1.0, loopCycles - 1.0 };
    for (int k = 0; k < 3; ++k) {
        Oscillator saw(Wave::Saw, rate);
        saw.setPhase(0.3 * k);
        const double f = cycles[k] * rate / total;
        for (int i = 0; i < total; ++i)
            s[static_cast<size_t>(i)] += saw.next(f) / 3.0f;
    }
    // Filter twice around the loop so the filter's state wraps too.
    Biquad first = Biquad::lowPass(rate, 1000, 0.6);
    Biquad second = Biquad::lowPass(rate, 1000, 0.6);
    Signal out(s.size());
    // The second pass overwrites the output of the first, which is there to bring the filters into
    // their settled state.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < s.size(); ++i)
            out[i] = second.process(first.process(s[i]));
    }
    return out;
}

// The pitch drops from 138 Hz towards 48 and is about 52.5 after 0.1 s.
Signal kick(double rate)
{
    Signal s = tone(rate, 0.32, Wave::Sine, [](double t) { return 48.0 + 90.0 * std::exp(-t * 30); }, [](double t) { return percussive(t, 0.001, 0.3); });
    fadeEdges(s, rate, 0, 0.02);
    return s;
}

Signal snare(double rate)
{
    Signal s = noiseBurst(rate, 0.2, 777, [](double) { return 2200.0; }, 0.8, [](double t) { return 0.8 * percussive(t, 0.001, 0.16); });
    addInto(s, tone(rate, 0.12, Wave::Triangle, [](double t) { return 200.0 - 150 * t; }, [](double t) { return 0.45 * percussive(t, 0.001, 0.08); }));
    fadeEdges(s, rate, 0, 0.02);
    return s;
}

Signal hat(double rate)
{
    Signal s = noiseBurst(rate, 0.06, 999, [](double) { return 8000.0; }, 1.2, [](double t) { return percussive(t, 0.0005, 0.05); });
    fadeEdges(s, rate, 0, 0.01);
    return s;
}

// ---------------------------------------------------------------- modules

struct ChannelPlan {
    // Where a voice goes in a module. The channel counts from 0 and must be below the module's
    // channel count, which sizes the patterns.
    Voice voice;
    int channel;
    int sample;                     // 1-based
};

// Lays the events out in patterns of 64 rows, played once each in order. The number of patterns is
// rounded up: 36 bars make 9, and 5 would make 2. Step 100 falls in pattern 1, row 36.
Module toModule(const Score& score, const std::vector<ChannelPlan>& plan, Module m, double gain)
{
    const int patterns = (score.bars + barsPerPattern - 1) / barsPerPattern;
    m.patterns.clear();
    for (int p = 0; p < patterns; ++p)
        m.patterns.push_back(emptyPattern(stepsPerBar * barsPerPattern, m.channels));
    for (const ChannelPlan& c : plan) {
        for (const Event& e : score.voices[c.voice]) {
            const int pattern = e.step / (stepsPerBar * barsPerPattern);
            const int row = e.step % (stepsPerBar * barsPerPattern);
            Cell& cell = m.patterns[static_cast<size_t>(pattern)].cells[static_cast<size_t>(row)]
                                                                       [static_cast<size_t>(c.channel)];
            // A negative note marks a free cell. Voices that share a channel are placed in plan
            // order, so the one listed first wins the row.
            if (cell.note >= 0)
                continue;               // the drum channel keeps the first of two hits
            cell.note = e.midi;
            cell.sample = c.sample;
            // The volume column replaces the sample's own volume, so it carries both.
            const int sampleVolume = m.samples.at(static_cast<size_t>(c.sample - 1)).volume;
            // The soft piano, at volume 22, velocity 0.8 and gain 1.65, comes to 29.04 and is
            // stored as 29. Larger results are capped at 64.
            cell.volume = std::min(64, static_cast<int>(std::lround(sampleVolume * e.velocity * gain)));
        }
    }
    m.order.clear();
    for (int p = 0; p < patterns; ++p)
        m.order.push_back(p);
    return m;
}

TrackerSample makeSample(std::string name, Signal data, double rate, double pitch, int volume, int loopStart = 0,
    int loopLength = 0, int panning = 128)
{
    TrackerSample s;
    s.name = std::move(name);
    s.data = std::move(data);
    s.rate = rate;
    s.pitch = pitch;
    s.volume = volume;
    s.loopStart = loopStart;
    s.loopLength = loopLength;
    s.panning = panning;
    return s;
}

// The reverse of hz() for a wave of the given period: 42 samples at 22050 Hz are 525 Hz, or 72.06.
// The fraction is kept because a whole number of samples seldom hits a note exactly.
double pitchOfPeriod(double rate, int period) { return 69.0 + 12.0 * std::log2(rate / period / 440.0); }

} // namespace

Module meadowSong()
{
    const std::vector<Bar> intro {
        { "F", "" },
        { "C", "" },
        { "Dm", "" },
        { "Bb", "" },
    };
    const std::vector<Bar> a {
        { "F", "A4 - - - C5 - - - F5 - - - E5 - C5 -" },
        { "C", "D5 - - - C5 - - - G4 - - - - - - -" },
        { "Dm", "A4 - - - D5 - - - F5 - - - E5 - D5 -" },
        { "Bb", "D5 - - - C5 - Bb4 - C5 - - - - - - -" },
        { "F", "A4 - - - C5 - - - F5 - - - G5 - A5 -" },
        { "C", "G5 - - - E5 - - - C5 - - - D5 - E5 -" },
        { "Bb", "F5 - - - D5 - - - Bb4 - - - D5 - C5 -" },
        { "C", "C5 - - - - - - - E5 - - - G5 - - -" },
    };
    const std::vector<Bar> a2 {
        { "F", "A4 - - - C5 - - - F5 - - - E5 - C5 -" },
        { "C", "D5 - - - E5 - D5 - C5 - - - G4 - - -" },
        { "Dm", "A4 - - - D5 - - - F5 - - - A5 - G5 -" },
        { "Bb", "F5 - - - D5 - Bb4 - C5 - - - - - - -" },
        { "F", "A4 - C5 - F5 - - - A5 - G5 - F5 - G5 -" },
        { "C", "E5 - - - G5 - - - C6 - - - Bb5 - G5 -" },
        { "Bb", "F5 - - - D5 - - - Bb4 - - - C5 - D5 -" },
        { "F", "C5 - - - - - - - F5 - - - - - - -" },
    };
    const std::vector<Bar> b {
        { "Dm", "F5 - - - E5 - D5 - A4 - - - D5 - - -" },
        { "Bb", "D5 - - - C5 - Bb4 - F4 - - - - - - -" },
        { "F", "A4 - C5 - F5 - - - E5 - F5 - G5 - - -" },
        { "C", "E5 - - - C5 - - - G4 - - - - - - -" },
        { "Dm", "F5 - - - E5 - D5 - A4 - - - D5 - E5 -" },
        { "Bb", "F5 - - - G5 - F5 - D5 - - - - - - -" },
        { "Gm", "Bb4 - - - D5 - G5 - F5 - - - E5 - D5 -" },
        { "C", "E5 - - - - - - - G5 - - - - - - -" },
    };
    Figures figures;
    figures.bass = "R-----R-5---8-5-";
    figures.arp = "0.1.2.3.2.1.0.1.";
    figures.drums = "x.h.S.h.x.hKS.hh";
    figures.arpOctave = 12;
    figures.bassOctave = -12;
    figures.arpVelocity = 0.42f;
    const Score score = compose({ intro, a, a2, b, a }, figures, intro.size(), 0.8f);

    constexpr double rate = 16726;
    Module m;
    m.title = "Brixfall: Meadow";
    m.channels = 4;
    // In the usual tracker timing a tick lasts 2.5 / tempo seconds, so a row takes 6 * 2.5 / 110 =
    // 0.136 s, and four rows make one beat at 110 a minute.
    m.speed = 6;
    m.tempo = 110;
    // The order here fixes the sample numbers 1 to 6 used by the plan below, so moving or
    // inserting a sample means renumbering the plan.
    m.samples = {
        makeSample("soft piano", electricPiano(rate, hz(78), 1.6), rate, 78, 22),
        makeSample("marimba", marimba(rate, rate / 32, 0.9), rate, pitchOfPeriod(rate, 32), 17),
        makeSample("bass", pluckBass(rate, rate / 128, 1.2), rate, pitchOfPeriod(rate, 128), 27),
        makeSample("kick", kick(rate), rate, 60, 24),
        makeSample("brush", snare(rate), rate, 60, 13),
        makeSample("hat", hat(rate), rate, 60, 10),
    };
    // The drums share channel 3. On an 'x' the kick, listed first, takes the cell and the hat of
    // that row is dropped.
    m = toModule(score, { { Melody, 0, 1 }, { Arp, 1, 2 }, { Bass, 2, 3 }, { Kick, 3, 4 }, { Snare, 3, 5 }, { Hat, 3, 6 } },
        m, 1.65);
    m.restart = 1;                  // the intro plays once
    return m;
}

Module harbourSong()
{
    const std::vector<Bar> intro {
        { "Dm", "" },
        { "Bb", "" },
        { "F", "" },
        { "A", "" },
    };
    const std::vector<Bar> a {
        { "Dm", "D5 - - - - - F5 - A5 - - - G5 - F5 -" },
        { "Bb", "F5 - - - D5 - - - Bb4 - - - - - - -" },
        { "F", "C5 - - - F5 - - - A5 - - - C6 - A5 -" },
        { "C", "G5 - - - - - E5 - C5 - - - - - - -" },
        { "Dm", "D5 - - - F5 - - - A5 - - - D6 - C6 -" },
        { "Bb", "Bb5 - - - A5 - - - F5 - - - D5 - - -" },
        { "Gm", "G5 - - - Bb5 - - - A5 - G5 - F5 - G5 -" },
        { "A", "E5 - - - - - - - C#5 - - - - - - -" },
    };
    const std::vector<Bar> b {
        { "Bb", "D5 - - - F5 - - - Bb5 - - - A5 - - -" },
        { "C", "G5 - - - E5 - - - C5 - - - E5 - - -" },
        { "Am", "A5 - - - - - G5 - E5 - - - C5 - - -" },
        { "Dm", "D5 - - - F5 - - - A5 - - - - - - -" },
        { "Gm", "Bb5 - - - A5 - G5 - D5 - - - G5 - - -" },
        { "C", "E5 - - - G5 - - - C6 - - - Bb5 - - -" },
        { "F", "A5 - - - G5 - F5 - C5 - - - F5 - - -" },
        { "A", "E5 - - - C#5 - - - A4 - - - - - - -" },
    };
    Figures figures;
    figures.bass = "R-------5---R-8-";
    figures.arp = "0.2.1.2.3.2.1.2.";
    figures.drums = "K.h.S.hhK.K.S.h.";
    figures.arpOctave = 12;
    figures.bassOctave = -12;
    figures.pads = true;
    figures.arpVelocity = 0.4f;
    const Score score = compose({ intro, a, b, a }, figures, intro.size(), 0.75f);

    constexpr double rate = 22050;
    constexpr int flutePeriod = 42;             // about 525 Hz
    constexpr int padPeriod = 84;               // about 262 Hz
    // 60 attack cycles, then 40 that loop. The flute's loop start and length below repeat these
    // counts times the period, 2520 and 1680 samples, and must change with them.
    const Signal fluteData = flute(rate, flutePeriod, 60, 40);
    const Signal padData = pad(rate, padPeriod, 260);
    Module m;
    m.title = "Brixfall: Harbour";
    m.channels = 7;
    m.speed = 6;
    m.tempo = 96;
    m.samples = {
        makeSample("flute", fluteData, rate, pitchOfPeriod(rate, flutePeriod), 19, flutePeriod * 60,
            flutePeriod * 40, 128),
        makeSample("marimba", marimba(rate, rate / 42, 0.9), rate, pitchOfPeriod(rate, 42), 17, 0, 0, 80),
        makeSample("pad", padData, rate, pitchOfPeriod(rate, padPeriod), 10, 0, static_cast<int>(padData.size()), 170),
        makeSample("bass", pluckBass(rate, rate / 168, 1.4), rate, pitchOfPeriod(rate, 168), 26, 0, 0, 128),
        makeSample("kick", kick(rate), rate, 60, 22, 0, 0, 128),
        makeSample("rim", snare(rate), rate, 60, 11, 0, 0, 150),
        makeSample("shaker", hat(rate), rate, 60, 9, 0, 0, 190),
    };
    // The two pad voices play the same sample on separate channels, as a cell holds one note. The
    // hat has a channel to itself, so the other drums cannot displace it.
    m = toModule(score, { { Melody, 0, 1 }, { Arp, 1, 2 }, { PadLow, 2, 3 }, { PadHigh, 3, 3 }, { Bass, 4, 4 }, { Kick, 5, 5 }, { Snare, 5, 6 }, { Hat, 6, 7 } },
        m, 1.9);
    m.restart = 1;
    return m;
}

Signal bonusTune(double rate)
{
    const std::vector<Bar> a {
        { "C", "E5 - G5 - C6 - G5 - E5 - G5 - C6 - D6 -" },
        { "G", "D6 - B5 - G5 - B5 - D6 - - - B5 - - -" },
        { "Am", "C6 - A5 - E5 - A5 - C6 - B5 - A5 - G5 -" },
        { "F", "A5 - - - F5 - - - A5 - C6 - - - - -" },
        { "C", "E5 - G5 - C6 - G5 - E5 - G5 - C6 - E6 -" },
        { "G", "D6 - - - B5 - - - G5 - A5 - B5 - - -" },
        { "F", "C6 - A5 - F5 - A5 - C6 - D6 - C6 - A5 -" },
        { "G", "B5 - - - D6 - - - G5 - - - - - - -" },
    };
    const std::vector<Bar> a2 {
        { "C", "G5 - E5 - G5 - C6 - - - B5 - C6 - D6 -" },
        { "G", "D6 - B5 - G5 - D6 - - - C6 - B5 - - -" },
        { "Am", "A5 - C6 - E6 - C6 - A5 - B5 - C6 - - -" },
        { "F", "C6 - - - A5 - - - F5 - G5 - A5 - - -" },
        { "C", "E6 - D6 - C6 - G5 - E5 - G5 - C6 - - -" },
        { "G", "D6 - - - G5 - - - B5 - C6 - D6 - - -" },
        { "F", "C6 - A5 - F5 - A5 - D6 - C6 - A5 - F5 -" },
        { "G", "G5 - - - B5 - - - D6 - - - B5 - - -" },
    };
    Figures figures;
    figures.bass = "R-8-R-8-R-8-5-8-";
    figures.arp = "0123012301230123";
    figures.drums = "x.h.S.h.x.h.S.hh";
    figures.arpOctave = 12;
    figures.bassOctave = -12;
    figures.arpVelocity = 0.28f;
    const Score score = compose({ a, a2 }, figures, 0, 0.75f);

    const double step = 60.0 / 150.0 / 4.0;     // 150 beats a minute
    // A sixteenth lasts 0.1 s, so 16 bars make a loop of 25.6 s.
    const size_t loop = static_cast<size_t>(samplesFor(step * stepsPerBar * score.bars, rate));
    // Two more seconds catch what still rings at the loop's end. The longest tail comes from an
    // arpeggio note on the last step: it starts at 25.5 s and lasts 0.5 s, ending 0.4 s past the
    // loop.
    Signal left(loop + static_cast<size_t>(rate * 2), 0.0f);
    Signal right(left.size(), 0.0f);

    struct VoiceSound {
        float gain;
        float pan;                  // -1 left .. 1 right
    };
    // Listed in the order of Voice. The pads are zero because this tune leaves Figures::pads off.
    const VoiceSound voices[VoiceCount] = {
        { 0.42f, 0.0f },
        { 0.3f, 0.0f },
        { 0, 0 },
        { 0, 0 },
        { 0.5f, 0.0f },
        { 0.55f, 0.0f },
        { 0.3f, 0.15f },
        { 0.14f, 0.45f },
    };
    // Notes recur often, so a sound is rendered once per voice, pitch and length. Velocity is not
    // part of the key, as it is applied while mixing. Adding to a std::map leaves references to
    // its entries valid, so sound() can return one.
    std::map<std::pair<int, int>, Signal> cache;
    auto sound = [&](int voice, const Event& e) -> const Signal& {
        // Pitch 60 with length 2 gives 3842. Lengths stay below 64, so they cannot run into the
        // keys of the next pitch.
        const int key = e.midi * 64 + std::min(e.length, 63);
        auto found = cache.find({ voice, key });
        if (found != cache.end())
            return found->second;
        const double seconds = step * e.length + 0.25;
        Signal s;
        switch (voice) {
        case Melody: {
            // A plucked square lead, brighter than the level tunes.
            const double f = hz(e.midi);
            s = tone(rate, seconds, Wave::Square, [f](double t) { return f * (1 + 0.003 * std::sin(2 * pi * 5.5 * t)); }, [&](double t) { return adsr(t, 0.005, 0.12, 0.55, 0.12, step * e.length); });
            Biquad lp = Biquad::lowPass(rate, 2600, 0.8);
            for (float& v : s)
                v = lp.process(v);
            // Added after the low-pass, so the piano's upper partials are not dulled with the
            // square's.
            addInto(s, electricPiano(rate, f, seconds), 0, 0.5f);
            break;
        }
        case Arp:
            s = marimba(rate, hz(e.midi), 0.5);
            break;
        case Bass:
            s = pluckBass(rate, hz(e.midi), seconds);
            break;
        case Kick:
            s = kick(rate);
            break;
        case Snare:
            s = snare(rate);
            break;
        default:
            s = hat(rate);
            break;
        }
        return cache.emplace(std::make_pair(voice, key), std::move(s)).first->second;
    };
    for (int v = 0; v < VoiceCount; ++v) {
        for (const Event& e : score.voices[v]) {
            const Signal& s = sound(v, e);
            float pan = voices[v].pan;
            if (v == Arp)
                pan = (e.step % 2 == 0) ? -0.35f : 0.35f;
            // The square roots keep the power equal wherever the sound is placed, since the
            // squares of both factors add up to 1. A pan of -0.35 gives 0.82 left and 0.57 right.
            const float gl = voices[v].gain * std::sqrt((1 - pan) / 2) * e.velocity;
            const float gr = voices[v].gain * std::sqrt((1 + pan) / 2) * e.velocity;
            const int at = samplesFor(step * e.step, rate);
            addInto(left, s, at, gl);
            addInto(right, s, at, gr);
        }
    }
    // What rings on past the loop's end is folded back onto its start.
    for (size_t i = loop; i < left.size(); ++i) {
        // A sample k places past the end lands at place k, where it would sound as the loop comes
        // round.
        left[i - loop] += left[i];
        right[i - loop] += right[i];
    }
    left.resize(loop);
    right.resize(loop);
    Signal stereo(loop * 2);
    for (size_t i = 0; i < loop; ++i) {
        stereo[2 * i] = left[i];
        stereo[2 * i + 1] = right[i];
    }
    // Follows the folding, which can raise the peak, and takes both channels in one call so that
    // their balance stays.
    normalisePeak(stereo, -12);
    return stereo;
}

} // namespace brix::assets

// SPDX-License-Identifier: MIT
#include "Tracker.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace brix::assets {

namespace {

// Turns a Module of patterns, order and samples into the bytes of a MOD or an XM file. Both
// writers append front to back through Bytes, so a length must be known before the data it
// describes: writeMod converts all samples first, and writeXm packs each pattern into a Bytes of
// its own. A MOD note stands for a fixed rate, so writeMod resamples the data and shifts the notes
// to suit; an XM sample carries its own tuning, so writeXm keeps the data's rate and writes a
// relative note and finetune instead. Input that fails a check throws std::invalid_argument, and
// no partial file is returned.
class Bytes {
public:
    // Keeps only the low eight bits, which the wider writers rely on when they pass shifted values
    // without masking them.
    void u8(int v) { m_bytes.push_back(static_cast<uint8_t>(v)); }
    void u16be(int v)
    {
        u8(v >> 8);
        u8(v);
    }
    void u16le(int v)
    {
        u8(v);
        u8(v >> 8);
    }
    void u32le(uint32_t v)
    {
        for (int i = 0; i < 4; ++i) u8(static_cast<int>(v >> (8 * i)));
    }
    // Writes a field of exactly width bytes: longer text is cut, shorter text is filled with pad,
    // and no terminator is added when the text fills the field.
    void text(const std::string& s, size_t width, char pad = 0)
    {
        for (size_t i = 0; i < width; ++i)
            u8(i < s.size() ? s[i] : pad);
    }
    void zeros(size_t n) { m_bytes.insert(m_bytes.end(), n, 0); }
    size_t size() const { return m_bytes.size(); }
    void patchU32le(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    }
    std::vector<uint8_t> take() { return std::move(m_bytes); }
private:
    std::vector<uint8_t> m_bytes;
};

// Resamples linearly; the MOD writer needs every sample at one rate.
Signal resampled(const Signal& in, double from, double to)
{
    if (from == to)
        return in;
    // The length follows the ratio of the rates: 100 samples taken from 8363 to 16726 become 200.
    // Empty input gives n = 0, so the loop never reaches in.size() - 1.
    const size_t n = static_cast<size_t>(std::floor(static_cast<double>(in.size()) * to / from));
    Signal out(n);
    for (size_t i = 0; i < n; ++i) {
        const double pos = static_cast<double>(i) * from / to;
        const size_t a = static_cast<size_t>(pos);
        const double frac = pos - static_cast<double>(a);
        // Past the end the last sample is held. With 100 samples doubled to 200, output 199 sits
        // at 99.5 and would need sample 100, so it reads sample 99 twice.
        const float x0 = in[std::min(a, in.size() - 1)];
        const float x1 = in[std::min(a + 1, in.size() - 1)];
        out[i] = static_cast<float>(x0 + (x1 - x0) * frac);
    }
    return out;
}

// Full scale is symmetric: with a limit of 127 the result runs from -127 to 127, and louder input
// is clipped instead of wrapping round.
int clampSample(double v, int limit) { return static_cast<int>(std::lround(std::clamp(v, -1.0, 1.0) * limit)); }

// ProTracker periods, C-1 to B-3, finetune 0.
constexpr int modPeriods[36] = {
    856,
    808,
    762,
    720,
    678,
    640,
    604,
    570,
    538,
    508,
    480,
    453,
    428,
    404,
    381,
    360,
    339,
    320,
    302,
    285,
    269,
    254,
    240,
    226,
    214,
    202,
    190,
    180,
    170,
    160,
    151,
    143,
    135,
    127,
    120,
    113,
};

// The rate at which a MOD sample's C-2 plays.
constexpr double modC2Rate = 8363;

} // namespace

TrackerPattern emptyPattern(int rows, int channels)
{
    TrackerPattern p;
    p.rows = rows;
    p.cells.assign(static_cast<size_t>(rows), std::vector<Cell>(static_cast<size_t>(channels)));
    return p;
}

// Samples are converted before anything is written, since the headers need their final lengths and
// the pattern cells need the pitch each one ends up with. The file then follows in fixed order:
// title, 31 sample headers, order table, patterns, sample data.
std::vector<uint8_t> writeMod(const Module& m)
{
    if (m.channels != 4)
        throw std::invalid_argument("a MOD of this kind has four channels");
    if (m.samples.size() > 31)
        throw std::invalid_argument("a MOD holds at most 31 samples");
    if (m.order.empty() || m.order.size() > 128)
        throw std::invalid_argument("a MOD order has 1 to 128 entries");

    // Each sample is brought to twice the C-2 rate, so that C-2 of the
    // format plays it an octave below its pitch; the notes are shifted to match.
    std::vector<std::vector<int8_t>> data;
    std::vector<int> c2Midi;
    std::vector<double> ratios;
    for (const TrackerSample& s : m.samples) {
        // A fractional pitch is folded into the rate, as if the data had been made at the whole note.
        const double midi = std::round(s.pitch);
        // For a pitch of 60.5 the whole note is 61, and the rate is raised by half a semitone:
        // played that much faster, the same data sounds at 61.
        const double effectiveRate = s.rate * std::pow(2.0, (midi - s.pitch) / 12.0);
        const Signal at = resampled(s.data, effectiveRate, 2 * modC2Rate);
        // The header stores lengths as 16-bit counts of two-byte words, hence the limit of 2 *
        // 65535 bytes.
        if (at.size() > 2 * 65535)
            throw std::invalid_argument("sample " + s.name + " is too long for a MOD");
        // An odd length gets one zero byte more, as a length in words cannot express it: 13
        // samples take 14 bytes.
        std::vector<int8_t> bytes(at.size() + (at.size() & 1));
        for (size_t i = 0; i < at.size(); ++i)
            bytes[i] = static_cast<int8_t>(clampSample(at[i], 127));
        data.push_back(std::move(bytes));
        c2Midi.push_back(static_cast<int>(midi) - 12);
        // Output frames per input frame, needed below to move the loop points along with the
        // resampled data.
        ratios.push_back(2 * modC2Rate / effectiveRate);
    }

    Bytes out;
    out.text(m.title, 20);
    for (size_t i = 0; i < 31; ++i) {
        // The format has 31 header slots whether used or not; leaving one out would shift all that
        // follows. A loop length of one word means no loop.
        if (i >= m.samples.size()) {
            out.zeros(22);
            out.u16be(0);
            out.u8(0);
            out.u8(0);
            out.u16be(0);
            out.u16be(1);
            continue;
        }
        const TrackerSample& s = m.samples[i];
        const double ratio = ratios[i];
        out.text(s.name, 22);
        out.u16be(static_cast<int>(data[i].size() / 2));
        out.u8(0);
        out.u8(std::clamp(s.volume, 0, 64));
        if (s.loopLength > 0) {
            // Loop points are counted in words of the resampled data: a start at frame 1000 with a
            // ratio of 2 becomes frame 2000, which is word 1000.
            const int start = static_cast<int>(std::lround(s.loopStart * ratio)) / 2;
            int length = static_cast<int>(std::lround(s.loopLength * ratio)) / 2;
            // Rounding may carry the loop past the end of the data, so it is cut to what remains
            // after start.
            length = std::min(length, static_cast<int>(data[i].size() / 2) - start);
            out.u16be(start);
            out.u16be(std::max(length, 1));
        } else {
            out.u16be(0);
            out.u16be(1);
        }
    }
    out.u8(static_cast<int>(m.order.size()));
    out.u8(std::clamp(m.restart, 0, 127));
    int highest = 0;
    // The format stores no pattern count; a reader infers it from the highest number in these 128
    // bytes. So patterns 0 to highest must all be written, even those the order skips, while later
    // ones are left out.
    for (size_t i = 0; i < 128; ++i) {
        const int p = i < m.order.size() ? m.order[i] : 0;
        highest = std::max(highest, p);
        out.u8(p);
    }
    out.text("M.K.", 4);
    for (int p = 0; p <= highest; ++p) {
        const TrackerPattern& pattern = m.patterns.at(static_cast<size_t>(p));
        if (pattern.rows != 64)
            throw std::invalid_argument("MOD patterns have 64 rows");
        for (int row = 0; row < 64; ++row) {
            for (int ch = 0; ch < 4; ++ch) {
                const Cell& c = pattern.cells[static_cast<size_t>(row)][static_cast<size_t>(ch)];
                int period = 0;
                if (c.note >= 0) {
                    const int sampleIndex = c.sample > 0 ? c.sample - 1 : -1;
                    if (sampleIndex < 0)
                        throw std::invalid_argument("a MOD note needs its sample");
                    // Index 12 is C-2, period 428. A sample pitched at 60 has c2Midi 48, so note
                    // 48 gives index 12 and note 60 gives 24, period 214. Its playable notes are
                    // therefore 36 to 71.
                    const int index = c.note - c2Midi[static_cast<size_t>(sampleIndex)] + 12;
                    if (index < 0 || index >= 36)
                        throw std::invalid_argument("note " + std::to_string(c.note) + " is outside the MOD range of "
                            + m.samples[static_cast<size_t>(sampleIndex)].name);
                    period = modPeriods[index];
                }
                int effect = c.effect;
                int parameter = c.parameter;
                // A MOD cell has no volume column, so the volume is sent as effect C, set volume.
                // It needs the cell's only effect slot: a cell that already has an effect keeps
                // that, and its volume is not written.
                if (c.volume >= 0 && effect == 0 && parameter == 0) {
                    effect = 0xC;
                    parameter = std::clamp(c.volume, 0, 64);
                }
                // The sample number is split over two bytes around the 12-bit period. Sample 18
                // (0x12), period 428 (0x1AC) and volume 64 pack as 11 AC 2C 40.
                out.u8((c.sample & 0xF0) | ((period >> 8) & 0x0F));
                out.u8(period & 0xFF);
                out.u8(((c.sample & 0x0F) << 4) | (effect & 0x0F));
                out.u8(parameter & 0xFF);
            }
        }
    }
    // The data has no markers of its own; a player finds each sample by adding up the header
    // lengths, so the order must match the headers.
    for (const auto& bytes : data) {
        for (int8_t b : bytes)
            out.u8(static_cast<uint8_t>(b));
    }
    return out.take();
}

std::vector<uint8_t> writeXm(const Module& m)
{
    if (m.channels < 1 || m.channels > 32)
        throw std::invalid_argument("an XM has 1 to 32 channels");
    if (m.order.empty() || m.order.size() > 256)
        throw std::invalid_argument("an XM order has 1 to 256 entries");

    Bytes out;
    out.text("Extended Module: ", 17);
    out.text(m.title, 20, ' ');
    out.u8(0x1A);
    out.text("Brixfall assets", 20, ' ');
    out.u16le(0x0104);
    // The count includes this field: 4 bytes, eight 16-bit values and the 256-byte order table
    // make 276.
    out.u32le(276);                                         // header size, from this field on
    out.u16le(static_cast<int>(m.order.size()));
    out.u16le(m.restart);
    out.u16le(m.channels);
    out.u16le(static_cast<int>(m.patterns.size()));
    out.u16le(static_cast<int>(m.samples.size()));          // one instrument per sample
    out.u16le(1);                                           // linear frequency table
    out.u16le(m.speed);
    out.u16le(m.tempo);
    for (size_t i = 0; i < 256; ++i)
        out.u8(i < m.order.size() ? m.order[i] : 0);

    for (const TrackerPattern& pattern : m.patterns) {
        // The pattern header holds the packed size, which is known only once the cells are packed.
        Bytes cells;
        for (int row = 0; row < pattern.rows; ++row) {
            for (int ch = 0; ch < m.channels; ++ch) {
                const Cell& c = pattern.cells[static_cast<size_t>(row)][static_cast<size_t>(ch)];
                int note = 0;
                if (c.note >= 0) {
                    // The valid range of 1 to 96 corresponds to MIDI 12 to 107; 0 is left to mean
                    // no note.
                    note = c.note - 11;                     // XM note 49 is C-4, MIDI 60
                    if (note < 1 || note > 96)
                        throw std::invalid_argument("note " + std::to_string(c.note) + " is outside the XM range");
                }
                // Volumes 0 to 64 occupy 0x10 to 0x50 in the volume column, so a volume of 0 stays
                // distinct from an empty column.
                const int volume = c.volume >= 0 ? 0x10 + std::clamp(c.volume, 0, 64) : 0;
                // Packed form: a flag byte says which of the five fields follow.
                int flags = 0x80;
                // Fields must follow in the order of their flag bits. Note 60 with sample 2 and
                // nothing else packs as 0x83, 49, 2; an empty cell is the single byte 0x80.
                if (note) flags |= 1;
                if (c.sample) flags |= 2;
                if (volume) flags |= 4;
                if (c.effect) flags |= 8;
                if (c.parameter) flags |= 16;
                cells.u8(flags);
                if (note) cells.u8(note);
                if (c.sample) cells.u8(c.sample);
                if (volume) cells.u8(volume);
                if (c.effect) cells.u8(c.effect);
                if (c.parameter) cells.u8(c.parameter);
            }
        }
        const std::vector<uint8_t> packed = cells.take();
        out.u32le(9);
        out.u8(0);
        out.u16le(pattern.rows);
        out.u16le(static_cast<int>(packed.size()));
        for (uint8_t b : packed)
            out.u8(b);
    }

    // Each sample becomes an instrument with its header, one sample header and the data right
    // behind. Their order sets the numbers the cells refer to, the first being 1.
    for (const TrackerSample& s : m.samples) {
        // Instrument header: 263 bytes with the sample map and envelopes.
        out.u32le(263);
        out.text(s.name, 22);
        out.u8(0);
        out.u16le(1);
        out.u32le(40);                                      // sample header size
        out.zeros(96);                                      // every note plays sample 0
        out.zeros(48);                                      // volume envelope points
        out.zeros(48);                                      // panning envelope points
        out.u8(0);                                          // volume points
        out.u8(0);                                          // panning points
        out.zeros(6);                                       // sustain and loop points
        out.u8(0);                                          // volume envelope off
        out.u8(0);                                          // panning envelope off
        out.zeros(4);                                       // vibrato
        out.u16le(0x400);                                   // fade-out after a key-off
        out.zeros(22);                                      // reserved up to 263 bytes

        const size_t frames = s.data.size();
        int loopType = s.loopLength > 0 ? 1 : 0;
        // Tuning: relative note and finetune make XM note (midi - 11) play at the sample's pitch.
        const double semitones = 12.0 * std::log2(s.rate / 8363.0) + 60.0 - s.pitch;
        // At 22050 Hz and pitch 60 the shift is about 16.78 semitones: relative note 16, and 0.78
        // * 128 rounds to finetune 100. Rounding down keeps finetune from being negative.
        int relative = static_cast<int>(std::floor(semitones));
        int finetune = static_cast<int>(std::lround((semitones - relative) * 128.0));
        // A fraction just below a whole semitone rounds to 128, which a signed byte cannot hold;
        // it becomes finetune 0 on the next relative note.
        if (finetune > 127) {
            finetune -= 128;
            ++relative;
        }
        // Length and loop points are in bytes here, two for each 16-bit frame.
        out.u32le(static_cast<uint32_t>(frames * 2));
        out.u32le(static_cast<uint32_t>(s.loopStart * 2));
        out.u32le(static_cast<uint32_t>(s.loopLength * 2));
        out.u8(std::clamp(s.volume, 0, 64));
        out.u8(static_cast<uint8_t>(static_cast<int8_t>(finetune)));
        out.u8(loopType | 0x10);                            // 16-bit samples
        out.u8(std::clamp(s.panning, 0, 255));
        out.u8(static_cast<uint8_t>(static_cast<int8_t>(relative)));
        out.u8(0);
        out.text(s.name, 22);
        // Sample data as deltas of 16-bit values.
        int previous = 0;
        for (float v : s.data) {
            const int value = clampSample(v, 32767);
            // A step may exceed 16 bits and wraps, which the reader's 16-bit sum undoes: from
            // -30000 to 30000 is 60000, stored as -5536, and -30000 - 5536 wraps back to 30000.
            out.u16le(static_cast<int16_t>(value - previous));
            previous = value;
        }
    }
    return out.take();
}

} // namespace brix::assets

// SPDX-License-Identifier: MIT
#pragma once

// Sounds made in the tests: PCM generators, a WAV writer, a tiny 4-channel
// MOD, and the measurements used to check what the mixer produced.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace audiotest {

// Waits (within reason) for something the audio thread brings about.
template <class Condition>
bool eventually(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

inline std::vector<int16_t> constant(int frames, int channels, int16_t value)
{
    return std::vector<int16_t>(static_cast<size_t>(frames) * channels, value);
}

// Stereo frames whose left and right hold different constants.
inline std::vector<int16_t> stereoConstant(int frames, int16_t left, int16_t right)
{
    std::vector<int16_t> out;
    for (int i = 0; i < frames; ++i) {
        out.push_back(left);
        out.push_back(right);
    }
    return out;
}

// Mono frames 1, 2, 3, ...: a frame's value tells its position.
inline std::vector<int16_t> ramp(int frames)
{
    std::vector<int16_t> out;
    for (int i = 0; i < frames; ++i)
        out.push_back(static_cast<int16_t>(i + 1));
    return out;
}

inline std::vector<int16_t> sine(int frames, int channels, int rate, double hz, double amplitude)
{
    std::vector<int16_t> out;
    for (int i = 0; i < frames; ++i) {
        const auto v = static_cast<int16_t>(std::lrint(amplitude * std::sin(2 * M_PI * hz * i / rate)));
        for (int c = 0; c < channels; ++c)
            out.push_back(v);
    }
    return out;
}

inline void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A canonical 16-bit PCM WAV file, written by hand.
inline std::vector<uint8_t> wav(const std::vector<int16_t>& samples, int channels, int rate)
{
    std::vector<uint8_t> out;
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    for (char c : std::string("RIFF"))
        out.push_back(static_cast<uint8_t>(c));
    put32(out, 36 + dataBytes);
    for (char c : std::string("WAVEfmt "))
        out.push_back(static_cast<uint8_t>(c));
    put32(out, 16);
    put16(out, 1);
    put16(out, static_cast<uint32_t>(channels));
    put32(out, static_cast<uint32_t>(rate));
    put32(out, static_cast<uint32_t>(rate * channels * 2));
    put16(out, static_cast<uint32_t>(channels * 2));
    put16(out, 16);
    for (char c : std::string("data"))
        out.push_back(static_cast<uint8_t>(c));
    put32(out, dataBytes);
    for (int16_t s : samples)
        put16(out, static_cast<uint16_t>(s));
    return out;
}

// A ProTracker "M.K." module: one looping square-wave sample and one
// pattern with notes on the first channel. With `breakAfterRows` > 0 a
// pattern break ends the song after that many rows (at 120 ms a row).
inline std::vector<uint8_t> mod(int breakAfterRows = 0)
{
    std::vector<uint8_t> out(1084, 0);
    const std::string title = "brix test";
    std::copy(title.begin(), title.end(), out.begin());
    // Sample 1: 32 bytes, volume 64, looping over all of it.
    uint8_t* header = &out[20];
    header[22] = 0;
    header[23] = 16; // length in words
    header[25] = 64; // volume
    header[26] = 0;
    header[27] = 0;  // loop start
    header[28] = 0;
    header[29] = 16; // loop length in words
    for (int s = 1; s < 31; ++s)
        out[20 + 30 * s + 29] = 1; // empty samples: loop length 1
    out[950] = 1;   // one order
    out[951] = 127;
    out[952] = 0;   // order 0 plays pattern 0
    out[1080] = 'M';
    out[1081] = '.';
    out[1082] = 'K';
    out[1083] = '.';
    std::vector<uint8_t> pattern(64 * 4 * 4, 0);
    const int periods[] = { 428, 339, 285, 214 };
    for (int row = 0; row < 64; row += 2) {
        uint8_t* cell = &pattern[static_cast<size_t>(row) * 16];
        const int period = periods[(row / 2) % 4];
        cell[0] = static_cast<uint8_t>((period >> 8) & 0x0F); // sample 1: high nibble 0
        cell[1] = static_cast<uint8_t>(period & 0xFF);
        cell[2] = 0x10; // sample 1, no effect
    }
    if (breakAfterRows > 0) {
        uint8_t* cell = &pattern[static_cast<size_t>(breakAfterRows - 1) * 16 + 4]; // second channel
        cell[2] = 0x0D;                                                             // pattern break
    }
    out.insert(out.end(), pattern.begin(), pattern.end());
    for (int i = 0; i < 32; ++i)
        out.push_back(static_cast<uint8_t>(i < 16 ? 100 : -100));
    return out;
}

// Root mean square of one channel of interleaved frames.
inline double rms(const std::vector<int16_t>& frames, int channels, int channel, size_t first = 0, size_t count = SIZE_MAX)
{
    const size_t total = frames.size() / channels;
    const size_t end = count == SIZE_MAX ? total : std::min(total, first + count);
    double sum = 0;
    size_t n = 0;
    for (size_t i = first; i < end; ++i, ++n)
        sum += static_cast<double>(frames[i * channels + channel]) * frames[i * channels + channel];
    return n ? std::sqrt(sum / n) : 0.0;
}

// Amplitude of the component at `hz` in one channel (a single DFT bin).
inline double amplitudeAt(const std::vector<int16_t>& frames, int channels, int channel, int rate, double hz)
{
    const size_t n = frames.size() / channels;
    double re = 0, im = 0;
    for (size_t i = 0; i < n; ++i) {
        const double a = 2 * M_PI * hz * static_cast<double>(i) / rate;
        re += frames[i * channels + channel] * std::cos(a);
        im += frames[i * channels + channel] * std::sin(a);
    }
    return 2 * std::sqrt(re * re + im * im) / static_cast<double>(n);
}

// A folder under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "brix-audio-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream(file(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file(name);
    }

private:
    std::string path_;
};

} // namespace audiotest

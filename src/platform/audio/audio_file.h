// SPDX-License-Identifier: MIT
#pragma once

// Sound files through libsndfile: WAV, Ogg Vorbis, FLAC, MP3 and whatever else
// the installed library reads, from a path or from bytes in memory. Damaged or
// unknown data never crashes; opening or decoding fails and says so.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// An open sound, read a piece at a time.
class SoundDecoder {
public:
    static constexpr int maxReadFrames = 1024;

    // Null when the file is missing or not a sound the library reads.
    static std::unique_ptr<SoundDecoder> openFile(const std::string& path);
    // Reads the caller's bytes in place: they must outlive the decoder.
    static std::unique_ptr<SoundDecoder> openMemory(const void* bytes, size_t length);
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    int rate() const { return rate_; }
    int channels() const { return channels_; }          // 1 or 2; a file with more keeps its first two
    // Interleaved frames, full scale +-1.0, at most maxReadFrames. 0 at the
    // end of the sound or on a read error. Never allocates.
    int read(float* frames, int maxFrames);
    bool rewind();                                      // back to the first frame; false when the data cannot seek

private:
    struct Impl;
    explicit SoundDecoder(std::unique_ptr<Impl> impl);
    static std::unique_ptr<SoundDecoder> finishOpen(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> impl_;
    int rate_ = 0;
    int channels_ = 0;
};

// 16-bit frames at one rate, interleaved in `channels` (1 or 2) channels.
struct PcmSound {
    std::vector<int16_t> samples;
    int channels = 0;
    int64_t frames = 0;
};

// Reads the whole sound and converts it to targetRate. False (and `out`
// empty) when it holds no frame or runs longer than maxSeconds.
bool decodeWhole(SoundDecoder& decoder, int targetRate, double maxSeconds, PcmSound& out);

enum class SoundFileFormat {
    wav16,
    flac16,
    oggVorbis,
    mp3
};

// Writes frames (interleaved, `channels` channels) as a complete file in
// `bytes`. False when the library cannot write that format. Used by the
// asset builder and by tests.
bool encodeSound(const int16_t* frames, int64_t frameCount, int channels, int rate, SoundFileFormat format,
    std::vector<uint8_t>& bytes);

} // namespace platform

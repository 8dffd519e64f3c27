// SPDX-License-Identifier: MIT
#include "platform/audio/audio_file.h"

#include "platform/audio/audio_resampler.h"
#include "platform/system/regular_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Rates and channel counts outside these bounds are damage, not sound.
constexpr int minRate = 1000;
constexpr int maxRate = 768000;
constexpr int maxFileChannels = 64;

// Read-only virtual file over caller-owned bytes.
struct MemoryReader {
    const uint8_t* data = nullptr;
    sf_count_t size = 0;
    sf_count_t position = 0;

    static sf_count_t length(void* user) { return static_cast<MemoryReader*>(user)->size; }
    // Keeps position within 0..size, which read() relies on. A target outside is refused and
    // position stays: with size 100 and position 40, SEEK_CUR by 70 gives 110, so -1.
    static sf_count_t seek(sf_count_t offset, int whence, void* user)
    {
        auto* self = static_cast<MemoryReader*>(user);
        sf_count_t target = offset;
        if (whence == SEEK_CUR)
            target = self->position + offset;
        else if (whence == SEEK_END)
            target = self->size + offset;
        if (target < 0 || target > self->size)
            return -1;
        self->position = target;
        return target;
    }
    static sf_count_t read(void* out, sf_count_t count, void* user)
    {
        auto* self = static_cast<MemoryReader*>(user);
        // Short reads happen only at the end: with size 100 and position 90, a request for 64
        // bytes gets 10, and the next one 0.
        const sf_count_t n = std::clamp<sf_count_t>(count, 0, self->size - self->position);
        std::memcpy(out, self->data + self->position, static_cast<size_t>(n));
        self->position += n;
        return n;
    }
    // The callback table needs a write entry; this one accepts nothing.
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell(void* user) { return static_cast<MemoryReader*>(user)->position; }
};

// Growing virtual file for writing.
struct MemoryWriter {
    // The caller's vector, grown in place and not owned here.
    std::vector<uint8_t>* bytes = nullptr;
    sf_count_t position = 0;

    static sf_count_t length(void* user) { return static_cast<sf_count_t>(static_cast<MemoryWriter*>(user)->bytes->size()); }
    // Unlike the reader, this may move past the end; a later write() fills the gap with zeros
    // through resize().
    static sf_count_t seek(sf_count_t offset, int whence, void* user)
    {
        auto* self = static_cast<MemoryWriter*>(user);
        sf_count_t target = offset;
        if (whence == SEEK_CUR)
            target = self->position + offset;
        else if (whence == SEEK_END)
            target = static_cast<sf_count_t>(self->bytes->size()) + offset;
        if (target < 0)
            return -1;
        self->position = target;
        return target;
    }
    static sf_count_t read(void* out, sf_count_t count, void* user)
    {
        auto* self = static_cast<MemoryWriter*>(user);
        const auto size = static_cast<sf_count_t>(self->bytes->size());
        // After a seek past the end, size - position is negative; the max keeps the upper bound of
        // the clamp from falling below 0.
        const sf_count_t n = std::clamp<sf_count_t>(count, 0, std::max<sf_count_t>(0, size - self->position));
        std::memcpy(out, self->bytes->data() + self->position, static_cast<size_t>(n));
        self->position += n;
        return n;
    }
    static sf_count_t write(const void* in, sf_count_t count, void* user)
    {
        auto* self = static_cast<MemoryWriter*>(user);
        const auto end = static_cast<size_t>(self->position + count);
        // The vector grows but does not shrink here, so an encoder can go back and patch its
        // header: with 100 bytes, 4 bytes written at position 4 end at 8 and the size stays 100.
        if (end > self->bytes->size())
            self->bytes->resize(end);
        std::memcpy(self->bytes->data() + self->position, in, static_cast<size_t>(count));
        self->position += count;
        return count;
    }
    static sf_count_t tell(void* user) { return static_cast<MemoryWriter*>(user)->position; }
};

// Builds the callback table for any type with these five static functions. The initialisers are
// positional, so they must keep the order of the fields in SF_VIRTUAL_IO.
template <class Io>
SF_VIRTUAL_IO virtualIo()
{
    return SF_VIRTUAL_IO { &Io::length, &Io::seek, &Io::read, &Io::write, &Io::tell };
}

} // namespace

// Lives on the heap at a fixed address, because libsndfile holds a pointer to `memory` for as long
// as the file is open. Moving the unique_ptr does not move the struct.
struct SoundDecoder::Impl {
    SNDFILE* file = nullptr;
    SF_INFO info {};
    MemoryReader memory;
    std::vector<float> wide; // frames of a file with more than two channels, before folding

    ~Impl()
    {
        // Runs before the members are destroyed, so the callbacks still find `memory` while the
        // file closes.
        if (file)
            sf_close(file);
    }
};

// Reads rate and channels through impl_, not the parameter, which has been moved from by then.
// This needs impl_ declared before the other two members.
SoundDecoder::SoundDecoder(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl))
    , rate_(impl_->info.samplerate)
    , channels_(std::min(impl_->info.channels, 2))
{
}

SoundDecoder::~SoundDecoder() = default;

// The common end of both ways to open. On each refusal impl is destroyed here, which closes the
// file if it was open.
std::unique_ptr<SoundDecoder> SoundDecoder::finishOpen(std::unique_ptr<Impl> impl)
{
    if (!impl->file)
        return nullptr;
    const SF_INFO& info = impl->info;
    if (info.samplerate < minRate || info.samplerate > maxRate || info.channels < 1 || info.channels > maxFileChannels
        || info.frames == 0)
        return nullptr;
    // Sized once for the largest read, so that read() need not allocate: 6 channels take 1024 * 6
    // = 6144 floats.
    if (info.channels > 2)
        impl->wide.resize(static_cast<size_t>(maxReadFrames) * info.channels);
    // Integer files normalise to +-1.0 on float reads; clipping keeps damaged
    // float data from producing wild values.
    sf_command(impl->file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // The constructor is private, so make_unique cannot call it.
    return std::unique_ptr<SoundDecoder>(new SoundDecoder(std::move(impl)));
}

std::unique_ptr<SoundDecoder> SoundDecoder::openFile(const std::string& path)
{
    platform::RegularFile opened = platform::RegularFile::open(path);
    if (!opened.isOpen())
        return nullptr;
    auto impl = std::make_unique<Impl>();
    // SF_TRUE makes sf_close() close the descriptor too, so `opened` must give it up once the open
    // has succeeded.
    impl->file = sf_open_fd(opened.fd(), SFM_READ, &impl->info, SF_TRUE);
    if (impl->file)
        opened.release(); // the decoder closes it
    return finishOpen(std::move(impl));
}

std::unique_ptr<SoundDecoder> SoundDecoder::openMemory(const void* bytes, size_t length)
{
    if (!bytes || length == 0)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->memory.data = static_cast<const uint8_t*>(bytes);
    impl->memory.size = static_cast<sf_count_t>(length);
    SF_VIRTUAL_IO io = virtualIo<MemoryReader>();
    impl->file = sf_open_virtual(&io, SFM_READ, &impl->info, &impl->memory);
    return finishOpen(std::move(impl));
}

// Files of one or two channels are read straight into the caller's buffer, wider ones through
// `wide`. The buffer must hold maxFrames * channels() floats.
int SoundDecoder::read(float* frames, int maxFrames)
{
    // The upper bound also protects `wide`, which holds maxReadFrames frames.
    maxFrames = std::clamp(maxFrames, 0, maxReadFrames);
    const int fileChannels = impl_->info.channels;
    if (fileChannels <= 2) {
        const sf_count_t n = sf_readf_float(impl_->file, frames, maxFrames);
        return n > 0 ? static_cast<int>(n) : 0;
    }
    const sf_count_t n = sf_readf_float(impl_->file, impl_->wide.data(), maxFrames);
    if (n <= 0)
        return 0;
    // Front left and front right come first in every layout libsndfile reports.
    for (sf_count_t i = 0; i < n; ++i) {
        // With 6 channels, frame 2 starts at wide[12], so wide[12] and wide[13] go to frames[4]
        // and frames[5].
        frames[2 * i] = impl_->wide[static_cast<size_t>(i * fileChannels)];
        frames[2 * i + 1] = impl_->wide[static_cast<size_t>(i * fileChannels + 1)];
    }
    return static_cast<int>(n);
}

bool SoundDecoder::rewind()
{
    return sf_seek(impl_->file, 0, SEEK_SET) == 0;
}

// Starts at the decoder's current position and leaves it where reading stopped; a caller who wants
// the whole sound again must rewind.
bool decodeWhole(SoundDecoder& decoder, int targetRate, double maxSeconds, PcmSound& out)
{
    out = PcmSound {};
    const int channels = decoder.channels();
    // The limit is counted in frames at the source's rate: 2 seconds at 44100 Hz allow 88200
    // frames.
    const auto maxInput = static_cast<int64_t>(maxSeconds * decoder.rate());
    Resampler resampler(decoder.rate(), targetRate, channels, SoundDecoder::maxReadFrames);
    std::vector<float> input(static_cast<size_t>(SoundDecoder::maxReadFrames) * channels);
    std::vector<int16_t> output(static_cast<size_t>(resampler.maxOutputPerPush()) * channels);
    int64_t inputFrames = 0;
    // Empties the resampler after each push. If it stayed full, inputSpace() could reach 0, read()
    // would return 0, and the loop would take that for the end of the sound.
    auto drain = [&] {
        int n;
        while ((n = resampler.pull(output.data(), resampler.maxOutputPerPush())) > 0)
            out.samples.insert(out.samples.end(), output.begin(), output.begin() + static_cast<ptrdiff_t>(n) * channels);
    };
    for (;;) {
        const int n = decoder.read(input.data(), std::min(SoundDecoder::maxReadFrames, resampler.inputSpace()));
        // A read error looks the same as the end, so the frames decoded before it are kept.
        if (n <= 0)
            break;
        inputFrames += n;
        // Checked before the push; exactly maxInput frames still pass. Earlier rounds have already
        // filled `out`, hence the clearing.
        if (inputFrames > maxInput) {
            out = PcmSound {};
            return false;
        }
        resampler.push(input.data(), n);
        drain();
    }
    // The filter may still hold back frames; endInput() must come before the last drain to let
    // them out.
    resampler.endInput();
    drain();
    if (inputFrames == 0 || out.samples.empty()) {
        out = PcmSound {};
        return false;
    }
    out.channels = channels;
    out.frames = static_cast<int64_t>(out.samples.size()) / channels;
    return true;
}

bool encodeSound(const int16_t* frames, int64_t frameCount, int channels, int rate, SoundFileFormat format,
    std::vector<uint8_t>& bytes)
{
    bytes.clear();
    SF_INFO info {};
    info.samplerate = rate;
    info.channels = channels;
    switch (format) {
    case SoundFileFormat::wav16:
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        break;
    case SoundFileFormat::flac16:
        info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        break;
    case SoundFileFormat::oggVorbis:
        info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        break;
    case SoundFileFormat::mp3:
        info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III; // written when the library was built with LAME
        break;
    }
    // Lets the library refuse a rate, channel count or format it cannot combine before anything is
    // written.
    if (!sf_format_check(&info))
        return false;
    // Must outlive sf_close(), which still writes through it.
    MemoryWriter writer { &bytes, 0 };
    SF_VIRTUAL_IO io = virtualIo<MemoryWriter>();
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &writer);
    if (!file)
        return false;
    bool written;
    if (format == SoundFileFormat::wav16 || format == SoundFileFormat::flac16) {
        written = sf_writef_short(file, frames, frameCount) == frameCount;
    } else {
        // The lossy encoders take floats: libsndfile 1.2 scales 16-bit input
        // to its MP3 encoder wrongly (too loud, clipped).
        std::vector<float> scaled(static_cast<size_t>(frameCount) * channels);
        // Maps -32768 to -1.0 and 32767 to just under 1.0.
        for (size_t i = 0; i < scaled.size(); ++i)
            scaled[i] = frames[i] / 32768.0f;
        written = sf_writef_float(file, scaled.data(), frameCount) == frameCount;
    }
    // Closing flushes the encoder and completes the file, so `bytes` is whole only after it. It
    // runs even when the write failed, as the handle must be freed.
    const bool closed = sf_close(file) == 0;
    if (!written || !closed) {
        bytes.clear();
        return false;
    }
    return true;
}

} // namespace platform

// SPDX-License-Identifier: MIT
#include "platform/audio/audio_mixer.h"

#include "platform/audio/audio_file.h"
#include "platform/audio/audio_module.h"
#include "platform/audio/audio_resampler.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

// mix() works in blocks of this many frames, so its scratch buffers are
// fixed and a stream never decodes more than one block ahead.
constexpr int blockFrames = 1024;
// Gains are fixed-point numbers with 14 fraction bits, so 16384 leaves a sample unchanged and 8192
// halves it.
constexpr int gainShift = 14;
constexpr int32_t unityGain = 1 << gainShift;
// Channel handles are (generation << 5) | index; generations run 1..this.
constexpr int32_t generationShift = 5;
// Equals 67108863. The largest handle, (67108863 << 5) | 31, is then exactly INT32_MAX, so handles
// stay positive.
constexpr int32_t maxGeneration = INT32_MAX >> generationShift;
// The index must fill the low five bits exactly, as channel() masks it out with mixChannels - 1.
static_assert(mixChannels == 1 << generationShift);

// A fully decoded sound at mixRate. Its loop mode is only the starting value for channels that
// play it; begin() copies it.
struct Sample {
    PcmSound pcm;
    LoopMode loop = LoopMode::off;
};

// A sound decoded while it plays: decoder to `input`, through the resampler into `ready`, from
// where mixChannel() takes frames. It has a single read position, so it can sound on only one
// channel at a time.
struct Stream {
    // The members are initialised in the order of their declaration, and later ones use earlier
    // ones: `ready` needs capacity, which needs resampler, which needs decoder. As fill() is asked
    // for at most blockFrames, the capacity leaves room for one whole push's output on top.
    Stream(std::unique_ptr<SoundDecoder> source, LoopMode mode)
        : decoder(std::move(source))
        , resampler(decoder->rate(), mixRate, decoder->channels(), SoundDecoder::maxReadFrames)
        , loop(mode)
        , channels(decoder->channels())
        , capacity(blockFrames + resampler.maxOutputPerPush() + 8)
        , input(static_cast<size_t>(SoundDecoder::maxReadFrames) * channels)
        , ready(static_cast<size_t>(capacity) * channels)
    {
    }

    // Decodes until `needed` frames are ready or the sound is over. Called
    // from mix(): reads at most a block's worth of the source.
    void fill(int needed, bool looping)
    {
        // Leave room for one whole read's output after what is waiting.
        if (readyStart > 0) {
            // The ranges can overlap, hence memmove. Afterwards all free room lies in one piece
            // behind the waiting frames.
            std::memmove(ready.data(), ready.data() + static_cast<size_t>(readyStart) * channels,
                static_cast<size_t>(readyCount) * channels * sizeof(int16_t));
            readyStart = 0;
        }
        // Pulls first and reads the source only when the resampler has nothing to give, so no more
        // is decoded than needed.
        while (readyCount < needed && !exhausted) {
            int16_t* tail = ready.data() + static_cast<size_t>(readyStart + readyCount) * channels;
            const int made = resampler.pull(tail, capacity - readyStart - readyCount);
            readyCount += made;
            if (made > 0)
                continue;
            // Nothing came out and no more input will follow, so the stream is over.
            if (resampler.finished() || inputEnded) {
                exhausted = true;
                break;
            }
            const int got = decoder->read(input.data(), std::min(SoundDecoder::maxReadFrames, resampler.inputSpace()));
            if (got > 0) {
                resampler.push(input.data(), got);
                framesThisPass += got;
                continue;
            }
            // The end of the data. A looping stream goes on from its first
            // frame without a gap; one that yielded nothing since the last
            // rewind is broken and ends instead of spinning.
            if (looping && framesThisPass > 0 && decoder->rewind()) {
                // The resampler is not told of the end here, so its filter runs on across the
                // seam. Counting from 0 again lets the next pass be checked for having yielded
                // anything.
                framesThisPass = 0;
                continue;
            }
            resampler.endInput();
            inputEnded = true;
            // Let the filter's tail out.
            readyCount += resampler.pull(tail, capacity - readyStart - readyCount);
            // If the filter still holds frames, the loop goes on pulling them until a pull gives
            // none.
            exhausted = resampler.finished();
        }
    }

    // Back to the first frame with nothing decoded.
    void restart()
    {
        // A source that cannot rewind counts as exhausted at once; the next mix then finds no
        // frames and frees the channel.
        exhausted = !decoder->rewind();
        // Drops the filter's memory of the old position, which would otherwise sound at the new
        // start.
        resampler.reset();
        readyStart = 0;
        readyCount = 0;
        framesThisPass = 0;
        inputEnded = false;
    }

    std::unique_ptr<SoundDecoder> decoder;
    Resampler resampler;
    // The mode a channel starts with; while playing, the channel's own mode decides.
    LoopMode loop;
    int channels;
    int capacity;                       // frames `ready` holds
    std::vector<float> input;           // one read of the decoder
    std::vector<int16_t> ready;         // frames at mixRate: [readyStart, readyStart + readyCount)
    int readyStart = 0;
    int readyCount = 0;
    // Source frames read since the last rewind; 0 at the end of the data means the pass was empty.
    int64_t framesThisPass = 0;
    bool inputEnded = false;
    bool exhausted = false;
    // The way back from Channel::stream. playStream() sets both sides and silence() clears both;
    // they must change together.
    int channel = -1;                   // index of the channel playing it, or -1
};

// A module opened by libopenmpt takes about 1.5 MB (its samples, its
// mixer), its file a tenth of that; so a song keeps its file and has the
// module open only from a play to a stop. Opening it takes well under a
// millisecond (bench_audio).
struct Song {
    // Shared, so that playSong() can go on using the bytes outside the lock even if the song is
    // freed meanwhile.
    std::shared_ptr<const std::string> file;    // or, when not kept:
    // Called again for each play that has to open the module.
    AudioMixer::SongReader read;
    std::unique_ptr<ModulePlayer> player;   // set whenever playing
    bool playing = false;
    bool paused = false;
    bool looping = true;
    int volume = 256;
};

// One voice of the mixer. While it is busy, either sample or stream is set, as a raw pointer into
// the maps of State, so a sound must be silenced before it is freed. The settings outlast the
// sound, until begin() resets them for the next one.
struct Channel {
    // 0 until the first use; begin() hands out 1 and up, so no handle matches an unused channel.
    int32_t generation = 0;
    bool busy = false;                  // holds a sound
    bool paused = false;
    Sample* sample = nullptr;
    Stream* stream = nullptr;
    int64_t position = 0;               // frame of a sample
    LoopMode loop = LoopMode::off;
    int volume = 255;
    int pan = middlePan;
    int priority = defaultPriority;
    // The value of State::plays at the start, not a time: the lower number is the older sound.
    uint64_t started = 0;
};

// Adds frames of 1 or 2 channels to the stereo accumulator.
void accumulate(const int16_t* in, int channels, int frames, int32_t* acc, int32_t gainLeft, int32_t gainRight)
{
    // Gains here do not exceed unityGain, so a product stays within 32 bits: -32768 * 16384 is
    // -536870912. Mono goes to both sides, while each stereo side gets only its own gain.
    if (channels == 1) {
        for (int i = 0; i < frames; ++i) {
            const int32_t s = in[i];
            acc[2 * i] += (s * gainLeft) >> gainShift;
            acc[2 * i + 1] += (s * gainRight) >> gainShift;
        }
    } else {
        for (int i = 0; i < frames; ++i) {
            acc[2 * i] += (in[2 * i] * gainLeft) >> gainShift;
            acc[2 * i + 1] += (in[2 * i + 1] * gainRight) >> gainShift;
        }
    }
}

} // namespace

// All that the callback and the callers share, guarded by one mutex. add() and remove() take the
// lock themselves; the other helpers expect the caller to hold it. std::mutex is not recursive, so
// calling either of those two under the lock would deadlock.
struct AudioMixer::State {
    mutable std::mutex mutex;
    std::array<Channel, mixChannels> channels;
    std::unordered_map<uint32_t, std::unique_ptr<Sample>> samples;
    std::unordered_map<uint32_t, std::unique_ptr<Stream>> streams;
    std::unordered_map<uint32_t, std::unique_ptr<Song>> songs;
    // One counter for samples, streams and songs, so an id of one kind does not turn up in another
    // map.
    uint32_t lastId = 0;
    uint64_t plays = 0;
    // Scales the channels only; songs have just their own volume.
    int effects = 255;
    // Allocated once for a full block, so that rendering does not have to allocate these buffers.
    std::vector<int32_t> acc = std::vector<int32_t>(2 * blockFrames);
    std::vector<int16_t> songFrames = std::vector<int16_t>(2 * blockFrames);

    // After the counter wraps, 0 is skipped, because it stands for no sound.
    uint32_t newId() { return ++lastId == 0 ? ++lastId : lastId; }

    // Files the sound `make` builds from an opened source under a new id; 0
    // (no sound) when there is no source or nothing came of it. Opening and
    // decoding happen outside the lock, so the callback never waits on them.
    template <class T, class Source, class Make>
    uint32_t add(std::unordered_map<uint32_t, std::unique_ptr<T>>& map, std::unique_ptr<Source> source, Make&& make)
    {
        if (!source)
            return 0;
        std::unique_ptr<T> sound = make(std::move(source));
        if (!sound)
            return 0;
        std::lock_guard lock(mutex);
        const uint32_t id = newId();
        map.emplace(id, std::move(sound));
        return id;
    }

    // Takes sound `id` out of `map`, silencing the channels that play it; it
    // is freed once the lock is given back.
    template <class T>
    void remove(std::unordered_map<uint32_t, std::unique_ptr<T>>& map, uint32_t id)
    {
        // Declared before the guard on purpose: locals are destroyed in reverse order, so the lock
        // is released first and the sound freed after it.
        std::unique_ptr<T> doomed;
        std::lock_guard lock(mutex);
        const auto it = map.find(id);
        if (it == map.end())
            return;
        // Must come before the erase, as the channels would otherwise keep pointers to a freed
        // sound.
        for (Channel& c : channels) {
            if (holds(c, *it->second))
                silence(c);
        }
        doomed = std::move(it->second);
        map.erase(it);
    }

    static bool holds(const Channel& c, const Sample& sample) { return c.sample == &sample; }
    static bool holds(const Channel& c, const Stream& stream) { return c.stream == &stream; }
    static bool holds(const Channel&, const Song&) { return false; } // songs play beside the channels

    template <class T>
    static T* find(const std::unordered_map<uint32_t, std::unique_ptr<T>>& map, uint32_t id)
    {
        const auto it = map.find(id);
        return it == map.end() ? nullptr : it->second.get();
    }

    // Finds the channel of a handle, or null once a newer sound has taken that channel over.
    // Handle 101 is index 101 & 31 = 5 with generation 101 >> 5 = 3. A handle stays valid after
    // its sound ends, until the channel is used again.
    Channel* channel(int handle)
    {
        // Generations start at 1, so the smallest real handle is 32. This also turns away -1 and
        // plain indexes.
        if (handle < mixChannels)
            return nullptr;
        Channel& c = channels[static_cast<size_t>(handle & (mixChannels - 1))];
        return c.generation == handle >> generationShift ? &c : nullptr;
    }
    // The cast only shares the lookup, which changes nothing.
    const Channel* channel(int handle) const { return const_cast<State*>(this)->channel(handle); }

    // Leaves the generation and the settings alone, so the old handle still answers queries.
    // Harmless on an idle channel.
    void silence(Channel& c)
    {
        if (c.stream)
            c.stream->channel = -1;
        c.busy = false;
        c.paused = false;
        c.sample = nullptr;
        c.stream = nullptr;
    }

    // The channel index a new sound goes to, or -1.
    int allocate(int requested)
    {
        // A valid handle gets its own channel again, even while it sounds and whatever its
        // priority.
        if (Channel* c = channel(requested))
            return static_cast<int>(c - channels.data());
        for (size_t i = 0; i < channels.size(); ++i) {
            if (!channels[i].busy)
                return static_cast<int>(i);
        }
        // All are busy: take the lowest priority, and the oldest among equals. With priorities 50,
        // 20, 20 started as plays 7, 9, 4, the third one goes. Reserved channels are passed over,
        // so the result is -1 if all are reserved.
        int victim = -1;
        for (size_t i = 0; i < channels.size(); ++i) {
            const Channel& c = channels[i];
            if (c.priority >= reservedPriority)
                continue;
            if (victim < 0 || c.priority < channels[victim].priority
                || (c.priority == channels[victim].priority && c.started < channels[victim].started))
                victim = static_cast<int>(i);
        }
        return victim;
    }

    // Starts a new use of channel `index`; returns its handle.
    int begin(int index, LoopMode loop)
    {
        Channel& c = channels[static_cast<size_t>(index)];
        // Also cuts the link of a stream that played here, which would otherwise still point at
        // this channel.
        silence(c);
        // The new generation makes older handles to this channel stale. It wraps to 1, not 0, to
        // keep handles at 32 or above.
        c.generation = c.generation >= maxGeneration ? 1 : c.generation + 1;
        c.busy = true;
        c.position = 0;
        c.loop = loop;
        c.volume = 255;
        c.pan = middlePan;
        c.priority = defaultPriority;
        c.started = ++plays;
        return (c.generation << generationShift) | index;
    }

    // Works out the fixed-point gain of each side from volume, effects level and pan. Panning
    // lowers the far side and leaves the near one full: pan 0 silences the right, 255 the left.
    void gains(const Channel& c, int32_t& left, int32_t& right) const
    {
        int panLeft = 256;
        int panRight = 256;
        if (c.pan != stereoPan && c.pan < middlePan)
            panRight = c.pan * 2;
        else if (c.pan != stereoPan && c.pan > middlePan)
            panLeft = (255 - c.pan) * 256 / 127;
        const int64_t level = static_cast<int64_t>(c.volume) * effects; // up to 255 * 255
        // Multiplies before dividing to keep precision. Volume 128 with effects 255 and no panning
        // gives 128 * 255 * 256 * 64 / 65025 = 8224, about half of 16384.
        left = static_cast<int32_t>(level * panLeft * (unityGain / 256) / (255 * 255));
        right = static_cast<int32_t>(level * panRight * (unityGain / 256) / (255 * 255));
    }

    // Adds one block of this channel to `out`, which other channels have already added to, and
    // silences the channel when its sound ends within the block.
    void mixChannel(Channel& c, int32_t* out, int frames)
    {
        int32_t left, right;
        gains(c, left, right);
        if (c.sample) {
            const PcmSound& pcm = c.sample->pcm;
            int done = 0;
            while (done < frames && c.busy) {
                // Each run stops at the end of the sample or of the block: a looping sample of 300
                // frames fills 1024 as 300, 300, 300 and 124. A run is at least one frame, since
                // decodeWhole() refuses empty sounds and position goes back to 0 at the end.
                const int run = static_cast<int>(std::min<int64_t>(frames - done, pcm.frames - c.position));
                accumulate(pcm.samples.data() + c.position * pcm.channels, pcm.channels, run, out + 2 * done, left, right);
                done += run;
                c.position += run;
                if (c.position >= pcm.frames) {
                    if (c.loop == LoopMode::normal)
                        c.position = 0;
                    else
                        silence(c);
                }
            }
        } else if (Stream* s = c.stream) {
            // Asks the channel's mode, not the stream's, so that setLoopMode() works on a sounding
            // stream.
            s->fill(frames, c.loop == LoopMode::normal);
            const int available = std::min(frames, s->readyCount);
            accumulate(s->ready.data() + static_cast<size_t>(s->readyStart) * s->channels, s->channels, available, out,
                left, right);
            s->readyStart += available;
            s->readyCount -= available;
            // fill() comes back short only when the stream is exhausted.
            if (available < frames)
                silence(c);
        }
    }

    void mixSong(Song& song, int32_t* out, int frames)
    {
        // The player is set whenever the song plays, so it needs no check here. At most
        // blockFrames may be asked for, the size of songFrames.
        const int made = song.player->render(mixRate, songFrames.data(), frames);
        const int32_t gain = song.volume * (unityGain / 256);
        accumulate(songFrames.data(), 2, made, out, gain, gain);
        // Fewer frames than asked means the song has ended. The module stays open until stopSong()
        // or freeSong(), so that it is not freed under the lock in the callback.
        if (made < frames)
            song.playing = false;
    }

    // Sums everything in 32 bits and clamps once at the end, so a passing peak is not cut: 30000 +
    // 10000 - 20000 comes out as 20000. `frames` must not exceed blockFrames.
    void renderBlock(int16_t* out, int frames)
    {
        int32_t* sum = acc.data();
        std::fill_n(sum, 2 * frames, 0);
        for (Channel& c : channels) {
            if (c.busy && !c.paused)
                mixChannel(c, sum, frames);
        }
        for (auto& [id, song] : songs) {
            if (song->playing && !song->paused)
                mixSong(*song, sum, frames);
        }
        for (int i = 0; i < 2 * frames; ++i)
            out[i] = static_cast<int16_t>(std::clamp<int32_t>(sum[i], INT16_MIN, INT16_MAX));
    }
};

AudioMixer::AudioMixer()
    : state_(std::make_unique<State>())
{
}

AudioMixer::~AudioMixer() = default;

// Renders any length in blocks, 2500 frames as 1024, 1024 and 452. The lock is held throughout, so
// changes by other threads fall between calls.
void AudioMixer::mix(int16_t* stereoFrames, int frameCount)
{
    std::lock_guard lock(state_->mutex);
    while (frameCount > 0) {
        const int frames = std::min(frameCount, blockFrames);
        state_->renderBlock(stereoFrames, frames);
        stereoFrames += 2 * frames;
        frameCount -= frames;
    }
}

void AudioMixer::reset()
{
    // Freed after the lock is given back, so the callback does not wait on it.
    decltype(state_->samples) samples;
    decltype(state_->streams) streams;
    decltype(state_->songs) songs;
    std::lock_guard lock(state_->mutex);
    // Channels first: silence() writes to the stream a channel plays, which must still exist.
    for (Channel& c : state_->channels)
        state_->silence(c);
    samples.swap(state_->samples);
    streams.swap(state_->streams);
    songs.swap(state_->songs);
    // lastId and the generations are left running, so that ids and handles from before the reset
    // are not handed out again straight away.
    state_->effects = 255;
}

void AudioMixer::setEffectsVolume(int level)
{
    std::lock_guard lock(state_->mutex);
    state_->effects = std::clamp(level, 0, 255);
}

int AudioMixer::effectsVolume() const
{
    std::lock_guard lock(state_->mutex);
    return state_->effects;
}

// Paused sounds count as silent, so the kit may close the device while something is paused;
// resuming calls soundStarts() for that reason.
bool AudioMixer::isSounding() const
{
    std::lock_guard lock(state_->mutex);
    for (const Channel& c : state_->channels)
        if (c.busy && !c.paused)
            return true;
    for (const auto& [id, song] : state_->songs)
        if (song->playing && !song->paused)
            return true;
    return false;
}

// Counts paused channels too, unlike isSounding().
int AudioMixer::busyChannelCount() const
{
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(std::count_if(state_->channels.begin(), state_->channels.end(),
        [](const Channel& c) { return c.busy; }));
}

// Samples.

namespace {

// Decodes the whole sound at load time. A null result, for a sound that is empty or too long,
// makes add() return id 0.
std::unique_ptr<Sample> decodeSample(std::unique_ptr<SoundDecoder> decoder)
{
    auto sample = std::make_unique<Sample>();
    if (!decodeWhole(*decoder, mixRate, maxSampleSeconds, sample->pcm))
        return nullptr;
    return sample;
}

} // namespace

SampleId AudioMixer::loadSample(const std::string& path)
{
    return SampleId { state_->add(state_->samples, SoundDecoder::openFile(path), decodeSample) };
}

SampleId AudioMixer::loadSample(const void* bytes, size_t length)
{
    return SampleId { state_->add(state_->samples, SoundDecoder::openMemory(bytes, length), decodeSample) };
}

void AudioMixer::freeSample(SampleId sample) { state_->remove(state_->samples, sample.value); }

void AudioMixer::setSampleLoop(SampleId sample, LoopMode mode)
{
    std::lock_guard lock(state_->mutex);
    // Counts for later plays; channels already playing the sample keep the mode they copied.
    if (Sample* s = State::find(state_->samples, sample.value))
        s->loop = mode;
}

int AudioMixer::playSample(int channel, SampleId sample)
{
    // Comes before the lock: waking the kit can open a device, and its callback needs this same
    // mutex in mix().
    soundStarts();
    std::lock_guard lock(state_->mutex);
    Sample* s = State::find(state_->samples, sample.value);
    if (!s)
        return -1;
    // A stale or made-up handle is no error; the sound then goes to whichever channel allocate()
    // picks.
    const int index = state_->allocate(channel);
    if (index < 0)
        return -1;
    const int handle = state_->begin(index, s->loop);
    // Set under the same lock as begin(), so mix() does not meet a busy channel without a sound.
    state_->channels[static_cast<size_t>(index)].sample = s;
    return handle;
}

// Streams.

namespace {

// Wraps the mode into the one-argument maker that add() expects.
auto streamMaker(LoopMode mode)
{
    return [mode](std::unique_ptr<SoundDecoder> decoder) { return std::make_unique<Stream>(std::move(decoder), mode); };
}

} // namespace

StreamId AudioMixer::openStream(const std::string& path, LoopMode mode)
{
    return StreamId { state_->add(state_->streams, SoundDecoder::openFile(path), streamMaker(mode)) };
}

StreamId AudioMixer::openStream(const void* bytes, size_t length, LoopMode mode)
{
    return StreamId { state_->add(state_->streams, SoundDecoder::openMemory(bytes, length), streamMaker(mode)) };
}

int AudioMixer::playStream(int channel, StreamId stream)
{
    soundStarts();
    std::lock_guard lock(state_->mutex);
    Stream* s = State::find(state_->streams, stream.value);
    if (!s)
        return -1;
    // Playing a stream again moves it. Stopping it first also frees its old channel for
    // allocate().
    if (s->channel >= 0)
        state_->silence(state_->channels[static_cast<size_t>(s->channel)]);
    const int index = state_->allocate(channel);
    if (index < 0)
        return -1;
    const int handle = state_->begin(index, s->loop);
    // Needs the lock, since mix() reads through the same decoder.
    s->restart();
    // Only after begin(), whose silence() resets the link of whatever stream held the channel.
    s->channel = index;
    state_->channels[static_cast<size_t>(index)].stream = s;
    return handle;
}

void AudioMixer::stopStream(StreamId stream)
{
    std::lock_guard lock(state_->mutex);
    Stream* s = State::find(state_->streams, stream.value);
    // The stream stays open; the next play starts from its first frame.
    if (s && s->channel >= 0)
        state_->silence(state_->channels[static_cast<size_t>(s->channel)]);
}

void AudioMixer::closeStream(StreamId stream) { state_->remove(state_->streams, stream.value); }

// Channels.

void AudioMixer::stopChannel(int channel)
{
    std::lock_guard lock(state_->mutex);
    if (Channel* c = state_->channel(channel))
        state_->silence(*c);
}

void AudioMixer::setPaused(int channel, bool paused)
{
    if (!paused)
        soundStarts();
    std::lock_guard lock(state_->mutex);
    // An idle channel is left alone, so a late call cannot pause a sound that has already ended.
    if (Channel* c = state_->channel(channel); c && c->busy)
        c->paused = paused;
}

bool AudioMixer::isPaused(int channel) const
{
    std::lock_guard lock(state_->mutex);
    const Channel* c = state_->channel(channel);
    return c && c->busy && c->paused;
}

bool AudioMixer::isPlaying(int channel) const
{
    std::lock_guard lock(state_->mutex);
    const Channel* c = state_->channel(channel);
    return c && c->busy;
}

void AudioMixer::setVolume(int channel, int level)
{
    std::lock_guard lock(state_->mutex);
    // Works on an ended sound as well, but the next begin() on the channel sets the volume back to
    // 255.
    if (Channel* c = state_->channel(channel))
        c->volume = std::clamp(level, 0, 255);
}

int AudioMixer::volume(int channel) const
{
    std::lock_guard lock(state_->mutex);
    const Channel* c = state_->channel(channel);
    return c ? c->volume : -1;
}

void AudioMixer::setPan(int channel, int pan)
{
    std::lock_guard lock(state_->mutex);
    // stereoPan is a marker that gains() tests for, so it bypasses the clamp.
    if (Channel* c = state_->channel(channel))
        c->pan = pan == stereoPan ? stereoPan : std::clamp(pan, 0, 255);
}

int AudioMixer::pan(int channel) const
{
    std::lock_guard lock(state_->mutex);
    const Channel* c = state_->channel(channel);
    // There is no error value here: a stale handle reads as the middle.
    return c ? c->pan : middlePan;
}

void AudioMixer::setPriority(int channel, int priority)
{
    std::lock_guard lock(state_->mutex);
    // At reservedPriority or above, allocate() no longer takes the channel for another sound,
    // unless its own handle is passed.
    if (Channel* c = state_->channel(channel))
        c->priority = std::clamp(priority, 0, 255);
}

int AudioMixer::priority(int channel) const
{
    std::lock_guard lock(state_->mutex);
    const Channel* c = state_->channel(channel);
    return c ? c->priority : -1;
}

void AudioMixer::setLoopMode(int channel, LoopMode mode)
{
    std::lock_guard lock(state_->mutex);
    // A sounding sample looks at the mode when it reaches its end, so switching looping off lets
    // the current pass finish.
    if (Channel* c = state_->channel(channel))
        c->loop = mode;
}

// Songs.

namespace {

// A song of the file's bytes when they are a module the library opens.
std::unique_ptr<Song> songOf(std::unique_ptr<std::string> file)
{
    // Opened only to prove that the bytes are a module; the player is dropped at once and
    // playSong() opens another.
    if (!ModulePlayer::load(file->data(), file->size()))
        return nullptr;
    auto song = std::make_unique<Song>();
    song->file = std::move(file);
    return song;
}

} // namespace

SongId AudioMixer::loadSong(const std::string& path)
{
    auto file = std::make_unique<std::string>();
    if (!ModulePlayer::readFile(path, *file))
        return {};
    return SongId { state_->add(state_->songs, std::move(file), songOf) };
}

SongId AudioMixer::loadSong(SongReader read)
{
    auto file = std::make_unique<std::string>();
    // An empty reader is caught before it is called. The bytes it delivers serve only for this
    // check and are not kept.
    if (!read || !read(*file) || !ModulePlayer::load(file->data(), file->size()))
        return {};
    auto song = std::make_unique<Song>();
    song->read = std::move(read);
    // The song is already built, so the maker passes it through and add() only files it.
    return SongId { state_->add(state_->songs, std::move(song), [](std::unique_ptr<Song> made) { return made; }) };
}

SongId AudioMixer::loadSong(const void* bytes, size_t length)
{
    if (!bytes || length == 0)
        return {};
    // Copies the bytes, so the caller's buffer may go afterwards.
    return SongId { state_->add(state_->songs, std::make_unique<std::string>(static_cast<const char*>(bytes), length), songOf) };
}

void AudioMixer::freeSong(SongId song) { state_->remove(state_->songs, song.value); }

void AudioMixer::playSong(SongId song)
{
    soundStarts();
    // The module is opened outside the lock, so that mixing never waits on
    // it; a module the song got meanwhile is used instead, and this one
    // freed once the lock is given back.
    std::unique_ptr<ModulePlayer> opened;
    std::shared_ptr<const std::string> file;
    SongReader read;
    {
        // The first of two locked parts: it copies what is needed to open the module, then lets
        // go. With a module already open, file and read stay empty and the opening steps below are
        // skipped.
        std::lock_guard lock(state_->mutex);
        const Song* s = State::find(state_->songs, song.value);
        if (!s)
            return;
        if (!s->player) {
            file = s->file;
            read = s->read;
        }
    }
    if (!file && read) {
        auto bytes = std::make_shared<std::string>();
        // Runs without the lock, since a reader may be slow. If it fails, the song stays as it
        // was.
        if (!read(*bytes))
            return;
        file = std::move(bytes);
    }
    if (file) {
        opened = ModulePlayer::load(file->data(), file->size());
        if (!opened)
            return;
    }
    std::lock_guard lock(state_->mutex);
    // Looked up anew, because the song may have been freed while the lock was open.
    if (Song* s = State::find(state_->songs, song.value)) {
        if (!s->player) {
            // Happens when the module was open at the first look but stopSong() took it away in
            // between.
            if (!opened)
                return;
            s->player = std::move(opened);
            // A new player knows nothing of earlier setSongLooping() calls, so the stored choice
            // is passed on.
            s->player->setLooping(s->looping);
        }
        // Starts from the beginning even when the song was playing or paused.
        s->player->restart();
        s->playing = true;
        s->paused = false;
    }
}

void AudioMixer::stopSong(SongId song)
{
    std::unique_ptr<ModulePlayer> closed; // freed once the lock is given back
    std::lock_guard lock(state_->mutex);
    if (Song* s = State::find(state_->songs, song.value)) {
        s->playing = false;
        s->paused = false;
        // Closes the module but keeps the song, its volume and its looping; the next playSong()
        // opens it again.
        closed = std::move(s->player);
    }
}

void AudioMixer::setSongPaused(SongId song, bool paused)
{
    if (!paused)
        soundStarts();
    std::lock_guard lock(state_->mutex);
    if (Song* s = State::find(state_->songs, song.value); s && s->playing)
        s->paused = paused;
}

bool AudioMixer::isSongPaused(SongId song) const
{
    std::lock_guard lock(state_->mutex);
    const Song* s = State::find(state_->songs, song.value);
    return s && s->playing && s->paused;
}

bool AudioMixer::isSongPlaying(SongId song) const
{
    std::lock_guard lock(state_->mutex);
    const Song* s = State::find(state_->songs, song.value);
    return s && s->playing;
}

void AudioMixer::setSongVolume(SongId song, int level)
{
    std::lock_guard lock(state_->mutex);
    // 256 is full level, not 255 as for channels: mixSong() multiplies by 64, and 256 * 64 is
    // exactly unityGain.
    if (Song* s = State::find(state_->songs, song.value))
        s->volume = std::clamp(level, 0, 256);
}

int AudioMixer::songVolume(SongId song) const
{
    std::lock_guard lock(state_->mutex);
    const Song* s = State::find(state_->songs, song.value);
    return s ? s->volume : -1;
}

void AudioMixer::setSongLooping(SongId song, bool looping)
{
    std::lock_guard lock(state_->mutex);
    if (Song* s = State::find(state_->songs, song.value)) {
        // Stored for the next opening as well, since there may be no player now.
        s->looping = looping;
        if (s->player)
            s->player->setLooping(looping);
    }
}

double AudioMixer::songPosition(SongId song) const
{
    std::lock_guard lock(state_->mutex);
    const Song* s = State::find(state_->songs, song.value);
    // A song that ended by itself still has its player and reports a position; after stopSong() it
    // reads 0.0.
    return s && s->player ? s->player->position() : 0.0;
}

// Counts open modules, not sounding ones: paused songs and songs that ran out are included until
// they are stopped.
int AudioMixer::openSongCount() const
{
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(std::count_if(state_->songs.begin(), state_->songs.end(),
        [](const auto& entry) { return entry.second->player != nullptr; }));
}

} // namespace platform

// SPDX-License-Identifier: MIT
#pragma once

// The software mixer of our audio kit: 32 channels for samples and streams
// plus any number of songs, summed in 32 bits and clamped to 16-bit stereo at
// 22050 Hz. It needs no device: AudioKit (audio_kit.h) lets an SDL device pull
// from it, and tests pull frames with mix() directly.
//
// Threads. Every operation may be called from any thread; one internal mutex
// guards the state that mix() reads. Loading (decoding a whole sample, opening
// a stream or a module) happens outside it, so the audio callback never waits
// for a file. mix() itself decodes each playing stream one block ahead of
// what it needs (a few kilobytes of the source at a time); its own buffers
// are all made beforehand.
//
// Handles. Samples, streams and songs are named by ids that are never reused;
// an id that was freed, or that the mixer never gave, is ignored by every
// operation. A channel handle returned by playSample or playStream names one
// use of a channel: once that channel serves another sound, the old handle is
// ignored too, so a clip holding a finished channel can never stop or
// reshape the sound that took it over.
//
// Channel allocation. A sound asking for a free channel takes the lowest
// channel that holds no sound (finished and stopped channels hold none; a
// paused one does). When all 32 hold sounds, it takes over the channel with the
// lowest priority, the one started longest ago among equals, never one of
// priority 255; when every channel has priority 255 the play fails with -1.
//
// Levels. A channel's level is its volume / 255 times the effects volume /
// 255, placed by its pan: pan 128 (the default) and stereoPan play both sides
// at full level; towards 0 the right side fades out linearly, towards 255 the
// left. Mono material feeds both sides, stereo material keeps its sides. A
// song's level is its volume / 256; the effects volume leaves songs alone.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

inline constexpr int mixRate = 22050;
inline constexpr int mixChannels = 32;
inline constexpr int anyChannel = -1;           // play*: take a free channel
inline constexpr int stereoPan = -1;            // setPan: stereo material at full level on both sides, unpanned
inline constexpr int middlePan = 128;
inline constexpr int defaultPriority = 128;
inline constexpr int reservedPriority = 255;    // a channel of this priority is never taken for another sound
inline constexpr double maxSampleSeconds = 600; // longer sounds are for streams

enum class LoopMode {
    off,
    normal
};

template <class Tag>
struct AudioId {
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const AudioId&) const = default;
};
using SampleId = AudioId<struct SampleTag>;
using StreamId = AudioId<struct StreamTag>;
using SongId = AudioId<struct SongTag>;

class AudioMixer {
public:
    AudioMixer();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Output.
    void mix(int16_t* stereoFrames, int frameCount);        // interleaved left, right at mixRate; advances every sound
    void reset();                                           // stops every sound, frees everything, effects volume back to 255
    void setEffectsVolume(int level);                       // 0..255 (clamped); samples and streams only
    int effectsVolume() const;
    int busyChannelCount() const;                           // channels holding a sound, paused ones included
    bool isSounding() const;                                // a channel or a song playing and not paused
    // Called on the caller's thread before anything starts or resumes to
    // sound (the kit wakes a sleeping device with it); set before any play.
    void setSoundStartHook(std::function<void()> hook) { soundStart_ = std::move(hook); }

    // Samples: decoded whole and converted to mixRate at load.
    SampleId loadSample(const std::string& path);           // null id when missing, unreadable, empty or too long
    SampleId loadSample(const void* bytes, size_t length);  // the bytes may be freed afterwards
    void freeSample(SampleId sample);                       // stops the channels playing it
    void setSampleLoop(SampleId sample, LoopMode mode);     // for later plays; a new sample does not loop
    int playSample(int channel, SampleId sample);           // the channel handle, or -1

    // Streams: decoded a little ahead of the mixing position while they play.
    StreamId openStream(const std::string& path, LoopMode mode);
    StreamId openStream(const void* bytes, size_t length, LoopMode mode); // the bytes are read in place until closeStream
    int playStream(int channel, StreamId stream);           // from the start; moves the stream off any channel it was on
    void stopStream(StreamId stream);                       // its channel goes silent and free
    void closeStream(StreamId stream);                      // stops it; its bytes are not read again

    // Channels. `channel` is a handle from playSample or playStream; with
    // anyChannel, or a handle that no longer names its channel, play* takes a
    // free channel. Every play starts at volume 255, pan 128, priority 128 and
    // the loop mode of its sample or stream.
    void stopChannel(int channel);
    void setPaused(int channel, bool paused);               // a paused channel keeps its position and its sound
    bool isPaused(int channel) const;
    bool isPlaying(int channel) const;                      // holds a sound (paused counts); false once it has ended
    void setVolume(int channel, int level);                 // 0..255 (clamped)
    int volume(int channel) const;                          // -1 for a handle that names nothing
    void setPan(int channel, int pan);                      // 0 (left) .. 255 (right), or stereoPan
    int pan(int channel) const;                             // middlePan for a handle that names nothing
    void setPriority(int channel, int priority);            // 0..255
    int priority(int channel) const;                        // -1 for a handle that names nothing
    void setLoopMode(int channel, LoopMode mode);           // a looping stream starts over at its end

    // Songs: tracker modules rendered by libopenmpt at mixRate. A new song
    // loops: at its end it goes on from the module's restart position. A song
    // keeps its file; its module is open from a play to a stop (or a free),
    // so that only the songs playing or paused hold one.
    SongId loadSong(const std::string& path);
    SongId loadSong(const void* bytes, size_t length);      // the bytes may be freed afterwards
    // A song that keeps no file: `read` gives it again at each play (a module
    // of a data file that stays open), on the thread that plays; read once
    // here to check it.
    using SongReader = std::function<bool(std::string& bytes)>;
    SongId loadSong(SongReader read);
    void freeSong(SongId song);
    void playSong(SongId song);                             // from the beginning, unpaused
    void stopSong(SongId song);
    void setSongPaused(SongId song, bool paused);
    bool isSongPaused(SongId song) const;
    bool isSongPlaying(SongId song) const;                  // started and not stopped or ended (paused counts)
    void setSongVolume(SongId song, int level);             // 0..256 (clamped); new songs play at 256
    int songVolume(SongId song) const;                      // -1 for an unknown song
    void setSongLooping(SongId song, bool looping);
    double songPosition(SongId song) const;                 // seconds from the start; 0 for an unknown or stopped song
    int openSongCount() const;                              // songs holding an open module

private:
    void soundStarts() const
    {
        if (soundStart_)
            soundStart_();
    }

    struct State;
    std::unique_ptr<State> state_;
    std::function<void()> soundStart_;
};

} // namespace platform

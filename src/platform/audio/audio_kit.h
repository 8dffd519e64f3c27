// SPDX-License-Identifier: MIT
#pragma once

// Our audio kit: the mixer (audio_mixer.h) played through an SDL2 audio
// device at 22050 Hz, 16-bit stereo. start() opens the device, close() closes
// it and frees every sound. The mixer can be used while the kit is stopped
// (it simply is not heard).
//
// Silence sleeps: once the mixer has had nothing sounding for sleepAfterMs,
// a thread of the kit's closes the device (SDL's audio thread would go on
// mixing silence, waking 20 times a second); the next sound that starts
// opens it again, on the caller's thread, before it is mixed. The kit counts
// as started all the while. (Not in a browser, where the mixer runs ahead
// of the device on a thread of its own.)
//
// Output choice. The default start lets SDL pick its driver (SDL_AUDIODRIVER
// still applies). The alternate start, the stand-in for the design's
// waveform-audio output, tries SDL's other drivers in SDL's own order: every
// compiled-in driver except the one the default start used and the silent
// "dummy" and "disk"; the first that opens a device wins. When no default start
// has run yet, the driver SDL would pick by itself counts as the default.

#include "platform/audio/audio_mixer.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class AudioRelay;

struct AudioStartOptions {
    int bufferMilliseconds = -1;    // device buffer length; -1 (or any value below 1): defaultBufferFrames
    bool alternateOutput = false;   // use another SDL driver than the default one
};

class AudioKit {
public:
    static constexpr int defaultBufferFrames = 1024;    // about 46 ms
    static constexpr int minBufferFrames = 128;
    static constexpr int maxBufferFrames = 16384;
    static constexpr int sleepAfterMs = 3000;

    AudioKit();
    ~AudioKit();                                        // closes
    AudioKit(const AudioKit&) = delete;
    AudioKit& operator=(const AudioKit&) = delete;

    // True when a device plays the mixer (already started: true at once).
    // On failure nothing stays open, so a later start may succeed.
    bool start(const AudioStartOptions& options);
    void close();                                       // device closed, every sound stopped, everything freed
    bool isStarted() const { return started_; }
    bool isAsleep() const;                              // started, the device closed for silence
    const std::string& driver() const { return driver_; } // of the open device; empty when stopped
    int bufferFrames() const { return bufferFrames_; }   // as the device granted it

    AudioMixer& mixer() { return mixer_; }

    // Frees what the audio library keeps for the calling thread (its error
    // text): a thread of ours that started the kit calls it before it ends,
    // as the library frees it only for threads it made itself.
    static void releaseThreadState();

    // The rules above, apart from SDL.
    static int bufferFramesFor(int milliseconds);       // the power of two nearest the length, within the bounds
    static std::vector<std::string> alternateDrivers(const std::vector<std::string>& compiledIn,
        const std::string& defaultDriver);

private:
    bool openDevice(const char* driver, int frames);   // null driver: SDL's choice
    static void feed(void* kit, uint8_t* stream, int length);
    void wake();                                        // a sound starts: the device again, when asleep
    void sleeper();                                     // the thread that closes the device after silence

    AudioMixer mixer_;
    std::unique_ptr<AudioRelay> relay_; // where the device's callback must not mix itself
    std::atomic<uint32_t> device_ { 0 };
    std::atomic<bool> started_ { false };
    bool asleep_ = false;                               // guarded by deviceMutex_, as are the device's opening and closing
    mutable std::mutex deviceMutex_;
    std::atomic<int> silentFrames_ { 0 };               // mixed in a row with nothing sounding
    std::mutex silenceMutex_;                           // for silenceChanged_ and stopSleeper_ only: the callback takes it
    std::condition_variable silenceChanged_;
    bool stopSleeper_ = false;
    std::thread sleeper_;
    std::string driver_;
    std::string lastDefaultDriver_;
    int bufferFrames_ = 0;
};

} // namespace platform

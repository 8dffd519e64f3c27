// SPDX-License-Identifier: MIT
#pragma once

// The program's side of the audio kit: starting it from the settings, stopping
// it, and the effects volume. Every call into the kit, by these functions and
// by AudioClip, is made with audioLock() held; while audioReady() is false
// none is made at all and every clip operation does nothing.

#include "runtime/Object.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {
class AudioMixer;
}

namespace brix {

class Frame;

lang::Object& audioLock();                          // recursive: clip operations nest
bool audioReady();                                  // the kit has started and not been stopped since
platform::AudioMixer& audioMixer();                 // the kit's mixer, for clips; call it under audioLock()

// Starts the kit at 22050 Hz with 32 channels (true at once when it already
// runs). mixBuffer: the device buffer in milliseconds, -1 for the kit's
// choice. useWaveOut: the kit's alternate output instead of its default one.
// The window is not needed on this platform: the output is not tied to it.
bool startAudio(const Frame* window, int mixBuffer, bool useWaveOut);
void stopAudio();                                   // every sound stops and every clip's kit data goes
void setEffectsVolume(int level);                   // 0..255: every sample and stream, not music

// The start-up order: start; on failure wait 3000 ms and start again with the
// same arguments; on failure start a third time with useWaveOut true. The
// last result is final (the game then runs silent). The sleeper answers
// false when the wait was cut short: no further start is made then.
using AudioStarter = std::function<bool(int mixBuffer, bool useWaveOut)>;
using Sleeper = std::function<bool(int milliseconds)>;
bool initAudio(int mixBuffer, bool useWaveOut, const AudioStarter& start, const Sleeper& sleep);

// Runs initAudio on a thread of its own, so that neither the window nor the
// loading waits for a sound device (a missing one costs the retry's 3 s).
// Sounds asked for before the kit runs are not heard; a clip loaded before
// then loads on its first use after (AudioClip). cancel() cuts the wait
// before the retry short, so that a shutdown joins at once.
class AudioStartup {
public:
    static constexpr int retryPauseMs = 3000;

    AudioStartup() = default;
    ~AudioStartup();                                // cancels and joins
    AudioStartup(const AudioStartup&) = delete;
    AudioStartup& operator=(const AudioStartup&) = delete;

    // Starts the thread (once: later calls do nothing). pauseMs: the wait
    // before the retry.
    void begin(int mixBuffer, bool useWaveOut, AudioStarter start, int pauseMs = retryPauseMs);
    void waitFirstAttempt();                        // until the first start has answered (at once when none began)
    void cancel();                                  // no start after the one under way, if any
    void join();                                    // until the thread has ended
    bool isFinished() const;                        // no thread, or its last start has answered

private:
    bool pause(int milliseconds);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool began_ = false;
    bool firstAnswered_ = false;
    bool finished_ = false;
    bool cancelled_ = false;
    std::thread thread_;
};

} // namespace brix

// SPDX-License-Identifier: MIT
#pragma once
// A mixer run ahead of the device on a thread of its own. Where the device
// asks for sound on a thread that must never wait (a browser's page thread,
// which also serves the game threads' calls into the page), the device's
// callback only copies frames the relay's thread mixed earlier; it takes no
// lock and never mixes. When the relay falls behind, the callback plays
// silence for what is missing and counts an underrun.
//
// One producer (the relay's thread) and one consumer (the device callback)
// share a ring of stereo 16-bit frames through two atomic counters.
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace platform {

class AudioRelay {
public:
    // Fills `frames` stereo frames; called on the relay's thread only.
    using Source = std::function<void(int16_t* stereoFrames, int frames)>;

    // Keeps `aheadFrames` mixed in advance (at most the ring's capacity).
    // Between refills it rests `restMs`: well under the time a device
    // buffer lasts, so one is always ready.
    AudioRelay(Source source, int aheadFrames, int restMs = 2);
    ~AudioRelay(); // stops the thread
    AudioRelay(const AudioRelay&) = delete;
    AudioRelay& operator=(const AudioRelay&) = delete;

    // Starts the thread (the tests fill by hand with refill() instead).
    void start();
    // Mixes until the ring holds aheadFrames; returns the frames mixed.
    int refill();
    // The device's side: copies frameCount frames out, silence for any missing.
    void play(int16_t* stereoFrames, int frameCount);

    int buffered() const;
    uint64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }

private:
    Source source_;
    std::vector<int16_t> ring_; // capacity_ stereo frames
    uint32_t capacity_ = 0;     // a power of two
    uint32_t ahead_ = 0;
    int restMs_ = 2;
    std::atomic<uint32_t> written_ { 0 }; // frames ever written, modulo 2^32
    std::atomic<uint32_t> read_ { 0 };
    std::atomic<uint64_t> underruns_ { 0 };
    std::atomic<bool> running_ { false };
    std::vector<int16_t> block_;
    std::thread thread_;
};

} // namespace platform

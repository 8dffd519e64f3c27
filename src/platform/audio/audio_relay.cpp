// SPDX-License-Identifier: MIT
#include "platform/audio/audio_relay.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>

namespace platform {

namespace {

// The relay mixes in blocks of this many frames at most.
constexpr uint32_t blockFrames = 512;

} // namespace

// The ring's size is the clamped lead rounded up to a power of two, so that a running frame count
// masked with capacity_ - 1 gives a slot: a lead of 3000 frames gets 4096 slots.
AudioRelay::AudioRelay(Source source, int aheadFrames, int restMs)
    : source_(std::move(source))
    , restMs_(std::max(restMs, 1))
{
    ahead_ = static_cast<uint32_t>(std::max(aheadFrames, 1));
    capacity_ = std::bit_ceil(ahead_);
    ring_.resize(2 * static_cast<size_t>(capacity_));
    block_.resize(2 * static_cast<size_t>(blockFrames));
}

AudioRelay::~AudioRelay()
{
    running_.store(false);
    // The thread uses the ring and the source, so it must end before they are destroyed; without
    // start() there is nothing to join.
    if (thread_.joinable())
        thread_.join();
}

void AudioRelay::start()
{
    // Set before the thread exists, or its loop could read false and end at once.
    running_.store(true);
    thread_ = std::thread([this] {
        while (running_.load()) {
            if (refill() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(restMs_));
        }
    });
}

int AudioRelay::buffered() const
{
    return static_cast<int>(written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire));
}

int AudioRelay::refill()
{
    int mixed = 0;
    for (;;) {
        const uint32_t written = written_.load(std::memory_order_relaxed);
        // Unsigned subtraction survives the counters' wrap: written 3 and read 2^32 - 2 leave a
        // fill of 5.
        const uint32_t fill = written - read_.load(std::memory_order_acquire);
        if (fill >= ahead_)
            return mixed;
        const uint32_t frames = std::min(ahead_ - fill, blockFrames);
        source_(block_.data(), static_cast<int>(frames));
        const uint32_t at = written & (capacity_ - 1);
        // A block may run over the ring's end: with 1024 slots, 200 frames at slot 900 split into
        // 124 and 76. Indices count samples, two a frame; sizes count bytes, four a frame.
        const uint32_t first = std::min(frames, capacity_ - at);
        std::memcpy(&ring_[2 * static_cast<size_t>(at)], block_.data(), first * 4);
        std::memcpy(ring_.data(), block_.data() + 2 * first, (frames - first) * 4);
        written_.store(written + frames, std::memory_order_release);
        mixed += static_cast<int>(frames);
    }
}

void AudioRelay::play(int16_t* stereoFrames, int frameCount)
{
    const uint32_t read = read_.load(std::memory_order_relaxed);
    const uint32_t available = written_.load(std::memory_order_acquire) - read;
    const uint32_t wanted = static_cast<uint32_t>(std::max(frameCount, 0));
    const uint32_t frames = std::min(available, wanted);
    const uint32_t at = read & (capacity_ - 1);
    const uint32_t first = std::min(frames, capacity_ - at);
    std::memcpy(stereoFrames, &ring_[2 * static_cast<size_t>(at)], first * 4);
    std::memcpy(stereoFrames + 2 * first, ring_.data(), (frames - first) * 4);
    if (frames < wanted) {
        std::memset(stereoFrames + 2 * frames, 0, (wanted - frames) * 4);
        underruns_.fetch_add(1, std::memory_order_relaxed);
    }
    // Released after the copy, so refill() cannot reuse these slots while they are still being
    // read.
    read_.store(read + frames, std::memory_order_release);
}

} // namespace platform

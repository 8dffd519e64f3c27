// SPDX-License-Identifier: MIT
#include "shell/Audio.h"

#include "platform/audio/audio_kit.h"
#include "platform/system/thread_name.h"

#include <atomic>
#include <chrono>

namespace brix {

namespace {

std::atomic<bool> ready { false };

// At exit the kit goes before anything that might still hold a clip; the
// flag drops first so that such a clip no longer reaches for it.
struct Kit {
    ~Kit() { ready.store(false, std::memory_order_release); }
    platform::AudioKit kit;
};

platform::AudioKit& kit()
{
    static Kit instance;
    return instance.kit;
}

} // namespace

lang::Object& audioLock()
{
    static lang::Object lock;
    return lock;
}

bool audioReady()
{
    return ready.load(std::memory_order_acquire);
}

platform::AudioMixer& audioMixer()
{
    return kit().mixer();
}

bool startAudio(const Frame*, int mixBuffer, bool useWaveOut)
{
    // The kit starts on a thread of its own while the loader may already be
    // loading clips under the lock: opening a device can take a while, so the
    // lock is taken only to say that the kit is ready. Nothing else touches
    // the device meanwhile: the kit is stopped only after its start has ended.
    if (audioReady())
        return true;
    platform::AudioStartOptions options;
    options.bufferMilliseconds = mixBuffer;
    options.alternateOutput = useWaveOut;
    const bool started = kit().start(options);
    lang::Synchronized guard(audioLock());
    ready.store(started, std::memory_order_release);
    return started;
}

void stopAudio()
{
    lang::Synchronized guard(audioLock());
    if (audioReady())
        kit().close();
    ready.store(false, std::memory_order_release);
}

void setEffectsVolume(int level)
{
    lang::Synchronized guard(audioLock());
    if (audioReady())
        audioMixer().setEffectsVolume(level);
}

bool initAudio(int mixBuffer, bool useWaveOut, const AudioStarter& start, const Sleeper& sleep)
{
    if (start(mixBuffer, useWaveOut))
        return true;
    // A sound server that is still coming up often answers a moment later.
    if (!sleep(AudioStartup::retryPauseMs))
        return false;
    if (start(mixBuffer, useWaveOut))
        return true;
    return start(mixBuffer, true);
}

AudioStartup::~AudioStartup()
{
    cancel();
    join();
}

void AudioStartup::begin(int mixBuffer, bool useWaveOut, AudioStarter start, int pauseMs)
{
    std::lock_guard guard(mutex_);
    if (began_ || cancelled_)
        return;
    began_ = true;
    thread_ = std::thread([this, mixBuffer, useWaveOut, pauseMs, start = std::move(start)] {
        platform::nameCurrentThread("brix-audiostart");
        initAudio(
            mixBuffer, useWaveOut,
            [this, &start](int buffer, bool waveOut) {
                const bool started = start(buffer, waveOut);
                std::lock_guard answered(mutex_);
                firstAnswered_ = true;
                changed_.notify_all();
                return started;
            },
            [this, pauseMs](int) { return pause(pauseMs); });
        platform::AudioKit::releaseThreadState();
        std::lock_guard done(mutex_);
        firstAnswered_ = true;
        finished_ = true;
        changed_.notify_all();
    });
}

bool AudioStartup::pause(int milliseconds)
{
    std::unique_lock guard(mutex_);
    return !changed_.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return cancelled_; });
}

void AudioStartup::waitFirstAttempt()
{
    std::unique_lock guard(mutex_);
    changed_.wait(guard, [this] { return !began_ || firstAnswered_ || cancelled_; });
}

void AudioStartup::cancel()
{
    std::lock_guard guard(mutex_);
    cancelled_ = true;
    changed_.notify_all();
}

void AudioStartup::join()
{
    std::thread thread;
    {
        std::lock_guard guard(mutex_);
        thread = std::move(thread_);
    }
    if (thread.joinable())
        thread.join();
}

bool AudioStartup::isFinished() const
{
    std::lock_guard guard(mutex_);
    return !began_ || finished_;
}

} // namespace brix

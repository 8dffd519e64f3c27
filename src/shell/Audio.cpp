// SPDX-License-Identifier: MIT
#include "shell/Audio.h"

#include "platform/audio_kit.h"

#include <atomic>
#include <chrono>
#include <thread>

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
    // Only the window thread starts the kit, before any clip exists; the lock
    // is cheap and keeps the kit's own state under one rule anyway.
    lang::Synchronized guard(audioLock());
    if (audioReady())
        return true;
    platform::AudioStartOptions options;
    options.bufferMilliseconds = mixBuffer;
    options.alternateOutput = useWaveOut;
    const bool started = kit().start(options);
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
    sleep(3000);
    if (start(mixBuffer, useWaveOut))
        return true;
    return start(mixBuffer, true);
}

bool initAudio(const Frame* window, int mixBuffer, bool useWaveOut)
{
    return initAudio(
        mixBuffer, useWaveOut, [window](int buffer, bool waveOut) { return startAudio(window, buffer, waveOut); },
        [](int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); });
}

} // namespace brix

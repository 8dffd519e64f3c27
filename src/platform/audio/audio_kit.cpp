// SPDX-License-Identifier: MIT
#include "platform/audio/audio_kit.h"

#include "platform/audio/audio_relay.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace platform {

namespace {

// In a browser the device's callback runs on the page's own thread, which
// must never wait for the mixer's lock: a game thread holding it may itself
// be waiting for the page. There the mixer runs ahead on a thread of its own.
#ifdef __EMSCRIPTEN__
constexpr bool mixAhead = true;
#else
constexpr bool mixAhead = false;
#endif

// The relay that plays now, for the page's count of underruns.
std::atomic<AudioRelay*> playingRelay { nullptr };

void SDLCALL feedFromRelay(void* relay, Uint8* stream, int length)
{
    static_cast<AudioRelay*>(relay)->play(reinterpret_cast<int16_t*>(stream), length / 4);
}

bool isSilentDriver(const std::string& name)
{
    return name == "dummy" || name == "disk";
}

} // namespace

AudioKit::AudioKit()
{
    mixer_.setSoundStartHook([this] { wake(); });
}

AudioKit::~AudioKit()
{
    close();
}

void SDLCALL AudioKit::feed(void* userdata, Uint8* stream, int length)
{
    AudioKit& kit = *static_cast<AudioKit*>(userdata);
    const int frames = length / 4;
    kit.mixer_.mix(reinterpret_cast<int16_t*>(stream), frames);
    if (kit.mixer_.isSounding()) {
        kit.silentFrames_.store(0);
        return;
    }
    const int threshold = sleepAfterMs * mixRate / 1000;
    const int before = kit.silentFrames_.fetch_add(frames);
    if (before < threshold && before + frames >= threshold) {
        std::lock_guard guard(kit.silenceMutex_);
        kit.silenceChanged_.notify_all();
    }
}

void AudioKit::wake()
{
    std::lock_guard guard(deviceMutex_);
    silentFrames_.store(0);
    if (asleep_ && openDevice(driver_.c_str(), bufferFrames_))
        asleep_ = false;
}

bool AudioKit::isAsleep() const
{
    std::lock_guard guard(deviceMutex_);
    return asleep_;
}

void AudioKit::sleeper()
{
    const int threshold = sleepAfterMs * mixRate / 1000;
    for (;;) {
        {
            std::unique_lock lock(silenceMutex_);
            silenceChanged_.wait(lock, [&] { return stopSleeper_ || silentFrames_.load() >= threshold; });
            if (stopSleeper_)
                return;
        }
        std::lock_guard guard(deviceMutex_);
        // Looked at again under the device's lock, which a starting sound takes first.
        if (!asleep_ && device_ && silentFrames_.load() >= threshold) {
            // Returns once the callback has finished for good; the audio
            // subsystem stays up, so that opening again is quick.
            SDL_CloseAudioDevice(device_.exchange(0));
            asleep_ = true;
        }
        silentFrames_.store(0);
    }
}

int AudioKit::bufferFramesFor(int milliseconds)
{
    if (milliseconds < 1)
        return defaultBufferFrames;
    const int64_t wanted = static_cast<int64_t>(milliseconds) * mixRate / 1000;
    if (wanted <= minBufferFrames)
        return minBufferFrames;
    if (wanted >= maxBufferFrames)
        return maxBufferFrames;
    // SDL wants a power of two; take the nearer one.
    const auto below = static_cast<int64_t>(std::bit_floor(static_cast<uint64_t>(wanted)));
    const int64_t above = below * 2;
    return static_cast<int>(wanted - below <= above - wanted ? below : above);
}

std::vector<std::string> AudioKit::alternateDrivers(const std::vector<std::string>& compiledIn,
    const std::string& defaultDriver)
{
    std::vector<std::string> drivers;
    for (const std::string& name : compiledIn) {
        if (name != defaultDriver && !isSilentDriver(name))
            drivers.push_back(name);
    }
    return drivers;
}

bool AudioKit::openDevice(const char* driver, int frames)
{
    // The hint names the driver even when SDL_AUDIODRIVER is set; it is
    // reset at once so that later default starts follow the environment again.
    if (driver)
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    const bool initialised = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (driver)
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!initialised)
        return false;
    const char* current = SDL_GetCurrentAudioDriver();
    const std::string name = current ? current : "";
    if (!driver)
        lastDefaultDriver_ = name;

    SDL_AudioSpec wanted {};
    wanted.freq = mixRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = static_cast<Uint16>(frames);
    wanted.callback = feed;
    wanted.userdata = this;
    if (mixAhead) {
        // Two device buffers ahead: one being played, one ready; the relay
        // wakes four times in a buffer's time (12 ms for 1024 frames), not
        // every 2 ms.
        relay_ = std::make_unique<AudioRelay>([this](int16_t* out, int count) { mixer_.mix(out, count); }, 2 * frames,
            frames * 1000 / mixRate / 4);
        relay_->refill();
        wanted.callback = feedFromRelay;
        wanted.userdata = relay_.get();
    }
    SDL_AudioSpec granted {};
    // No changes allowed: SDL converts to whatever the hardware takes, so the
    // callback always sees 22050 Hz 16-bit stereo.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &granted, 0);
    // The subsystem was initialised once more for this opening; a device
    // woken from sleep keeps the first one's.
    if (device == 0 || asleep_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (device == 0) {
        relay_.reset();
        return false;
    }
    if (relay_) {
        relay_->start();
        playingRelay.store(relay_.get());
    }
    device_ = device;
    driver_ = name;
    bufferFrames_ = granted.samples;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void AudioKit::releaseThreadState() { SDL_TLSCleanup(); }

bool AudioKit::start(const AudioStartOptions& options)
{
    std::lock_guard guard(deviceMutex_);
    if (started_)
        return true;
    const int frames = bufferFramesFor(options.bufferMilliseconds);
    bool opened = false;
    if (!options.alternateOutput) {
        opened = openDevice(nullptr, frames);
    } else {
        std::string defaultDriver = lastDefaultDriver_;
        if (defaultDriver.empty() && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            if (const char* current = SDL_GetCurrentAudioDriver())
                defaultDriver = current;
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        std::vector<std::string> compiledIn;
        for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
            compiledIn.emplace_back(SDL_GetAudioDriver(i));
        for (const std::string& driver : alternateDrivers(compiledIn, defaultDriver)) {
            if ((opened = openDevice(driver.c_str(), frames)))
                break;
        }
    }
    if (!opened)
        return false;
    started_ = true;
    silentFrames_.store(0);
    if (!mixAhead) {
        {
            std::lock_guard lock(silenceMutex_);
            stopSleeper_ = false;
        }
        sleeper_ = std::thread([this] { sleeper(); });
    }
    return true;
}

void AudioKit::close()
{
    if (sleeper_.joinable()) {
        {
            std::lock_guard lock(silenceMutex_);
            stopSleeper_ = true;
        }
        silenceChanged_.notify_all();
        sleeper_.join();
    }
    {
        std::lock_guard guard(deviceMutex_);
        if (const uint32_t device = device_.exchange(0)) {
            // Returns once the callback has finished for good.
            SDL_CloseAudioDevice(device);
        }
        playingRelay.store(nullptr);
        relay_.reset();
        if (started_)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        started_ = false;
        asleep_ = false;
        driver_.clear();
        bufferFrames_ = 0;
    }
    mixer_.reset();
}

} // namespace platform

#ifdef __EMSCRIPTEN__
// Asked by the page: how often the device found the relay short.
extern "C" EMSCRIPTEN_KEEPALIVE unsigned brix_audio_underruns()
{
    const platform::AudioRelay* relay = platform::playingRelay.load();
    return relay ? static_cast<unsigned>(relay->underruns()) : 0;
}
#endif

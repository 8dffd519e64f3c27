// SPDX-License-Identifier: MIT
#pragma once

// The program's side of the audio kit: starting it from the settings, stopping
// it, and the effects volume. Every call into the kit, by these functions and
// by AudioClip, is made with audioLock() held; while audioReady() is false
// none is made at all and every clip operation does nothing.

#include "runtime/Object.h"

#include <functional>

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
// last result is final (the game then runs silent).
using AudioStarter = std::function<bool(int mixBuffer, bool useWaveOut)>;
using Sleeper = std::function<void(int milliseconds)>;
bool initAudio(int mixBuffer, bool useWaveOut, const AudioStarter& start, const Sleeper& sleep);
bool initAudio(const Frame* window, int mixBuffer, bool useWaveOut); // with startAudio and a real sleep

} // namespace brix

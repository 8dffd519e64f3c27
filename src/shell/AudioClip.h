// SPDX-License-Identifier: MIT
#pragma once

// One sound of the game: a short sample played on a free channel, a stream
// read while it plays, or a music module. Every operation talks to the kit
// under audioLock() and does nothing while the kit is not ready. A clip whose
// load was tried before the kit was ready loads itself on its first play or
// loop; a clip whose load failed stays silent.

#include "runtime/Object.h"
#include "runtime/String.h"

#include <cstdint>
#include <memory>

namespace brix {

enum class AudioKind : int32_t {
    sample = 0,
    stream = 1,
    music = 2,
};

class AudioClip : public lang::Object {
    LANG_CLASS(AudioClip, Object)

    AudioClip();
    ~AudioClip() override;                                  // unload()
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    virtual void pause();                                   // doPause()
    virtual void play();                                    // doPlay()
    virtual void loop();                                    // doLoop()
    virtual void stop();                                    // doStop()
    virtual void doLoop();                                  // play over and over; resumes a paused clip
    virtual void doPause();
    virtual void doPlay();                                  // once, from the start (a playing clip starts over)
    virtual void doStop();
    virtual void setVolume(int32_t level);                  // kept for later plays; 0..255, music 0..256

    // A name starting with "+" is an item of the resource file; any other
    // is a file path. False when there is no handle afterwards.
    bool load(const lang::String& name, AudioKind kind);
    // Samples and music are copied by the kit; a stream plays from the
    // clip's own copy of the bytes.
    bool loadFromMemory(AudioKind kind, int32_t length, const uint8_t* bytes);
    void unload();
    bool isPlaying() const;

    bool hasHandle() const { return handle_ != 0; }
    uint32_t handle() const { return handle_; }             // the kit's sample, stream or song id; 0 when none
    int32_t channel() const { return channel_; }            // the channel last started on; -1 when none
    int32_t volume() const { return volume_; }              // -1 until setVolume
    AudioKind kind() const { return kind_; }
    const lang::String& name() const { return name_; }
    bool loadFailed() const { return loadFailed_; }

private:
    bool reloadIfNeeded();                                  // true when there is a handle afterwards
    void applyVolume();

    uint32_t handle_ = 0;
    std::unique_ptr<uint8_t[]> streamData_;
    int32_t channel_ = -1;
    int32_t volume_ = -1;
    AudioKind kind_ = AudioKind::sample;
    lang::String name_;
    bool loadFailed_ = false;
};

// The loader's clip for a sound name: music when the name ends in ".s3m",
// ".mod" or ".xm" (letter case counts), else a sample when asSample and a
// stream otherwise. A "+" name is a resource item; any other is a file in the
// program directory. The clip comes back even when loading failed.
lang::Ref<AudioClip> loadAudioClip(const lang::String& name, bool asSample, const lang::String& programDirectory);

} // namespace brix

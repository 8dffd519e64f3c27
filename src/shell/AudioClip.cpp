// SPDX-License-Identifier: MIT
#include "shell/AudioClip.h"

#include "platform/audio/audio_mixer.h"
#include "resources/ItemBytes.h"
#include "shell/Audio.h"

#include <cstring>
#include <string>
#include <vector>

namespace brix {

using platform::LoopMode;

namespace {

// The kit's ids are kept as one plain 32-bit handle_, with 0 for none. These wrap it again, and
// the switches below pick the wrapper by kind_.
platform::SampleId sampleOf(uint32_t handle) { return platform::SampleId { handle }; }
platform::StreamId streamOf(uint32_t handle) { return platform::StreamId { handle }; }
platform::SongId songOf(uint32_t handle) { return platform::SongId { handle }; }

} // namespace

AudioClip::AudioClip() = default;

AudioClip::~AudioClip()
{
    unload();
}

void AudioClip::pause() { doPause(); }
void AudioClip::play() { doPlay(); }
void AudioClip::loop() { doLoop(); }
void AudioClip::stop() { doStop(); }

bool AudioClip::load(const lang::String& name, AudioKind kind)
{
    lang::Synchronized guard(audioLock());
    // reloadIfNeeded() passes name_ itself, so the test also keeps the string from being assigned
    // to itself.
    if (!(name == name_))
        name_ = name;
    // The kind is kept even when the kit is not ready yet, so that the first
    // play loads the clip as what it is.
    kind_ = kind;
    // loadFailed_ stays as it was, since nothing has been tried: reloadIfNeeded() can still load
    // by the kept name and kind once the kit runs.
    if (!audioReady())
        return false;
    unload();
    if (!name_.startsWith("+")) {
        platform::AudioMixer& mixer = audioMixer();
        const std::string path(name_.view());
        switch (kind_) {
        case AudioKind::sample:
            handle_ = mixer.loadSample(path).value;
            break;
        case AudioKind::stream:
            // Opened as looping, but doPlay() and doLoop() each set the mode anew on the channel
            // once the stream runs.
            handle_ = mixer.openStream(path, LoopMode::normal).value;
            break;
        case AudioKind::music:
            handle_ = mixer.loadSong(path).value;
            break;
        }
    } else if (kind_ == AudioKind::music) {
        // The data file stays open: a song reads its module from it at each
        // play rather than keeping a copy.
        handle_ = audioMixer()
                      .loadSong([name = name_](std::string& bytes) {
                          // This may run after load() has returned, so it holds its own copy of
                          // the name. A missing or empty item counts as a failed read.
                          std::vector<uint8_t> item;
                          if (!readNamedBytes(name, item) || item.empty())
                              return false;
                          bytes.assign(item.begin(), item.end());
                          return true;
                      })
                      .value;
    } else {
        std::vector<uint8_t> bytes;
        // loadFromMemory() takes a signed 32-bit length, so a larger item is turned away before
        // the cast could change its value. If nothing loads, handle_ is still 0 from unload().
        if (readNamedBytes(name_, bytes) && !bytes.empty() && bytes.size() <= INT32_MAX)
            loadFromMemory(kind_, static_cast<int32_t>(bytes.size()), bytes.data());
    }
    // Set only after a real attempt. While it is true, reloadIfNeeded() leaves the clip alone, so
    // a missing file is not looked for again at each play; a later load() that succeeds clears it.
    loadFailed_ = handle_ == 0;
    return handle_ != 0;
}

bool AudioClip::loadFromMemory(AudioKind kind, int32_t length, const uint8_t* bytes)
{
    lang::Synchronized guard(audioLock());
    kind_ = kind;
    if (!audioReady())
        return false;
    // A clip holds one sound: whatever it held before goes first.
    unload();
    // Checked after unload(), so null or empty bytes still leave the clip without the sound it
    // held.
    if (!bytes || length <= 0)
        return false;
    platform::AudioMixer& mixer = audioMixer();
    const auto size = static_cast<size_t>(length);
    switch (kind_) {
    case AudioKind::sample:
        handle_ = mixer.loadSample(bytes, size).value;
        break;
    case AudioKind::music:
        handle_ = mixer.loadSong(bytes, size).value;
        break;
    case AudioKind::stream:
        // The kit reads a stream's bytes while it plays; the clip owns them
        // so that the caller may drop its own.
        streamData_ = std::make_unique<uint8_t[]>(size);
        std::memcpy(streamData_.get(), bytes, size);
        handle_ = mixer.openStream(streamData_.get(), size, LoopMode::normal).value;
        if (!handle_)
            streamData_.reset();
        break;
    }
    return handle_ != 0;
}

// The name and loadFailed_ stay, so a named clip that had loaded well loads itself again at its
// next play or loop. A second call in a row changes nothing.
void AudioClip::unload()
{
    lang::Synchronized guard(audioLock());
    // A stopped kit has already let go of everything it held.
    if (handle_ && audioReady()) {
        platform::AudioMixer& mixer = audioMixer();
        switch (kind_) {
        case AudioKind::sample:
            mixer.freeSample(sampleOf(handle_));
            break;
        case AudioKind::stream:
            mixer.closeStream(streamOf(handle_));
            break;
        case AudioKind::music:
            mixer.freeSong(songOf(handle_));
            break;
        }
    }
    // For a stream the order matters: the kit reads these bytes while it plays, so they go only
    // after closeStream().
    streamData_.reset();
    handle_ = 0;
    channel_ = -1;
}

bool AudioClip::isPlaying() const
{
    lang::Synchronized guard(audioLock());
    if (!audioReady())
        return false;
    // No channel is kept for a song, so it is asked about by its handle.
    if (kind_ == AudioKind::music)
        return handle_ && audioMixer().isSongPlaying(songOf(handle_));
    return channel_ != -1 && audioMixer().isPlaying(channel_);
}

bool AudioClip::reloadIfNeeded()
{
    // A clip filled only by loadFromMemory() has no name, and so nothing to load itself from
    // again.
    if (!handle_ && !name_.isEmpty() && !loadFailed_)
        load(name_, kind_);
    return handle_ != 0;
}

// Callers hold the lock, have found the kit ready and have already tried to start the sound: the
// volume of a sample or stream is set on its channel, which is known only then. At -1 no level has
// been asked for and the kit's own stays.
void AudioClip::applyVolume()
{
    if (volume_ == -1)
        return;
    if (kind_ == AudioKind::music)
        audioMixer().setSongVolume(songOf(handle_), volume_);
    else if (channel_ != -1)
        audioMixer().setVolume(channel_, volume_);
}

void AudioClip::doPlay()
{
    lang::Synchronized guard(audioLock());
    if (!audioReady() || !reloadIfNeeded())
        return;
    // This clears channel_ too, so a paused clip starts over instead of resuming.
    doStop();
    platform::AudioMixer& mixer = audioMixer();
    switch (kind_) {
    case AudioKind::sample:
        // The mode is set on the sample itself, and an earlier doLoop() may have left it looping.
        mixer.setSampleLoop(sampleOf(handle_), LoopMode::off);
        channel_ = mixer.playSample(platform::anyChannel, sampleOf(handle_));
        break;
    case AudioKind::stream:
        channel_ = mixer.playStream(platform::anyChannel, streamOf(handle_));
        if (channel_ != -1)
            mixer.setLoopMode(channel_, LoopMode::off);
        break;
    case AudioKind::music:
        mixer.playSong(songOf(handle_));
        break;
    }
    applyVolume();
}

void AudioClip::doLoop()
{
    lang::Synchronized guard(audioLock());
    if (!audioReady() || !reloadIfNeeded())
        return;
    platform::AudioMixer& mixer = audioMixer();
    switch (kind_) {
    case AudioKind::sample:
        mixer.setSampleLoop(sampleOf(handle_), LoopMode::normal);
        if (channel_ != -1 && mixer.isPaused(channel_)) {
            mixer.setPaused(channel_, false);
        } else if (!isPlaying()) {
            if (channel_ == -1) {
                channel_ = mixer.playSample(platform::anyChannel, sampleOf(handle_));
            } else {
                // It was played once and has ended: this loop() only clears
                // the channel; the next one starts the sample looping.
                mixer.stopChannel(channel_);
                channel_ = -1;
            }
        }
        break;
    case AudioKind::stream:
        // A paused stream goes on from where it was; one that is not playing is started, with its
        // former channel passed along.
        if (channel_ != -1 && mixer.isPaused(channel_))
            mixer.setPaused(channel_, false);
        else if (!isPlaying())
            channel_ = mixer.playStream(channel_, streamOf(handle_));
        // Reached also when the stream is already playing, so one begun by play() goes over to
        // looping without a restart.
        if (channel_ != -1) {
            mixer.setPriority(channel_, platform::reservedPriority);
            mixer.setPan(channel_, platform::stereoPan);
            mixer.setLoopMode(channel_, LoopMode::normal);
        }
        break;
    case AudioKind::music:
        if (mixer.isSongPaused(songOf(handle_)))
            mixer.setSongPaused(songOf(handle_), false);
        else
            mixer.playSong(songOf(handle_));
        break;
    }
    applyVolume();
}

void AudioClip::doStop()
{
    lang::Synchronized guard(audioLock());
    if (!audioReady())
        return;
    platform::AudioMixer& mixer = audioMixer();
    switch (kind_) {
    case AudioKind::music:
        if (handle_ && mixer.isSongPlaying(songOf(handle_)))
            mixer.stopSong(songOf(handle_));
        break;
    case AudioKind::sample:
        if (channel_ != -1)
            mixer.stopChannel(channel_);
        channel_ = -1;
        break;
    case AudioKind::stream:
        if (channel_ != -1) {
            mixer.stopStream(streamOf(handle_));
            mixer.stopChannel(channel_);
        }
        channel_ = -1;
        break;
    }
}

void AudioClip::doPause()
{
    lang::Synchronized guard(audioLock());
    if (!audioReady())
        return;
    platform::AudioMixer& mixer = audioMixer();
    if (kind_ == AudioKind::music) {
        if (handle_ && mixer.isSongPlaying(songOf(handle_)))
            mixer.setSongPaused(songOf(handle_), true);
    } else if (channel_ != -1) {
        // Unlike doStop(), this keeps channel_, by which doLoop() finds the paused channel and
        // resumes it.
        mixer.setPaused(channel_, true);
    }
}

void AudioClip::setVolume(int32_t level)
{
    lang::Synchronized guard(audioLock());
    volume_ = level;
    if (!audioReady())
        return;
    platform::AudioMixer& mixer = audioMixer();
    if (kind_ == AudioKind::music) {
        // A song that is not playing is given no level now; volume_ keeps it, and applyVolume()
        // hands it over at the next play or loop.
        if (handle_ && mixer.isSongPlaying(songOf(handle_)))
            mixer.setSongVolume(songOf(handle_), level);
    } else if (channel_ != -1) {
        mixer.setVolume(channel_, level);
    }
}

lang::Ref<AudioClip> loadAudioClip(const lang::String& name, bool asSample, const lang::String& programDirectory)
{
    auto clip = lang::make<AudioClip>();
    AudioKind kind = asSample ? AudioKind::sample : AudioKind::stream;
    // The ending outranks asSample: "theme.xm" is music either way, while "theme.XM" becomes a
    // sample or a stream.
    if (name.endsWith(".s3m") || name.endsWith(".mod") || name.endsWith(".xm"))
        kind = AudioKind::music;
    if (name.startsWith("+") || programDirectory.isEmpty()) {
        clip->load(name, kind);
    } else {
        // "snd" and "snd/" both turn "a.wav" into "snd/a.wav".
        lang::String path(programDirectory);
        if (!programDirectory.endsWith("/"))
            path.append("/");
        path.append(name);
        clip->load(path, kind);
    }
    // The answer of load() is not looked at: a clip made before the kit was ready already has its
    // name and kind, and can load at its first play.
    return clip;
}

} // namespace brix

// SPDX-License-Identifier: MIT
// Outside bytes as a sample, a stream and a song: loading must fail cleanly
// or give a sound that mixes, and a looping stream of damaged data must end
// rather than spin.
//
// Run with LSAN_OPTIONS=suppressions=fuzz/lsan-audio.supp: a leak inside
// libvorbis on damaged headers is not ours to fix.

#include "platform/audio/audio_mixer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static platform::AudioMixer mixer;
    static std::vector<int16_t> out(2 * 4096);
    if (const platform::SampleId sample = mixer.loadSample(data, size)) {
        mixer.setSampleLoop(sample, platform::LoopMode::normal);
        mixer.playSample(platform::anyChannel, sample);
        mixer.mix(out.data(), 4096);
        mixer.freeSample(sample);
    }
    if (const platform::StreamId stream = mixer.openStream(data, size, platform::LoopMode::normal)) {
        mixer.playStream(platform::anyChannel, stream);
        for (int i = 0; i < 4; ++i)
            mixer.mix(out.data(), 4096);
        mixer.closeStream(stream);
    }
    if (const platform::SongId song = mixer.loadSong(data, size)) {
        mixer.playSong(song);
        mixer.mix(out.data(), 4096);
        mixer.freeSong(song);
    }
    return 0;
}

// SPDX-License-Identifier: MIT
// How much of a core the mixer takes: one second of output per iteration.

#include "platform/audio/audio_file.h"
#include "platform/audio/audio_mixer.h"
#include "support/audio_fixtures.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

constexpr int oneSecond = mixRate;

// 31 looping samples (mono and stereo, spread across the pan range, at
// several volumes) and one module: the mixer fully busy.
void BM_Mix32Channels(benchmark::State& state)
{
    AudioMixer mixer;
    for (int i = 0; i < mixChannels - 1; ++i) {
        const int channels = i % 3 == 0 ? 2 : 1;
        const auto pcm = audiotest::sine(oneSecond / 2 + 37 * i, channels, mixRate, 200 + 90 * i, 3000);
        const auto bytes = audiotest::wav(pcm, channels, mixRate);
        const SampleId sample = mixer.loadSample(bytes.data(), bytes.size());
        mixer.setSampleLoop(sample, LoopMode::normal);
        const int channel = mixer.playSample(anyChannel, sample);
        mixer.setPan(channel, i * 255 / (mixChannels - 2));
        mixer.setVolume(channel, 120 + 4 * i);
    }
    const auto module = audiotest::mod();
    const SongId song = mixer.loadSong(module.data(), module.size());
    mixer.playSong(song);
    mixer.setEffectsVolume(200);
    if (mixer.busyChannelCount() != mixChannels - 1 || !mixer.isSongPlaying(song))
        state.SkipWithError("the mixer did not take every sound");

    std::vector<int16_t> out(2 * oneSecond);
    for (auto _ : state) {
        mixer.mix(out.data(), oneSecond);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * oneSecond);
}
BENCHMARK(BM_Mix32Channels)->Unit(benchmark::kMillisecond);

// Only the module: what libopenmpt's share of the figure above is.
void BM_MixModuleOnly(benchmark::State& state)
{
    AudioMixer mixer;
    const auto module = audiotest::mod();
    const SongId song = mixer.loadSong(module.data(), module.size());
    mixer.playSong(song);
    std::vector<int16_t> out(2 * oneSecond);
    for (auto _ : state) {
        mixer.mix(out.data(), oneSecond);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * oneSecond);
}
BENCHMARK(BM_MixModuleOnly)->Unit(benchmark::kMillisecond);

// A stopped song holds no module, so every play opens it again: this is
// how late a song starts after a stop (and the caller's wait).
void BM_PlayStoppedSong(benchmark::State& state)
{
    AudioMixer mixer;
    const auto module = audiotest::mod();
    const SongId song = mixer.loadSong(module.data(), module.size());
    for (auto _ : state) {
        mixer.playSong(song);
        mixer.stopSong(song);
    }
    if (mixer.isSongPlaying(song))
        state.SkipWithError("the song did not stop");
}
BENCHMARK(BM_PlayStoppedSong)->Unit(benchmark::kMicrosecond);

// One looping Ogg Vorbis stream at 44100 Hz stereo: decoding and rate
// conversion in the mixing path, as a streamed music track costs.
void BM_MixOggStream44100(benchmark::State& state)
{
    AudioMixer mixer;
    const auto pcm = audiotest::sine(44100 * 2, 2, 44100, 440, 8000);
    std::vector<uint8_t> bytes;
    if (!encodeSound(pcm.data(), 44100 * 2, 2, 44100, SoundFileFormat::oggVorbis, bytes)) {
        state.SkipWithError("no Vorbis encoder");
        return;
    }
    const StreamId stream = mixer.openStream(bytes.data(), bytes.size(), LoopMode::normal);
    mixer.playStream(anyChannel, stream);
    std::vector<int16_t> out(2 * oneSecond);
    for (auto _ : state) {
        mixer.mix(out.data(), oneSecond);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * oneSecond);
}
BENCHMARK(BM_MixOggStream44100)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

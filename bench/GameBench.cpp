// SPDX-License-Identifier: MIT
// The whole game, tick by tick: a recorded game of about ten minutes from
// level 4 (bonus stages, special blocks, a game over) played back through
// the real rules, sprites and blending into the window of a headless window
// system, whose presenter scales the changed rectangles into a screen image
// in memory as the software way does on a real screen. Each tick is timed
// (the game step, the painting of what changed and the present) and its
// heap allocations counted, at 1x and at 2x window scale. The recording is
// played twice: the times are the second playback's; the allocations are
// given for both, the first including the warm-up of every list and cache.
//
//   bench_game                  the benchmark
//   bench_game --record FILE    plays a new game with the bot and writes its replay
//   bench_game --frames FILE    plays the recording once at 1x and writes, for every
//                               tick, a digest of the screen's pixels (two builds
//                               that draw the same give the same file)
//
// Reported: microseconds per tick (mean, p50, p99), allocations per tick
// (of the first playback, and "warm" of the second), and the share of one core that 30 ticks a second take.

#include "app/ReplayCheck.h"
#include "game/BrixfallCanvas.h"
#include "game/GroupPreview.h"
#include "game/Replay.h"
#include "platform/window/headless_backend.h"
#include "platform/window/window_system.h"
#include "resources/ResourceFile.h"
#include "shell/Frame.h"
#include "shell/StaticSetup.h"
#include "shell/User.h"
#include "game/TempSettings.h"
#include "support/counted_new.h"
#include "support/game_bot.h"
#include "support/last_game.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

// Every heap allocation of the program is counted.
using brix::test::allocations;

namespace {

using namespace brix;

const char* const dataDirectory = BRIX_BENCH_DATA_DIR;
const char* const recordingFile = BRIX_BENCH_RECORDING;

bool openData()
{
    const std::filesystem::path file = std::filesystem::path(dataDirectory) / "TDBrixfall.dat";
    if (!std::filesystem::exists(file))
        return false;
    currentResourceFile = lang::make<ResourceFile>(lang::String(file.c_str()));
    return true;
}

// A settings store of its own in a temporary folder, starting at level 4.
struct Level4Settings {
    Level4Settings() { settings.user()->setInt("STARTLEVEL", 4); }
    User* user() const { return settings.user(); }
    test::TempSettings settings;
};

int record(const char* path)
{
    if (!openData()) {
        std::fprintf(stderr, "no data file in %s\n", dataDirectory);
        return 1;
    }
    Level4Settings settings;
    auto canvas = lang::make<test::BotCanvas>();
    std::string error;
    if (!test::loadCanvas(*canvas, dataDirectory, settings.user(), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    canvas->markStarted();
    test::LastGame library;
    canvas->setReplayLibrary(&library);
    canvas->setSeedOverride(20261218);
    test::BotPlan plan;
    plan.clickEvery = 5;
    plan.pushEvery = 240;
    plan.pauseAt = 3000;
    plan.stopAt = 17600;
    plan.longest = 60000;
    test::playOneGame(*canvas, plan);
    if (!library.kept) {
        std::fprintf(stderr, "the game left no replay\n");
        return 1;
    }
    std::ofstream(path, std::ios::binary) << formatReplay(*library.kept);
    const ReplayEnd& end = library.kept->end;
    std::printf("%s: %zu inputs, %lld ticks (%.1f minutes), score %d, level %d, rows %d\n", path,
        library.kept->inputs.size(), static_cast<long long>(end.tick), static_cast<double>(end.tick) * 0.033 / 60.0,
        end.score, end.level, end.rows);
    return 0;
}

int frames(const char* path)
{
    const ReplayReadResult read = readReplayFile(recordingFile);
    if (!openData() || !read.replay) {
        std::fprintf(stderr, "no data file in %s, or no recording %s\n", dataDirectory, recordingFile);
        return 1;
    }
    auto owned = std::make_unique<platform::HeadlessBackend>();
    platform::HeadlessBackend& backend = *owned;
    backend.setDesktop({ 1920, 1080, 32 }, { 0, 0, 1920, 1040 });
    platform::WindowSystem system(std::move(owned));
    StaticSetup statics(system, {});
    Level4Settings settings;
    auto frame = lang::make<Frame>();
    frame->create(nullptr, lang::Rectangle(0, 0, 640, 480));
    auto canvas = lang::make<BrixfallCanvas>();
    canvas->create(frame.get(), lang::Rectangle(0, 0, 640, 480));
    std::string error;
    if (!test::loadCanvas(*canvas, dataDirectory, settings.user(), error) || !canvas->startPlayback(*read.replay)) {
        std::fprintf(stderr, "the game cannot play the recording %s\n", error.c_str());
        return 1;
    }
    canvas->setVisible(true);
    frame->setVisible(true);
    std::ofstream out(path);
    platform::MessageRecord message;
    for (long long tick = 0; !canvas->game()->playbackFinished(); ++tick) {
        {
            lang::Synchronized guard(*canvas);
            canvas->tick();
            canvas->render();
        }
        while (system.peekMessage(message, true))
            system.dispatchMessage(message);
        uint64_t digest = 14695981039346656037ull; // FNV-1a over the screen's words
        if (const platform::HeadlessBackend::NativeWindow* window = backend.window(frame->getWindowHandle())) {
            for (uint32_t word : window->screen)
                digest = (digest ^ word) * 1099511628211ull;
        }
        out << tick << ' ' << std::hex << digest << std::dec << '\n';
    }
    canvas->stopPlayback();
    return canvas->game()->playbackMatches() ? 0 : 1;
}

void wholeGame(benchmark::State& state, int scale)
{
    if (!currentResourceFile && !openData()) {
        state.SkipWithError("no data file");
        return;
    }
    const ReplayReadResult read = readReplayFile(recordingFile);
    if (!read.replay) {
        state.SkipWithError(read.error.c_str());
        return;
    }
    auto backend = std::make_unique<platform::HeadlessBackend>();
    backend->setDesktop({ 1920, 1080, 32 }, { 0, 0, 1920, 1040 });
    platform::WindowSystem system(std::move(backend));
    StaticSetup statics(system, {});
    Level4Settings settings;
    auto frame = lang::make<Frame>();
    frame->create(nullptr, lang::Rectangle(0, 0, 640, 480));
    auto canvas = lang::make<BrixfallCanvas>();
    canvas->create(frame.get(), lang::Rectangle(0, 0, 640, 480));
    std::string error;
    if (!test::loadCanvas(*canvas, dataDirectory, settings.user(), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The window is as large as the scale says, whatever fits the desktop.
    if (!system.setOutputSize(frame->getWindowHandle(), 640 * scale, 480 * scale)) {
        state.SkipWithError("the window cannot be scaled");
        return;
    }
    canvas->setVisible(true);
    frame->setVisible(true);
    platform::MessageRecord message;
    auto pump = [&] {
        while (system.peekMessage(message, true))
            system.dispatchMessage(message);
    };
    pump();

    std::vector<double> micros;
    micros.reserve(static_cast<size_t>(read.replay->end.tick) + 16);
    // The group preview a hovering pointer asks for each tick (a watch shows
    // none): timed apart on every tick's board, its cell walking the board.
    GroupPreview preview(canvas->board()->geometry());
    double previewMicros = 0;
    size_t previewTicks = 0;
    // One playback of the recording; the ticks' times go into micros.
    // Returns the allocations it made, or false when it could not run.
    auto playOnce = [&](uint64_t& allocated, uint64_t& bytes) {
        micros.clear();
        if (!canvas->startPlayback(*read.replay)) {
            state.SkipWithError("the recording's board is not this game's");
            return false;
        }
        const platform::PresentStats before = system.presentStats();
        const uint64_t allocatedBefore = allocations.load(std::memory_order_relaxed);
        while (!canvas->game()->playbackFinished()) {
            const auto start = std::chrono::steady_clock::now();
            {
                lang::Synchronized guard(*canvas);
                canvas->tick();
                canvas->render();
            }
            pump();
            micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
            const Board& board = *canvas->board();
            const Cell cell { static_cast<int>(previewTicks % static_cast<size_t>(board.columns())),
                1 + static_cast<int>(previewTicks / static_cast<size_t>(board.columns()) % static_cast<size_t>(board.rows() - 1)) };
            const auto previewStart = std::chrono::steady_clock::now();
            canvas->display()->lightCells(preview.update(board, cell));
            previewMicros += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - previewStart).count();
            ++previewTicks;
        }
        allocated = allocations.load(std::memory_order_relaxed) - allocatedBefore;
        bytes = system.presentStats().bytes - before.bytes;
        if (!canvas->game()->playbackMatches())
            state.SkipWithError("the recording did not replay to its end");
        canvas->stopPlayback();
        return true;
    };
    uint64_t allocated = 0;
    uint64_t bytes = 0;
    uint64_t warmAllocated = 0;
    for (auto _ : state) {
        // The first playback meets every sprite, clip and list at its
        // largest; the second shows what a steady tick allocates.
        if (!playOnce(allocated, bytes) || !playOnce(warmAllocated, bytes))
            return;
    }
    if (micros.empty())
        return;
    const double ticks = static_cast<double>(micros.size());
    double sum = 0;
    for (double m : micros)
        sum += m;
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double q) { return micros[std::min(micros.size() - 1, static_cast<size_t>(q * ticks))]; };
    state.counters["ticks"] = ticks;
    state.counters["us/tick mean"] = sum / ticks;
    state.counters["us/tick p50"] = at(0.50);
    state.counters["us/tick p99"] = at(0.99);
    state.counters["us/tick max"] = micros.back();
    state.counters["allocs/tick"] = static_cast<double>(allocated) / ticks;
    state.counters["allocs/tick warm"] = static_cast<double>(warmAllocated) / ticks;
    state.counters["staged KB/tick"] = static_cast<double>(bytes) / ticks / 1024.0;
    state.counters["preview us/tick"] = previewTicks ? previewMicros / static_cast<double>(previewTicks) : 0.0;
    // 30 ticks a second: the share of one core they take.
    state.counters["core % at 30/s"] = sum / ticks * 30.0 / 1e6 * 100.0;
}

void BM_WholeGame_1x(benchmark::State& state) { wholeGame(state, 1); }
void BM_WholeGame_2x(benchmark::State& state) { wholeGame(state, 2); }

BENCHMARK(BM_WholeGame_1x)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);
BENCHMARK(BM_WholeGame_2x)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--record") == 0)
        return record(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--frames") == 0)
        return frames(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    currentResourceFile = nullptr;
    return 0;
}

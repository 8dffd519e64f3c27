// SPDX-License-Identifier: MIT
// Presenting a window. First our own staging and merging alone (headless
// backend, and the SDL backend at 1x on the dummy driver): a changed 32 by
// 32 square against the whole 640 by 480 window. Then the whole present of a
// typical play tick (a table of changed rectangles) at 1x, 2x and a 2.25x
// smooth fit, the software way (SDL's window surface on the dummy driver)
// and the GPU way where there is a GPU, each beside a plain memcpy of the
// same output bytes: the least any presenter has to move.

#include "platform/window/headless_backend.h"
#include "platform/window/scaler.h"
#include "platform/window/sdl_backend.h"
#include "platform/window/window_surface.h"
#include "platform/window/window_system.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace platform;

int64_t plainProc(WindowSystem& s, WindowId w, Message m, const MessageData& data) { return s.defaultWindowProc(w, m, data); }

enum class Way {
    headless,
    software,
    gpu
};

std::unique_ptr<WindowBackend> backendFor(Way way)
{
    if (way == Way::headless)
        return std::make_unique<HeadlessBackend>();
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("BRIX_PRESENT", way == Way::gpu ? "gpu" : "software", 1);
    return createSdlBackend();
}

// What one tick of play changed (a recorded tick's shape): a block falling
// and its neighbours, an explosion, the score, the level strip and the row
// pushed in at the bottom. Ten rectangles from 32x32 to 320x64.
const std::vector<Rect> playTick {
    { 24, 40, 56, 72 },
    { 56, 40, 88, 72 },
    { 120, 200, 152, 232 },
    { 152, 200, 184, 232 },
    { 88, 296, 152, 360 },
    { 440, 80, 600, 120 },
    { 440, 150, 520, 190 },
    { 520, 150, 600, 190 },
    { 20, 408, 340, 472 },
    { 200, 136, 264, 168 },
};

struct Scene {
    std::unique_ptr<WindowSystem> system;
    WindowId window = WindowId::none;
};

// A window of ours with its client area at outWidth by outHeight pixels.
bool makeScene(Scene& scene, Way way, int outWidth, int outHeight, benchmark::State& state)
{
    auto backend = backendFor(way);
    if (!backend) {
        state.SkipWithError("no SDL video");
        return false;
    }
    scene.system = std::make_unique<WindowSystem>(std::move(backend));
    WindowSystem& system = *scene.system;
    system.registerClass("plain", plainProc);
    scene.window = system.createWindow({ .className = "plain", .style = style::popup, .rect = { 0, 0, 640, 480 } });
    if (way == Way::gpu && !presentsWithGpu(system.backend())) {
        state.SkipWithError("no GPU here: the GPU way is not measured");
        return false;
    }
    if (outWidth != 640 || outHeight != 480)
        system.setOutputSize(scene.window, outWidth, outHeight);
    system.showWindow(scene.window, ShowCommand::show);
    MessageRecord m;
    while (system.peekMessage(m, true))
        system.dispatchMessage(m);
    return true;
}

void present(benchmark::State& state, Way way, const std::vector<Rect>& changes, int outWidth = 640, int outHeight = 480)
{
    Scene scene;
    if (!makeScene(scene, way, outWidth, outHeight, state))
        return;
    WindowSystem& system = *scene.system;
    const DrawTarget target = system.drawTarget(scene.window);
    const Surface pixels = target.pixels();
    const PresentStats before = system.presentStats();
    uint32_t colour = 0xFF000000;
    MessageRecord m;
    for (auto _ : state) {
        ++colour;
        RegionData region;
        for (const Rect& change : changes) {
            for (int y = change.top; y < change.bottom; ++y)
                std::fill(pixels.row(y) + change.left, pixels.row(y) + change.right, colour);
            region.unite(change);
        }
        target.changed(region);
        system.peekMessage(m, false); // presents
    }
    const PresentStats after = system.presentStats();
    state.counters["bytes/present"] = static_cast<double>(after.bytes - before.bytes) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(after.bytes - before.bytes));
}

// The same output bytes, copied row by row from one buffer to another.
void copyScaledBytes(benchmark::State& state, const std::vector<Rect>& changes, int outWidth, int outHeight)
{
    const Placement placement = fitPicture(640, 480, outWidth, outHeight);
    std::vector<Rect> outputs;
    RegionData region;
    for (const Rect& r : changes)
        region.unite(r);
    for (const Rect& r : mergeForUpload(region.rects()))
        outputs.push_back(placement.toOutput(r));
    std::vector<uint32_t> from(static_cast<size_t>(outWidth) * outHeight, 0xFF336699u);
    std::vector<uint32_t> to(from.size());
    uint64_t bytes = 0;
    for (auto _ : state) {
        for (const Rect& r : outputs) {
            for (int y = r.top; y < r.bottom; ++y) {
                const size_t at = static_cast<size_t>(y) * outWidth + r.left;
                std::memcpy(&to[at], &from[at], static_cast<size_t>(r.width()) * 4);
            }
            bytes += static_cast<uint64_t>(r.width()) * r.height() * 4;
        }
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes/present"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

const std::vector<Rect> square32 { { 300, 200, 332, 232 } };
const std::vector<Rect> wholeWindow { { 0, 0, 640, 480 } };

void BM_Headless_Square32(benchmark::State& state) { present(state, Way::headless, square32); }
void BM_Headless_WholeWindow(benchmark::State& state) { present(state, Way::headless, wholeWindow); }
void BM_Sdl_Square32(benchmark::State& state) { present(state, Way::software, square32); }
void BM_Sdl_WholeWindow(benchmark::State& state) { present(state, Way::software, wholeWindow); }

// A play tick: 1x, 2x, and the 2.25x smooth fit of a 1920x1080 full screen.
struct Output {
    int width;
    int height;
};
constexpr Output outputs[] = { { 640, 480 }, { 1280, 960 }, { 1920, 1080 } };

void BM_PlayTick_Software(benchmark::State& state)
{
    const Output o = outputs[state.range(0)];
    present(state, Way::software, playTick, o.width, o.height);
}
void BM_PlayTick_Gpu(benchmark::State& state)
{
    const Output o = outputs[state.range(0)];
    present(state, Way::gpu, playTick, o.width, o.height);
}
void BM_PlayTick_Memcpy(benchmark::State& state)
{
    const Output o = outputs[state.range(0)];
    copyScaledBytes(state, playTick, o.width, o.height);
}

// Merging a scattered region into few uploads.
void BM_MergeScattered(benchmark::State& state)
{
    std::vector<Rect> rects;
    for (int i = 0; i < state.range(0); ++i) {
        const int x = (i * 97) % 600;
        const int y = (i * 61) % 440;
        rects.push_back({ x, y, x + 24, y + 24 });
    }
    RegionData region;
    for (const Rect& r : rects)
        region.unite(r);
    for (auto _ : state)
        benchmark::DoNotOptimize(mergeForUpload(region.rects()));
}

BENCHMARK(BM_Headless_Square32);
BENCHMARK(BM_Headless_WholeWindow);
BENCHMARK(BM_Sdl_Square32);
BENCHMARK(BM_Sdl_WholeWindow);
// Argument: 0 is 1x (640x480), 1 is 2x (1280x960), 2 the 2.25x fit of 1920x1080.
BENCHMARK(BM_PlayTick_Software)->DenseRange(0, 2);
BENCHMARK(BM_PlayTick_Gpu)->DenseRange(0, 2);
BENCHMARK(BM_PlayTick_Memcpy)->DenseRange(0, 2);
BENCHMARK(BM_MergeScattered)->Arg(8)->Arg(32)->Arg(86);

} // namespace

BENCHMARK_MAIN();

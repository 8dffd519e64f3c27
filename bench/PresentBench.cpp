// SPDX-License-Identifier: MIT
// Presenting a window: a changed 32 by 32 square against the whole 640 by
// 480 window, through the SDL backend (dummy video driver, software
// renderer: texture uploads and the frame copy done on the CPU) and through
// the headless backend (our own staging and merging alone).

#include "platform/headless_backend.h"
#include "platform/sdl_backend.h"
#include "platform/window_surface.h"
#include "platform/window_system.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace platform;

int64_t plainProc(WindowSystem& s, WindowId w, Message m, uint64_t wp, int64_t lp) { return s.defaultWindowProc(w, m, wp, lp); }

std::unique_ptr<WindowBackend> backendFor(bool sdl)
{
    if (!sdl)
        return std::make_unique<HeadlessBackend>();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    return createSdlBackend();
}

void present(benchmark::State& state, bool sdl, Rect change)
{
    auto backend = backendFor(sdl);
    if (!backend) {
        state.SkipWithError("no SDL video");
        return;
    }
    WindowSystem system(std::move(backend));
    system.registerClass("plain", plainProc);
    const WindowId window = system.createWindow({ .className = "plain", .style = style::popup, .rect = { 0, 0, 640, 480 } });
    system.showWindow(window, ShowCommand::show);
    MessageRecord m;
    while (system.peekMessage(m, true))
        system.dispatchMessage(m);
    const DrawTarget target = system.drawTarget(window);
    const Surface pixels = target.pixels();
    const PresentStats before = system.presentStats();
    uint32_t colour = 0xFF000000;
    for (auto _ : state) {
        ++colour;
        for (int y = change.top; y < change.bottom; ++y)
            std::fill(pixels.row(y) + change.left, pixels.row(y) + change.right, colour);
        target.changed(change);
        system.peekMessage(m, false); // presents
    }
    const PresentStats after = system.presentStats();
    state.counters["bytes/present"] = static_cast<double>(after.bytes - before.bytes) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(after.bytes - before.bytes));
}

void BM_Headless_Square32(benchmark::State& state) { present(state, false, { 300, 200, 332, 232 }); }
void BM_Headless_WholeWindow(benchmark::State& state) { present(state, false, { 0, 0, 640, 480 }); }
void BM_Sdl_Square32(benchmark::State& state) { present(state, true, { 300, 200, 332, 232 }); }
void BM_Sdl_WholeWindow(benchmark::State& state) { present(state, true, { 0, 0, 640, 480 }); }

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
BENCHMARK(BM_MergeScattered)->Arg(8)->Arg(32)->Arg(86);

} // namespace

BENCHMARK_MAIN();

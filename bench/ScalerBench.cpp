// SPDX-License-Identifier: MIT
// The picture scaler on a typical play tick: the rectangles that one removal
// and fall change on the 640 by 480 picture, scaled at 1x, 2x and the smooth
// fit of a 1920 by 1080 screen (2.25x), with each loop kind, against a plain
// memcpy of the same output rectangles from a picture already scaled.

#include "platform/system/simd.h"
#include "platform/window/scaler.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace platform;

constexpr int gameW = 640;
constexpr int gameH = 480;

// One tick's changed rectangles, in picture coordinates.
const Rect tickChanges[] = {
    { 224, 160, 256, 192 }, // a removed cell
    { 256, 160, 288, 192 }, // its neighbour
    { 224, 96, 256, 160 },  // the cells above, fallen by one
    { 288, 128, 384, 160 }, // a row of three removed cells
    { 160, 192, 224, 256 }, // the paint flash
    { 480, 40, 608, 72 },   // the score digits
    { 480, 100, 544, 132 }, // the level digits
    { 160, 416, 480, 448 }, // the incoming-row strip
    { 160, 300, 480, 364 }, // a bonus message
};

struct Pixels {
    Pixels(int w, int h)
        : words(static_cast<size_t>(w) * static_cast<size_t>(h))
        , surface { words.data(), w, h, w }
    {
    }
    std::vector<uint32_t> words;
    Surface surface;
};

struct Setup {
    const char* name;
    int outW, outH;
};

const Setup setups[] = { { "1x", 640, 480 }, { "2x", 1280, 960 }, { "2.25x_smooth", 1920, 1080 } };

// The tick's output rectangles and the bytes they hold.
std::vector<Rect> outputRects(const Placement& p, int64_t& bytes)
{
    std::vector<Rect> rects;
    bytes = 0;
    for (const Rect& change : tickChanges) {
        rects.push_back(p.toOutput(change));
        bytes += static_cast<int64_t>(rects.back().width()) * rects.back().height() * 4;
    }
    return rects;
}

Pixels randomSource()
{
    Pixels src(gameW, gameH);
    std::mt19937 random(1);
    for (uint32_t& word : src.words)
        word = static_cast<uint32_t>(random());
    return src;
}

void scaleTick(benchmark::State& state, Setup setup, simd::Set loops)
{
    simd::force(loops);
    if (simd::chosen() != loops) {
        state.SkipWithError("not on this processor");
        return;
    }
    const Pixels src = randomSource();
    Pixels dst(setup.outW, setup.outH);
    const Placement p = fitPicture(gameW, gameH, setup.outW, setup.outH);
    int64_t bytes = 0;
    const std::vector<Rect> rects = outputRects(p, bytes);
    for (auto _ : state) {
        for (const Rect& r : rects)
            scaleRect(src.surface, dst.surface, p, r);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["bytes/tick"] = static_cast<double>(bytes);
}

// What the scaled bytes cost when they only need copying.
void copyTick(benchmark::State& state, Setup setup)
{
    const Placement p = fitPicture(gameW, gameH, setup.outW, setup.outH);
    Pixels scaled(setup.outW, setup.outH);
    Pixels dst(setup.outW, setup.outH);
    int64_t bytes = 0;
    const std::vector<Rect> rects = outputRects(p, bytes);
    for (auto _ : state) {
        for (const Rect& r : rects)
            for (int y = r.top; y < r.bottom; ++y)
                std::memcpy(dst.surface.row(y) + r.left, scaled.surface.row(y) + r.left,
                    static_cast<size_t>(r.width()) * sizeof(uint32_t));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["bytes/tick"] = static_cast<double>(bytes);
}

void registerAll()
{
    for (const Setup& setup : setups) {
        const std::string tick = std::string("Tick/") + setup.name + "/";
        benchmark::RegisterBenchmark((tick + "memcpy").c_str(), copyTick, setup);
        for (simd::Set loops : { simd::Set::plain, simd::Set::sse2, simd::Set::avx2 })
            benchmark::RegisterBenchmark((tick + simd::nameOf(loops)).c_str(), scaleTick, setup, loops);
    }
}

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

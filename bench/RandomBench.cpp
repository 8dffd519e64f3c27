// SPDX-License-Identifier: MIT
// The game's generator against what a C++ programmer would otherwise pick.
// Random locks its monitor on every draw; these numbers show what that costs
// next to an unlocked std::mt19937.

#include "game/Random.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

void randomNextWord(benchmark::State& state)
{
    brix::Random random(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(random.nextWord());
}
BENCHMARK(randomNextWord);

void randomNextIntOfThreeColours(benchmark::State& state)
{
    brix::Random random(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(random.nextInt(2));
}
BENCHMARK(randomNextIntOfThreeColours);

void mt19937Word(benchmark::State& state)
{
    std::mt19937 engine(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine());
}
BENCHMARK(mt19937Word);

void mt19937UniformOfThreeColours(benchmark::State& state)
{
    std::mt19937 engine(1);
    std::uniform_int_distribution<int> colours(0, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(colours(engine));
}
BENCHMARK(mt19937UniformOfThreeColours);

} // namespace

BENCHMARK_MAIN();

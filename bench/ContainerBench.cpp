// SPDX-License-Identifier: MIT
// Filling a container with n new children, as the board's container is
// filled with three sprites a cell: against the same appends made the way a
// plain list would, a search of the list before each append.

#include "runtime/Vector.h"
#include "sprites/FancyContainer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<lang::Ref<brix::Sprite>> sprites(int n)
{
    std::vector<lang::Ref<brix::Sprite>> list;
    for (int i = 0; i < n; ++i)
        list.push_back(lang::make<brix::Sprite>());
    return list;
}

void BM_ContainerAdd(benchmark::State& state)
{
    const auto children = sprites(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        brix::FancyContainer container(320, 448);
        for (const auto& child : children)
            container.add(child.get());
        benchmark::DoNotOptimize(container.getChildCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ContainerAdd)->RangeMultiplier(4)->Range(256, 16384)->Complexity();

void BM_SearchThenAppend(benchmark::State& state)
{
    const auto children = sprites(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        lang::Vector list(10);
        for (const auto& child : children) {
            list.removeElement(child.get());
            list.addElement(child.get());
        }
        benchmark::DoNotOptimize(list.size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SearchThenAppend)->RangeMultiplier(4)->Range(256, 16384)->Complexity();

} // namespace

BENCHMARK_MAIN();

// SPDX-License-Identifier: MIT
// The blend loops built for AVX2: eight pixels a register. Blend.cpp calls
// them only when the processor has AVX2. This file is compiled with -mavx2,
// so it must share no out-of-line code with the rest of the program: all it
// uses are the templates of BlendSimd.h over the AVX2 table, and its one
// entry point hands their addresses out.

#include "graphics/BlendSimd.h"
#include "platform/system/simd_ops.h"

namespace brix::blend::detail {

namespace {

constexpr auto avx2Blend = LoopTable<platform::simd::Avx2>::make(std::make_integer_sequence<int, 16> {});

} // namespace

const VectorLoops& avx2Loops()
{
    static constexpr VectorLoops loops { avx2Blend, &shadowRows<platform::simd::Avx2> };
    return loops;
}

} // namespace brix::blend::detail

// SPDX-License-Identifier: MIT
// The scaler's loops built for AVX2: eight pixels a register. scaler.cpp
// calls them only when the processor has AVX2. This file is compiled with
// -mavx2, so it must share no out-of-line code with the rest of the program:
// all it uses are the templates of scaler_simd.h over the AVX2 table, and its
// one entry point hands their addresses out.

#include "platform/system/simd_ops.h"
#include "platform/window/scaler_simd.h"

namespace platform::scaler_detail {

const Kernels& avx2Kernels()
{
    static constexpr Kernels kernels = kernelsOf<simd::Avx2>();
    return kernels;
}

} // namespace platform::scaler_detail

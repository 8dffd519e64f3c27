// SPDX-License-Identifier: MIT
#pragma once

// Which vector instruction set the program's vector loops (the blend's and
// the scaler's) run on: chosen once per process, the widest this processor
// has and this build has loops for, unless a test or a benchmark forces a
// narrower one. Safe from any thread, and before main (a static may draw
// into an image), since it asks the processor itself.
//
// The operations the loops are written in are in simd_ops.h, one table per
// instruction set; each user keeps its own loops over those tables, one
// instance per set, and asks tableFor() for the one in use.

namespace platform::simd {

// Narrowest first: a set may be forced down to any narrower one.
enum class Set {
    plain,
    sse2,
    avx2
};

Set widest();
Set chosen();
// For tests and benchmarks: the loops from now on; cut to widest().
void force(Set set);
const char* nameOf(Set set); // "plain", "sse2", "avx2"

// The table of the set in use among a user's tables, falling back to the
// next narrower one a build lacks (null); `avx2` is a function because its
// loops live in a file built for AVX2 that only an AVX2 processor may enter.
template <class Table>
const Table* tableFor(const Table* plain, const Table* sse2, const Table& (*avx2)())
{
    switch (chosen()) {
    case Set::avx2:
        if (avx2)
            return &avx2();
        [[fallthrough]];
    case Set::sse2:
        if (sse2)
            return sse2;
        [[fallthrough]];
    default:
        return plain;
    }
}

} // namespace platform::simd

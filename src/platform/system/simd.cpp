// SPDX-License-Identifier: MIT
#include "platform/system/simd.h"

#include <atomic>

namespace platform::simd {

namespace {

Set widestOnThisProcessor()
{
#if defined(BRIX_HAVE_AVX2_LOOPS)
    // __builtin_cpu_supports needs the feature table filled, which the
    // runtime does only at its own start: a static of ours may come first.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return Set::avx2;
#endif
#if defined(__SSE2__)
    return Set::sse2;
#else
    return Set::plain;
#endif
}

std::atomic<Set>& chosenSet()
{
    static std::atomic<Set> set { widestOnThisProcessor() };
    return set;
}

} // namespace

Set widest()
{
    static const Set set = widestOnThisProcessor();
    return set;
}

Set chosen() { return chosenSet().load(std::memory_order_relaxed); }

void force(Set set)
{
    chosenSet().store(static_cast<int>(set) > static_cast<int>(widest()) ? widest() : set, std::memory_order_relaxed);
}

const char* nameOf(Set set)
{
    switch (set) {
    case Set::avx2:
        return "avx2";
    case Set::sse2:
        return "sse2";
    default:
        return "plain";
    }
}

} // namespace platform::simd

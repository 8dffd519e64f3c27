// SPDX-License-Identifier: MIT
#include "platform/system/heap.h"

#include <cstdlib> // defines __GLIBC__ where it applies

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

#if defined(__GLIBC__)
namespace {

// glibc's default, fixed: left to itself glibc raises the threshold to the
// largest block freed so far, and after the first decoded picture is freed
// every later one comes from the heap, where its pages stay after a free.
constexpr int largeBlockBytes = 128 * 1024;

} // namespace
#endif

void keepHeapSmall()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, largeBlockBytes);
#endif
}

void returnFreeHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace platform

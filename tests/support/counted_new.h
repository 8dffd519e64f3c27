// SPDX-License-Identifier: MIT
#pragma once

// Every heap allocation of the program counted: the global operator new and
// delete replaced. Include it in exactly one file of a program (a benchmark,
// a test program of its own). The blocks come from malloc through functions
// GCC cannot see into, so that it does not take a delete of them for a
// mismatched free.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace brix::test {

inline std::atomic<uint64_t> allocations { 0 };

[[gnu::noinline]] inline void* countedTake(size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

[[gnu::noinline]] inline void countedGive(void* p) noexcept { std::free(p); }

} // namespace brix::test

void* operator new(size_t size) { return brix::test::countedTake(size); }
void* operator new[](size_t size) { return brix::test::countedTake(size); }
void operator delete(void* p) noexcept { brix::test::countedGive(p); }
void operator delete[](void* p) noexcept { brix::test::countedGive(p); }
void operator delete(void* p, size_t) noexcept { brix::test::countedGive(p); }
void operator delete[](void* p, size_t) noexcept { brix::test::countedGive(p); }

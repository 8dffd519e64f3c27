// SPDX-License-Identifier: MIT
#pragma once

// Heap blocks of the few small objects that drawing makes and drops many
// times a tick (contexts, their effect helpers), kept for the next ones of
// the same size instead of going back to the heap. Any thread; the shelves
// are shared and never destroyed, so an object freed while the program ends
// still finds them.

#include <cstddef>

namespace brix {

void* takeRecycledBlock(std::size_t size);                 // a kept block of this size, else a new one
void giveRecycledBlock(void* block, std::size_t size) noexcept;

} // namespace brix

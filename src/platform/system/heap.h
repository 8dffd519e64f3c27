// SPDX-License-Identifier: MIT
#pragma once

// How the C library's heap keeps memory for this program. The game allocates
// almost nothing once it is loaded, so memory the heap holds free is memory
// the player's machine loses; these trade a little allocation speed during
// loading for a smaller resident set. Where the C library has no such knobs
// (not glibc) it does nothing.

namespace platform {

// Called first in main, before any thread exists: one heap for every thread
// (each new thread would otherwise get a heap of its own, which keeps what
// it freed), and large blocks (decoded pictures) always in mappings of their
// own, so that freeing one gives its pages back at once.
void keepHeapSmall();

// Gives the heap's free pages back to the system: for the moment after much
// has been freed and before the next allocations.
void returnFreeHeap();

} // namespace platform

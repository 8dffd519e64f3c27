// SPDX-License-Identifier: MIT
#pragma once

// What the processor running the program can do, for the code that picks
// its vector loops at run time (the scaler's and the blend's).

namespace platform {

// True on an x86-64 processor with AVX2. Safe from any thread, and before
// main (a static may draw into an image), since it asks the processor itself.
bool processorHasAvx2();

} // namespace platform

// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds on the monotonic clock (time since the system started, on
// Linux), wrapping like a 32-bit tick count. Differences of two readings are
// meaningful; so is a seed taken from it, which differs from run to run.
uint32_t tickCount();

} // namespace platform

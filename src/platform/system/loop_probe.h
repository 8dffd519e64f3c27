// SPDX-License-Identifier: MIT
#pragma once

// The render loop's ticks as an outside observer sees them: in the browser
// the page reads the last few thousand (tick number, time on the loop's own
// clock, time on a fine clock, the milliseconds its tick and render took) to
// measure the tick period and the loop's work over real play.
// On the desktop it does nothing.

#include <cstdint>

namespace platform {

// Tick `tick` of the loop ran at `clockMs` on the loop's clock.
void noteLoopTick(int64_t tick, int64_t clockMs);

// The tick last noted and its render are done: the loop's work of the tick
// took the time since then.
void noteLoopTickDone();

} // namespace platform

// SPDX-License-Identifier: MIT
#pragma once

// Names the calling thread as tools see it (top, ps -L, /proc/PID/task/*/comm,
// debuggers, scripts/measure-play); at most 15 characters are kept.

namespace platform {

void nameCurrentThread(const char* name);

} // namespace platform

// SPDX-License-Identifier: MIT
#pragma once

// The program is about to end with `status`. In the browser the page is told,
// so that it can say so and offer a fresh start in place of a frozen last
// picture; on the desktop it does nothing.

namespace platform {

void noteProgramEnd(int status);

} // namespace platform

// SPDX-License-Identifier: MIT
#pragma once

// The user's number separators, read from the environment's LC_NUMERIC
// without changing the process's own number formatting.

namespace platform {

char decimalSeparator();   // '.' when the locale gives none
char thousandsSeparator(); // ',' when the locale gives none

} // namespace platform

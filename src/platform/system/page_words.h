// SPDX-License-Identifier: MIT
#pragma once

namespace platform {

// Hands the browser's page its own words (its buttons, its message boxes'
// buttons, its words after the game) in the player's language. Call after
// initLanguage; nothing on the desktop, and nothing for English, which the
// page already speaks.
void tellPageWords();

} // namespace platform

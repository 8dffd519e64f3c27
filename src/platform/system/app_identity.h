// SPDX-License-Identifier: MIT
#pragma once

// How the desktop names the program: the sound settings panel's entry for
// its audio stream, and the desktop entry its windows belong to.

namespace platform {

struct AppIdentity {
    const char* name;       // shown to the player ("Brixfall")
    const char* desktopId;  // the desktop entry's id without ".desktop" (reverse DNS)
};

// Must run before SDL starts. What the environment already says (a player's
// or a packager's own SDL variables) is left as it stands.
void setAppIdentity(const AppIdentity& identity);

} // namespace platform

// SPDX-License-Identifier: MIT
#pragma once

// Opening an address (a web page, the manual) in the player's browser: the
// program "x-www-browser" with the address, and when that cannot be started,
// "xdg-open", the desktop's default handler. The address is one argument of
// the program, never a command line for a shell.

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Starts a program found on PATH with these arguments (argv[0] is the
// program); returns false when it could not be started. A started program is
// not waited for.
using ProgramStarter = std::function<bool(const std::string& program, const std::vector<std::string>& arguments)>;

bool startProgram(const std::string& program, const std::vector<std::string>& arguments);

// False when neither program could be started, or when the address is empty
// or begins with '-' (a browser would read it as an option).
bool openAddress(const std::string& address, const ProgramStarter& start = startProgram);

} // namespace platform

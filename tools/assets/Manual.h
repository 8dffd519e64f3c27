// SPDX-License-Identifier: MIT
#pragma once

// The game's manual, one HTML page installed beside the game; by default
// the link button opens it.

#include <string>

namespace brix::assets {

std::string manualPage();

} // namespace brix::assets

// SPDX-License-Identifier: MIT
#pragma once

// The game's manual, one HTML page installed beside the game; by default
// the link button opens it.
// The version is given, not written in: the translations are made from the
// page with "@PROJECT_VERSION@" in its place, so that a release changes no
// translated sentence.

#include <string>
#include <string_view>

namespace brix::assets {

std::string manualPage(std::string_view version);

} // namespace brix::assets

// SPDX-License-Identifier: MIT
#pragma once

// Where the output pixels of a top-level window and the points of its
// surface meet, as the picture's placement shows the one in the other.

#include "platform/scaler.h"

namespace platform {

// The surface point under an output pixel. Beyond the picture (a bar, or
// outside the window while the mouse is captured) the point is held just
// past the picture's edge on that side, so a captured drag carries on and a
// release there is a release outside; a 1 to 1 picture keeps the distance.
void outputToSurface(const Placement& p, int ox, int oy, int& sx, int& sy);

// The output pixel where a surface point is shown (its top-left pixel).
void surfaceToOutput(const Placement& p, int sx, int sy, int& ox, int& oy);

} // namespace platform

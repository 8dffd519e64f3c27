// SPDX-License-Identifier: MIT
#pragma once

// Scaling the game's fixed-size picture onto a window or a full screen of any
// size: where the picture lands (its placement), how pointer positions map
// back, and the loops that write only the output pixels a change touches.
//
// Two filters. Sharp: an integer factor, each source pixel a square block.
// Smooth: bilinear for a fit of any size, pixel centres aligned (source x =
// (outX + 0.5) * srcW / picW - 0.5, edge pixels clamped), in fixed point with
// 8-bit weights, across each source row first, then down, each step rounded,
// so that every loop kind gives the same words. Pixels are the game's words
// 0xAARRGGBB; alpha is filtered like the colour channels.

#include "platform/drawing/region.h"
#include "platform/drawing/surface.h"

#include <vector>

namespace platform {

enum class ScaleFilter {
    sharp,
    smooth
}; // sharp: integer factor, nearest; smooth: bilinear

// Where a picture of src size lands on an output (window client / full screen) of out size.
struct Placement {
    int srcWidth = 0, srcHeight = 0;
    int outWidth = 0, outHeight = 0;
    Rect picture;                 // the picture's rectangle on the output; the rest is letterbox
    ScaleFilter filter = ScaleFilter::sharp;
    int integerScale = 1;         // the factor when filter == sharp; 0 for a smooth fit

    bool isIdentity() const;      // 1x, no bars
    // The output rectangle that a change of the source rectangle `src` affects (for smooth:
    // grown by the filter's reach), clipped to `picture` and the output.
    Rect toOutput(const Rect& src) const;
    // The source pixel under an output point; false in the letterbox (outside `picture`).
    bool toSource(int outX, int outY, int& srcX, int& srcY) const;
    // The letterbox: up to four disjoint rectangles of the output outside `picture`.
    std::vector<Rect> letterbox() const;
};

// The picture at `scale` (>= 1; less counts as 1), centred (bars when the output is larger;
// an output smaller than the picture shows its middle). Empty sizes give an empty placement.
Placement placeAtScale(int srcW, int srcH, int outW, int outH, int scale);
// How a fit chooses between a sharp integer scale and a smooth fit (the SCALING setting).
enum class ScalingMode {
    automatic,   // sharp when it fills at least 85% of the fit
    sharp,       // the largest integer scale whenever the picture fits once
    smooth,      // the smooth fit, unless an integer scale fills it exactly
};

// The picture fitted to an output, keeping its aspect, centred: the largest integer scale
// when the mode takes it (automatic: when it fills at least 85% of the largest fit, for
// any output at least 4:3 wide 85% of the output's height), else a smooth fit of the
// largest size that fits (shrinking when the output is smaller than the picture). Used
// for full screen and for a resized window.
Placement fitPicture(int srcW, int srcH, int outW, int outH, ScalingMode mode = ScalingMode::automatic);

// Write the output pixels of `outRect` (output coordinates, clipped to placement.picture and
// to `dst`) from the source. `dst` is the whole output surface; `src` is placement's size.
// Runs the vector loops of the instruction set platform/system/simd.h chose.
void scaleRect(const Surface& src, const Surface& dst, const Placement& placement, const Rect& outRect);

// The same with the plain loops, which the tests compare the fast ones against.
namespace reference {
void scaleRect(const Surface& src, const Surface& dst, const Placement& placement, const Rect& outRect);
}

} // namespace platform

// SPDX-License-Identifier: MIT
#pragma once

// Every picture of the game, drawn to the sizes the screen definition names,
// and the contact sheet that shows them all for review.

#include "ImageFiles.h"
#include "Screen.h"

#include <string>
#include <vector>

namespace brix::assets {

struct Picture {
    std::string name;               // item name
    std::string kind;               // "PNG RGBA", "GIF", ...
    Pixels pixels;
    Grid grid;                      // frames, for the sheet and the checks
    std::vector<uint8_t> bytes;     // the encoded file
};

struct ArtSet {
    std::vector<Picture> images;    // items of the data file (including logo and loading)
    std::vector<Picture> pages;     // the instruction pages of the image pack
};

ArtSet makeArt(const Screen&);

// The program's icon, square, drawn at the given size. The data file holds it
// at iconSize (item "icon", the window's icon); installations add the sizes
// of iconSizes for the desktop.
Pixels programIcon(int size);
inline constexpr int iconSize = 32;

// The message boxes' button picture (item "box-button"): two frames of this
// size, plain above lit.
inline constexpr Size boxButtonSize { 112, 40 };
inline constexpr int iconSizes[] = { 16, 32, 48, 64, 128, 256 };

// Every picture on a checkerboard, frame grids outlined and names written: a PNG.
std::vector<uint8_t> contactSheet(const ArtSet&);

} // namespace brix::assets

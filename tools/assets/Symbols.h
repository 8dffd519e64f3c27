// SPDX-License-Identifier: MIT
#pragma once

// The symbols of the four block colours (circle, diamond, triangle, square),
// the one thing that tells the colours apart without colour vision.

#include "Paint.h"

namespace brix::assets {

inline constexpr float blockSymbolSize = 19.0f;     // the symbol's span in a 32-pixel cell
inline constexpr float blockSymbolStroke = 2.8f;    // its dark outline's width

// The whole symbol of colour 0..3 centred on (cx, cy), `size` across.
Shape blockSymbol(int colour, float cx, float cy, float size);

// The dark outline of a block's symbol, the cell's top at `oy`.
Shape blockSymbolRing(int colour, float oy);

// Where that outline lies in a 32-pixel cell: white, its coverage in the
// alpha, on clear. The checks of the symbols' contrast measure the block
// picture inside and outside it.
Pixels blockSymbolOutline(int colour);

} // namespace brix::assets

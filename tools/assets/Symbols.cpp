// SPDX-License-Identifier: MIT
#include "Symbols.h"

namespace brix::assets {

// Each spans about two thirds of the block: at 1x the shapes must tell the
// colours apart on their own, for a player who sees red and green (or blue
// and yellow) alike.
Shape blockSymbol(int colour, float cx, float cy, float size)
{
    switch (colour) {
    case 0:
        return circle(cx, cy, size * 0.5f);
    case 1:
        return polygon({ { cx, cy - size * 0.62f }, { cx + size * 0.56f, cy }, { cx, cy + size * 0.62f },
            { cx - size * 0.56f, cy } });
    case 2:
        return polygon({ { cx, cy - size * 0.6f }, { cx + size * 0.62f, cy + size * 0.46f },
            { cx - size * 0.62f, cy + size * 0.46f } });
    default:
        return roundRect(cx - size * 0.42f, cy - size * 0.42f, size * 0.84f, size * 0.84f, 1.0f);
    }
}

Shape blockSymbolRing(int colour, float oy)
{
    const Shape symbol = blockSymbol(colour, 16, oy + 16.5f, blockSymbolSize);
    return subtract(symbol, offsetShape(symbol, -blockSymbolStroke));
}

Pixels blockSymbolOutline(int colour)
{
    Layer l(32, 32);
    l.draw(blockSymbolRing(colour, 0), solid(Colour::rgb(0xFFFFFF)));
    return l.pixels();
}

} // namespace brix::assets

// SPDX-License-Identifier: MIT
#pragma once

// Small images for sprite tests: filled rectangles, sheets whose cells are
// told apart by colour, and a canvas to paint into.

#include "graphics/GraphicsI.h"
#include "graphics/Image.h"
#include "runtime/Ref.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace brix::test {

// An image whose pixel (x, y) is colour(x, y).
inline lang::Ref<Image> makeImage(int width, int height, const std::function<uint32_t(int, int)>& colour)
{
    auto image = lang::make<Image>(width, height, true, false);
    uint32_t* pixels = image->getPixels();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[y * width + x] = colour(x, y);
    return image;
}

inline lang::Ref<Image> makeFilled(int width, int height, uint32_t colour)
{
    return makeImage(width, height, [colour](int, int) { return colour; });
}

// A sheet of columns x rows cells of cellWidth x cellHeight in which every
// pixel is opaque and names its cell and its column within the cell:
// 0xFF000000 | cell << 16 | column.
inline lang::Ref<Image> makeSheet(int columns, int rows, int cellWidth, int cellHeight)
{
    return makeImage(columns * cellWidth, rows * cellHeight, [=](int x, int y) {
        const int cell = (y / cellHeight) * columns + x / cellWidth;
        return 0xFF000000u | static_cast<uint32_t>(cell) << 16 | static_cast<uint32_t>(x % cellWidth);
    });
}

inline int cellOf(uint32_t pixel) { return static_cast<int>((pixel >> 16) & 0xFF); }
inline int columnOf(uint32_t pixel) { return static_cast<int>(pixel & 0xFFFF); }

// A canvas of transparent black to paint into.
struct Canvas {
    Canvas(int width, int height)
        : image(lang::make<Image>(width, height, true, false))
        , g(image->getGraphics())
    {
    }
    uint32_t at(int x, int y) const { return image->getPixels()[y * image->getWidth() + x]; }
    void clear() { image->clearRect(0, 0, image->getWidth(), image->getHeight()); }
    int countOpaque() const
    {
        int n = 0;
        for (int y = 0; y < image->getHeight(); ++y)
            for (int x = 0; x < image->getWidth(); ++x)
                n += (at(x, y) >> 24) != 0;
        return n;
    }

    lang::Ref<Image> image;
    lang::Ref<GraphicsI> g;
};

} // namespace brix::test

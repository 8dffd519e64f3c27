// SPDX-License-Identifier: MIT
#pragma once

// What the scene tests draw their stand-in art with, and the PNG writer
// that lets a person look at the scene they composed.

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/GraphicsI.h"
#include "graphics/Image.h"
#include "runtime/Ref.h"

#include <png.h>

#include <cstdint>
#include <string>

namespace brix::test {

inline uint32_t rgb(int r, int g, int b)
{
    return 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

// The digit strip of a NumberSprite drawn with a font: ':' '-' '$' ',' '.' 0-9.
inline lang::Ref<Image> makeDigitStrip(Font& font, int cellWidth, int height, const Color& colour)
{
    auto strip = lang::make<Image>(cellWidth * 15, height, true, false);
    strip->setTransparent(true);
    auto g = strip->getGraphics();
    g->setFont(&font);
    g->setColor(colour);
    auto metrics = font.getMetrics();
    const char* glyphs = ":-$,.0123456789";
    for (int k = 0; k < 15; ++k) {
        const char text[2] = { glyphs[k], 0 };
        const int w = metrics->stringWidth(text);
        // Separators sit in the left half of their cell; the others are centred.
        const int x = k == 3 || k == 4 ? k * cellWidth + (cellWidth / 2 - w) / 2 : k * cellWidth + (cellWidth - w) / 2;
        g->drawString(lang::String(text), x, metrics->getAscent());
    }
    g->dispose();
    return strip;
}

inline bool writePng(const Image& image, const std::string& path)
{
    png_image png {};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.getWidth());
    png.height = static_cast<png_uint_32>(image.getHeight());
    png.format = PNG_FORMAT_BGRA; // 0xAARRGGBB words, little-endian
    return png_image_write_to_file(&png, path.c_str(), 0, image.getPixels(), image.getStride(), nullptr) != 0;
}

} // namespace brix::test

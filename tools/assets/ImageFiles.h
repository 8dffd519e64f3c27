// SPDX-License-Identifier: MIT
#pragma once

// Writers for the three image formats the game reads: GIF (our own LZW
// encoder, one transparent index), PNG through libpng (RGBA, RGB, or a palette
// with a tRNS chunk) and JPEG through libjpeg. All of them write to memory and
// put nothing in a file that changes from one build to the next.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brix::assets {

// Straight (not premultiplied) 0xAARRGGBB pixels, rows top to bottom.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;

    Pixels() = default;
    Pixels(int w, int h, uint32_t fill = 0)
        : width(w)
        , height(h)
        , argb(static_cast<size_t>(w) * h, fill)
    {
    }
    uint32_t& at(int x, int y) { return argb[static_cast<size_t>(y) * width + x]; }
    uint32_t at(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
};

enum class PngKind {
    Rgba,                           // 8-bit RGBA
    Rgb,                            // opaque: alpha is dropped
    Palette,                        // up to 256 colours with their alpha in tRNS; fails with more
};

std::vector<uint8_t> encodePng(const Pixels&, PngKind);
std::vector<uint8_t> encodeJpeg(const Pixels&, int quality);

// GIF89a: pixels whose alpha is below 128 become the transparent index; the
// others are reduced to at most 255 colours (median cut) after being laid
// over `matte`, so soft edges keep the shade they would have on that colour.
std::vector<uint8_t> encodeGif(const Pixels&, uint32_t matte);

// The LZW stream of GIF image data (the minimum code size byte and the
// sub-blocks), for indices below 2^minCodeSize.
std::vector<uint8_t> gifLzw(const std::vector<uint8_t>& indices, int minCodeSize);

} // namespace brix::assets

// SPDX-License-Identifier: MIT
#pragma once

// Decoding of GIF, PNG and JPEG bytes into ARGB pixels (0xAARRGGBB, rows top
// to bottom, no padding). The format is chosen by the first bytes, never by
// the name. graphics/Image builds its surface from the result.
//
// Every decoder works on its own state, so images may be decoded on several
// threads at once. None of them throws, and none reads outside the bytes it
// is given, whatever they hold.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brix {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;   // width * height words; empty when decoding failed
    bool transparent = false;       // some pixels may have alpha below 255: blend when drawing

    bool isLoaded() const { return !pixels.empty(); }
};

// Images larger than this are refused as damaged, so that a few bytes
// claiming a huge size cannot make the decoders allocate without bound.
inline constexpr int maxImageSide = 16384;
inline constexpr int64_t maxImagePixels = int64_t { 1 } << 24;

// Never throws: damaged or unknown data gives an image that is not loaded.
// "GIF87a" or "GIF89a" goes to decodeGif, the first four bytes of the PNG
// signature to decodePng, anything else to decodeJpeg; 6 bytes or fewer
// decode to nothing.
DecodedImage decodeImage(const uint8_t* data, size_t size);

// The first image of a GIF on its logical screen; pixels outside the image
// take the colour of index 0, the transparent index becomes 0 (transparent
// black) and sets transparent. Damaged image data ends decoding early and
// leaves the rest at index 0.
DecodedImage decodeGif(const uint8_t* data, size_t size);

// A PNG through libpng (16-bit samples stripped to 8, palettes and small
// grays expanded, tRNS made alpha). transparent is set when the image has an
// alpha channel (RGBA or gray with alpha). Any library error gives nothing.
DecodedImage decodePng(const uint8_t* data, size_t size);

// A JPEG through libjpeg, converted to RGB; never transparent. Data cut
// short ends as if an end-of-image marker followed; an error after the
// output size is known keeps the size and the rows decoded so far.
DecodedImage decodeJpeg(const uint8_t* data, size_t size);

} // namespace brix

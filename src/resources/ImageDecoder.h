#pragma once

// Decoding of GIF, PNG and JPEG bytes into ARGB pixels (0xAARRGGBB, rows top
// to bottom, no padding). The format is chosen by the first bytes, never by
// the name. graphics/Image builds its surface from the result.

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

// Never throws: damaged or unknown data gives an image that is not loaded.
DecodedImage decodeImage(const uint8_t* data, size_t size);

} // namespace brix

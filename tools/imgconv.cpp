// SPDX-License-Identifier: MIT
// imgconv: decodes an image with the game's own decoders and writes the
// result as a 32-bit RGBA PNG, to see exactly what the game will draw.

#include "resources/ImageDecoder.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Reads a whole image file into memory, decodes it with the game's decoder, reorders each pixel
// into RGBA bytes and hands the buffer to libpng. Each stage must succeed before the next begins,
// so the output file is not touched unless the input decoded.
int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "--help") == 0) {
        std::fputs("usage: imgconv IN OUT.png\n"
                   "Decodes the GIF, PNG or JPEG file IN as the game does and writes it as an RGBA PNG.\n",
            argc == 2 ? stdout : stderr);
        return argc == 2 ? 0 : 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "imgconv: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<uint8_t> bytes { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    const brix::DecodedImage image = brix::decodeImage(bytes.data(), bytes.size());
    if (!image.isLoaded()) {
        std::fprintf(stderr, "imgconv: %s does not decode as a GIF, PNG or JPEG image\n", argv[1]);
        return 1;
    }

    std::vector<uint8_t> rgba;
    rgba.reserve(image.pixels.size() * 4);
    // Pixels hold alpha in the top byte, then red, green and blue, while PNG_FORMAT_RGBA wants
    // bytes in red, green, blue, alpha order. For example, 0x80FF4000 becomes FF 40 00 80.
    for (const uint32_t pixel : image.pixels)
        rgba.insert(rgba.end(), { uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel), uint8_t(pixel >> 24) });

    png_image out;
    // libpng requires the control structure to be cleared before its version is set.
    std::memset(&out, 0, sizeof out);
    out.version = PNG_IMAGE_VERSION;
    out.width = png_uint_32(image.width);
    out.height = png_uint_32(image.height);
    out.format = PNG_FORMAT_RGBA;
    // A row stride of 0 tells libpng that rows follow each other without padding, as the loop
    // above lays them out.
    if (!png_image_write_to_file(&out, argv[2], 0, rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "imgconv: cannot write %s: %s\n", argv[2], out.message);
        return 1;
    }
    return 0;
}

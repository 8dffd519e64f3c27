// SPDX-License-Identifier: MIT
#pragma once

// Builds small GIF files field by field, so a test can state exactly which
// codes and blocks a decoder meets.

#include "TestFiles.h"

#include <cstdint>
#include <vector>

namespace brixtest {

struct LzwCode {
    int value;
    int bits;
};

class GifBuilder {
public:
    // Header and logical screen; the global table (RGB words) is left out when empty.
    GifBuilder(int width, int height, const std::vector<uint32_t>& globalTable, const char* version = "GIF89a");

    GifBuilder& graphicControl(int transparentIndex, bool transparentFlag = true);
    GifBuilder& comment(const char* text);
    GifBuilder& image(int left, int top, int width, int height, bool interlaced = false,
        const std::vector<uint32_t>& localTable = {});
    // The image data: the minimum code size, then the codes packed least
    // significant bit first into sub-blocks of up to 255 bytes, then the terminator.
    GifBuilder& codes(int minimumCodeSize, const std::vector<LzwCode>& codes, bool terminator = true);
    // The pixels as literal codes, with clear codes often enough that the code size never grows.
    GifBuilder& pixels(int minimumCodeSize, const std::vector<uint8_t>& indices);
    GifBuilder& trailer();
    GifBuilder& raw(const std::vector<uint8_t>& bytes);

    const std::vector<uint8_t>& bytes() const { return out_.bytes(); }

private:
    void table(const std::vector<uint32_t>& colours);
    Bytes out_;
};

int tableSizeBits(size_t entries); // the 3-bit size field for a table of at least that many entries

} // namespace brixtest

// SPDX-License-Identifier: MIT
#include "GifBuilder.h"

#include <algorithm>

namespace brixtest {

// Assembles a GIF file in memory, one block per call, for tests that need exact control over its
// bytes. Every method appends to the shared out_ buffer, so the order of the calls is the order of
// the blocks in the file, and most return the builder for chaining. The constructor writes the
// header, image writes a descriptor that codes or pixels must follow with data, and pixels turns
// indices into codes and hands them to codes for packing. Nothing checks the order or the values,
// which lets tests build broken files too.
int tableSizeBits(size_t entries)
{
    int bits = 0;
    while ((size_t(2) << bits) < entries)
        ++bits;
    return bits;
}

void GifBuilder::table(const std::vector<uint32_t>& colours)
{
    // The format stores only power-of-two table sizes, so three colours give size bits 1 and four
    // entries, the last one padded with black.
    const size_t entries = size_t(2) << tableSizeBits(colours.size());
    for (size_t i = 0; i < entries; ++i) {
        const uint32_t rgb = i < colours.size() ? colours[i] : 0;
        out_.byte(int(rgb >> 16)).byte(int(rgb >> 8)).byte(int(rgb));
    }
}

GifBuilder::GifBuilder(int width, int height, const std::vector<uint32_t>& globalTable, const char* version)
{
    out_.text(version).word16(width).word16(height);
    // 0x80 says that a global table follows and the low three bits give its size, so 16 colours
    // write 0xF3. The two zeros are the background index and the aspect ratio.
    out_.byte(globalTable.empty() ? 0 : 0x80 | 0x70 | tableSizeBits(globalTable.size())).byte(0).byte(0);
    if (!globalTable.empty())
        table(globalTable);
}

GifBuilder& GifBuilder::graphicControl(int transparentIndex, bool transparentFlag)
{
    // The index is written even when the flag bit is clear, so a test can check that the flag
    // decides.
    out_.byte(0x21).byte(0xF9).byte(4).byte(transparentFlag ? 1 : 0).word16(10).byte(transparentIndex).byte(0);
    return *this;
}

GifBuilder& GifBuilder::comment(const char* text)
{
    const std::string_view chars(text);
    // One length byte covers the whole text, so it has to be 1 to 255 bytes long.
    out_.byte(0x21).byte(0xFE).byte(int(chars.size())).text(chars).byte(0);
    return *this;
}

GifBuilder& GifBuilder::image(int left, int top, int width, int height, bool interlaced, const std::vector<uint32_t>& localTable)
{
    out_.byte(0x2C).word16(left).word16(top).word16(width).word16(height);
    out_.byte((interlaced ? 0x40 : 0) | (localTable.empty() ? 0 : 0x80 | tableSizeBits(localTable.size())));
    if (!localTable.empty())
        table(localTable);
    return *this;
}

GifBuilder& GifBuilder::codes(int minimumCodeSize, const std::vector<LzwCode>& codes, bool terminator)
{
    std::vector<uint8_t> packed;
    uint32_t accumulator = 0;
    int held = 0;
    for (const LzwCode& code : codes) {
        // At most 7 bits are left over from earlier codes, so a 12-bit code still fits. Values are
        // not masked and must fit their bit count. Codes 4, 0, 1 of 3 bits give 0x44 with one zero
        // bit held.
        accumulator |= uint32_t(code.value) << held;
        held += code.bits;
        while (held >= 8) {
            packed.push_back(uint8_t(accumulator));
            accumulator >>= 8;
            held -= 8;
        }
    }
    if (held > 0)
        packed.push_back(uint8_t(accumulator));

    out_.byte(minimumCodeSize);
    // With no codes this writes no sub-block, because a length of 0 would read as the terminator.
    for (size_t i = 0; i < packed.size(); i += 255) {
        const size_t length = std::min<size_t>(255, packed.size() - i);
        out_.byte(int(length)).raw(std::vector<uint8_t>(packed.begin() + long(i), packed.begin() + long(i + length)));
    }
    if (terminator)
        out_.byte(0);
    return *this;
}

GifBuilder& GifBuilder::pixels(int minimumCodeSize, const std::vector<uint8_t>& indices)
{
    // Indices must stay below clear, since clear and clear + 1 are the control codes.
    const int clear = 1 << minimumCodeSize;
    const int bits = minimumCodeSize + 1;
    // After a clear, the first code adds no string and each later one adds
    // one; clear - 2 codes keep the next free code below 2 * clear.
    const size_t run = size_t(std::max(clear - 2, 1));
    std::vector<LzwCode> list;
    for (size_t i = 0; i < indices.size(); ++i) {
        // This also holds for i = 0, so the data starts with a clear. With a minimum size of 2 a
        // clear comes before every second pixel.
        if (i % run == 0)
            list.push_back({ clear, bits });
        list.push_back({ indices[i], bits });
    }
    list.push_back({ clear + 1, bits });
    return codes(minimumCodeSize, list);
}

GifBuilder& GifBuilder::trailer()
{
    out_.byte(0x3B);
    return *this;
}

GifBuilder& GifBuilder::raw(const std::vector<uint8_t>& bytes)
{
    out_.raw(bytes);
    return *this;
}

} // namespace brixtest

// SPDX-License-Identifier: MIT
// Our own GIF decoder: the first image of the file, drawn on its logical
// screen. The LZW stage keeps every string as a run of the output it has
// already produced (where the string was last written, and its length), so
// a code costs one short copy instead of a walk down a prefix chain. Strings
// can therefore never loop, and every run lies wholly before the write
// position; the only bound to keep is the end of the output.

#include "resources/ByteArrayInputStream.h"
#include "resources/ImageDecoder.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <iterator>
#include <memory>

namespace brix {

namespace {

constexpr int lzwTableSize = 4096;
constexpr int lzwMaxCodeSize = 12;
constexpr size_t outputSlack = 8;  // room after the output for the overshoot of 8-byte copies
constexpr size_t inputSlack = 16;  // zero bytes after the code data for 8-byte bit refills

// The state of one decoding.
struct GifDecoder {
    GifDecoder(const uint8_t* data, int32_t size)
        : stream(data, size)
    {
    }

    ByteArrayInputStream stream;
    uint8_t colourTable[768];                 // the global table, then the local one if the image has it
    int colourCount = 0;
    uint32_t stringStart[lzwTableSize];       // where the string of each code was last written
    uint16_t stringLength[lzwTableSize];
    int screenWidth = 0;
    int screenHeight = 0;
    int transparentIndex = -1;
    bool interlaced = false;
};

uint16_t littleEndian16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint64_t littleEndian64(const uint8_t* p)
{
    uint64_t value;
    std::memcpy(&value, p, 8);
    if constexpr (std::endian::native == std::endian::big)
        value = __builtin_bswap64(value);
    return value;
}

bool readExactly(InputStream& stream, uint8_t* buffer, int32_t length)
{
    return stream.read(buffer, 0, length) == length;
}

// Copies a string run in 8-byte steps; may write up to 7 bytes past
// dst + length. The source run ends at or before dst, so a step never reads
// a byte of the run that this copy has written.
inline void copyRun(uint8_t* dst, const uint8_t* src, size_t length)
{
    for (size_t i = 0; i < length; i += 8) {
        uint64_t chunk;
        std::memcpy(&chunk, src + i, 8);
        std::memcpy(dst + i, &chunk, 8);
    }
}

// The code stream of the LZW data, read least significant bit first. The
// input holds inputSlack zero bytes after the data, so a refill may read
// 8 bytes wherever it stands.
struct CodeReader {
    const uint8_t* input;
    uint64_t bitsLeft;
    uint64_t bits = 0;
    int bitCount = 0;

    bool hasCode(int codeSize) const { return bitsLeft >= static_cast<uint64_t>(codeSize); }
    uint32_t next(int codeSize, uint32_t mask)
    {
        if (bitCount < codeSize) {
            // Whole bytes are added below the held bits; the partial byte
            // above them is read again next time, so the OR is harmless.
            bits |= littleEndian64(input) << bitCount;
            input += (63 - bitCount) >> 3;
            bitCount |= 56;
        }
        const uint32_t code = static_cast<uint32_t>(bits) & mask;
        bits >>= codeSize;
        bitCount -= codeSize;
        bitsLeft -= static_cast<uint64_t>(codeSize);
        return code;
    }
};

// The codes defined so far and the width they are read at.
struct CodeTable {
    explicit CodeTable(int minimumCodeSize)
        : minimumCodeSize(minimumCodeSize)
        , clearCode(1u << minimumCodeSize)
    {
        clear();
    }
    void clear()
    {
        codeSize = minimumCodeSize + 1;
        mask = (1u << codeSize) - 1;
        nextCode = clearCode + 2;
    }
    // Defines the next code, when the table has room, and widens the codes
    // once the next one no longer fits.
    void define(uint32_t* stringStart, uint16_t* stringLength, size_t start, uint32_t length)
    {
        if (nextCode >= lzwTableSize)
            return;
        stringStart[nextCode] = static_cast<uint32_t>(start);
        stringLength[nextCode] = static_cast<uint16_t>(length);
        ++nextCode;
        if (nextCode > mask && codeSize < lzwMaxCodeSize) {
            ++codeSize;
            mask = mask << 1 | 1;
        }
    }

    int minimumCodeSize;
    uint32_t clearCode;
    int codeSize = 0;
    uint32_t mask = 0;
    uint32_t nextCode = 0;
};

// Writes the string of a table code at position: a string made earlier, or
// (pending) the one being defined right now, which is the previous string
// followed by its own first byte. The caller has checked that it fits.
inline void writeString(uint8_t* out, size_t position, size_t source, uint32_t length, bool pending, size_t previousStart,
    uint32_t previousLength)
{
    if (pending) {
        copyRun(out + position, out + source, previousLength);
        out[position + previousLength] = out[previousStart];
    } else {
        copyRun(out + position, out + source, length);
    }
}

// Decodes LZW code data (codeBytes bytes followed by inputSlack zero bytes)
// into out, which holds capacity bytes and outputSlack more. Returns how many
// bytes were produced; decoding ends at the end code, at the end of the data,
// when the output is full, or at a code the table cannot hold yet. Kept out
// of line so that its loop has the registers to itself.
[[gnu::noinline]] size_t decodeLzw(const uint8_t* codes, size_t codeBytes, int minimumCodeSize, uint8_t* out, size_t capacity,
    uint32_t* stringStart, uint16_t* stringLength)
{
    if (minimumCodeSize < 1 || minimumCodeSize > 8 || capacity == 0)
        return 0;

    CodeTable table(minimumCodeSize);
    const uint32_t clearCode = table.clearCode;
    const uint32_t endCode = clearCode + 1;
    CodeReader reader { codes, uint64_t { codeBytes } * 8 };

    size_t position = 0;
    size_t previousStart = 0;
    uint32_t previousLength = 0; // 0: no previous code (at the start and after a clear)

    while (reader.hasCode(table.codeSize)) {
        const uint32_t code = reader.next(table.codeSize, table.mask);
        if (code == clearCode) {
            table.clear();
            previousLength = 0;
            continue;
        }
        if (code == endCode)
            break;
        if (previousLength == 0) {
            if (code > clearCode)
                break; // a string before any string was made: damaged
            out[position] = static_cast<uint8_t>(code);
            previousStart = position;
            previousLength = 1;
            if (++position == capacity)
                break;
            continue;
        }
        if (code > table.nextCode)
            break; // damaged: the code names a string not made yet

        uint32_t length = 1;
        if (code < clearCode) {
            out[position] = static_cast<uint8_t>(code);
        } else {
            const bool pending = code == table.nextCode;
            const size_t source = pending ? previousStart : stringStart[code];
            length = pending ? previousLength + 1 : stringLength[code];
            if (length > capacity - position) {
                // The string overruns the image: keep what fits and stop.
                // (For a pending string, room <= previousLength, so the
                // copy stays within the previous string.)
                for (size_t i = position; i < capacity; ++i)
                    out[i] = out[source + i - position];
                return capacity;
            }
            writeString(out, position, source, length, pending, previousStart, previousLength);
        }
        table.define(stringStart, stringLength, previousStart, previousLength + 1);
        previousStart = position;
        previousLength = length;
        position += length;
        if (position == capacity)
            break;
    }
    return position;
}

// Skips the sub-blocks of an extension; the first one is handed to firstBlock.
// False at the end of the data.
template <class Visit>
bool readSubBlocks(InputStream& stream, Visit&& firstBlock)
{
    bool first = true;
    for (;;) {
        const int length = stream.read();
        if (length < 0)
            return false;
        if (length == 0)
            return true;
        uint8_t block[255];
        if (!readExactly(stream, block, length))
            return false;
        if (first)
            firstBlock(block, length);
        first = false;
    }
}

// Indices read as their colours, so that a pixel vector can be built from
// them without being filled first.
struct ColourIterator {
    using iterator_category = std::random_access_iterator_tag;
    using value_type = uint32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const uint32_t*;
    using reference = uint32_t;

    const uint8_t* index;
    const uint32_t* colours;

    uint32_t operator*() const { return colours[*index]; }
    uint32_t operator[](difference_type n) const { return colours[index[n]]; }
    ColourIterator& operator++()
    {
        ++index;
        return *this;
    }
    ColourIterator operator++(int)
    {
        ColourIterator before = *this;
        ++index;
        return before;
    }
    ColourIterator& operator--()
    {
        --index;
        return *this;
    }
    ColourIterator operator--(int)
    {
        ColourIterator before = *this;
        --index;
        return before;
    }
    ColourIterator& operator+=(difference_type n)
    {
        index += n;
        return *this;
    }
    ColourIterator& operator-=(difference_type n)
    {
        index -= n;
        return *this;
    }
    ColourIterator operator+(difference_type n) const { return { index + n, colours }; }
    ColourIterator operator-(difference_type n) const { return { index - n, colours }; }
    difference_type operator-(const ColourIterator& other) const { return index - other.index; }
    bool operator==(const ColourIterator& other) const { return index == other.index; }
    auto operator<=>(const ColourIterator& other) const { return index <=> other.index; }
};

// The stored row r of an image of the given height, placed by the four
// interlace passes: rows 0, 8, 16, ... then 4, 12, ... then 2, 6, ... then 1, 3, ...
class InterlacedRows {
public:
    explicit InterlacedRows(int height)
        : height_(height)
    {
        settle();
    }
    int next()
    {
        const int row = row_;
        row_ += passes[pass_].step;
        settle();
        return row;
    }

private:
    struct Pass {
        int start;
        int step;
    };
    static constexpr Pass passes[4] = { { 0, 8 }, { 4, 8 }, { 2, 4 }, { 1, 2 } };
    void settle()
    {
        while (row_ >= height_ && pass_ < 3)
            row_ = passes[++pass_].start;
    }
    int height_;
    int pass_ = 0;
    int row_ = 0;
};

// Where the first image lies on the logical screen.
struct ImagePlacement {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The header, the logical screen and its global colour table. False for
// what is not a GIF or a screen too large to decode.
bool readScreen(GifDecoder& gif)
{
    InputStream& stream = gif.stream;
    uint8_t header[13];
    if (!readExactly(stream, header, 13) || std::memcmp(header, "GIF", 3) != 0
        || (std::memcmp(header + 3, "87a", 3) != 0 && std::memcmp(header + 3, "89a", 3) != 0))
        return false;
    gif.screenWidth = littleEndian16(header + 6);
    gif.screenHeight = littleEndian16(header + 8);
    const uint8_t screenFlags = header[10];
    if (screenFlags & 0x80) {
        gif.colourCount = 2 << (screenFlags & 7);
        if (!readExactly(stream, gif.colourTable, 3 * gif.colourCount))
            return false;
    }
    const int width = gif.screenWidth;
    const int height = gif.screenHeight;
    return width != 0 && height != 0 && width <= maxImageSide && height <= maxImageSide
        && int64_t { width } * height <= maxImagePixels;
}

// The blocks up to the first image, of which only a graphic control
// extension's transparent index counts. False when no image follows.
bool skipToImage(GifDecoder& gif)
{
    InputStream& stream = gif.stream;
    for (;;) {
        const int introducer = stream.read();
        if (introducer == 0x21) {
            const int label = stream.read();
            if (label < 0)
                return false;
            const bool ok = readSubBlocks(stream, [&](const uint8_t* block, int length) {
                if (label == 0xF9 && length >= 4 && (block[0] & 1))
                    gif.transparentIndex = block[3];
            });
            if (!ok)
                return false;
        } else if (introducer == 0x2C) {
            return true;
        } else if (introducer != 0x00) {
            return false; // the trailer, an unknown block or the end of the data
        }
    }
}

// The image descriptor and its local colour table. False when it is cut
// short, when the image has no colour table at all, or is too large.
bool readImageDescriptor(GifDecoder& gif, ImagePlacement& placement)
{
    InputStream& stream = gif.stream;
    uint8_t descriptor[9];
    if (!readExactly(stream, descriptor, 9))
        return false;
    placement.left = littleEndian16(descriptor);
    placement.top = littleEndian16(descriptor + 2);
    placement.width = littleEndian16(descriptor + 4);
    placement.height = littleEndian16(descriptor + 6);
    const uint8_t imageFlags = descriptor[8];
    gif.interlaced = imageFlags & 0x40;
    if (imageFlags & 0x80) {
        gif.colourCount = 2 << (imageFlags & 7);
        if (!readExactly(stream, gif.colourTable, 3 * gif.colourCount))
            return false;
    } else if (gif.colourCount == 0) {
        return false;
    }
    return static_cast<int64_t>(size_t(placement.width) * size_t(placement.height)) <= maxImagePixels;
}

// The image's colour indices, decoded from its code data with the
// sub-blocks joined. What is missing or damaged leaves the rest of the
// image at index 0. The buffer holds outputSlack bytes more, zero too.
std::unique_ptr<uint8_t[]> decodeIndices(GifDecoder& gif, size_t imagePixels)
{
    InputStream& stream = gif.stream;
    std::unique_ptr<uint8_t[]> indices(new uint8_t[imagePixels + outputSlack]);
    size_t produced = 0;
    const int minimumCodeSize = stream.read();
    if (minimumCodeSize >= 0 && imagePixels > 0) {
        const size_t remaining = static_cast<size_t>(gif.stream.size() - gif.stream.position());
        std::unique_ptr<uint8_t[]> codes(new uint8_t[remaining + inputSlack]);
        size_t codeBytes = 0;
        for (;;) {
            const int length = stream.read();
            if (length <= 0)
                break;
            const int32_t got = stream.read(codes.get(), static_cast<int32_t>(codeBytes), length);
            codeBytes += static_cast<size_t>(got);
            if (got < length)
                break;
        }
        std::memset(codes.get() + codeBytes, 0, inputSlack);
        produced = decodeLzw(codes.get(), codeBytes, minimumCodeSize, indices.get(), imagePixels,
            gif.stringStart, gif.stringLength);
    }
    // What was not decoded, and the overshoot of the last copies, is index 0.
    std::memset(indices.get() + produced, 0, imagePixels + outputSlack - produced);
    return indices;
}

// The colour of each index: the transparent index is transparent black,
// entries the table does not fill are opaque black.
void fillColours(const GifDecoder& gif, uint32_t (&colours)[256])
{
    for (int i = 0; i < 256; ++i) {
        const uint8_t* rgb = gif.colourTable + 3 * i;
        colours[i] = i < gif.colourCount ? 0xFF000000u | uint32_t { rgb[0] } << 16 | uint32_t { rgb[1] } << 8 | rgb[2]
                                         : 0xFF000000u;
    }
    if (gif.transparentIndex >= 0)
        colours[gif.transparentIndex] = 0;
}

// The colours of count indices, made in one pass. Out of line, so that its
// loop has the registers to itself.
[[gnu::noinline]] std::vector<uint32_t> colourRun(const uint8_t* indices, size_t count, const uint32_t* colours)
{
    const ColourIterator first { indices, colours };
    return std::vector<uint32_t>(first, first + static_cast<std::ptrdiff_t>(count));
}

// The screen's pixels, from the image's indices.
std::vector<uint32_t> paintScreen(const GifDecoder& gif, const ImagePlacement& at, const uint8_t* indices)
{
    const int width = gif.screenWidth;
    const int height = gif.screenHeight;
    const size_t screenPixels = size_t(width) * size_t(height);
    uint32_t colours[256];
    fillColours(gif, colours);

    // The usual case, one image covering the screen row for row: the pixels
    // are made from the indices in one pass.
    if (at.left == 0 && at.top == 0 && at.width == width && at.height >= height && !gif.interlaced) {
        return colourRun(indices, screenPixels, colours);
    }

    // Otherwise the image is placed on the screen; what it does not cover takes colour 0.
    std::vector<uint32_t> pixels(screenPixels, colours[0]);
    const int columns = at.left < width ? std::min(at.width, width - at.left) : 0;
    if (columns == 0)
        return pixels;
    InterlacedRows interlacedRows(at.height);
    for (int row = 0; row < at.height; ++row) {
        const int y = at.top + (gif.interlaced ? interlacedRows.next() : row);
        if (y >= height)
            continue;
        const uint8_t* source = indices + size_t(row) * size_t(at.width);
        uint32_t* target = pixels.data() + size_t(y) * size_t(width) + size_t(at.left);
        for (int x = 0; x < columns; ++x)
            target[x] = colours[source[x]];
    }
    return pixels;
}

} // namespace

DecodedImage decodeGif(const uint8_t* data, size_t size)
{
    if (!data)
        return {};
    auto decoder = std::make_unique<GifDecoder>(data, static_cast<int32_t>(std::min<size_t>(size, INT32_MAX)));
    GifDecoder& gif = *decoder;
    ImagePlacement placement;
    if (!readScreen(gif) || !skipToImage(gif) || !readImageDescriptor(gif, placement))
        return {};
    const std::unique_ptr<uint8_t[]> indices = decodeIndices(gif, size_t(placement.width) * size_t(placement.height));

    DecodedImage image;
    image.width = gif.screenWidth;
    image.height = gif.screenHeight;
    image.transparent = gif.transparentIndex >= 0;
    image.pixels = paintScreen(gif, placement, indices.get());
    return image;
}

} // namespace brix

// SPDX-License-Identifier: MIT
#include "ImageFiles.h"

#include <png.h>
// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>

namespace brix::assets {

namespace {

// Turns a pixel grid in memory into the complete bytes of a PNG, JPEG or GIF. The PNG and JPEG
// encoders unpack one row at a time into a byte buffer and hand it to the library, which appends
// its output to memory. The GIF path does its work here: flatten the pixels over the matte, choose
// a palette, map each pixel to an index, then write the header, colour table and compressed
// indices in that order. State lives in local variables, so one call leaves nothing behind for the
// next.
uint8_t alphaOf(uint32_t p) { return static_cast<uint8_t>(p >> 24); }
uint8_t redOf(uint32_t p) { return static_cast<uint8_t>(p >> 16); }
uint8_t greenOf(uint32_t p) { return static_cast<uint8_t>(p >> 8); }
uint8_t blueOf(uint32_t p) { return static_cast<uint8_t>(p); }

// libpng calls this for each piece of output. The io pointer is the vector that encodePng
// registered with png_set_write_fn, so that vector must outlive the writing.
void pngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A vector has nothing to flush. Passing a null flush function instead would make libpng use its
// own, which expects the io pointer to be a FILE.
void pngFlush(png_structp) { }

// libpng requires that an error handler does not return. The exception takes the place of its
// usual longjmp and lands in the catch block of encodePng.
[[noreturn]] void pngError(png_structp, png_const_charp message) { throw std::runtime_error(message); }

} // namespace

std::vector<uint8_t> encodePng(const Pixels& image, PngKind kind)
{
    std::vector<uint8_t> out;
    std::vector<uint32_t> palette;
    std::vector<uint8_t> indices;
    // The palette is built before any libpng object exists, so the exception for too many colours
    // leaves nothing to destroy.
    if (kind == PngKind::Palette) {
        std::map<uint32_t, int> seen;
        indices.reserve(image.argb.size());
        for (uint32_t p : image.argb) {
            if (alphaOf(p) == 0)
                p = 0;                  // every fully clear pixel is the same entry
            // Entries are numbered in order of first appearance: pixels A, B, A give the palette
            // A, B and the indices 0, 1, 0. The same image therefore always gives the same table.
            auto [it, fresh] = seen.emplace(p, static_cast<int>(palette.size()));
            if (fresh)
                palette.push_back(p);
            // The cast wraps from index 256 on, but the size check after the loop rejects such an
            // image before the indices are used.
            indices.push_back(static_cast<uint8_t>(it->second));
        }
        if (palette.size() > 256)
            throw std::invalid_argument("a paletted PNG holds at most 256 colours");
    }

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, nullptr);
    png_infop info = png_create_info_struct(png);
    try {
        png_set_write_fn(png, &out, pngWrite, pngFlush);
        png_set_compression_level(png, 6);
        const int colourType = kind == PngKind::Rgba ? PNG_COLOR_TYPE_RGBA
            : kind == PngKind::Rgb                   ? PNG_COLOR_TYPE_RGB
                                                     : PNG_COLOR_TYPE_PALETTE;
        png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
            colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        std::vector<png_color> colours;
        std::vector<png_byte> alphas;
        if (kind == PngKind::Palette) {
            for (uint32_t p : palette) {
                colours.push_back({ redOf(p), greenOf(p), blueOf(p) });
                alphas.push_back(alphaOf(p));
            }
            png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
            // tRNS may stop after the last entry that is not opaque.
            size_t count = alphas.size();
            // Decoders take entries beyond the end of tRNS as opaque. Alphas 0, 255, 128, 255 give
            // a count of 3: the opaque entry in the middle must stay because the chunk is
            // positional. A fully opaque palette gives 0 and no chunk.
            while (count > 0 && alphas[count - 1] == 255)
                --count;
            if (count > 0)
                png_set_tRNS(png, info, alphas.data(), static_cast<int>(count), nullptr);
        }
        // This writes the header chunks, so the size, palette and transparency must all be set
        // before it, and rows can follow only after it.
        png_write_info(png, info);
        const int channels = kind == PngKind::Rgba ? 4 : kind == PngKind::Rgb ? 3
                                                                              : 1;
        std::vector<png_byte> row(static_cast<size_t>(image.width) * channels);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const uint32_t p = image.at(x, y);
                png_byte* o = row.data() + static_cast<size_t>(x) * channels;
                if (kind == PngKind::Palette) {
                    o[0] = indices[static_cast<size_t>(y) * image.width + x];
                    continue;
                }
                o[0] = redOf(p);
                o[1] = greenOf(p);
                o[2] = blueOf(p);
                if (channels == 4)
                    o[3] = alphaOf(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    } catch (...) {
        // Frees both libpng structures before the error goes on to the caller; the normal path
        // does the same after the try block.
        png_destroy_write_struct(&png, &info);
        throw;
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> encodeJpeg(const Pixels& image, int quality)
{
    jpeg_compress_struct cinfo {};
    jpeg_error_mgr jerr {};
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the buffer and may replace it as the output grows. The pointer and size
    // are final only after jpeg_finish_compress, and freeing the buffer is left to this function.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first. Quality and Huffman
    // optimisation come afterwards because this call would reset them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // Has libjpeg compute Huffman tables for this image instead of using the standard ones: an
    // extra pass for a smaller file, with the same pixels.
    cinfo.optimize_coding = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(image.width) * 3);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop. Alpha is ignored,
    // so clear pixels come out in whatever colour they carry.
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = image.at(x, y);
            row[static_cast<size_t>(x) * 3] = redOf(p);
            row[static_cast<size_t>(x) * 3 + 1] = greenOf(p);
            row[static_cast<size_t>(x) * 3 + 2] = blueOf(p);
        }
        JSAMPROW rows[] = { row.data() };
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Copied first, then released with free, since the memory came from malloc inside libjpeg and
    // not from new.
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

std::vector<uint8_t> gifLzw(const std::vector<uint8_t>& indices, int minCodeSize)
{
    // The codes below clearCode stand for the indices themselves. With minCodeSize 2 these are 0
    // to 3, clear is 4, end is 5, the first table entry is 6 and codes start 3 bits wide.
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    std::vector<uint8_t> packed;
    uint32_t accumulator = 0;
    int bits = 0;
    int codeSize = minCodeSize + 1;
    // Packs codes from the lowest bit up. Fewer than 8 bits are left over between calls and a code
    // has at most 12, so the 32-bit accumulator cannot overflow.
    auto emit = [&](int code) {
        accumulator |= static_cast<uint32_t>(code) << bits;
        bits += codeSize;
        while (bits >= 8) {
            packed.push_back(static_cast<uint8_t>(accumulator));
            accumulator >>= 8;
            bits -= 8;
        }
    };

    // The string table maps (prefix code, next byte) to a code.
    std::map<std::pair<int, int>, int> table;
    int nextCode = endCode + 1;
    emit(clearCode);
    // -1 means that no string has been started. Empty input leaves it so, and only the clear and
    // end codes are written: with minCodeSize 2, 4 and 5 pack into the single byte 0x2C.
    int prefix = -1;
    for (uint8_t index : indices) {
        if (prefix < 0) {
            prefix = index;
            continue;
        }
        // While the longer string is known, only the prefix grows and nothing is written. On a
        // miss the known part goes out, the longer string gets a code, and the current index
        // starts the next string.
        auto found = table.find({ prefix, index });
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        emit(prefix);
        if (nextCode < 4096) {
            table[{ prefix, index }] = nextCode++;
            // The decoder widens its codes one code later than we add them,
            // so widen when the code just added no longer fits.
            if (nextCode - 1 == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        } else {
            // A full table starts over, as every decoder expects.
            emit(clearCode);
            table.clear();
            nextCode = endCode + 1;
            codeSize = minCodeSize + 1;
        }
        prefix = index;
    }
    if (prefix >= 0)
        emit(prefix);
    emit(endCode);
    if (bits > 0)
        packed.push_back(static_cast<uint8_t>(accumulator));

    std::vector<uint8_t> out;
    out.push_back(static_cast<uint8_t>(minCodeSize));
    // Each sub-block starts with its length in one byte, hence the limit of 255: 600 packed bytes
    // become blocks of 255, 255 and 90. A zero length ends the data.
    for (size_t at = 0; at < packed.size(); at += 255) {
        const size_t n = std::min<size_t>(255, packed.size() - at);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), packed.begin() + static_cast<long>(at), packed.begin() + static_cast<long>(at + n));
    }
    out.push_back(0);
    return out;
}

namespace {

struct Box {
    std::vector<uint32_t> colours;  // opaque RGB, with repeats (weights)
};

// Median cut: split the box with the widest channel at its median until
// there are enough boxes; each box's mean is one palette entry.
std::vector<uint32_t> medianCut(const std::vector<uint32_t>& colours, size_t wanted)
{
    std::vector<Box> boxes { { colours } };
    auto range = [](const Box& b, int shift) {
        int lo = 255, hi = 0;
        for (uint32_t c : b.colours) {
            const int v = static_cast<int>((c >> shift) & 0xFF);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return hi - lo;
    };
    while (boxes.size() < wanted) {
        size_t best = boxes.size();
        int bestRange = 0;
        int bestShift = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            for (int shift : { 16, 8, 0 }) {
                const int r = range(boxes[i], shift);
                // The strict comparison settles ties in favour of the earlier box, and of red
                // before green before blue, which keeps the result repeatable.
                if (r > bestRange) {
                    bestRange = r;
                    best = i;
                    bestShift = shift;
                }
            }
        }
        // No box has two different colours left, so the palette may come out shorter than wanted.
        if (best == boxes.size())
            break;
        std::vector<uint32_t>& c = boxes[best].colours;
        std::stable_sort(c.begin(), c.end(), [bestShift](uint32_t a, uint32_t b) {
            return ((a >> bestShift) & 0xFF) < ((b >> bestShift) & 0xFF);
        });
        // A chosen box has a range above 0 and so at least two pixels, which leaves both halves
        // non-empty: 5 pixels split into 2 and 3. The reference c points into boxes and must not
        // be used after the push_back below.
        Box upper { std::vector<uint32_t>(c.begin() + static_cast<long>(c.size() / 2), c.end()) };
        c.resize(c.size() / 2);
        boxes.push_back(std::move(upper));
    }
    std::vector<uint32_t> palette;
    for (const Box& b : boxes) {
        uint64_t r = 0, g = 0, bl = 0;
        for (uint32_t c : b.colours) {
            r += (c >> 16) & 0xFF;
            g += (c >> 8) & 0xFF;
            bl += c & 0xFF;
        }
        const uint64_t n = std::max<uint64_t>(1, b.colours.size());
        palette.push_back(static_cast<uint32_t>(((r / n) << 16) | ((g / n) << 8) | (bl / n)));
    }
    return palette;
}

} // namespace

std::vector<uint8_t> encodeGif(const Pixels& image, uint32_t matte)
{
    if (image.width <= 0 || image.height <= 0 || image.width > 65535 || image.height > 65535)
        throw std::invalid_argument("bad GIF size");
    // Lay soft edges over the matte; the palette is made of what is left.
    std::vector<uint32_t> opaque;
    std::vector<uint32_t> flat(image.argb.size());
    for (size_t i = 0; i < image.argb.size(); ++i) {
        const uint32_t p = image.argb[i];
        const uint32_t a = alphaOf(p);
        if (a < 128) {
            // Flattened colours keep their top byte at 0, so opaque white is 0x00FFFFFF and cannot
            // be confused with this marker.
            flat[i] = 0xFFFFFFFF;       // transparent
            continue;
        }
        auto mix = [&](int shift) {
            const uint32_t f = (p >> shift) & 0xFF;
            const uint32_t m = (matte >> shift) & 0xFF;
            // Adding 127 rounds the division by 255. Alpha 255 returns the pixel's own channel;
            // alpha 128 with 200 over a matte of 0 gives 25727 / 255 = 100.
            return (f * a + m * (255 - a) + 127) / 255;
        };
        flat[i] = (mix(16) << 16) | (mix(8) << 8) | mix(0);
        opaque.push_back(flat[i]);
    }
    std::map<uint32_t, int> exact;
    for (uint32_t c : opaque)
        exact.emplace(c, 0);
    std::vector<uint32_t> palette;
    // The limit is 255, not 256, because one index is kept for transparency.
    if (exact.size() <= 255) {
        for (auto& [c, index] : exact) {
            index = static_cast<int>(palette.size());
            palette.push_back(c);
        }
    } else {
        palette = medianCut(opaque, 255);
    }
    const int transparentIndex = static_cast<int>(palette.size());
    int bitsNeeded = 1;
    // Finds the smallest power of two that holds the palette and the transparent entry: 4 colours
    // need 5 entries, so 3 bits and a table of 8.
    while ((1 << bitsNeeded) < transparentIndex + 1)
        ++bitsNeeded;

    std::map<uint32_t, int> nearestCache;
    // Squared distance with green weighted most and blue least. A colour that is in the palette
    // has distance 0 and keeps its exact value. The cache saves repeated searches for the same
    // colour.
    auto nearest = [&](uint32_t c) {
        auto it = nearestCache.find(c);
        if (it != nearestCache.end())
            return it->second;
        int best = 0;
        int bestDistance = 1 << 30;
        for (size_t i = 0; i < palette.size(); ++i) {
            const int dr = static_cast<int>((c >> 16) & 0xFF) - static_cast<int>((palette[i] >> 16) & 0xFF);
            const int dg = static_cast<int>((c >> 8) & 0xFF) - static_cast<int>((palette[i] >> 8) & 0xFF);
            const int db = static_cast<int>(c & 0xFF) - static_cast<int>(palette[i] & 0xFF);
            const int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = static_cast<int>(i);
            }
        }
        nearestCache.emplace(c, best);
        return best;
    };
    std::vector<uint8_t> indices(flat.size());
    for (size_t i = 0; i < flat.size(); ++i)
        indices[i] = static_cast<uint8_t>(flat[i] == 0xFFFFFFFF ? transparentIndex : nearest(flat[i]));

    std::vector<uint8_t> out;
    auto u8 = [&](int v) { out.push_back(static_cast<uint8_t>(v)); };
    // GIF stores 16-bit numbers low byte first: 640 is written as 0x80, 0x02.
    auto u16 = [&](int v) {
        u8(v & 0xFF);
        u8(v >> 8);
    };
    for (char c : std::string_view("GIF89a"))
        u8(c);
    u16(image.width);
    u16(image.height);
    u8(0x80 | 0x70 | (bitsNeeded - 1));        // global table, 8 bits of colour resolution
    u8(transparentIndex);                      // background: clear
    u8(0);
    // The table must have exactly the size announced in the header, so black fills the transparent
    // entry and any spare ones.
    for (int i = 0; i < (1 << bitsNeeded); ++i) {
        const uint32_t c = i < static_cast<int>(palette.size()) ? palette[static_cast<size_t>(i)] : 0;
        u8(static_cast<int>((c >> 16) & 0xFF));
        u8(static_cast<int>((c >> 8) & 0xFF));
        u8(static_cast<int>(c & 0xFF));
    }
    // Graphic control extension: the transparent index.
    u8(0x21);
    u8(0xF9);
    u8(4);
    u8(0x01);
    u16(0);
    u8(transparentIndex);
    u8(0);
    // One image covering the screen.
    u8(0x2C);
    u16(0);
    u16(0);
    u16(image.width);
    u16(image.height);
    u8(0);
    // GIF does not allow a minimum code size below 2, even when the colour table has only two
    // entries.
    const std::vector<uint8_t> data = gifLzw(indices, std::max(2, bitsNeeded));
    out.insert(out.end(), data.begin(), data.end());
    u8(0x3B);
    return out;
}

} // namespace brix::assets

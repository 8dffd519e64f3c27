// SPDX-License-Identifier: MIT
#include "resources/ImageDecoder.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace brix;

namespace {

// PNG fixtures written with libpng. The encoder's frame holds only plain
// data, as libpng's long jumps require.
struct PngSpec {
    int width;
    int height;
    int colorType;
    int bitDepth;
    // The pointers in this struct are borrowed, so the arrays behind them must live until the
    // encoding is done.
    const uint8_t* rows;          // height rows of packed samples, big-endian for 16-bit
    // Null leaves the PLTE chunk out.
    const png_color* palette;
    int paletteSize;
    // May cover fewer entries than the palette; the entries after trnsCount stay opaque.
    const uint8_t* trnsAlpha;     // palette alphas
    int trnsCount;
    const png_color_16* trnsColor; // gray or RGB key
    int interlace;
};

// Passed to libpng as its opaque I/O pointer, so the write callback can find the output vector.
struct PngSink {
    std::vector<uint8_t>* out;
};

// libpng calls this many times for one file, so each call appends to what is already there.
void writeToSink(png_structp png, png_bytep data, size_t length)
{
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->out->insert(sink->out->end(), data, data + length);
}

bool encodePngInto(const PngSpec* spec, PngSink* sink)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // setjmp returns 0 at first; a later libpng error jumps back here with a nonzero value. Both
    // png and info are set before this point and not changed after it, so they are still valid for
    // the cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink, writeToSink, nullptr);
    png_set_IHDR(png, info, png_uint_32(spec->width), png_uint_32(spec->height), spec->bitDepth, spec->colorType,
        spec->interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette and transparency must be set before png_write_info, which writes the chunks that
    // precede the image data.
    if (spec->palette)
        png_set_PLTE(png, info, spec->palette, spec->paletteSize);
    if (spec->trnsAlpha || spec->trnsColor)
        png_set_tRNS(png, info, spec->trnsAlpha, spec->trnsCount, spec->trnsColor);
    png_write_info(png, info);
    // libpng derives the packed row length from the header fields: two pixels of 2-bit palette
    // data take one byte, two of 16-bit RGB take twelve.
    const size_t rowBytes = png_get_rowbytes(png, info);
    // Gives 7 passes for Adam7 and 1 otherwise. libpng picks the pixels of each pass itself, so
    // every pass is handed all the full rows.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < spec->height; ++y)
            png_write_row(png, spec->rows + size_t(y) * rowBytes);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::vector<uint8_t> encodePng(const PngSpec& spec)
{
    std::vector<uint8_t> out;
    PngSink sink { &out };
    // A failure here marks the test as failed but does not stop it, and the bytes written so far
    // are still returned.
    EXPECT_TRUE(encodePngInto(&spec, &sink));
    return out;
}

// Keeps only a pointer into rows, so the vector must outlive the spec and must not be resized.
// Tests therefore pass named vectors and set the palette, transparency and interlace fields
// afterwards.
PngSpec pngSpec(int width, int height, int colorType, int bitDepth, const std::vector<uint8_t>& rows)
{
    return { width, height, colorType, bitDepth, rows.data(), nullptr, 0, nullptr, 0, nullptr, PNG_INTERLACE_NONE };
}

// JPEG fixtures written with libjpeg; encoding errors end the test program,
// which is libjpeg's default and fine for a fixture.
std::vector<uint8_t> encodeJpeg(int width, int height, int components, const std::vector<uint8_t>& samples, int quality)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    // The error handler has to be in place before jpeg_create_compress, which can already report
    // errors through it.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer and size 0, libjpeg allocates the output with malloc and leaves
    // it to the caller to free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults depend on in_color_space, so it must be set first. This call also fills in
    // comp_info and num_components, which the loop below changes.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    for (int c = 0; c < cinfo.num_components; ++c)
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1; // no chroma subsampling
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // jpeg_write_scanlines advances next_scanline, which both ends the loop and selects the
        // next row. The cast is needed because the row type is not const, though the samples are
        // only read.
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(cinfo.next_scanline) * size_t(width * components));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The buffer may be replaced as the output grows, and its final address and size are known
    // only after jpeg_finish_compress. The copy must come before the free.
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

DecodedImage decode(const std::vector<uint8_t>& bytes) { return decodeImage(bytes.data(), bytes.size()); }

// A copy of exactly that many bytes, so a sanitizer sees any read past them.
DecodedImage decodePrefix(const std::vector<uint8_t>& bytes, size_t length)
{
    const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + long(length));
    return decodeImage(prefix.data(), prefix.size());
}

} // namespace

TEST(PngDecoderTest, ChannelLayoutsBecomeArgbWords)
{
    const png_color palette[3] = { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 } };
    // Only index 0 gets an alpha, so index 2 has to come out opaque.
    const uint8_t paletteAlpha[1] = { 0x80 };
    // The fields are index, red, green, blue and gray, so this key makes gray level 77
    // transparent.
    const png_color_16 grayKey = { 0, 0, 0, 0, 77 };

    const std::vector<uint8_t> rgb = { 10, 20, 30, 200, 100, 50 };
    const std::vector<uint8_t> rgba = { 10, 20, 30, 40, 200, 100, 50, 255 };
    // The expected words keep the high byte of each sample: 0x1234, 0x5678 and 0x9ABC become 12,
    // 56 and 9A.
    const std::vector<uint8_t> rgb16 = { 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54 };
    const std::vector<uint8_t> indices = { 0, 2 };
    const std::vector<uint8_t> indices2Bit = { 0x20 }; // 2-bit samples 0 and 2
    const std::vector<uint8_t> gray = { 77, 200 };
    const std::vector<uint8_t> gray1Bit = { 0x40 }; // 1-bit samples 0 and 1
    const std::vector<uint8_t> grayAlpha = { 77, 128, 200, 255 };

    PngSpec palettePlain = pngSpec(2, 1, PNG_COLOR_TYPE_PALETTE, 8, indices);
    palettePlain.palette = palette;
    palettePlain.paletteSize = 3;
    // Copies the plain spec with its palette, so the two cases differ only in the tRNS chunk.
    PngSpec paletteTrns = palettePlain;
    paletteTrns.trnsAlpha = paletteAlpha;
    paletteTrns.trnsCount = 1;
    PngSpec palettePacked = pngSpec(2, 1, PNG_COLOR_TYPE_PALETTE, 2, indices2Bit);
    palettePacked.palette = palette;
    palettePacked.paletteSize = 3;
    PngSpec grayTrns = pngSpec(2, 1, PNG_COLOR_TYPE_GRAY, 8, gray);
    grayTrns.trnsColor = &grayKey;

    struct Case {
        const char* what;
        PngSpec spec;
        uint32_t first;
        uint32_t second;
        bool transparent;
    };
    // Words are alpha, red, green, blue from the top byte down, so 10, 20, 30 with alpha 40 is
    // 0x280A141E. Colours are not multiplied by alpha: the keyed gray pixel keeps 4D4D4D under
    // alpha 0. A 1-bit gray sample of 1 widens to 255.
    const Case cases[] = {
        { "RGB", pngSpec(2, 1, PNG_COLOR_TYPE_RGB, 8, rgb), 0xFF0A141E, 0xFFC86432, false },
        { "RGBA", pngSpec(2, 1, PNG_COLOR_TYPE_RGBA, 8, rgba), 0x280A141E, 0xFFC86432, true },
        { "16-bit RGB", pngSpec(2, 1, PNG_COLOR_TYPE_RGB, 16, rgb16), 0xFF12569A, 0xFFFEBA76, false },
        { "palette", palettePlain, 0xFF010203, 0xFF070809, false },
        { "palette with tRNS", paletteTrns, 0x80010203, 0xFF070809, true },
        { "2-bit palette", palettePacked, 0xFF010203, 0xFF070809, false },
        { "gray", pngSpec(2, 1, PNG_COLOR_TYPE_GRAY, 8, gray), 0xFF4D4D4D, 0xFFC8C8C8, false },
        { "1-bit gray", pngSpec(2, 1, PNG_COLOR_TYPE_GRAY, 1, gray1Bit), 0xFF000000, 0xFFFFFFFF, false },
        { "gray with alpha", pngSpec(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, grayAlpha), 0x804D4D4D, 0xFFC8C8C8, true },
        { "gray with a tRNS key", grayTrns, 0x004D4D4D, 0xFFC8C8C8, true },
    };
    for (const Case& c : cases) {
        const DecodedImage image = decode(encodePng(c.spec));
        ASSERT_TRUE(image.isLoaded()) << c.what;
        EXPECT_EQ(image.width, 2) << c.what;
        EXPECT_EQ(image.height, 1) << c.what;
        // The mismatch message prints decimal numbers, so the pixel is added in hex.
        EXPECT_EQ(image.pixels[0], c.first) << c.what << std::hex << " " << image.pixels[0];
        EXPECT_EQ(image.pixels[1], c.second) << c.what << std::hex << " " << image.pixels[1];
        EXPECT_EQ(image.transparent, c.transparent) << c.what;
    }
}

TEST(PngDecoderTest, InterlacedImagesComeOutInRowOrder)
{
    // Nine is one more than Adam7's 8 by 8 tile, so partial tiles at the right and bottom edges
    // are covered too. Red holds the pixel number, which makes every pixel distinct; the largest
    // values, 80, 160 and 255, fit a byte.
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 9 * 9; ++i)
        rgb.insert(rgb.end(), { uint8_t(i), uint8_t(2 * i), uint8_t(255 - i) });
    PngSpec spec = pngSpec(9, 9, PNG_COLOR_TYPE_RGB, 8, rgb);
    spec.interlace = PNG_INTERLACE_ADAM7;
    const DecodedImage image = decode(encodePng(spec));
    ASSERT_TRUE(image.isLoaded());
    for (uint32_t i = 0; i < 81; ++i)
        ASSERT_EQ(image.pixels[i], 0xFF000000u | i << 16 | (2 * i) << 8 | (255 - i)) << i;
}

TEST(PngDecoderTest, DataCutShortGivesNoImage)
{
    std::vector<uint8_t> rgb(32 * 32 * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 7);
    const std::vector<uint8_t> png = encodePng(pngSpec(32, 32, PNG_COLOR_TYPE_RGB, 8, rgb));
    ASSERT_TRUE(decode(png).isLoaded());
    // The first lengths end inside the signature, right after it, inside IHDR and right after
    // IHDR. IEND takes 12 bytes, so size - 13 also removes the last byte of the chunk before it,
    // and size - 1 cuts only IEND's checksum.
    for (size_t length : { size_t(7), size_t(8), size_t(20), size_t(33), png.size() / 2, png.size() - 13, png.size() - 1 })
        EXPECT_FALSE(decodePrefix(png, length).isLoaded()) << length;
}

TEST(PngDecoderTest, AbsurdSizesAreRefusedBeforeAllocating)
{
    // A 16384 by 16384 header is within libpng's limits but above ours.
    const std::vector<uint8_t> row(16384, 0);
    // A 1 by 1 gray image reads just the first byte of row. The small file is then given a forged
    // size.
    std::vector<uint8_t> png = encodePng(pngSpec(1, 1, PNG_COLOR_TYPE_GRAY, 8, row));
    const uint8_t bigIhdr[8] = { 0, 0, 0x40, 0, 0, 0, 0x40, 0 };
    // Width and height start at offset 16, after the 8-byte signature and the chunk's 4-byte
    // length and 4-byte type. Each is 0x4000, or 16384, in big-endian order.
    std::memcpy(png.data() + 16, bigIhdr, 8); // the CRC no longer matches either way
    EXPECT_FALSE(decode(png).isLoaded());
}

TEST(PngDecoderTest, ForgedChunkLengthGivesNoImage)
{
    // Found by fuzzing: a text chunk after the image data claiming a
    // gigabyte made libpng allocate it before finding the bytes missing.
    // The allocation itself is watched by the fuzz target's memory limit
    // (fuzz/corpus/fuzz_image keeps that input); here the outcome.
    const std::vector<uint8_t> rgb(4 * 4 * 3, 99);
    std::vector<uint8_t> png = encodePng(pngSpec(4, 4, PNG_COLOR_TYPE_RGB, 8, rgb));
    // Keeps the erase below inside the vector if encoding failed.
    ASSERT_GT(png.size(), 12u);
    png.erase(png.end() - 12, png.end()); // without IEND
    // The length 0x3F000025 claims 1,056,964,645 bytes, but only three follow the type: the
    // keyword, its zero and one character.
    const uint8_t forged[] = { 0x3F, 0x00, 0x00, 0x25, 't', 'E', 'X', 't', 'a', 0, 'b' };
    png.insert(png.end(), std::begin(forged), std::end(forged));
    EXPECT_FALSE(decode(png).isLoaded());
}

TEST(JpegDecoderTest, DecodesToOpaqueRgb)
{
    const int width = 16;
    const int height = 16;
    std::vector<uint8_t> rgb;
    // A smooth gradient loses little in JPEG compression. Steps of 16 reach 240 at most, so no
    // value wraps.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgb.insert(rgb.end(), { uint8_t(x * 16), uint8_t(y * 16), uint8_t(128) });
    const DecodedImage image = decode(encodeJpeg(width, height, 3, rgb, 100));
    ASSERT_TRUE(image.isLoaded());
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    EXPECT_FALSE(image.transparent);
    for (int i = 0; i < width * height; ++i) {
        const uint32_t pixel = image.pixels[size_t(i)];
        ASSERT_EQ(pixel >> 24, 0xFFu);
        for (int channel = 0; channel < 3; ++channel) {
            // The shifts are 16, 8 and 0, which reads red, green and blue in the order of the
            // samples.
            const int got = int(pixel >> (16 - 8 * channel)) & 0xFF;
            // JPEG is lossy even at quality 100, so the channels may differ slightly.
            EXPECT_NEAR(got, rgb[size_t(i * 3 + channel)], 6) << "pixel " << i << " channel " << channel;
        }
    }

    const std::vector<uint8_t> gray(64, 90);
    // A one-component file must spread its value over all three colour channels. The checks ask
    // only that they are equal, not that they are 90.
    const DecodedImage grayImage = decode(encodeJpeg(8, 8, 1, gray, 95));
    ASSERT_TRUE(grayImage.isLoaded());
    const uint32_t pixel = grayImage.pixels[0];
    EXPECT_EQ(pixel >> 24, 0xFFu);
    EXPECT_EQ((pixel >> 16) & 0xFF, pixel & 0xFF);
    EXPECT_EQ((pixel >> 8) & 0xFF, pixel & 0xFF);
}

TEST(JpegDecoderTest, DataCutShortKeepsTheSizeAndTheRowsBeforeTheCut)
{
    const int width = 64;
    const int height = 64;
    std::vector<uint8_t> rgb(size_t(width * height * 3));
    // An irregular pattern makes neighbouring blocks differ, so misplaced or missing rows would
    // show in the comparison.
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t((i * 131) ^ (i >> 5));
    const std::vector<uint8_t> jpeg = encodeJpeg(width, height, 3, rgb, 90);
    const DecodedImage whole = decode(jpeg);
    ASSERT_TRUE(whole.isLoaded());

    const DecodedImage cut = decodePrefix(jpeg, jpeg.size() * 2 / 3);
    // Unlike a PNG cut short, a JPEG that ends within its image data still has to load at full
    // size.
    ASSERT_TRUE(cut.isLoaded());
    EXPECT_EQ(cut.width, width);
    EXPECT_EQ(cut.height, height);
    // Without chroma subsampling a row of blocks is 8 pixels high, so these are the 8 rows of 64
    // pixels that need no later data. They must equal the whole decode exactly, with no tolerance.
    for (int i = 0; i < width * 8; ++i) // the first row of blocks came before the cut
        ASSERT_EQ(cut.pixels[size_t(i)], whole.pixels[size_t(i)]) << i;

    EXPECT_FALSE(decodePrefix(jpeg, 40).isLoaded()); // inside the header
}

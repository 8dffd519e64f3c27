// SPDX-License-Identifier: MIT
#include "resources/ImageDecoder.h"

#include "GifBuilder.h"

#include <gtest/gtest.h>

#include <string>

using namespace brix;
using brixtest::GifBuilder;
using brixtest::LzwCode;

namespace {

// Builds small GIF streams with GifBuilder, decodes them through decodeImage and checks the pixels
// or the refusal to load. Most tests compare a string from indicesOf, which maps each decoded
// pixel back to its index in this palette and so shows position and colour at once. That works
// because the 16 colours all differ and each index fits one hex digit. Structural damage has to
// give no image, while damaged or absent pixel data has to give a full-sized image with index 0 in
// the pixels that were not reached.
const std::vector<uint32_t> palette = { 0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x112233, 0x445566, 0x778899,
    0xAABBCC, 0xDDEEFF, 0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112 };

// Palette entries are plain RGB words, while decoded pixels carry alpha in the top byte.
uint32_t opaque(size_t index) { return 0xFF000000u | palette[index]; }

DecodedImage decode(const GifBuilder& gif) { return decodeImage(gif.bytes().data(), gif.bytes().size()); }

// The image's pixels as the palette indices they came from ('.' for transparent, '?' for anything else).
std::string indicesOf(const DecodedImage& image)
{
    std::string text;
    for (int y = 0; y < image.height; ++y) {
        if (y > 0)
            text += '/';
        for (int x = 0; x < image.width; ++x) {
            const uint32_t pixel = image.pixels[size_t(y * image.width + x)];
            // Only a pixel that is zero in all four bytes counts as transparent. Opaque black is
            // not in the palette and would show as '?'.
            char c = pixel == 0 ? '.' : '?';
            for (size_t i = 0; i < palette.size(); ++i)
                if (pixel == opaque(i))
                    c = "0123456789abcdef"[i];
            text += c;
        }
    }
    return text;
}

} // namespace

TEST(GifDecoderTest, TransparentIndexFromTheGraphicControlExtension)
{
    const std::vector<uint8_t> indices = { 0, 1, 2, 3 };
    // The comment block in front must be skipped without disturbing the graphic control that
    // follows. Index 3 is the last of the four pixels, so only that one turns into '.'.
    const DecodedImage transparent = decode(GifBuilder(2, 2, palette).comment("hi").graphicControl(3).image(0, 0, 2, 2).pixels(4, indices).trailer());
    EXPECT_TRUE(transparent.transparent);
    EXPECT_EQ(indicesOf(transparent), "01/2.");
    EXPECT_EQ(transparent.pixels[3], 0u);

    const DecodedImage plain = decode(GifBuilder(2, 2, palette).image(0, 0, 2, 2).pixels(4, indices).trailer());
    EXPECT_FALSE(plain.transparent);
    EXPECT_EQ(indicesOf(plain), "01/23");

    // Index 3 is still named here but the flag bit is clear, so it stays a normal colour. This
    // stream also has no trailer, and the image has to come out all the same.
    const DecodedImage flagClear = decode(GifBuilder(2, 2, palette).graphicControl(3, false).image(0, 0, 2, 2).pixels(4, indices));
    EXPECT_FALSE(flagClear.transparent);
    EXPECT_EQ(indicesOf(flagClear), "01/23");
}

TEST(GifDecoderTest, ImageSitsOnTheLogicalScreen)
{
    // The result takes its size from the 4 by 3 screen and not from the 2 by 1 image. Screen
    // pixels that the image leaves uncovered get index 0.
    const DecodedImage inside = decode(GifBuilder(4, 3, palette, "GIF87a").image(1, 1, 2, 1).pixels(4, { 1, 2 }));
    EXPECT_EQ(inside.width, 4);
    EXPECT_EQ(inside.height, 3);
    EXPECT_EQ(indicesOf(inside), "0000/0120/0000");

    // An image reaching past the screen is cut at its edges.
    const DecodedImage overhanging = decode(GifBuilder(4, 3, palette).image(3, 2, 3, 2).pixels(4, { 5, 6, 7, 8, 9, 10 }));
    // The image starts at (3,2), the last pixel of the screen, so only its first index, 5, lands.
    // The indices 6 to 10 must be consumed without being written elsewhere.
    EXPECT_EQ(indicesOf(overhanging), "0000/0000/0005");
    // An image lying wholly outside is not an error: the screen still comes back, filled with
    // index 0.
    const DecodedImage outside = decode(GifBuilder(4, 3, palette).image(9, 9, 1, 1).pixels(4, { 5 }));
    EXPECT_EQ(indicesOf(outside), "0000/0000/0000");
}

TEST(GifDecoderTest, InterlacedRowsFillFourPasses)
{
    std::vector<uint8_t> stored = { 0, 1, 2, 3, 4, 5, 6, 7, 8 }; // stored row r holds index r
    const DecodedImage image = decode(GifBuilder(1, 9, palette).image(0, 0, 1, 9, true).pixels(4, stored));
    // The passes visit rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5 and 7. Stored row 1
    // therefore lands in row 8, and row 1 shows stored row 5.
    EXPECT_EQ(indicesOf(image), "0/5/3/6/2/7/4/8/1");

    // With two rows the second and third passes are empty, so stored row 1 has to come from the
    // fourth pass.
    const DecodedImage two = decode(GifBuilder(1, 2, palette).image(0, 0, 1, 2, true).pixels(4, { 1, 2 }));
    EXPECT_EQ(indicesOf(two), "1/2");
}

TEST(GifDecoderTest, LocalTableReplacesTheGlobalOne)
{
    // This red is not in the palette, so any pixel taken from the global table would show as '?'.
    const std::vector<uint32_t> global(4, 0xFF0000);
    const std::vector<uint32_t> local = { palette[7], palette[8], palette[9], palette[10] };
    const DecodedImage image = decode(GifBuilder(3, 1, global).image(1, 0, 2, 1, false, local).pixels(2, { 1, 3 }));
    EXPECT_EQ(indicesOf(image), "78a"); // index 0 of the local table outside the image too

    // Indices beyond the table are opaque black.
    const DecodedImage beyond = decode(GifBuilder(2, 1, {}).image(0, 0, 2, 1, false, { palette[1], palette[2] }).pixels(3, { 1, 6 }));
    // Index 1 of the two-entry local table is palette[2]. Index 6 has no entry, yet it is a valid
    // literal because a minimum code size of 3 puts the clear code at 8.
    EXPECT_EQ(beyond.pixels[0], opaque(2));
    EXPECT_EQ(beyond.pixels[1], 0xFF000000u);
}

TEST(GifDecoderTest, CodeSizeGrowsWhenTheNextFreeCodeReachesItsLimit)
{
    // Minimum code size 2: clear 4, end 5, codes of 3 bits until the next
    // free code reaches 8. Code 7 arrives while it is being defined (the
    // previous string plus its own first byte).
    const std::vector<LzwCode> codes = {
        { 4, 3 }, // clear
        { 0, 3 }, // 0
        { 1, 3 }, // 1; adds 6 = 0 1
        { 7, 3 }, // 1 1; adds 7 = 1 1, next free 8: 4 bits from here
        { 6, 4 }, // 0 1; adds 8 = 1 1 0
        { 8, 4 }, // 1 1 0
        { 5, 4 }, // end
    };
    const DecodedImage image = decode(GifBuilder(3, 3, palette).image(0, 0, 3, 3).codes(2, codes));
    // The strings 0, 1, 11, 01 and 110 fill the nine pixels exactly and ignore row boundaries. A
    // decoder that switched to 4 bits one code early or late would misread the rest.
    EXPECT_EQ(indicesOf(image), "011/101/110");
}

TEST(GifDecoderTest, DamagedDataEndsDecodingAndLeavesIndexZero)
{
    // Four colours match the minimum code size of 2 used below, so clear is 4, end is 5 and the
    // first string code is 6.
    const std::vector<uint32_t> table = { palette[0], palette[1], palette[2], palette[3] };
    struct Case {
        const char* what;
        std::vector<LzwCode> codes;
        bool terminator;
        const char* expected;
    };
    // The first case stops at 7 because only 6 is free after one literal. In the pending case 1, 2
    // and 12 leave room for two pixels, and code 8 is 121, so only 12 is written. In the case
    // after it, code 8 is the finished string 11 and just one pixel is left.
    const Case cases[] = {
        { "a code above the next free code", { { 4, 3 }, { 1, 3 }, { 7, 3 }, { 1, 3 } }, true, "100/000" },
        { "a string code right after a clear", { { 4, 3 }, { 6, 3 }, { 1, 3 } }, true, "000/000" },
        { "a string code after a second clear", { { 4, 3 }, { 1, 3 }, { 4, 3 }, { 7, 3 } }, true, "100/000" },
        { "no end code and no terminator", { { 4, 3 }, { 3, 3 }, { 2, 3 } }, false, "320/000" },
        { "more codes than pixels",
            { { 4, 3 }, { 1, 3 }, { 2, 3 }, { 4, 3 }, { 3, 3 }, { 1, 3 }, { 4, 3 }, { 2, 3 }, { 3, 3 }, { 4, 3 }, { 1, 3 }, { 2, 3 } },
            true, "123/123" },
        { "a pending string longer than the room left", { { 1, 3 }, { 2, 3 }, { 6, 3 }, { 8, 4 } }, true, "121/212" },
        { "a string longer than the room left", { { 1, 3 }, { 2, 3 }, { 1, 3 }, { 6, 4 }, { 8, 4 } }, true, "121/121" },
        { "no clear code at the start", { { 2, 3 }, { 2, 3 } }, true, "220/000" },
    };
    for (const Case& c : cases) {
        const DecodedImage image = decode(GifBuilder(3, 2, table).image(0, 0, 3, 2).codes(2, c.codes, c.terminator));
        EXPECT_EQ(indicesOf(image), c.expected) << c.what;
    }
}

TEST(GifDecoderTest, BrokenStructureGivesNoImage)
{
    const std::vector<uint32_t> table = { palette[0], palette[1] };
    const GifBuilder good = GifBuilder(2, 1, table).image(0, 0, 2, 1).pixels(2, { 1, 1 });
    // The intact stream must load, or the refusals below would prove nothing.
    ASSERT_TRUE(decode(good).isLoaded());

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Ten bytes hold the signature and the screen size but not the three bytes after them.
    std::vector<uint8_t> cutHeader(good.bytes().begin(), good.bytes().begin() + 10);
    // 13 bytes of header and screen, 6 for two colours, then 4 of the descriptor: the separator,
    // the left position and half of the top one.
    std::vector<uint8_t> cutDescriptor(good.bytes().begin(), good.bytes().begin() + 13 + 6 + 4);
    // The trailer and unknown-block cases carry a complete image after the damage, so a decoder
    // that merely skipped ahead would load it and fail the test.
    const Case cases[] = {
        { "no colour table", GifBuilder(2, 1, {}).image(0, 0, 2, 1).pixels(2, { 1, 1 }).bytes() },
        { "a trailer before any image", GifBuilder(2, 1, table).trailer().image(0, 0, 2, 1).pixels(2, { 1, 1 }).bytes() },
        { "an unknown block", GifBuilder(2, 1, table).raw({ 0x99 }).image(0, 0, 2, 1).pixels(2, { 1, 1 }).bytes() },
        { "no image at all", GifBuilder(2, 1, table).bytes() },
        { "an empty screen", GifBuilder(0, 5, table).image(0, 0, 2, 1).pixels(2, { 1, 1 }).bytes() },
        { "an absurd screen", GifBuilder(65535, 65535, table).image(0, 0, 2, 1).pixels(2, { 1, 1 }).bytes() },
        { "an absurd image", GifBuilder(2, 1, table).image(0, 0, 65535, 65535).pixels(2, { 1, 1 }).bytes() },
        { "the header cut short", cutHeader },
        { "the descriptor cut short", cutDescriptor },
        { "an extension cut short", GifBuilder(2, 1, table).raw({ 0x21, 0xF9, 4, 1 }).bytes() },
    };
    for (const Case& c : cases)
        EXPECT_FALSE(decodeImage(c.bytes.data(), c.bytes.size()).isLoaded()) << c.what;
}

TEST(GifDecoderTest, BadMinimumCodeSizesDecodeNothing)
{
    for (int size : { 0, 9, 12, 255 }) {
        // The codes are 8 bits wide so that they pack into whole bytes whatever size is claimed.
        // The image still loads with its screen size.
        const DecodedImage image = decode(GifBuilder(2, 1, palette).image(0, 0, 2, 1).codes(size, { { 1, 8 }, { 1, 8 } }));
        EXPECT_EQ(indicesOf(image), "00") << size;
    }
    // The file ends right after the descriptor, before even the minimum code size. Unlike a cut
    // inside the descriptor, this still gives an image.
    const DecodedImage missing = decode(GifBuilder(2, 1, palette).image(0, 0, 2, 1));
    EXPECT_EQ(indicesOf(missing), "00");
}

TEST(ImageDecoderTest, ChoosesTheDecoderBySignature)
{
    const GifBuilder gif = GifBuilder(1, 1, palette).image(0, 0, 1, 1).pixels(4, { 2 });
    std::vector<uint8_t> bytes = gif.bytes();
    EXPECT_TRUE(decodeImage(bytes.data(), bytes.size()).isLoaded());
    // Six bytes are enough to choose the GIF decoder but hold no screen size.
    EXPECT_FALSE(decodeImage(bytes.data(), 6).isLoaded());
    bytes[3] = '8';
    bytes[4] = '8'; // "GIF88a" goes to the JPEG decoder, which refuses it
    EXPECT_FALSE(decodeImage(bytes.data(), bytes.size()).isLoaded());
    // These bytes start like a JPEG file, so the refusal has to come from the contents after the
    // signature.
    const std::vector<uint8_t> noise = { 0xFF, 0xD8, 0xFF, 0x00, 0x12, 0x34, 0x56, 0x78 };
    EXPECT_FALSE(decodeImage(noise.data(), noise.size()).isLoaded());
    EXPECT_FALSE(decodeImage(nullptr, 100).isLoaded());
}

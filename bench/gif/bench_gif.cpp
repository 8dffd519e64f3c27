// SPDX-License-Identifier: MIT
// Decoding GIFs from memory to ARGB words: our decoder against giflib, the
// library a user would otherwise pick. Both get the same bytes, written by
// giflib's encoder, and both end with width * height 0xAARRGGBB words.

#include "resources/ImageDecoder.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Encodes a synthetic picture to GIF bytes in memory, then times two decoders on them. makeGif
// fills a buffer of colour indices and has giflib write it through writeToMemory; decodeWithGiflib
// reads the bytes back through readFromMemory. Each picture is built once, on first use, and
// shared by both benchmarks that time it. The benchmark of our decoder first compares the two
// results and ends the process if they differ.
struct MemoryOut {
    std::vector<uint8_t> bytes;
};

// Returns the full length because giflib takes any other count as a failed write.
int writeToMemory(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<MemoryOut*>(gif->UserData);
    out->bytes.insert(out->bytes.end(), data, data + length);
    return length;
}

struct MemoryIn {
    const uint8_t* data;
    size_t size;
    size_t position;
};

int readFromMemory(GifFileType* gif, GifByteType* data, int length)
{
    auto* in = static_cast<MemoryIn*>(gif->UserData);
    // A read is cut to what is left: with 10 bytes remaining, a request for 255 returns 10, and at
    // the end it returns 0. So position never passes size and the subtraction cannot wrap.
    const size_t count = std::min(size_t(length), in->size - in->position);
    std::memcpy(data, in->data + in->position, count);
    in->position += count;
    return int(count);
}

[[noreturn]] void die(const char* what)
{
    std::fprintf(stderr, "bench_gif: %s\n", what);
    std::exit(1);
}

// A picture of square tiles: flat colours, smooth bands and noise, in 256
// colours, so that the LZW strings are long in places and short in others.
std::vector<uint8_t> makeGif(int width, int height, int tile)
{
    std::vector<GifByteType> indices(size_t(width) * size_t(height));
    // The seed is fixed so that every run encodes the same bytes, and not zero because a xorshift
    // generator never leaves zero.
    uint32_t state = 0x12345678;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int kind = (x / tile + 3 * (y / tile)) % 3;
            uint8_t index;
            if (kind == 0) {
                // One index for a whole tile, wrapped to a byte: tile column 6, row 7 gives 222 +
                // 77 = 299, stored as 43.
                index = uint8_t((x / tile) * 37 + (y / tile) * 11);
            } else if (kind == 1) {
                index = uint8_t(x / 4 + y / 8);
            } else {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                index = uint8_t(state);
            }
            indices[size_t(y) * size_t(width) + size_t(x)] = index;
        }
    }

    GifColorType colours[256];
    // Red equals the index, so no two entries are alike and a wrong index shows up in
    // checkAgreement. Index 100 becomes (100, 155, 188).
    for (int i = 0; i < 256; ++i)
        colours[i] = { GifByteType(i), GifByteType(255 - i), GifByteType((i * 7) & 255) };
    ColorMapObject* map = GifMakeMapObject(256, colours);

    MemoryOut out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, writeToMemory, &error);
    if (!gif || EGifPutScreenDesc(gif, width, height, 8, 0, map) != GIF_OK
        || EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) != GIF_OK)
        die("cannot start the GIF");
    for (int y = 0; y < height; ++y)
        if (EGifPutLine(gif, indices.data() + size_t(y) * size_t(width), width) != GIF_OK)
            die("cannot write a row");
    // Closing writes the trailer and frees gif, so out.bytes is complete only after this call.
    if (EGifCloseFile(gif, &error) != GIF_OK)
        die("cannot finish the GIF");
    GifFreeMapObject(map);
    return out.bytes;
}

// giflib's way: slurp the file, then look every index up in the colour map.
std::vector<uint32_t> decodeWithGiflib(const std::vector<uint8_t>& bytes, int& width, int& height)
{
    MemoryIn in { bytes.data(), bytes.size(), 0 };
    int error = 0;
    GifFileType* gif = DGifOpen(&in, readFromMemory, &error);
    if (!gif || DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1)
        die("giflib cannot read the GIF");
    // The first frame must cover the whole screen, as makeGif's does, because the loop below walks
    // its raster by the screen's size.
    const SavedImage& image = gif->SavedImages[0];
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    uint32_t colours[256];
    // Entries past the end of the map become opaque black, so each possible index byte has a
    // colour.
    for (int i = 0; i < 256; ++i) {
        const GifColorType c = i < map->ColorCount ? map->Colors[i] : GifColorType { 0, 0, 0 };
        colours[i] = 0xFF000000u | uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
    }
    width = gif->SWidth;
    height = gif->SHeight;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    const GifByteType* raster = image.RasterBits;
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = colours[raster[i]];
    // Closing frees the raster and the colour maps, so it has to follow the last lookup.
    DGifCloseFile(gif, &error);
    return pixels;
}

const std::vector<uint8_t>& largeGif()
{
    static const std::vector<uint8_t> bytes = makeGif(1024, 1024, 128);
    return bytes;
}

const std::vector<uint8_t>& smallGif()
{
    static const std::vector<uint8_t> bytes = makeGif(64, 64, 16);
    return bytes;
}

// Both decoders must agree before either is timed.
void checkAgreement(const std::vector<uint8_t>& bytes)
{
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> theirs = decodeWithGiflib(bytes, width, height);
    const brix::DecodedImage ours = brix::decodeGif(bytes.data(), bytes.size());
    if (ours.width != width || ours.height != height || ours.pixels != theirs)
        die("our decoder and giflib disagree");
}

// Takes a function rather than the bytes, so the picture is made when the benchmark runs, not when
// it is registered.
void BM_DecodeGif_Ours(benchmark::State& state, const std::vector<uint8_t>& (*gif)())
{
    const std::vector<uint8_t>& bytes = gif();
    checkAgreement(bytes);
    for (auto _ : state) {
        brix::DecodedImage image = brix::decodeGif(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(image.pixels.data());
    }
    // One more decode, outside the timed loop, supplies the pixel count.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(brix::decodeGif(bytes.data(), bytes.size()).pixels.size()));
}

void BM_DecodeGif_Giflib(benchmark::State& state, const std::vector<uint8_t>& (*gif)())
{
    const std::vector<uint8_t>& bytes = gif();
    int width = 0;
    int height = 0;
    for (auto _ : state) {
        std::vector<uint32_t> pixels = decodeWithGiflib(bytes, width, height);
        benchmark::DoNotOptimize(pixels.data());
    }
    // Width and height are set by the decodes in the loop. The cast comes first so that the
    // product is computed in 64 bits.
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}

} // namespace

BENCHMARK_CAPTURE(BM_DecodeGif_Ours, large_1024x1024, largeGif)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeGif_Giflib, large_1024x1024, largeGif)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeGif_Ours, small_64x64, smallGif)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DecodeGif_Giflib, small_64x64, smallGif)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

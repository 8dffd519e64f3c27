// SPDX-License-Identifier: MIT
// PNG through libpng, from memory. libpng reports errors by a long jump, so
// the library is driven from small C-style functions whose frames hold only
// plain data; no C++ object with a destructor lives across a setjmp.

#include "resources/ImageDecoder.h"

#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace brix {

namespace {

constexpr png_alloc_size_t maxChunkBytes = 8 << 20; // image data is not held to this
constexpr png_uint_32 maxAncillaryChunks = 1000;
// What libpng may hold besides the rows: chunks, zlib state, its own structures.
constexpr size_t memoryAllowance = 16 << 20;

// libpng's allocations, counted against a budget: the allowance, plus the
// rows once the header has told us the image's size. A forged length can
// then make libpng fail, never allocate without bound.
struct PngMemory {
    size_t used = 0;
    size_t budget = memoryAllowance;
};

constexpr size_t blockHeader = alignof(std::max_align_t);

png_voidp allocate(png_structp png, png_alloc_size_t size)
{
    auto* memory = static_cast<PngMemory*>(png_get_mem_ptr(png));
    if (size > memory->budget - memory->used)
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(blockHeader + size));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    memory->used += size;
    return block + blockHeader;
}

void release(png_structp png, png_voidp pointer)
{
    if (!pointer)
        return;
    auto* block = static_cast<unsigned char*>(pointer) - blockHeader;
    size_t size;
    std::memcpy(&size, block, sizeof size);
    static_cast<PngMemory*>(png_get_mem_ptr(png))->used -= size;
    std::free(block);
}

struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t position;
};

struct PngRead {
    PngMemory memory;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep pixels = nullptr;    // rowBytes * height, from png_malloc
    png_bytepp rows = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    int channels = 0;
    size_t rowBytes = 0;
};

void readFromMemory(png_structp png, png_bytep out, size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->position)
        png_error(png, "read past the end of the data");
    std::memcpy(out, source->data + source->position, length);
    source->position += length;
}

void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) { }

void freeRead(PngRead* read)
{
    if (read->png) {
        png_free(read->png, read->rows);
        png_free(read->png, read->pixels);
        png_destroy_read_struct(&read->png, read->info ? &read->info : nullptr, nullptr);
    }
    read->rows = nullptr;
    read->pixels = nullptr;
}

// Reads the whole image, 16-bit samples stripped, palettes, small grays and
// tRNS expanded, blue first: what png_read_png does with those three
// transforms, with a size check before the rows are allocated. On failure
// everything is freed and false comes back.
bool readPng(PngSource* source, PngRead* read)
{
    read->png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning, &read->memory, allocate, release);
    if (!read->png)
        return false;
    read->info = png_create_info_struct(read->png);
    if (!read->info) {
        freeRead(read);
        return false;
    }
    if (setjmp(png_jmpbuf(read->png))) {
        freeRead(read);
        return false;
    }
    png_set_read_fn(read->png, source, readFromMemory);
    // Limits for untrusted input: a forged chunk length must not make
    // libpng allocate before it finds the data missing.
    png_set_user_limits(read->png, maxImageSide, maxImageSide);
    png_set_chunk_malloc_max(read->png, maxChunkBytes);
    png_set_chunk_cache_max(read->png, maxAncillaryChunks);
    png_read_info(read->png, read->info);

    read->width = png_get_image_width(read->png, read->info);
    read->height = png_get_image_height(read->png, read->info);
    if (uint64_t { read->width } * read->height > uint64_t(maxImagePixels))
        png_error(read->png, "image too large");

    png_set_strip_16(read->png);
    png_set_expand(read->png);
    png_set_bgr(read->png);
    png_set_interlace_handling(read->png);
    png_read_update_info(read->png, read->info);

    read->channels = png_get_channels(read->png, read->info);
    read->rowBytes = png_get_rowbytes(read->png, read->info);
    read->memory.budget += read->rowBytes * read->height + sizeof(png_bytep) * read->height;
    read->pixels = static_cast<png_bytep>(png_malloc(read->png, read->rowBytes * read->height));
    read->rows = static_cast<png_bytepp>(png_malloc(read->png, sizeof(png_bytep) * read->height));
    for (uint32_t y = 0; y < read->height; ++y)
        read->rows[y] = read->pixels + size_t(y) * read->rowBytes;
    png_read_image(read->png, read->rows);
    png_read_end(read->png, read->info);
    return true;
}

} // namespace

DecodedImage decodePng(const uint8_t* data, size_t size)
{
    if (!data)
        return {};
    PngSource source { data, size, 0 };
    PngRead read;
    if (!readPng(&source, &read))
        return {};

    DecodedImage image;
    image.width = static_cast<int>(read.width);
    image.height = static_cast<int>(read.height);
    image.pixels.resize(size_t(read.width) * read.height);
    // An alpha channel means blending, whether the image is in colour or gray.
    image.transparent = read.channels == 4 || read.channels == 2;
    uint32_t* out = image.pixels.data();
    for (uint32_t y = 0; y < read.height; ++y) {
        const uint8_t* p = read.rows[y];
        switch (read.channels) {
        case 4: // B, G, R, A
            for (uint32_t x = 0; x < read.width; ++x, p += 4)
                *out++ = uint32_t { p[3] } << 24 | uint32_t { p[2] } << 16 | uint32_t { p[1] } << 8 | p[0];
            break;
        case 3: // B, G, R
            for (uint32_t x = 0; x < read.width; ++x, p += 3)
                *out++ = 0xFF000000u | uint32_t { p[2] } << 16 | uint32_t { p[1] } << 8 | p[0];
            break;
        case 2: // gray, alpha
            for (uint32_t x = 0; x < read.width; ++x, p += 2)
                *out++ = uint32_t { p[1] } << 24 | uint32_t { p[0] } * 0x010101u;
            break;
        default: // gray
            for (uint32_t x = 0; x < read.width; ++x, ++p)
                *out++ = 0xFF000000u | uint32_t { p[0] } * 0x010101u;
            break;
        }
    }
    freeRead(&read);
    return image;
}

} // namespace brix

// SPDX-License-Identifier: MIT
// JPEG through libjpeg, from memory. The library's fatal errors long-jump
// back into the small C-style functions below, whose frames hold only plain
// data; the pixel buffer is made between them, in C++, once the output size
// is known, so that rows decoded before an error are kept.

#include "resources/ImageDecoder.h"

#include <cstdio> // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

namespace brix {

namespace {

constexpr size_t chunkSize = 4096;
// Real progressive files have a dozen scans; thousands of tiny scans over a
// large image would only burn time, as libjpeg's own notes on untrusted input warn.
constexpr int maxScans = 500;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

struct MemorySource {
    jpeg_source_mgr pub;
    const uint8_t* data;
    size_t size;
    size_t position;
};

struct ProgressMonitor {
    jpeg_progress_mgr pub;
    j_decompress_ptr cinfo;
};

struct JpegRead {
    jpeg_decompress_struct cinfo;
    ErrorManager error;
    MemorySource source;
    ProgressMonitor progress;
};

const JOCTET endOfImage[2] = { 0xFF, JPEG_EOI };

void onErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// There is no log: a damaged image simply does not load, and callers test that.
void onOutputMessage(j_common_ptr) { }

void initSource(j_decompress_ptr) { }

boolean fillInputBuffer(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<MemorySource*>(cinfo->src);
    if (source->position >= source->size) {
        if (source->size == 0)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // Cut short: end the image here, as the library's own sources do.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->pub.next_input_byte = endOfImage;
        source->pub.bytes_in_buffer = 2;
        return TRUE;
    }
    const size_t length = std::min(chunkSize, source->size - source->position);
    source->pub.next_input_byte = source->data + source->position;
    source->pub.bytes_in_buffer = length;
    source->position += length;
    return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count)
{
    auto* source = reinterpret_cast<MemorySource*>(cinfo->src);
    if (count <= 0)
        return;
    const size_t skip = static_cast<size_t>(count);
    if (skip <= source->pub.bytes_in_buffer) {
        source->pub.next_input_byte += skip;
        source->pub.bytes_in_buffer -= skip;
        return;
    }
    // Past the chunk in hand: move the memory position and let the next
    // fill hand over the bytes after the skipped ones (or the end marker).
    const size_t beyond = skip - source->pub.bytes_in_buffer;
    source->position = std::min(source->size, source->position + std::min(beyond, source->size));
    source->pub.bytes_in_buffer = 0;
    source->pub.next_input_byte = nullptr;
}

void termSource(j_decompress_ptr) { }

void onProgress(j_common_ptr cinfo)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->is_decompressor && decompress->input_scan_number > maxScans)
        ERREXIT(cinfo, JERR_BAD_PROGRESSION);
}

// Reads the header and starts decompression to RGB. False on failure, with
// the decompression object destroyed.
bool startJpeg(JpegRead* read, const uint8_t* data, size_t size)
{
    read->cinfo.err = jpeg_std_error(&read->error.pub);
    read->error.pub.error_exit = onErrorExit;
    read->error.pub.output_message = onOutputMessage;
    if (setjmp(read->error.jump)) {
        jpeg_destroy_decompress(&read->cinfo);
        return false;
    }
    jpeg_create_decompress(&read->cinfo);

    read->source.pub.init_source = initSource;
    read->source.pub.fill_input_buffer = fillInputBuffer;
    read->source.pub.skip_input_data = skipInputData;
    read->source.pub.resync_to_restart = jpeg_resync_to_restart;
    read->source.pub.term_source = termSource;
    read->source.pub.next_input_byte = nullptr;
    read->source.pub.bytes_in_buffer = 0;
    read->source.data = data;
    read->source.size = size;
    read->source.position = 0;
    read->cinfo.src = &read->source.pub;

    read->progress.pub.progress_monitor = onProgress;
    read->cinfo.progress = &read->progress.pub;

    jpeg_read_header(&read->cinfo, TRUE);
    if (read->cinfo.image_width > unsigned(maxImageSide) || read->cinfo.image_height > unsigned(maxImageSide)
        || uint64_t { read->cinfo.image_width } * read->cinfo.image_height > uint64_t(maxImagePixels))
        ERREXIT(&read->cinfo, JERR_IMAGE_TOO_BIG);
    read->cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&read->cinfo);
    return true;
}

// Reads every scanline into pixels (output width * height words) and ends
// the decompression; on an error the rows read so far stay. The
// decompression object is destroyed either way.
void readJpegRows(JpegRead* read, uint32_t* pixels)
{
    if (setjmp(read->error.jump)) {
        jpeg_destroy_decompress(&read->cinfo);
        return;
    }
    j_decompress_ptr cinfo = &read->cinfo;
    const JDIMENSION width = cinfo->output_width;
    JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, width * 3, 1);
    while (cinfo->output_scanline < cinfo->output_height) {
        const JDIMENSION y = cinfo->output_scanline;
        if (jpeg_read_scanlines(cinfo, row, 1) != 1)
            break;
        const JSAMPLE* p = row[0];
        uint32_t* out = pixels + size_t(y) * width;
        for (JDIMENSION x = 0; x < width; ++x, p += 3)
            out[x] = 0xFF000000u | uint32_t { p[0] } << 16 | uint32_t { p[1] } << 8 | p[2];
    }
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
}

} // namespace

DecodedImage decodeJpeg(const uint8_t* data, size_t size)
{
    JpegRead read;
    std::memset(&read, 0, sizeof read);
    if (!startJpeg(&read, data, data ? size : 0))
        return {};
    if (read.cinfo.output_components != 3 || read.cinfo.output_width == 0 || read.cinfo.output_height == 0) {
        jpeg_destroy_decompress(&read.cinfo);
        return {};
    }
    DecodedImage image;
    image.width = static_cast<int>(read.cinfo.output_width);
    image.height = static_cast<int>(read.cinfo.output_height);
    image.pixels.assign(size_t(image.width) * size_t(image.height), 0);
    readJpegRows(&read, image.pixels.data());
    return image;
}

} // namespace brix

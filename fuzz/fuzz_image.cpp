// SPDX-License-Identifier: MIT
// decodeImage on any bytes: GIF, PNG and JPEG by signature.

#include "resources/ImageDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const brix::DecodedImage image = brix::decodeImage(data, size);
    if (image.isLoaded() && image.pixels.size() != size_t(image.width) * size_t(image.height))
        __builtin_trap();
    return 0;
}

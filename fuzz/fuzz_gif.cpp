// SPDX-License-Identifier: MIT
// The GIF decoder on any bytes.

#include "resources/ImageDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const brix::DecodedImage image = brix::decodeGif(data, size);
    if (image.isLoaded() && image.pixels.size() != size_t(image.width) * size_t(image.height))
        __builtin_trap();
    return 0;
}

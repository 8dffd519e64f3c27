// SPDX-License-Identifier: MIT
#include "resources/ImageDecoder.h"

#include <cstring>

namespace brix {

DecodedImage decodeImage(const uint8_t* data, size_t size)
{
    if (!data || size < 7)
        return {};
    if (std::memcmp(data, "GIF89a", 6) == 0 || std::memcmp(data, "GIF87a", 6) == 0)
        return decodeGif(data, size);
    static constexpr uint8_t pngSignature[4] = { 137, 80, 78, 71 };
    if (std::memcmp(data, pngSignature, 4) == 0)
        return decodePng(data, size);
    // The JPEG start marker is left to the library, which rejects what is not JPEG.
    return decodeJpeg(data, size);
}

} // namespace brix

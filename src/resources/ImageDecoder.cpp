#include "resources/ImageDecoder.h"

namespace brix {

// Placeholder until the decoders land: nothing decodes yet.
DecodedImage decodeImage(const uint8_t*, size_t) { return {}; }

} // namespace brix

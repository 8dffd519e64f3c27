// SPDX-License-Identifier: MIT
// The tokenizer with the data description's configuration on any bytes,
// read the way the description reader reads: counts, numbers and texts.

#include "resources/ByteArrayInputStream.h"
#include "resources/DescriptionReader.h"
#include "runtime/Exception.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    auto stream = lang::make<brix::ByteArrayInputStream>(data, static_cast<int32_t>(size));
    brix::DescriptionReader reader(stream);
    try {
        // Each step consumes a token, so the input runs out after at most size + 1 of them.
        for (size_t step = 0; !reader.atEnd() && step <= size + 1; ++step) {
            switch (step % 3) {
            case 0:
                (void)reader.readNumber();
                break;
            case 1:
                (void)reader.readText();
                break;
            default:
                reader.tokenizer().nextToken();
                (void)reader.tokenizer().toString();
                break;
            }
        }
        if (!reader.atEnd())
            __builtin_trap(); // a token that consumed nothing
    } catch (lang::Exception* raised) {
        auto error = lang::adopt(raised);
        __builtin_trap(); // the description's configuration has no bad classes
    }
    return 0;
}

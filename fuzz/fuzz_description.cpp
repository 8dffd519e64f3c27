// SPDX-License-Identifier: MIT
// The data description reader on any text: the four lists, read as the game
// reads them, must come out of the text they write the same again.

#include "resources/ByteArrayInputStream.h"
#include "resources/DescriptionReader.h"
#include "runtime/Exception.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

brix::Description read(const uint8_t* data, size_t size)
{
    brix::Description description;
    auto stream = lang::make<brix::ByteArrayInputStream>(data, static_cast<int32_t>(size));
    try {
        brix::DescriptionReader(stream).readAll(description);
    } catch (lang::Exception* raised) {
        auto error = lang::adopt(raised);
        __builtin_trap(); // a memory stream never fails, and the configuration has no bad classes
    }
    return description;
}

bool same(const std::vector<lang::String>& a, const std::vector<lang::String>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    const brix::Description first = read(data, size);
    // Every entry takes at least one byte of the text.
    const size_t entries = first.images.size() + first.sounds.size() + first.numbers.size() + first.texts.size();
    if (entries > size)
        __builtin_trap();

    const std::string text = first.toText();
    const brix::Description again = read(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (!same(first.images, again.images) || !same(first.sounds, again.sounds) || first.numbers != again.numbers
        || !same(first.texts, again.texts))
        __builtin_trap();
    return 0;
}

// SPDX-License-Identifier: MIT
#pragma once

// What the asset builder hands to the files it writes: the named items and
// numbered texts of TDBrixfall.dat, and the pages of the image pack.

#include <cstdint>
#include <string>
#include <vector>

namespace brix::assets {

struct Item {
    std::string name;
    std::vector<uint8_t> bytes;
};

struct NumberedText {
    int32_t id;
    std::string text;
};

// The container data file; throws std::runtime_error on a name or text that does not fit.
std::vector<uint8_t> dataFileBytes(const std::vector<NumberedText>&, const std::vector<Item>&);

// An image pack: a big-endian count and total, then each entry's length and
// its bytes combined with the scrambling constant.
std::vector<uint8_t> imagePackBytes(const std::vector<std::vector<uint8_t>>& entries, uint8_t scramble);

// Writes through a temporary file renamed over the path; throws on failure.
void writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace brix::assets

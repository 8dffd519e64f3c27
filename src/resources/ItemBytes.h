// SPDX-License-Identifier: MIT
#pragma once

// The bytes behind an asset name: a name that begins with "+" is an item of
// the current resource file (without the "+"); any other name is a file path.

#include "runtime/String.h"

#include <cstdint>
#include <vector>

namespace brix {

// False (and bytes empty) when the item or file does not exist or cannot be
// read. An item of size 0 is found and gives true with no bytes. Never throws.
bool readNamedBytes(const lang::String& name, std::vector<uint8_t>& bytes);

} // namespace brix

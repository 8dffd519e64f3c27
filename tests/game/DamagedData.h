// SPDX-License-Identifier: MIT
#pragma once

// The data file the build wrote, and copies of it with a damaged data
// description, for tests of what the game makes of damaged data.

#include "resources/DescriptionReader.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace brix::test {

std::filesystem::path realDataDirectory();              // where the build wrote the data
std::filesystem::path realDataFile();                   // its TDBrixfall.dat
Description realDescription();                          // that file's description; empty when it cannot be read

// A damage of the layout numbers: index and new value, in order.
struct LayoutDamage {
    const char* name;
    std::vector<std::pair<int, int32_t>> numbers;
    bool playable;                                      // the game plays on (else it ends with a message)
};
// The three the hardening review named: an instruction page count of
// 2147483647, a 256 x 256 board of 1-pixel cells, a board left of -2147483648.
const std::vector<LayoutDamage>& reviewedDamages();
std::string damagedDescription(const LayoutDamage& damage);

// Writes a copy of the real data file with another description; without the
// loading-screen picture unless keepSplash, so that start-up does not wait.
// False when the real file cannot be read or the copy not written.
bool writeDataFile(const std::filesystem::path& path, const std::string& description, bool keepSplash = false);

} // namespace brix::test

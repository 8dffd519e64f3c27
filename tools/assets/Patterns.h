// SPDX-License-Identifier: MIT
#pragma once

// The six stored bonus-stage pictures. Each is drawn as 13 text rows of 10
// letters, top row first, one letter per cell: R red (colour 0), B blue (1),
// Y yellow (2), G green (3). The board is filled from row 1 upwards, each
// row from column 0, so the values come out bottom row first.

#include <array>
#include <string>
#include <vector>

namespace brix::assets {

struct Pattern {
    const char* name;
    std::array<const char*, 13> rows;   // top row first
};

const std::array<Pattern, 6>& bonusPatterns();

// The 130 cell values in the order the board reads them.
std::vector<int> patternValues(const Pattern&);

// Why the picture is unfit, or empty: wrong size, unknown letters, or a
// group of fewer than three cells, which no click could ever remove.
std::string patternProblem(const Pattern&);

} // namespace brix::assets

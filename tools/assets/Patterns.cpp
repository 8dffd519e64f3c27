// SPDX-License-Identifier: MIT
#include "Patterns.h"

#include <cstring>
#include <functional>

namespace brix::assets {

namespace {

// Stores six 13 by 10 letter pictures, converts one into board values and tests whether one is fit
// to use. patternProblem checks shape, letters and group sizes and stops at the first problem;
// patternValues checks nothing and indexes straight into the row strings, so a picture should pass
// patternProblem first. Both go through colourOf, so a letter added there is accepted and
// converted alike. The two sizes must agree with the row array in Pattern.
constexpr int patternRows = 13;
constexpr int patternColumns = 10;

// The -1 for an unknown letter is what patternProblem looks for; patternValues would pass it on as
// a cell value. Only capitals count: 'r' gives -1.
int colourOf(char letter)
{
    switch (letter) {
    case 'R': return 0;
    case 'B': return 1;
    case 'Y': return 2;
    case 'G': return 3;
    default: return -1;
    }
}

} // namespace

const std::array<Pattern, 6>& bonusPatterns()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The rows point at string literals, so nothing has to be freed.
    static const std::array<Pattern, 6> patterns { {
        { "heart", {
                       "BBBBBBBBBB",
                       "BBBBBBBBBB",
                       "BRRRBBRRRB",
                       "RRRRRRRRRR",
                       "RRYYRRRRRR",
                       "RRYRRRRRRR",
                       "BRRRRRRRRB",
                       "BBRRRRRRBB",
                       "BBBRRRRBBB",
                       "BBBBRRBBBB",
                       "YYBBBBBBYY",
                       "YYYBBBBYYY",
                       "YYYYYYYYYY",
                   } },
        { "star", {
                      "BBBBBBBBBB",
                      "BBBBYYBBBB",
                      "BBBBYYBBBB",
                      "BBBYYYYBBB",
                      "YYYYYYYYYY",
                      "BYYYYYYYYB",
                      "BBYYYYYYBB",
                      "BBBYYYYBBB",
                      "BBYYYYYYBB",
                      "BBYYBBYYBB",
                      "BYYBBBBYYB",
                      "BYBBBBBBYB",
                      "GGGGGGGGGG",
                  } },
        { "smile", {
                       "GGGGGGGGGG",
                       "GGGYYYYGGG",
                       "GGYYYYYYGG",
                       "GYYYYYYYYG",
                       "GYBBYYBBYG",
                       "GYBBYYBBYG",
                       "GYYYYYYYYG",
                       "GYRYYYYRYG",
                       "GYRRRRRRYG",
                       "GGYYYYYYGG",
                       "GGGYYYYGGG",
                       "GGGGGGGGGG",
                       "GGGGGGGGGG",
                   } },
        { "flower", {
                        "BBBBBBBBBB",
                        "BBBRRRRBBB",
                        "BBRRYYRRBB",
                        "BBRYYYYRBB",
                        "BBRRYYRRBB",
                        "BBBRRRRBBB",
                        "BBBBGGBBBB",
                        "BGGBGGBBBB",
                        "BBGGGGBGGB",
                        "BBBBGGGGBB",
                        "BBBBGGBBBB",
                        "GGGGGGGGGG",
                        "GGGGGGGGGG",
                    } },
        { "tree", {
                      "BBBBYYBBBB",
                      "BBBBYYBBBB",
                      "BBBBGGBBBB",
                      "BBBGGGGBBB",
                      "BBGGRGGGBB",
                      "BBGRRGGGBB",
                      "BGGGGGGGGB",
                      "BGGGGGRRGB",
                      "GGGGGGGRGG",
                      "BBBBYYBBBB",
                      "BBBBYYBBBB",
                      "RRRRRRRRRR",
                      "RRRRRRRRRR",
                  } },
        { "rainbow", {
                         "BBBBBBBBBB",
                         "BBBRRRRBBB",
                         "BBRRRRRRBB",
                         "BRRYYYYRRB",
                         "RRYYYYYYRR",
                         "RYYGGGGYYR",
                         "RYGGBBGGYR",
                         "RYGBBBBGYR",
                         "RYGBBBBGYR",
                         "RYGBBBBGYR",
                         "GGGGGGGGGG",
                         "GGGGGGGGGG",
                         "GGGGGGGGGG",
                     } },
    } };
    return patterns;
}

// Text row r, column c lands at index (12 - r) * 10 + c. The heart's last text row, ten times Y,
// becomes values 0 to 9, all 2; its first row of B fills 120 to 129 with 1.
std::vector<int> patternValues(const Pattern& pattern)
{
    std::vector<int> values;
    values.reserve(patternRows * patternColumns);
    for (int row = patternRows - 1; row >= 0; --row) {
        for (int column = 0; column < patternColumns; ++column)
            values.push_back(colourOf(pattern.rows[row][column]));
    }
    return values;
}

std::string patternProblem(const Pattern& pattern)
{
    for (int row = 0; row < patternRows; ++row) {
        const char* text = pattern.rows[row];
        // Null is ruled out before strlen reads the row, and a wrong length before the letters are
        // indexed. The flood fill further down relies on both.
        if (!text || std::strlen(text) != patternColumns)
            return "row " + std::to_string(row) + " is not " + std::to_string(patternColumns) + " cells wide";
        for (int column = 0; column < patternColumns; ++column) {
            if (colourOf(text[column]) < 0) {
                // Made in one piece: GCC 12 reports a false array bound when
                // a short string with a char added to it is moved out.
                char problem[] = "unknown letter '?'";
                // sizeof counts the closing zero: 19 bytes here, so index 16 is the question mark.
                // A reworded message must still end in one character and a quote.
                problem[sizeof problem - 3] = text[column];
                return problem;
            }
        }
    }

    // Flood fill over the four neighbours, as the game's group search goes.
    std::array<std::array<bool, patternColumns>, patternRows> seen {};
    // The lambda calls itself through the std::function it captures by reference. A cell is marked
    // before its neighbours are tried, which ends the recursion and counts each cell once.
    std::function<int(int, int, char)> fill = [&](int row, int column, char letter) -> int {
        if (row < 0 || row >= patternRows || column < 0 || column >= patternColumns)
            return 0;
        if (seen[row][column] || pattern.rows[row][column] != letter)
            return 0;
        seen[row][column] = true;
        return 1 + fill(row - 1, column, letter) + fill(row + 1, column, letter) + fill(row, column - 1, letter)
            + fill(row, column + 1, letter);
    };
    for (int row = 0; row < patternRows; ++row) {
        for (int column = 0; column < patternColumns; ++column) {
            if (seen[row][column])
                continue;
            const int size = fill(row, column, pattern.rows[row][column]);
            // Three just passes: the tree's upper red group, text row 4 column 4 and row 5 columns
            // 3 and 4, gives exactly 3. Seen cells are skipped above, so the message names a
            // group's first cell in reading order, counted from 0.
            if (size < 3) {
                return "the group at text row " + std::to_string(row) + ", column " + std::to_string(column)
                    + " has only " + std::to_string(size) + " cells";
            }
        }
    }
    return {};
}

} // namespace brix::assets

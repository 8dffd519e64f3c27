// SPDX-License-Identifier: MIT
#pragma once

// A generated data description for tests of the screen and the game flow:
// every image is a distinct blank picture that can be told apart by its
// pointer, and every layout record has distinct numbers, written in the
// order the screen walks them and remembered by name.

#include "game/Board.h"
#include "graphics/Image.h"
#include "runtime/Ref.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace brix {
class BrixfallCanvas;
class Game;
class User;
}

namespace brix::test {

struct ScreenData {
    struct Options {
        int rows = 14;             // a bonus pattern's 130 cells fill rows 1..13 of 10 columns
        int columns = 10;
        int cellSize = 10;
        int boardLeft = 20;
        int rowZeroTop = 160;
        int popupCount = 4;
        int pageCount = 2;
        int linkEnabled = 1;
        int titleColours = 4;
        int textCount = 9;          // a text 8 that is not empty makes the high-score clear button
        bool keyboardArt = false;   // the cursor, danger-glow and red strip pictures a description may leave out
        bool sidePanelArt = false;  // with keyboardArt: the side panel's picture after them
    };

    ScreenData()
        : ScreenData(Options {})
    {
    }
    explicit ScreenData(const Options& options);

    Image* image(const std::string& name) const;          // null for an unknown name
    std::vector<Image*> imagePointers() const;
    const std::vector<int>& record(const std::string& name) const;   // the numbers of a named record
    // The data description of these lists, as the game reads it: image
    // names "+<name>", 25 sound names, the layout numbers and the texts.
    std::string descriptionText() const;
    int x(const std::string& name) const;                 // of a position, or the position of a record that ends in one
    int y(const std::string& name) const;

    Options options;
    BoardGeometry geometry;
    std::vector<std::string> imageNames;                  // in list order
    std::vector<lang::Ref<Image>> images;
    std::vector<int32_t> layout;
    std::vector<std::string> texts;
    std::map<std::string, std::vector<int>> records;
    std::map<std::string, int> recordStart;               // layout index of each record
};

// Writes the data's description into the folder, and lets the game read it
// and build its screen from the data's images and 25 silent clips. False
// when the game could not read it.
bool buildGame(BrixfallCanvas& canvas, const ScreenData& data, const std::filesystem::path& folder, User* user,
    const char* descriptionName);

// Brings a game in play to its level's end: every row but the last counted
// at once, the last one left for the board to push, with the upper rows
// cleared so that the push does not overflow.
void leaveOneRowToPush(Game& game);

} // namespace brix::test

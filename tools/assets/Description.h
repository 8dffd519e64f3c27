// SPDX-License-Identifier: MIT
#pragma once

// The data description the game reads: four counted lists (image names,
// sound names, layout numbers, texts), written as text with ";" comments that
// name every record. The game's tokenizer ends a comment only at a carriage
// return, so every line ends in CR LF.

#include "Screen.h"

#include <string>
#include <vector>

namespace brix::assets {

struct NamedEntry {
    std::string value;              // an image or sound name, or a text
    std::string comment;
};

struct LayoutRecord {
    std::vector<int> numbers;
    std::string comment;
    int perLine = 0;                // 0: all on one line
};

struct Description {
    std::vector<NamedEntry> images;
    std::vector<NamedEntry> sounds;
    std::vector<LayoutRecord> layout;
    std::vector<NamedEntry> texts;

    std::vector<int> layoutNumbers() const;     // the records flattened, in order
};

// The game's description, built from the screen definition and the six bonus patterns.
Description gameDescription(const Screen&);

// The text form; deterministic, CR LF line ends.
std::string writeDescription(const Description&);

// Image and sound item names (without "+", "*" or "@") in list order; empty names are left out.
std::vector<std::string> itemNames(const std::vector<NamedEntry>&);

// Where the layout walk of the game finds each record, for the checks below.
struct LayoutIndex {
    static constexpr int geometry = 0;
    static constexpr int patterns = 5;
    static constexpr int backdrop = 785;
    static constexpr int pauseCover = 787;
    static constexpr int titlePanel = 789;
    static constexpr int titlePlay = 791;
    static constexpr int gameOver = 798;
    static constexpr int levelClear = 802;
    static constexpr int boardClearPopup = 806;
    static constexpr int levelPanel = 808;
    static constexpr int levelContinue = 810;
    static constexpr int levelMessages = 817;
    static constexpr int boardClear = 829;
    static constexpr int titleColours = 831;
    static constexpr int scoreDisplay = 832;
    static constexpr int levelDisplay = 834;
    static constexpr int rowsDisplay = 836;
    static constexpr int levelNumber = 838;
    static constexpr int popupCount = 840;
    static constexpr int glows = 841;
    static constexpr int paintFlash = 857;
    static constexpr int startButton = 861;
    static constexpr int pauseButton = 868;
    static constexpr int resumeButton = 875;
    static constexpr int optionsButton = 882;
    static constexpr int helpButton = 889;
    static constexpr int quitButton = 896;
    static constexpr int bezel = 903;
    static constexpr int incomingStrip = 905;
    static constexpr int sidePanel = 907;
    static constexpr int link = 909;
    static constexpr int pageCount = 917;
    static constexpr int helpButtons = 918;     // close, next, previous: 7 numbers each, then the dialog's position
};

} // namespace brix::assets

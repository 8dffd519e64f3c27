// SPDX-License-Identifier: MIT
#pragma once

// The one definition of the game screen: where every element stands, how its
// image is cut into frames, and which item it shows. The data description is
// written from this table (Description.cpp), the art is drawn to the sizes it
// names (Art.cpp), and the tests check the one against the other. Change a
// place here and everything that depends on it follows.
//
// Positions are screen pixels of the 640 by 480 window unless a comment says
// "container" (relative to the board container or to a dialog).

#include "platform/system/locale.h"

#include <array>
#include <string>
#include <vector>

namespace brix::assets {

struct Size {
    int width = 0;
    int height = 0;
};

struct Pos {
    int x = 0;
    int y = 0;
};

// An image cut into columns x rows equal frames.
struct Grid {
    int columns = 1;
    int rows = 1;
};

// A button's frames: the one shown when hovered (state 2), active (state 1)
// and off (state 0); -1 hides the button in that state.
struct ButtonFrames {
    int hovered = 1;
    int active = 0;
    int off = -1;
};

struct Button {
    Grid grid;
    ButtonFrames frames;
    Pos pos;
    Size frame;                     // size of one frame: the image is grid x frame
};

struct Panel {
    Pos pos;
    Size size;
};

// The board. Rows 1..min(15, rows-1) of a bonus stage must hold exactly
// the 130 cells of a stored pattern, and the board container, (boardLeft, 17)
// and baseY - 2 high, must fit the window.
struct Geometry {
    int rows = 14;                  // the incoming row included
    int columns = 10;
    int cellSize = 32;
    int boardLeft = 40;
    int rowZeroTop = 433;

    int boardTop() const { return 17; }
    int baseY() const { return rowZeroTop + cellSize - 1; }
    int boardWidth() const { return columns * cellSize; }
    int containerHeight() const { return baseY() - 2; }
    int dialogHeight() const { return baseY() - 17; }
    int bonusRows() const { return rows - 1 < 15 ? rows - 1 : 15; }
};

inline constexpr int patternCells = 130;
inline constexpr int patternCount = 6;
inline constexpr int instructionPages = 5;
inline constexpr int blockFrames = 56;

struct Screen {
    Geometry board;

    // Images shared by several sprites, or shown by one plain sprite.
    Size backdrop { 640, 480 };
    Size boardBackground() const { return { board.boardWidth(), board.containerHeight() }; }
    Pos pauseCover { 40, 17 };                      // shows the board background while paused

    Panel titlePanel { { 60, 62 }, { 280, 330 } };
    Button titlePlay { { 1, 2 }, { 1, 0, -1 }, { 120, 316 }, { 160, 56 } };

    Panel gameOver { { 10, 165 }, { 300, 120 } };   // container
    Panel levelClear { { 10, 56 }, { 300, 96 } };   // container
    Pos boardClearPopup { 200, 300 };

    Panel levelPanel { { 60, 96 }, { 280, 290 } };
    Button levelContinue { { 1, 2 }, { 1, 0, -1 }, { 110, 318 }, { 180, 52 } };
    std::array<std::string, 6> levelMessages { N_("Well done!"), N_("Great!"), N_("Superb!"), N_("Brilliant!"),
        N_("Excellent!"), N_("Fantastic!") };
    int levelMessageTop = 258;                      // the messages are centred on the panel at this y
    Size levelMessageMax { 260, 46 };               // the art box each message is drawn into

    Panel boardClear { { 50, 196 }, { 300, 100 } };
    int titleColours = 4;

    // The number displays stand at the centre x and top y of their slots.
    Pos scoreDisplay { 506, 101 };
    Pos levelDisplay { 448, 169 };
    Pos rowsDisplay { 564, 169 };
    Pos levelNumber { 200, 160 };
    int popupCount = 8;

    Size digitCell { 18, 28 };                      // score, level and rows
    Size bigDigitCell { 36, 52 };                   // the level panel's number
    Size smallDigitCell { 14, 20 };                 // point popups

    // Main buttons: a round face with its caption below; the four glows share one image.
    Size mainButtonFrame { 80, 90 };
    Grid mainButtonGrid { 3, 1 };                   // active, hovered, off
    ButtonFrames mainButtonFrames { 1, 0, 2 };
    Size glowFrame { 96, 96 };
    Grid glowGrid { 4, 2 };
    Pos startButton { 414, 216 };                   // start, pause and resume share the place
    Pos optionsButton { 518, 216 };
    Pos helpButton { 414, 312 };
    Pos quitButton { 518, 312 };
    Pos glowOffset { -8, -14 };                     // glow position minus button position

    Size paintFlashFrame { 176, 180 };
    Grid paintFlashGrid { 3, 2 };

    Panel bezel { { 28, 5 }, { 344, 475 } };        // decoration 82, over everything
    Panel incomingStrip { { 40, 431 }, { 320, 48 } };
    Panel sidePanel { { 390, 8 }, { 232, 200 } };   // decoration 20: logo and slot labels
    Size sidePanelFrame { 232, 464 };               // the panel, its slots and sockets, at sidePanel.pos over any backdrop
    Button link { { 1, 2 }, { 1, 0, -1 }, { 446, 446 }, { 120, 26 } };
    int linkEnabled = 1;

    // Instructions dialog: pages the size of the board's dialog area; buttons in dialog coordinates.
    Pos helpDialog { 40, 17 };
    Size helpPage() const { return { board.boardWidth(), board.dialogHeight() }; }
    Button helpClose { { 1, 2 }, { 1, 0, -1 }, { 110, 398 }, { 100, 40 } };
    Button helpNext { { 1, 3 }, { 1, 0, 2 }, { 230, 398 }, { 80, 40 } };
    Button helpPrevious { { 1, 3 }, { 1, 0, 2 }, { 10, 398 }, { 80, 40 } };

    Panel quitPanel { { 60, 106 }, { 280, 262 } };
    Button quitExit { { 1, 3 }, { 1, 0, 2 }, { 90, 296 }, { 220, 44 } };
    Button quitBack { { 1, 3 }, { 1, 0, 2 }, { 90, 184 }, { 220, 44 } };
    Button quitEnd { { 1, 3 }, { 1, 0, 2 }, { 90, 240 }, { 220, 44 } };

    // High-score dialog (dialog coordinates). Its clear, OK and close buttons
    // stand where the dialog puts them: (10, 353), centred at 355, (185, 353).
    Size scoresTitle { 300, 104 };
    Size scoresClearFrame { 125, 44 };              // 1 x 2 frames, fixed by the dialog
    Button scoresOk { { 1, 2 }, { 1, 0, -1 }, { 100, 355 }, { 120, 44 } };
    Button scoresClose { { 1, 2 }, { 1, 0, -1 }, { 185, 353 }, { 125, 44 } };

    Panel paused { { 70, 200 }, { 260, 84 } };

    // Options dialog (dialog coordinates); the sliders run 243 pixels at y 150 and 202: the
    // music label between them stays clear of the effects thumb wherever it stands.
    Pos optionsDialog { 40, 17 };
    Size optionsBackdrop() const { return { board.boardWidth(), board.dialogHeight() }; }
    Button optionsClose { { 1, 2 }, { 1, 0, -1 }, { 185, 382 }, { 125, 44 } };
    Button optionsScores { { 1, 2 }, { 1, 0, -1 }, { 10, 382 }, { 125, 44 } };
    Pos fullscreenBox { 32, 240 };
    Size fullscreenBoxSize { 26, 26 };
    Pos checkMark { 30, 234 };
    Size checkMarkSize { 32, 32 };
    Size levelButtonFrame { 72, 44 };
    Grid levelButtonGrid { 2, 3 };                  // one row per start level: normal, selected
    std::array<Pos, 3> levelButtons { Pos { 36, 312 }, Pos { 124, 312 }, Pos { 212, 312 } };
    Pos versionText { 282, 440 };
    int effectsTrackX = 34;
    int effectsY = 150;
    int musicTrackX = 34;
    int musicY = 202;
    int sliderTravel = 243;
    Size thumbSize { 22, 30 };

    Panel bonusIntro { { 50, 126 }, { 300, 230 } };
    Panel timeUp { { 50, 186 }, { 300, 110 } };
    Panel bonusBanner { { 398, 408 }, { 216, 32 } };
};

const Screen& screen();

} // namespace brix::assets

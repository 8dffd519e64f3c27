// SPDX-License-Identifier: MIT
#pragma once

// A board played from a script of bytes, its invariants checked after every
// step: what the board fuzzer and the seeded board test share.
//
// The script: four bytes of seed, then rows, columns and cell size, then the
// steps, each an operation byte and its argument bytes (bytes past the end
// read as 0). The steps are the game's inputs (clicks at cells or anywhere on
// the screen, pushes, ticks) and the level's numbers the board reads. The
// view and owner behind the board check each call as it comes.

#include "game/Board.h"

#include <cstdint>
#include <span>
#include <string>

namespace brix::boardScript {

// The operation bytes (taken modulo their count).
enum class Op : uint8_t {
    clickBlock,     // n: the n-th block of the playing rows, at its cell
    clickSpecial,   // n: the n-th block of the playing rows that is no plain colour
    clickCell,      // column, row: a cell, up to two beyond the grid on each side
    clickPixel,     // x (2 bytes), y (2 bytes): a press anywhere, the strip included
    push,           // the strip's lower part: fill the incoming row now
    ticks,          // n: 1..32 playing ticks
    settle,         // ticks until the board and its glides come to rest
    level,          // level, colours, cell interval, fill height
    fill,           // animate: a new level's board and its get-ready
    glide,          // n: how many ticks the view shows each move (0..3)
    bonus,          // on: whether a bonus stage runs
    rowsPerLevel,   // n: pushes until the owner finishes the level (0: never)
    count,
};

// Plays the script; the first broken invariant, or empty when none broke.
std::string run(std::span<const uint8_t> script);

// What the board's state must satisfy between steps. colours: the most colours
// a level has had; settled: no glide is still being shown. Empty when it holds.
std::string checkBoard(const Board& board, int colours, bool settled);

} // namespace brix::boardScript

// SPDX-License-Identifier: MIT
#pragma once

// A recorded game: what it started from, every input the rules took and the
// tick it was taken at, and how it ended. The rules are deterministic given
// the generator's seed and those ticks, so the same inputs played into a new
// game at the same ticks give the same board, score and level.
//
// The file is text, one record a line:
//
//     brixfall-replay 2 game=1.10 rules=1 seed=4242 level=1 board=25x12
//     118 click 4 3
//     240 push
//     300 pause
//     412 resume
//     900 skip 4
//     1505 continue
//     2210 end 5120 4 61 9a3c11f0
//
// The header gives the format version, the game's version, the rules
// version, the seed, the start level and the board's rows and columns. An
// input line is the tick (ticks since the game began; applied before the
// next tick runs) and its kind: a click on a cell (column, row), a push of
// the incoming row, a level-skip key, a pause, a resume, the level panel's
// continue. The end line gives the tick the game ended at, the score, the
// level, the rows pushed and a checksum of the final board (8 hex digits).
//
// The rules version names what the rules make of the inputs; it changes
// only when a change of the rules would play the same inputs to another
// end, and a replay of another rules version is refused by name, never
// played. Format version 1 had no rules version: its files were all
// recorded under rules version 1.
//
// The writer gives one canonical form (above: single spaces, "\n" after
// every line). The reader also takes what shared files pick up on the way:
// a UTF-8 byte-order mark, CRLF line ends, runs of spaces and tabs, a last
// line without its line end, and blank lines after the end line.
//
// The reader checks everything and answers a one-line reason for the first
// fault, naming the line; it never trusts a number it has not bounded.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brix {

class Board;

struct ReplayInput {
    enum class Kind {
        click,
        push,
        skip,
        pause,
        resume,
        proceed
    };
    int64_t tick = 0;
    Kind kind = Kind::click;
    int column = 0;              // click
    int row = 0;                 // click
    int key = 0;                 // skip: '0', '4' or '8'
    bool operator==(const ReplayInput&) const = default;
};

// How a game ended, as the rules saw it.
struct ReplayEnd {
    int64_t tick = 0;
    int score = 0;
    int level = 0;
    int rows = 0;                // rows pushed in the game
    uint32_t checksum = 0;       // boardChecksum of the final board
    bool operator==(const ReplayEnd&) const = default;
};

struct Replay {
    static constexpr int formatVersion = 2;
    static constexpr int oldestFormatVersion = 1;     // read as rules version 1
    // Bumped only when a change of the rules makes the same inputs come to
    // another end; not with the program's version.
    static constexpr int currentRulesVersion = 1;
    static constexpr int64_t maxTick = 3'000'000;       // about 27 hours of play
    static constexpr size_t maxInputs = 1'000'000;
    static constexpr size_t maxFileBytes = 32u << 20;
    static constexpr int maxStartLevel = 99;

    std::string gameVersion;     // letters, digits and dots
    int rulesVersion = currentRulesVersion;
    uint32_t seed = 0;
    int startLevel = 1;
    int rows = 0;
    int columns = 0;
    std::vector<ReplayInput> inputs;  // in tick order
    ReplayEnd end;
    bool operator==(const Replay&) const = default;
};

struct ReplayReadResult {
    std::optional<Replay> replay;
    std::string error;           // why there is none: "line 3: ...", or the file's own trouble
    bool aboutFile = false;      // the error is a sentence naming the file: "PATH is not a regular file"
    std::string message(const std::string& path) const;  // the one line to show for `path`
};

std::string formatReplay(const Replay& replay);
ReplayReadResult parseReplay(std::string_view text);
ReplayReadResult readReplayFile(const std::string& path);   // also says when the file cannot be opened or is not a regular file

// Why this game cannot play the replay by its rules ("recorded with rules
// version 2; this game plays version 1"), or "" when it can.
std::string rulesProblem(const Replay& replay);

// Where finished games are kept, and found again by name.
class ReplayLibrary {
public:
    virtual ~ReplayLibrary() = default;
    virtual std::string keep(const Replay& replay) = 0;              // the name it is kept under; "" when it could not be
    virtual bool has(const std::string& name) const = 0;             // a kept replay of that name exists
    virtual std::optional<Replay> find(const std::string& name) const = 0; // none when missing or unreadable
};

// FNV-1a over every cell of the board, column by column, and the incoming
// row's count.
uint32_t boardChecksum(const Board& board);

// The kinds as written in the file.
const char* replayKindName(ReplayInput::Kind kind);

} // namespace brix

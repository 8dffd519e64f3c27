// SPDX-License-Identifier: MIT
#include "game/Replay.h"

#include "game/Board.h"
#include "platform/system/locale.h"
#include "platform/system/regular_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cinttypes>
#include <cstdio>

namespace brix {

namespace {

// Reads and writes a recorded game as lines of text: a header with the game's settings, one line
// per input with its tick, and an end line with the final figures. parseReplay walks the lines
// once, passing each to readHeader, readInput or readEnd, and stops at the first error. The header
// must come first, because the board size it gives bounds the cells of later clicks. formatReplay
// writes what parseReplay accepts, so a change to one needs the matching change in the other.
// rulesProblem and boardChecksum serve the comparison of a replay with the running game.
constexpr std::string_view magic = "brixfall-replay";

// Read in both directions: readInput looks up the word, replayKindName the kind. A kind without an
// entry here would be written as "?", which the reader then refuses.
constexpr std::array<std::pair<ReplayInput::Kind, const char*>, 6> kindNames { {
    { ReplayInput::Kind::click, "click" },
    { ReplayInput::Kind::push, "push" },
    { ReplayInput::Kind::skip, "skip" },
    { ReplayInput::Kind::pause, "pause" },
    { ReplayInput::Kind::resume, "resume" },
    { ReplayInput::Kind::proceed, "continue" },
} };

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Spaces and tabs part words; a CR is what is left of a CRLF line end.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool isBlankLine(std::string_view line) { return std::all_of(line.begin(), line.end(), isBlank); }

// The returned views point into the line's own text, so that text must outlive them. Stopping at
// 17 words loses nothing, as each line form has a fixed count of at most seven and a longer line
// is refused anyway.
std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> out;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && isBlank(line[at]))
            ++at;
        const size_t begin = at;
        while (at < line.size() && !isBlank(line[at]))
            ++at;
        if (at > begin)
            out.push_back(line.substr(begin, at - begin));
        // A hostile line of single letters must not make a huge list.
        if (out.size() > 16)
            break;
    }
    return out;
}

// A decimal number within [low, high], nothing else in the word.
template <typename T>
bool number(std::string_view word, T low, T high, T& out, int base = 10)
{
    T value {};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    // from_chars skips no blanks and takes no plus sign, and it reports overflow and an empty word
    // as errors. The end check refuses trailing characters, as in "12a". out changes only on
    // success.
    if (error != std::errc() || end != word.data() + word.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

// "seed=42" with the key "seed" gives "42". A wrong key, a missing '=' and a missing value all
// give an empty view, which the callers' own checks then refuse, so no separate error is needed.
std::string_view valueOf(std::string_view word, std::string_view key)
{
    if (word.size() <= key.size() || word.substr(0, key.size()) != key || word[key.size()] != '=')
        return {};
    return word.substr(key.size() + 1);
}

// Blanks are excluded because words() would split the value when the header is read back.
bool isVersionText(std::string_view text)
{
    if (text.empty() || text.size() > 32)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-'))
            return false;
    return true;
}

// What is wrong with a line, in the player's language (the box says it, and
// --verify prints it); the words of the file's own format stay as written.
std::string lineError(size_t line, const char* what, std::initializer_list<std::string_view> values = {})
{
    // TRANSLATORS: a line number of a replay file, then what is wrong with that line.
    return platform::translateFilled(N_("line %s: %s"), { std::to_string(line), platform::translateFilled(what, values) });
}

std::optional<std::string> readHeader(std::string_view line, Replay& replay)
{
    const auto w = words(line);
    if (w.empty() || w[0] != magic)
        return lineError(1, N_("not a Brixfall replay"));
    int version = 0;
    if (w.size() < 2 || !number(w[1], 0, 1'000'000, version))
        return lineError(1, N_("no format version"));
    // Checked before the word count, since the count depends on the version; a file in an
    // unsupported format is then told so, not that its header is incomplete.
    if (version < Replay::oldestFormatVersion || version > Replay::formatVersion)
        return lineError(1, N_("format version %s is not %s to %s"),
            { std::to_string(version), std::to_string(Replay::oldestFormatVersion), std::to_string(Replay::formatVersion) });
    // Format 1 had no rules version: everything it recorded is rules version 1.
    const bool hasRules = version >= 2;
    if (w.size() != (hasRules ? 7u : 6u))
        // TRANSLATORS: game, rules, seed, level and board are the words of the replay file's first line; keep them as written.
        return lineError(1, hasRules ? N_("the header needs game, rules, seed, level and board") : N_("the header needs game, seed, level and board"));
    const std::string_view game = valueOf(w[2], "game");
    if (!isVersionText(game))
        return lineError(1, N_("bad game version"));
    replay.gameVersion = std::string(game);
    replay.rulesVersion = 1;
    if (hasRules && !number(valueOf(w[3], "rules"), 1, 1'000'000, replay.rulesVersion))
        return lineError(1, N_("bad rules version"));
    // Without the rules word, everything after it moves one place to the left: seed is word 4 in
    // format 2 and word 3 in format 1.
    const size_t at = hasRules ? 4 : 3;
    if (!number(valueOf(w[at], "seed"), uint32_t { 0 }, UINT32_MAX, replay.seed))
        return lineError(1, N_("bad seed"));
    if (!number(valueOf(w[at + 1], "level"), 1, Replay::maxStartLevel, replay.startLevel))
        return lineError(1, N_("bad start level"));
    // Rows come before columns: "board=12x20" is 12 rows of 20 columns. A second 'x' is refused,
    // because the columns part must be a number to its end.
    const std::string_view board = valueOf(w[at + 2], "board");
    const size_t x = board.find('x');
    if (x == std::string_view::npos || !number(board.substr(0, x), 1, BoardGeometry::maxCells, replay.rows)
        || !number(board.substr(x + 1), 1, BoardGeometry::maxCells, replay.columns))
        return lineError(1, N_("bad board size"));
    return std::nullopt;
}

// The caller has already read the tick from w[0] and matched "end" in w[1], so the values start at
// w[2].
std::optional<std::string> readEnd(const std::vector<std::string_view>& w, size_t line, ReplayEnd& end)
{
    if (w.size() != 6)
        // TRANSLATORS: "end" line: the replay file's last line, which gives the score, level, rows and checksum.
        return lineError(line, N_("the end line needs score, level, rows and checksum"));
    if (!number(w[2], 0, INT32_MAX, end.score))
        return lineError(line, N_("bad score"));
    if (!number(w[3], 0, 1'000'000, end.level))
        return lineError(line, N_("bad level"));
    if (!number(w[4], 0, INT32_MAX, end.rows))
        return lineError(line, N_("bad row count"));
    // The checksum is hexadecimal and must have all eight digits, leading zeros included; the
    // length is tested apart because number() would take a shorter word.
    if (w[5].size() != 8 || !number(w[5], uint32_t { 0 }, UINT32_MAX, end.checksum, 16))
        return lineError(line, N_("bad checksum"));
    return std::nullopt;
}

// Needs at least two words and a replay whose header has been read. The input's tick is set by the
// caller.
std::optional<std::string> readInput(
    const std::vector<std::string_view>& w, size_t line, const Replay& replay, ReplayInput& input)
{
    const auto found = std::find_if(kindNames.begin(), kindNames.end(), [&](const auto& k) { return w[1] == k.second; });
    // The echoed word is cut to 20 characters, so a very long one can't flood the message.
    if (found == kindNames.end())
        return lineError(line, N_("unknown input \"%s\""), { w[1].substr(0, 20) });
    input.kind = found->first;
    // The counts include the tick and the input word, hence the 2 taken off for the message: a
    // click wants 4 words, which is 2 values.
    const size_t wanted = input.kind == ReplayInput::Kind::click ? 4 : (input.kind == ReplayInput::Kind::skip ? 3 : 2);
    if (w.size() != wanted)
        // TRANSLATORS: the first %s is an input word of the replay file ("click", "skip"), kept as written; the second a count.
        return lineError(line, N_("%s takes %s values"), { found->second, std::to_string(wanted - 2) });
    // A click gives its column first, then its row, the reverse of the order in the header's board
    // size.
    if (input.kind == ReplayInput::Kind::click
        && (!number(w[2], 0, replay.columns - 1, input.column) || !number(w[3], 0, replay.rows - 1, input.row)))
        return lineError(line, N_("cell outside the board"));
    if (input.kind == ReplayInput::Kind::skip && (w[2] != "0" && w[2] != "4" && w[2] != "8"))
        // TRANSLATORS: "skip" is a word of the replay file; keep it as written.
        return lineError(line, N_("skip takes 0, 4 or 8"));
    // The key is kept as a character, '4' and not the number 4, which is also how formatReplay
    // prints it.
    if (input.kind == ReplayInput::Kind::skip)
        input.key = w[2][0];
    return std::nullopt;
}

} // namespace

const char* replayKindName(ReplayInput::Kind kind)
{
    for (const auto& [k, name] : kindNames)
        if (k == kind)
            return name;
    return "?";
}

// Writes the current format whatever format the replay was read from, so a format 1 file comes out
// with a rules word, holding version 1.
std::string formatReplay(const Replay& replay)
{
    std::string out;
    char line[128];
    // %s needs a terminated string; magic.data() gives one only because magic views a whole string
    // literal.
    std::snprintf(line, sizeof line, "%s %d game=%s rules=%d seed=%" PRIu32 " level=%d board=%dx%d\n", magic.data(),
        Replay::formatVersion, replay.gameVersion.c_str(), replay.rulesVersion, replay.seed, replay.startLevel,
        replay.rows, replay.columns);
    out += line;
    for (const ReplayInput& input : replay.inputs) {
        // n counts the characters so far, so that the values of a click or a skip are appended
        // behind the input word.
        int n = std::snprintf(line, sizeof line, "%" PRId64 " %s", input.tick, replayKindName(input.kind));
        if (input.kind == ReplayInput::Kind::click)
            n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " %d %d", input.column, input.row);
        else if (input.kind == ReplayInput::Kind::skip)
            n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " %c", static_cast<char>(input.key));
        out.append(line, static_cast<size_t>(n));
        out += '\n';
    }
    const ReplayEnd& e = replay.end;
    // The padding to eight digits is what readEnd insists on: 0x1F2 is written as 000001f2.
    std::snprintf(line, sizeof line, "%" PRId64 " end %d %d %d %08" PRIx32 "\n", e.tick, e.score, e.level, e.rows,
        e.checksum);
    out += line;
    return out;
}

// The replay is built in a local and moved into the result only after the whole text has passed,
// so a failed read carries an error and no half-filled replay.
ReplayReadResult parseReplay(std::string_view text)
{
    ReplayReadResult result;
    if (text.empty()) {
        result.error = platform::translate(N_("empty file"));
        return result;
    }
    if (text.size() > Replay::maxFileBytes) {
        result.error = platform::translate(N_("file too large"));
        return result;
    }
    // Left in place, the mark would become part of the first word, which would then not match
    // magic.
    if (text.starts_with(byteOrderMark))
        text.remove_prefix(byteOrderMark.size());
    Replay replay;
    bool ended = false;
    int64_t lastTick = 0;
    size_t line = 0;
    size_t at = 0;
    while (at < text.size()) {
        ++line;
        // The last line may lack its line end; a file cut short there still
        // lacks its end line, or cuts the end line's fixed-width checksum.
        size_t newline = text.find('\n', at);
        if (newline == std::string_view::npos)
            newline = text.size();
        const std::string_view content = text.substr(at, newline - at);
        // With no final line end this goes one past the size, which still ends the loop.
        at = newline + 1;
        if (line == 1) {
            if (auto error = readHeader(content, replay)) {
                result.error = *error;
                return result;
            }
            continue;
        }
        // Blank lines are accepted only after the end line. Before it, one has fewer than two
        // words and is refused as cut short.
        if (ended && isBlankLine(content))
            continue;
        if (ended) {
            result.error = lineError(line, N_("text after the end line"));
            return result;
        }
        const auto w = words(content);
        int64_t tick = 0;
        if (w.size() < 2) {
            result.error = lineError(line, N_("cut short"));
            return result;
        }
        if (!number(w[0], int64_t { 0 }, Replay::maxTick, tick)) {
            result.error = lineError(line, N_("tick out of range (0 to %s)"), { std::to_string(Replay::maxTick) });
            return result;
        }
        // Equal ticks are allowed: several inputs may share one tick and keep their order in the
        // file. The end line goes through the same test, so it can't lie before the last input.
        if (tick < lastTick) {
            result.error = lineError(line, N_("tick before the previous line's"));
            return result;
        }
        lastTick = tick;
        if (w[1] == "end") {
            replay.end.tick = tick;
            if (auto error = readEnd(w, line, replay.end)) {
                result.error = *error;
                return result;
            }
            // Reading goes on after the end line so that any further text is found and refused.
            ended = true;
            continue;
        }
        if (replay.inputs.size() >= Replay::maxInputs) {
            result.error = lineError(line, N_("too many inputs"));
            return result;
        }
        ReplayInput input;
        input.tick = tick;
        if (auto error = readInput(w, line, replay, input)) {
            result.error = *error;
            return result;
        }
        replay.inputs.push_back(input);
    }
    if (!ended) {
        result.error = lineError(line + 1, N_("no end line"));
        return result;
    }
    result.replay = std::move(replay);
    return result;
}

ReplayReadResult readReplayFile(const std::string& path)
{
    ReplayReadResult result;
    platform::RegularFile file = platform::RegularFile::open(path);
    std::string text;
    bool tooLarge = false;
    if (!file.isOpen() || !file.readAll(text, Replay::maxFileBytes, &tooLarge)) {
        result.error = file.problem(path);
        // Tells message() to return the error as it stands; errors in the content get the path put
        // in front.
        result.aboutFile = true;
        return result;
    }
    if (tooLarge) {
        result.error = platform::translate(N_("file too large"));
        return result;
    }
    return parseReplay(text);
}

// An empty string means the rules versions match. parseReplay accepts other rules versions, so a
// caller that wants to play the replay has to ask here.
std::string rulesProblem(const Replay& replay)
{
    if (replay.rulesVersion == Replay::currentRulesVersion)
        return {};
    return platform::translateFilled(N_("recorded with rules version %s; this game plays version %s"),
        { std::to_string(replay.rulesVersion), std::to_string(Replay::currentRulesVersion) });
}

std::string ReplayReadResult::message(const std::string& path) const
{
    return aboutFile ? error : path + ": " + error;
}

// A 32-bit FNV-1a hash over the cells and the incoming count. Recorded end lines hold its result,
// so a change to the constants, the visiting order or the values mixed in makes existing replays
// mismatch.
uint32_t boardChecksum(const Board& board)
{
    uint32_t hash = 2166136261u;
    const auto mix = [&](int value) {
        // Each value goes in as four bytes, lowest first, taken by shifting, so the result doesn't
        // depend on the machine's byte order.
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= static_cast<uint32_t>(value) >> shift & 0xFFu;
            hash *= 16777619u;
        }
    };
    for (int column = 0; column < board.columns(); ++column)
        for (int row = 0; row < board.rows(); ++row)
            mix(board.cell(column, row));
    // Boards with equal cells but a differently filled incoming row get different input to the
    // hash.
    mix(board.incomingCount());
    return hash;
}

} // namespace brix

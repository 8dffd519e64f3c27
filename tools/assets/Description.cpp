// SPDX-License-Identifier: MIT
#include "Description.h"

#include "Patterns.h"
#include "platform/system/locale.h"
#include "resources/Sounds.h"

#include <iterator>
#include <stdexcept>

namespace brix::assets {

namespace {

// Builds the layout numbers record by record and checks that each record
// starts at the index the game's layout walk reads it from.
class LayoutBuilder {
public:
    // The caller's vector is kept by reference and filled as records are added, so it must outlive
    // the builder. The running count starts at 0 whatever the vector already holds, so hand over
    // an empty one, as gameDescription does with a fresh d.layout.
    explicit LayoutBuilder(std::vector<LayoutRecord>& records)
        : m_records(records)
    {
    }

    // Compares the count of numbers so far, not of records, with the index the next record must
    // have. It is called before a record is added, so a mismatch means that something since the
    // previous at() has the wrong length. The exception names both positions, and the difference
    // between them is the amount missing or surplus.
    void at(int expectedIndex)
    {
        if (m_count != expectedIndex) {
            throw std::logic_error("layout record expected at " + std::to_string(expectedIndex) + " starts at "
                + std::to_string(m_count));
        }
    }
    void add(std::vector<int> numbers, std::string comment, int perLine = 0)
    {
        // The size has to be read before the vector is moved into the record, since a moved-from
        // vector can no longer be relied on for its length.
        m_count += static_cast<int>(numbers.size());
        m_records.push_back({ std::move(numbers), std::move(comment), perLine });
    }
    void position(Pos p, const std::string& what) { add({ p.x, p.y }, "position: " + what); }
    // Writes four numbers with columns before rows, the reverse of the board's own record, which
    // starts with rows.
    void gridAndPosition(Grid g, Pos p, const std::string& what)
    {
        add({ g.columns, g.rows, p.x, p.y }, "grid and position: " + what);
    }
    // Seven numbers: the five that buttonFrames() writes, then the position. The frame size held
    // in the Button is not written.
    void button(const Button& b, const std::string& what)
    {
        add({ b.grid.columns, b.grid.rows, b.frames.hovered, b.frames.active, b.frames.off, b.pos.x, b.pos.y },
            "button (columns rows hovered active off x y): " + what);
    }
    // The button without its position, for the instructions dialog, where a position() record
    // follows at once. The two together give the same seven numbers in the same order as button().
    void buttonFrames(const Button& b, const std::string& what)
    {
        add({ b.grid.columns, b.grid.rows, b.frames.hovered, b.frames.active, b.frames.off },
            "button frames (columns rows hovered active off): " + what);
    }
    // Lets addLayout measure a block of records as the difference of two counts, where the block's
    // length matters rather than its absolute index.
    int count() const { return m_count; }

private:
    std::vector<LayoutRecord>& m_records;
    int m_count = 0;
};

// The sound list in the order of the game's sound numbers; each comment
// starts with its sound's number.
struct SoundFile {
    // Its number, from soundIndex(), must equal the entry's place in soundFiles.
    Sound sound;
    // Written to the description as it stands, prefixes included; itemNames() strips the prefixes
    // when it needs the bare item name.
    const char* name;
    const char* what;
};
constexpr SoundFile soundFiles[] = {
    { Sound::countdownBeep, "+beep.wav", "bonus countdown beep" },
    { Sound::miss, "+miss.wav", "a click that removes nothing" },
    { Sound::landed, "+land.wav", "falling blocks have landed" },
    { Sound::blocksDropAway, "+drop.wav", "level finished, bonus time up" },
    { Sound::closed, "+close.wav", "columns have closed" },
    { Sound::levelComplete, "+levelup.wav", "level complete, level skip" },
    { Sound::emptyRowBonus, "+rowbonus.wav", "an empty row earned its bonus" },
    { Sound::sparkle, "+sparkle.wav", "a sparkle filled a cell" },
    { Sound::push, "+push.wav", "row pushed up, get-ready beeps" },
    { Sound::incomingCell, "+tick.wav", "a block entered the incoming row" },
    { Sound::boardCleared, "+boardclear.wav", "board cleared" },
    { Sound::bigRemoval, "+big.wav", "big removal" },
    { Sound::danger, "+danger.wav", "a block reached the top row, game over" },
    { Sound::hurry, "+hurry.wav", "hurry" },
    { Sound::dialogButton, "+dialog.wav", "a dialog button was pressed" },
    { Sound::removal, "+pop.wav", "blocks removed" },
    { Sound::blast, "+bomb.wav", "bomb blast" },
    { Sound::mainButton, "+button.wav", "a main button was pressed" },
    { Sound::buttonHover, "+hover.wav", "pointer over a main button (looped)" },
    { Sound::paint, "+paint.wav", "paint block used" },
    { Sound::stone, "+stone.wav", "stone clicked" },
    { Sound::bonusMusic, "*+bonus.ogg", "bonus-stage music (streamed, looped)" },
    { Sound::firstLevelMusic, "+meadow.mod", "level music (looped)" },
    { Sound::secondLevelMusic, "+harbour.xm", "level music (looped)" },
    { Sound::musicStopJingle, "+jingle.wav", "jingle when the music stops" },
};
// Together with the order check below, this makes the table complete: with soundCount entries and
// entry i numbered i, a sound that is left out, listed twice or out of place stops the
// compilation.
static_assert(std::size(soundFiles) == soundCount);

// The description stores sounds by position alone, so a swapped pair would play the wrong sound
// without any error at run time. Being constexpr, the check runs in the static_assert below.
constexpr bool soundFilesInOrder()
{
    for (size_t i = 0; i < std::size(soundFiles); ++i)
        if (soundIndex(soundFiles[i].sound) != static_cast<int>(i))
            return false;
    return true;
}
static_assert(soundFilesInOrder(), "the sound list is in the order of the sound numbers");

// The main buttons share one grid, one set of frame numbers and one frame size, so a button
// differs from the others just by its place.
Button mainButton(const Screen& s, Pos pos)
{
    return { s.mainButtonGrid, s.mainButtonFrames, pos, s.mainButtonFrame };
}

Pos offset(Pos p, Pos by) { return { p.x + by.x, p.y + by.y }; }

// Adds the records in the one order the layout indexes allow. A new, removed or resized record
// moves everything behind it, so LayoutIndex has to change with it; otherwise the next at() throws
// and no description is made.
void addLayout(const Screen& s, std::vector<LayoutRecord>& records)
{
    LayoutBuilder l(records);
    const Geometry& g = s.board;

    // Nothing has been added yet, so this passes just when LayoutIndex::geometry is 0.
    l.at(LayoutIndex::geometry);
    l.add({ g.rows, g.columns, g.cellSize, g.boardLeft, g.rowZeroTop },
        "board: rows columns cellSize boardLeft rowZeroTop");

    l.at(LayoutIndex::patterns);
    int number = 1;
    // Each pattern becomes a record of its own, broken into lines of g.columns numbers when
    // written. The at() for the backdrop then checks the patterns' total length, so adding a
    // pattern or changing the board size needs matching indexes.
    for (const Pattern& pattern : bonusPatterns()) {
        l.add(patternValues(pattern),
            "bonus pattern " + std::to_string(number++) + ", " + pattern.name
                + ": one line per board row, bottom row first (0 red, 1 blue, 2 yellow, 3 green)",
            g.columns);
    }

    l.at(LayoutIndex::backdrop);
    l.position({ 0, 0 }, "backdrop");
    l.at(LayoutIndex::pauseCover);
    l.position(s.pauseCover, "pause cover (the board background)");
    l.at(LayoutIndex::titlePanel);
    l.position(s.titlePanel.pos, "title panel");
    l.at(LayoutIndex::titlePlay);
    l.button(s.titlePlay, "play, on the title panel");
    l.at(LayoutIndex::gameOver);
    // A grid of 1 by 1 marks a picture with a single frame; the record needs the grid numbers all
    // the same to keep its length of four.
    l.gridAndPosition({ 1, 1 }, s.gameOver.pos, "game-over banner (in the board)");
    l.at(LayoutIndex::levelClear);
    l.gridAndPosition({ 1, 1 }, s.levelClear.pos, "level-complete banner (in the board)");
    l.at(LayoutIndex::boardClearPopup);
    l.position(s.boardClearPopup, "points of a board clear");
    l.at(LayoutIndex::levelPanel);
    l.position(s.levelPanel.pos, "level panel");
    l.at(LayoutIndex::levelContinue);
    l.button(s.levelContinue, "continue, on the level panel");
    l.at(LayoutIndex::levelMessages);
    for (size_t i = 0; i < s.levelMessages.size(); ++i) {
        // Centres the widest message on the level panel and gives that left edge to all messages,
        // which also share one top. For example, a panel at x 100 that is 300 wide, with a widest
        // message of 200, gives 100 + (300 - 200) / 2 = 150.
        const int x = s.levelPanel.pos.x + (s.levelPanel.size.width - s.levelMessageMax.width) / 2;
        l.position({ x, s.levelMessageTop }, "level message \"" + s.levelMessages[i] + "\"");
    }
    l.at(LayoutIndex::boardClear);
    l.position(s.boardClear.pos, "board-clear banner");
    l.at(LayoutIndex::titleColours);
    l.add({ s.titleColours }, "colours of the board behind the title");
    l.at(LayoutIndex::scoreDisplay);
    l.position(s.scoreDisplay, "score (centre of its slot)");
    l.position(s.levelDisplay, "level (centre of its slot)");
    l.position(s.rowsDisplay, "rows left (centre of its slot)");
    l.at(LayoutIndex::levelNumber);
    l.position(s.levelNumber, "number on the level panel (centred)");
    l.at(LayoutIndex::popupCount);
    l.add({ s.popupCount }, "point popups kept");
    l.at(LayoutIndex::glows);
    // A glow is placed relative to its button by glowOffset, so moving a button moves its glow
    // too. Start, pause and resume stand at the same place and share this first record.
    l.gridAndPosition(s.glowGrid, offset(s.startButton, s.glowOffset), "glow of start, pause and resume");
    l.gridAndPosition(s.glowGrid, offset(s.optionsButton, s.glowOffset), "glow of options");
    l.gridAndPosition(s.glowGrid, offset(s.helpButton, s.glowOffset), "glow of instructions");
    l.gridAndPosition(s.glowGrid, offset(s.quitButton, s.glowOffset), "glow of quit");
    l.at(LayoutIndex::paintFlash);
    l.gridAndPosition(s.paintFlashGrid, { 0, 0 }, "paint flash (moved where the paint block is)");
    l.at(LayoutIndex::startButton);
    // Three records with equal numbers: start, pause and resume take turns at one place, yet each
    // has its own seven numbers in the layout.
    l.button(mainButton(s, s.startButton), "start");
    l.button(mainButton(s, s.startButton), "pause");
    l.button(mainButton(s, s.startButton), "resume");
    l.at(LayoutIndex::optionsButton);
    l.button(mainButton(s, s.optionsButton), "options");
    l.at(LayoutIndex::helpButton);
    l.button(mainButton(s, s.helpButton), "instructions");
    l.at(LayoutIndex::quitButton);
    l.button(mainButton(s, s.quitButton), "quit");
    l.at(LayoutIndex::bezel);
    l.position(s.bezel.pos, "bezel around the board (decoration 82, over everything)");
    l.at(LayoutIndex::incomingStrip);
    l.position(s.incomingStrip.pos, "incoming-row strip");
    l.at(LayoutIndex::sidePanel);
    l.position(s.sidePanel.pos, "side panel logo and labels (decoration 20)");
    l.at(LayoutIndex::link);
    // Written out by hand because the enabled number sits between the frames and the position,
    // making eight numbers where button() would write seven.
    l.add({ s.link.grid.columns, s.link.grid.rows, s.link.frames.hovered, s.link.frames.active, s.link.frames.off,
              s.linkEnabled, s.link.pos.x, s.link.pos.y },
        "link button (columns rows hovered active off enabled x y): the manual");
    l.at(LayoutIndex::pageCount);
    l.add({ instructionPages }, "instruction pages");

    // The last index checked by at(). The records from here to the end follow one another without
    // a further check of their start, except that the options block has its length tested, so take
    // special care with their order and size.
    l.at(LayoutIndex::helpButtons);
    l.buttonFrames(s.helpClose, "instructions: close");
    l.position(s.helpClose.pos, "instructions: close (in the dialog)");
    l.buttonFrames(s.helpNext, "instructions: next page");
    l.position(s.helpNext.pos, "instructions: next page (in the dialog)");
    l.buttonFrames(s.helpPrevious, "instructions: previous page");
    l.position(s.helpPrevious.pos, "instructions: previous page (in the dialog)");
    l.position(s.helpDialog, "instructions dialog");
    l.position(s.quitPanel.pos, "quit dialog backdrop");
    l.button(s.quitExit, "quit dialog: quit the program");
    l.button(s.quitBack, "quit dialog: back to the game");
    l.button(s.quitEnd, "quit dialog: end this game");
    l.button(s.scoresOk, "high scores: OK (the dialog centres it at y 355)");
    l.button(s.scoresClose, "high scores: close (the dialog puts it at 185, 353)");
    l.position(s.paused.pos, "paused label");

    // Remembers where the options block begins, so that its length can be checked below
    // independently of what comes before it.
    const int optionsStart = l.count();
    l.button(s.optionsClose, "options: close");
    l.button(s.optionsScores, "options: high scores");
    l.position(s.fullscreenBox, "options: full-screen box");
    l.position(s.checkMark, "options: check mark");
    for (int i = 0; i < 3; ++i) {
        static const char* levels[] = { "1", "4", "8" };
        // Each level button owns two neighbouring frames: the even one for active and off, the odd
        // one for hovered. For i = 1 the frames are hovered 3, active 2 and off 2.
        Button b { s.levelButtonGrid, { 2 * i + 1, 2 * i, 2 * i }, s.levelButtons[static_cast<size_t>(i)],
            s.levelButtonFrame };
        l.button(b, std::string("options: start at level ") + levels[i] + " (selected frame when hovered)");
    }
    l.position(s.versionText, "options: version text (left end of its baseline box)");
    l.add({ s.effectsTrackX, s.effectsY }, "options: effects slider, x of volume 0 and y");
    l.add({ s.musicTrackX, s.musicY }, "options: music slider, x of volume 0 and y");
    // Two buttons make 14, the box and the check mark 4, three level buttons 21, the version text
    // 2 and the two sliders 4: 14 + 4 + 21 + 2 + 4 = 45. The dialog's own position comes after
    // this block and is not part of it.
    if (l.count() - optionsStart != 45)
        throw std::logic_error("the options dialog takes 45 numbers");
    l.position(s.optionsDialog, "options dialog");
    l.position(s.bonusIntro.pos, "bonus-stage introduction");
    l.position(s.timeUp.pos, "time-up banner");
    l.position(s.bonusBanner.pos, "bonus-stage banner");
}

} // namespace

// Joins the records into one flat list, in which a number's place equals the index that
// LayoutBuilder::at() checked while the records were added.
std::vector<int> Description::layoutNumbers() const
{
    std::vector<int> all;
    for (const LayoutRecord& record : layout)
        all.insert(all.end(), record.numbers.begin(), record.numbers.end());
    return all;
}

// Fills the four lists in memory; writeDescription() turns them into text. It lets the
// std::logic_error of addLayout through when the layout numbers do not line up.
Description gameDescription(const Screen& s)
{
    Description d;
    // An image is known by its position in this list, and the leading numbers in the comments
    // repeat that position for the first 33 entries. Entries with an empty name hold a place:
    // removing one would shift all those behind it.
    d.images = {
        { "@backdrop", "0 backdrop; a string value \"backdrop\" in the settings may name a picture of one's own" },
        { "+board", "1 board background, pause cover, high-score backdrop" },
        { "+title", "2 title panel" },
        { "+title-play", "3 play button of the title panel" },
        { "+gameover", "4 game-over banner" },
        { "+levelclear", "5 level-complete banner" },
        { "+levelpanel", "6 level panel" },
        { "+continue", "7 continue button" },
        { "+message1", "8 level message" },
        { "+message2", "9 level message" },
        { "+message3", "10 level message" },
        { "+message4", "11 level message" },
        { "+message5", "12 level message" },
        { "+message6", "13 level message" },
        { "+boardclear", "14 board-clear banner" },
        { "+blocks", "15 blocks: one column of 56 frames" },
        { "+hover", "16 hover highlight" },
        { "+flyaway", "17 fly-away sparks: 5 columns x 7 rows" },
        { "+digits", "18 digits of score, level and rows" },
        { "+digits-large", "19 digits of the level panel" },
        { "+digits-small", "20 digits of the point popups" },
        { "+glow", "21 button glow" },
        { "+paintflash", "22 paint flash" },
        { "+button-start", "23 start" },
        { "+button-pause", "24 pause" },
        { "+button-resume", "25 resume" },
        { "+button-options", "26 options" },
        { "+button-help", "27 instructions" },
        { "+button-quit", "28 quit" },
        { "+bezel", "29 bezel around the board (decoration 82)" },
        { "+strip", "30 incoming-row strip" },
        { "+sidepanel", "31 side panel logo and labels (decoration 20)" },
        { "+link", "32 link button" },
        { "instructions.bin", "instruction pages: an image pack beside the program" },
        { "+help-close", "instructions: close" },
        { "+help-next", "instructions: next page" },
        { "+help-previous", "instructions: previous page" },
        { "+quit-panel", "quit dialog backdrop" },
        { "+quit-exit", "quit dialog: quit the program" },
        { "+quit-back", "quit dialog: back to the game" },
        { "+quit-end", "quit dialog: end this game" },
        { "+scores-title", "high scores: title" },
        { "+scores-clear", "high scores: clear the table (made when text 8 is not empty)" },
        { "+scores-ok", "high scores: OK" },
        { "+scores-close", "high scores: close" },
        { "+paused", "paused label" },
        { "+options", "options: backdrop" },
        { "+options-close", "options: close" },
        { "+options-scores", "options: high scores" },
        { "+options-box", "options: full-screen box" },
        { "+options-check", "options: check mark" },
        { "", "options: an image the dialog does not use" },
        { "+options-thumb", "options: slider thumb" },
        { "+options-level", "options: start-level buttons" },
        { "+bonus-intro", "bonus-stage introduction" },
        { "+timeup", "time-up banner" },
        { "+bonus-banner", "bonus-stage banner" },
        { "", "passed over by the screen" },
        { "+cursor", "the keyboard's cell cursor (without it: a plain outline)" },
        { "+danger-glow", "a column's danger glow (without it: no glow)" },
        { "+strip-danger", "the incoming-row strip with red arrows, while in danger" },
        { "+sidepanel-frame", "the side panel with its slots, over any backdrop at decoration 20's place (without it: none)" },
    };
    // The number in the comment comes from soundIndex(), and the compile-time order check
    // guarantees that it is also the entry's position in the list.
    for (const SoundFile& f : soundFiles)
        d.sounds.push_back({ f.name, std::to_string(soundIndex(f.sound)) + " " + f.what });
    addLayout(s, d.layout);
    // Texts are positional as well, so the empty text 7 must stay for "Clear" to remain text 8.
    d.texts = {
        { N_("High Scores"), "0" },
        { "Brixfall", "1" },
        { N_("Name"), "2 heading of the names column" },
        { N_("Level"), "3 heading of the levels column" },
        { N_("Score"), "4 heading of the scores column" },
        { N_("Well played, a new high score!"), "5 first line above the name field" },
        { N_("Type your name and press Return:"), "6 second line above the name field" },
        { "", "7" },
        { N_("Clear"), "8 not empty: the high-score table has a clear button" },
    };
    return d;
}

namespace {

// Ends the line with CR LF and sets the comment at column 28 when the text is shorter than that:
// an 11-character text gets 17 spaces, while one of 28 or more gets a single space. With an empty
// text the comment starts the line, and with both empty a blank line results.
void appendLine(std::string& out, const std::string& text, const std::string& comment)
{
    out += text;
    if (!comment.empty()) {
        if (!text.empty())
            out += text.size() < 28 ? std::string(28 - text.size(), ' ') : std::string(" ");
        out += "; ";
        out += comment;
    }
    out += "\r\n";
}

std::string quoted(const std::string& text)
{
    // The text is written without any escaping, so a quote inside it would end the string early.
    // Throwing stops the whole description from being written.
    if (text.find('"') != std::string::npos || text.find('\r') != std::string::npos)
        throw std::invalid_argument("a text of the description may hold no quote and no carriage return");
    return "\"" + text + "\"";
}

// Writes the count first, then one quoted line per entry and a blank line. Empty entries are
// counted and written as a pair of quotes, which keeps the positions of the others.
void appendNames(std::string& out, const std::vector<NamedEntry>& entries, const char* what)
{
    appendLine(out, std::to_string(entries.size()), std::string("number of ") + what);
    for (const NamedEntry& e : entries)
        appendLine(out, quoted(e.value), e.comment);
    out += "\r\n";
}

} // namespace

std::string writeDescription(const Description& d)
{
    std::string out;
    appendLine(out, "", "Brixfall data description, written by tools/assets at build time.");
    appendLine(out, "", "Four counted lists: image names, sound names, layout numbers, texts.");
    appendLine(out, "", "\"+\" names an item of TDBrixfall.dat, \"*\" streams a sound, \"@\" lets a setting");
    appendLine(out, "", "of the same name point the image at another file. Lines end in CR LF.");
    out += "\r\n";
    appendNames(out, d.images, "image names");
    appendNames(out, d.sounds, "sound names");

    // The total stands ahead of the numbers in the output, so the records are summed in a pass of
    // their own.
    int total = 0;
    for (const LayoutRecord& r : d.layout)
        total += static_cast<int>(r.numbers.size());
    appendLine(out, std::to_string(total), "number of layout numbers");
    // Index of the record's first number, shown in its comment. The board record has five numbers,
    // so it is headed "0: " and the first bonus pattern "5: ".
    int index = 0;
    for (const LayoutRecord& r : d.layout) {
        appendLine(out, "", std::to_string(index) + ": " + r.comment);
        // A perLine of 0 puts the whole record on one line. An empty record would make the step 0
        // too, but then the loop below does not run at all.
        const size_t perLine = r.perLine > 0 ? static_cast<size_t>(r.perLine) : r.numbers.size();
        for (size_t i = 0; i < r.numbers.size(); i += perLine) {
            std::string line;
            // The second bound covers a last line that is not full: five numbers at two per line
            // come out as 2, 2 and 1.
            for (size_t j = i; j < i + perLine && j < r.numbers.size(); ++j) {
                std::string n = std::to_string(r.numbers[j]);
                if (!line.empty())
                    line += ' ';
                // Records with a set line length are padded to two characters per number so that
                // their columns line up: 0 and 1 become " 0  1". Other records are written without
                // padding, as in "12 3 40".
                if (r.perLine > 0 && n.size() < 2)
                    line += ' ';
                line += n;
            }
            appendLine(out, line, "");
        }
        index += static_cast<int>(r.numbers.size());
    }
    out += "\r\n";
    appendNames(out, d.texts, "texts");
    return out;
}

// Gives the names of the data-file items that a list refers to, in list order and with repeats
// kept. Entries without a "+" or "@" prefix, such as "instructions.bin" or an empty name, refer to
// no item and are left out.
std::vector<std::string> itemNames(const std::vector<NamedEntry>& entries)
{
    std::vector<std::string> names;
    for (const NamedEntry& e : entries) {
        std::string name = e.value;
        // The streaming mark has to go first, because the tests below look at the first character:
        // "*+bonus.ogg" becomes "+bonus.ogg" and ends as "bonus.ogg".
        if (!name.empty() && name[0] == '*')
            name.erase(0, 1);
        // An "@" entry also names an item, so it is handled like "+": "@backdrop" ends as
        // "backdrop".
        if (!name.empty() && name[0] == '@')
            name[0] = '+';
        if (!name.empty() && name[0] == '+')
            names.push_back(name.substr(1));
    }
    return names;
}

} // namespace brix::assets

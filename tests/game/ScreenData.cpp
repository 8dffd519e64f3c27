// SPDX-License-Identifier: MIT
#include "ScreenData.h"

#include "game/BrixfallCanvas.h"
#include "shell/AudioClip.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace brix::test {

namespace {

// Generates a made-up screen description for the tests and hands it to the game. The constructor
// fills two lists side by side: pictures with their names, and a flat run of layout numbers that a
// small writer also stores under record names. The order of both lists matters, because the
// description text carries the names and numbers by position, and the pictures themselves are
// passed separately in the same order. Tests then look up expected pictures and coordinates by
// name, while the game sees only the lists.
constexpr int frameWidth = 30;
// A frame is smaller than the 40 by 30 spacing of the slots, so single frames in neighbouring
// slots stay 10 pixels apart both ways.
constexpr int frameHeight = 20;

// Appends named records to the layout, each at its own slot of the screen,
// so that no two buttons overlap.
class Writer {
public:
    explicit Writer(ScreenData& data)
        : data_(data)
    {
    }

    // Checkpoint between groups of records: throws when the count of numbers so far is not the
    // expected index, so a record of the wrong length is caught near where it was added, not later
    // as shifted coordinates.
    void at(int index) const
    {
        if (static_cast<int>(data_.layout.size()) != index)
            throw std::logic_error("record at " + std::to_string(data_.layout.size()) + ", expected "
                + std::to_string(index));
    }
    void add(const std::string& name, std::vector<int> numbers)
    {
        // The start must be taken before the insert, while the size is still the index of the
        // record's first number. The move into the map comes last, since the insert still reads
        // the numbers.
        data_.recordStart[name] = static_cast<int>(data_.layout.size());
        data_.layout.insert(data_.layout.end(), numbers.begin(), numbers.end());
        data_.records[name] = std::move(numbers);
    }
    // Each call uses up one slot, ten to a row. Slot 3 gives 320, 10 and slot 13 gives 320, 40, so
    // adding or removing a caller shifts the coordinates of the records after it.
    std::pair<int, int> slot()
    {
        const int k = slot_++;
        return { 200 + (k % 10) * 40, 10 + (k / 10) * 30 };
    }
    void position(const std::string& name)
    {
        auto [x, y] = slot();
        add(name, { x, y });
    }
    void grid(const std::string& name, int columns, int rows)
    {
        auto [x, y] = slot();
        add(name, { columns, rows, x, y });
    }
    // Writes seven numbers with the position last, where x() and y() look for it. "play" takes
    // slot 3 and becomes 1, 3, 1, 0, -1, 320, 10.
    void button(const std::string& name, int off = -1)
    {
        auto [x, y] = slot();
        add(name, { 1, 3, 1, 0, off, x, y });
    }

private:
    ScreenData& data_;
    int slot_ = 0;
};

} // namespace

ScreenData::ScreenData(const Options& o)
    : options(o)
{
    geometry = BoardGeometry { o.rows, o.columns, o.cellSize, o.boardLeft, o.rowZeroTop };

    auto addImage = [&](const std::string& name, int width, int height) {
        // The name goes in first, so the colour below is made from a count that starts at 1: the
        // first picture is filled with 0xFF010203, the second with 0xFF020406. Names and pictures
        // must grow together, as image() uses one index for both.
        imageNames.push_back(name);
        auto picture = lang::make<Image>(std::max(width, 1), std::max(height, 1), true, false);
        std::fill(picture->getPixels(), picture->getPixels() + picture->getWidth() * picture->getHeight(),
            0xFF000000u | static_cast<uint32_t>(imageNames.size() * 0x010203u));
        images.push_back(picture);
    };
    // Sizes a picture as a sheet of equal frames: 1 column by 3 rows gives 30 by 60 pixels.
    auto framed = [&](const std::string& name, int columns, int rows) {
        addImage(name, columns * frameWidth, rows * frameHeight);
    };
    const int boardWidth = o.columns * o.cellSize;
    const int containerHeight = geometry.baseY() - 2;

    addImage("backdrop", 640, 480);
    addImage("board", boardWidth, containerHeight);
    framed("title", 1, 1);
    framed("play", 1, 3);
    framed("gameover", 1, 1);
    framed("levelclear", 1, 1);
    framed("levelpanel", 1, 1);
    framed("continue", 1, 3);
    for (int i = 1; i <= 6; ++i)
        framed("message" + std::to_string(i), 1, 1);
    framed("boardclear", 1, 1);
    addImage("blocks", o.cellSize, o.cellSize * 56);
    addImage("hover", o.cellSize, o.cellSize);
    addImage("flyaway", 5 * o.cellSize, 7 * o.cellSize);
    addImage("digits", 15 * 8, 12);
    addImage("digits-large", 15 * 16, 24);
    addImage("digits-small", 15 * 6, 10);
    framed("glow", 2, 2);
    framed("paintflash", 3, 2);
    for (const char* name : { "start", "pause", "resume", "options", "instructions", "quit" })
        framed(name, 1, 3);
    framed("decoration82", 1, 1);
    addImage("strip", boardWidth, o.cellSize);
    framed("decoration20", 1, 1);
    framed("link", 1, 3);
    // The page count moves the list index of every picture after this point, so tests should find
    // those by name.
    for (int i = 0; i < o.pageCount; ++i)
        addImage("page" + std::to_string(i), 100, 60);
    if (o.pageCount > 1)
        for (const char* name : { "help-close", "help-next", "help-previous" })
            framed(name, 1, 3);
    addImage("quit-panel", 120, 100);
    for (const char* name : { "quit-program", "quit-back", "quit-end" })
        framed(name, 1, 3);
    framed("scores-title", 1, 1);
    framed("scores-clear", 1, 2);
    framed("scores-ok", 1, 2);
    framed("scores-close", 1, 2);
    framed("paused", 1, 1);
    addImage("options", 300, 250);
    framed("options-close", 1, 2);
    framed("options-scores", 1, 2);
    framed("options-box", 1, 1);
    framed("options-check", 1, 1);
    framed("options-unused", 1, 1);
    framed("options-thumb", 1, 1);
    framed("options-level", 2, 3);
    framed("bonus-intro", 1, 1);
    framed("timeup", 1, 1);
    framed("bonus-banner", 1, 1);
    framed("passed-over", 1, 1);
    // The optional pictures stand at the end, so turning them on leaves the indexes of the others
    // unchanged.
    if (o.keyboardArt) {
        addImage("cursor", o.cellSize, o.cellSize);
        addImage("danger-glow", o.cellSize, 3 * o.cellSize);
        addImage("strip-danger", boardWidth, o.cellSize);
        if (o.sidePanelArt)
            addImage("sidepanel-frame", 40, 60);
    }

    Writer w(*this);
    w.add("geometry", { o.rows, o.columns, o.cellSize, o.boardLeft, o.rowZeroTop });
    // Pattern p holds 100 * p + its index, so a fill shows where each value came from.
    for (int p = 1; p <= 6; ++p) {
        std::vector<int> values;
        for (int i = 0; i < 130; ++i)
            values.push_back(100 * p + i);
        w.add("pattern" + std::to_string(p), values);
    }
    // 5 geometry numbers and 6 patterns of 130 make 785.
    w.at(785);
    w.position("backdrop");
    w.position("pausecover");
    w.position("title");
    w.button("play");
    w.at(798);
    w.grid("gameover", 1, 1);
    w.grid("levelclear", 1, 1);
    w.position("clearpopup");
    w.position("levelpanel");
    w.button("continue");
    w.at(817);
    for (int i = 1; i <= 6; ++i)
        w.position("message" + std::to_string(i));
    w.position("boardclear");
    w.add("titlecolours", { o.titleColours });
    w.at(832);
    w.position("score");
    w.position("level");
    w.position("rows");
    w.position("levelnumber");
    w.add("popups", { o.popupCount });
    w.at(841);
    for (int i = 0; i < 4; ++i)
        w.grid("glow" + std::to_string(i), 2, 2);
    w.grid("paintflash", 3, 2);
    w.at(861);
    for (const char* name : { "start", "pause", "resume", "options", "instructions", "quit" })
        w.button(name, 2);
    w.at(903);
    w.position("decoration82");
    w.add("strip", { o.boardLeft, o.rowZeroTop });   // over the incoming row, as a real screen has it
    w.position("decoration20");
    w.at(909);
    {
        // Written by hand because an extra number, the enabled flag, stands before the position.
        // The position still ends the record, so x() and y() work on it.
        auto [x, y] = w.slot();
        w.add("link", { 1, 3, 1, 0, -1, o.linkEnabled, x, y });
    }
    w.at(917);
    w.add("pages", { o.pageCount });
    if (o.pageCount > 1) {
        // Fixed places that take no slot: at 0, 31 and 62 the 30-pixel frames leave one pixel
        // between them.
        w.add("help-close", { 1, 3, 1, 0, -1, 0, 40 });
        w.add("help-next", { 1, 3, 1, 0, 2, 31, 40 });
        w.add("help-previous", { 1, 3, 1, 0, 2, 62, 40 });
    }
    w.position("instructions-dialog");
    w.position("quit-panel");
    for (const char* name : { "quit-program", "quit-back", "quit-end" })
        w.button(name);
    w.add("scores-ok", { 1, 2, 1, 0, -1, 0, 0 });
    w.add("scores-close", { 1, 2, 1, 0, -1, 0, 0 });
    w.position("paused");
    // From the pages on, absolute indexes depend on the page count: the three help buttons add 21
    // numbers, so this is 980 with two pages and 959 with one. The check below therefore measures
    // a length instead of a position.
    const int optionsStart = static_cast<int>(layout.size());
    w.add("options-close", { 1, 2, 1, 0, -1, 10, 200 });
    w.add("options-scores", { 1, 2, 1, 0, -1, 50, 200 });
    w.add("options-box", { 10, 100 });
    w.add("options-check", { 10, 100 });
    w.add("options-level1", { 2, 3, 1, 0, 0, 10, 150 });
    w.add("options-level4", { 2, 3, 3, 2, 2, 50, 150 });
    w.add("options-level8", { 2, 3, 5, 4, 4, 90, 150 });
    w.add("options-version", { 200, 230 });
    w.add("options-effects", { 20, 50 });
    w.add("options-music", { 20, 94 });
    if (static_cast<int>(layout.size()) - optionsStart != 45)
        throw std::logic_error("the options dialog takes 45 numbers");
    w.position("options-dialog");
    w.position("bonus-intro");
    w.position("timeup");
    w.position("bonus-banner");

    const char* allTexts[] = { "High Scores", "Brixfall", "Name", "Level", "Score", "A new high score!",
        "Type your name:", "", "Clear" };
    for (int i = 0; i < o.textCount && i < 9; ++i)
        texts.push_back(allTexts[i]);
}

// Each section opens with its own count, which has to match the entries that follow. Texts are put
// in quotes as they are, without escaping.
std::string ScreenData::descriptionText() const
{
    std::string out = "; a generated description\r\n";
    out += std::to_string(imageNames.size()) + " ; images\r\n";
    for (const std::string& name : imageNames)
        out += "\"+" + name + "\"\r\n";
    out += "25 ; sounds\r\n";
    for (int i = 0; i < 25; ++i)
        out += "\"+sound" + std::to_string(i) + ".wav\"\r\n";
    out += std::to_string(layout.size()) + " ; layout\r\n";
    // Ten numbers go on a line. The default 1033 numbers end with a line of three, which the line
    // break after the loop closes.
    for (size_t i = 0; i < layout.size(); ++i)
        out += std::to_string(layout[i]) + (i % 10 == 9 ? "\r\n" : " ");
    out += "\r\n" + std::to_string(texts.size()) + " ; texts\r\n";
    for (const std::string& text : texts)
        out += "\"" + text + "\"\r\n";
    return out;
}

// Returns the first match in list order. Two pictures are named "options", and this gives the 30
// by 60 button sheet, not the later 300 by 250 picture. The pointer is not owned by the caller.
Image* ScreenData::image(const std::string& name) const
{
    for (size_t i = 0; i < imageNames.size(); ++i)
        if (imageNames[i] == name)
            return images[i].get();
    return nullptr;
}

std::vector<Image*> ScreenData::imagePointers() const
{
    std::vector<Image*> pointers;
    for (const auto& picture : images)
        pointers.push_back(picture.get());
    return pointers;
}

// An unknown name throws std::out_of_range here, whereas image() returns null.
const std::vector<int>& ScreenData::record(const std::string& name) const { return records.at(name); }

// Needs a record of at least two numbers; "pages", "popups" and "titlecolours" hold one and have
// no position.
int ScreenData::x(const std::string& name) const
{
    const auto& numbers = record(name);
    return numbers[numbers.size() - 2];
}

int ScreenData::y(const std::string& name) const { return record(name).back(); }

bool buildGame(BrixfallCanvas& canvas, const ScreenData& data, const std::filesystem::path& folder, User* user,
    const char* descriptionName)
{
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before init() is given its name. Binary mode keeps the line ends as written.
    std::ofstream(folder / descriptionName, std::ios::binary) << data.descriptionText();
    canvas.init(lang::String(folder.c_str()), user, descriptionName);
    if (!canvas.isReady())
        return false;
    auto images = lang::make<ImageArray>(static_cast<int>(data.images.size()));
    for (size_t i = 0; i < data.images.size(); ++i)
        images->set(static_cast<int>(i), data.images[i].get());
    std::vector<lang::Ref<AudioClip>> clips;
    // One clip for each of the 25 sound names that descriptionText() writes.
    for (int i = 0; i < 25; ++i)
        clips.push_back(lang::make<AudioClip>());
    canvas.buildScreen(*images, std::move(clips));
    return canvas.isLoaded();
}

void leaveOneRowToPush(Game& game)
{
    Board& board = game.board();
    // Rows 0 to 2 keep their cells; with 14 rows, 3 to 13 are emptied.
    for (int r = 3; r < board.rows(); ++r)
        for (int c = 0; c < board.columns(); ++c)
            board.setCell(c, r, CellValue::empty);
    // Does nothing when one row or none is left. With five left, it counts four.
    while (game.levels().rowsLeft() > 1)
        game.levels().rowPushed();
}

} // namespace brix::test

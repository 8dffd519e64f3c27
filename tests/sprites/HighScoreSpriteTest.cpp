// SPDX-License-Identifier: MIT
#include "DialogFixtures.h"
#include "SpriteFixtures.h"

#include "graphics/Color.h"
#include "sprites/ButtonSprite.h"
#include "sprites/HighScoreSprite.h"
#include "sprites/NumberSprite.h"
#include "sprites/TextSprite.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace brix;

namespace {

// Drives a high-score dialog through its two modes, showing the table and asking for a name, and
// checks what it shows, answers and stores. The fixture gives the dialog a temporary home, a User,
// the game's texts, three buttons and a fake owner that records the questions put to it. Tests
// fill the table through the User, switch mode with showTable or enterScore, then send keys and
// canvas points as the game would. Results are read back from the dialog's child sprites, from the
// same User, or from a second User opened on the same home, which shows what reached the disk.
constexpr int dialogX = 100;
constexpr int dialogY = 50;

// The game's texts as far as the dialog reads them (items 2 to 6).
const char* const gameTexts[] = { "Brixfall", "", "Name", "Level", "Score", "Well played!", "Please type your name:" };

// One text sprite reduced to what the table tests compare. The text is copied, so a Row stays
// valid after the dialog rebuilds its children.
struct Row {
    std::string text;
    ARGB colour;
};

// Builds one dialog per test, wired up as far as the tests need it. SetUp stops at the three
// buttons and opens neither mode, so a test has to call showTable or enterScore before it looks at
// children or clicks.
class HighScoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // home that could not be made.
        ASSERT_FALSE(home.path().empty());
        user = home.openUser();
        for (const char* text : gameTexts)
            textStore.emplace_back(text);
        // texts holds pointers into textStore, so they are taken in a second loop, once the vector
        // has stopped growing. Taken inside the first loop, they would dangle as soon as
        // emplace_back reallocated the storage.
        texts.setLength(static_cast<int>(textStore.size()));
        for (size_t i = 0; i < textStore.size(); ++i)
            texts.set(static_cast<int>(i), &textStore[i]);

        // The width of 300 comes back in the column tests as (300 - 3 * cw) / 2, and both extra
        // dialogs built further down use the same size.
        dialog = lang::make<HighScoreSprite>(*user, 300, 400, texts, &owner);
        // The offset differs from zero in both directions, so that a mix-up of dialog and canvas
        // coordinates shows up as a missed button.
        dialog->setLocation(dialogX, dialogY);
        // A score display is handed over but no level display. The entry tests expect the dialog
        // to come up with a separate one for the level.
        auto display = lang::make<NumberSprite>();
        display->setImage(test::makeFilled(150, 20, 0xFFFFFFFF).get());
        dialog->setScoreDisplay(display.get());
        clear = makeButton();
        ok = makeButton();
        close = makeButton();
        dialog->setClearButton(clear.get());
        dialog->setOkButton(ok.get());
        dialog->setCloseButton(close.get());
    }

    static lang::Ref<ButtonSprite> makeButton()
    {
        // The buttons are 40 by 20 pixels. The tests read their state as 0 for off, 1 for enabled
        // and 2 for lit by the pointer.
        return lang::make<ButtonSprite>(test::makeSheet(3, 1, 40, 20).get(), 3, 1, 1, 0, 2);
    }

    // Positions 0..7 hold 8000, 7000, ... 1000, by players P0..P7 at levels 1..8.
    void fillTable()
    {
        // Scores are added in falling order, so each one lands behind those before it and addScore
        // must answer i: 8000 at 0, 7000 at 1, down to 1000 at 7. A failed ASSERT leaves this
        // helper but not the test that called it.
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ(user->addScore(lang::String(("P" + std::to_string(i)).c_str()), i + 1, 8000 - 1000 * i, 0), i);
    }

    void type(const std::string& keys)
    {
        // The cast keeps a byte above 127 from reaching keyTyped as a negative key code where char
        // is signed.
        for (char c : keys)
            dialog->keyTyped(static_cast<unsigned char>(c));
    }

    // A click on the middle of a button, in canvas coordinates.
    int clickOn(const ButtonSprite& button)
    {
        // A button's position is relative to the dialog, so the dialog's own position is added.
        // For a 40 by 20 button the point is 20 right of and 10 below its top left corner. The
        // dialog's answer is passed on for the test to compare.
        return dialog->mouseUp(
            dialogX + button.getX() + button.getWidth() / 2, dialogY + button.getY() + button.getHeight() / 2);
    }

    // Compares addresses, so it tells whether this very sprite is in the dialog now. Buttons come
    // and go with the mode, while the fixture's references keep them alive in between.
    bool isChild(const Sprite* sprite) const
    {
        for (int i = 0; i < dialog->getChildCount(); ++i)
            if (dialog->getChild(i) == sprite)
                return true;
        return false;
    }

    // The dialog's texts, line by line from the top: the y of each line and
    // its sprites from left to right.
    std::map<int, std::vector<Row>> lines() const
    {
        // The map sorts by y, which puts the headings first and position 0 next. Within a line the
        // order is the order of the children, which is left to right because the dialog adds its
        // texts column by column.
        std::map<int, std::vector<Row>> byY;
        for (int i = 0; i < dialog->getChildCount(); ++i) {
            Sprite* child = dialog->getChild(i);
            // Buttons and number displays are children too. Skipping them here is also what makes
            // the static_cast below valid.
            if (!child->isInstanceOf("TextSprite"))
                continue;
            auto* text = static_cast<TextSprite*>(child);
            byY[text->getY()].push_back({ std::string(text->getText().view()), text->getMainColor().value });
        }
        return byY;
    }

    // Members are destroyed in reverse order. The fixture therefore lets go of the buttons and the
    // dialog first, then of the owner and the texts the dialog was given by pointer and reference,
    // and of the home last.
    test::TempHome home;
    lang::Ref<User> user;
    std::vector<lang::String> textStore;
    lang::StringArray texts;
    test::FakeOwner owner;
    lang::Ref<HighScoreSprite> dialog;
    lang::Ref<ButtonSprite> clear;
    lang::Ref<ButtonSprite> ok;
    lang::Ref<ButtonSprite> close;
};

constexpr ARGB white = 0xFFFFFFFF;
constexpr ARGB yellow = 0xFFFFFF00;

} // namespace

TEST_F(HighScoreTest, OnlyAScoreAbovePositionSevenAsksForAName)
{
    fillTable();
    // The table shows positions 0 to 7 and position 7 holds 1000. An equal 1000 would go below it
    // to position 8, out of sight, so no name is asked for; 1001 takes position 7.
    dialog->enterScore(3, 1000);
    EXPECT_FALSE(dialog->isEntering()) << "an equal score goes below the stored one";
    EXPECT_TRUE(isChild(close.get()));
    EXPECT_EQ(close->getState(), 1);

    dialog->enterScore(3, 1001);
    EXPECT_TRUE(dialog->isEntering());
    EXPECT_EQ(dialog->getHighlightedPosition(), 7);
    EXPECT_EQ(dialog->getScoreDisplay()->getValue(), 1001);
    EXPECT_EQ(dialog->getLevelDisplay()->getValue(), 3);
    // Score and level are shown side by side with different values, 1001 and 3, which one shared
    // sprite could not do.
    EXPECT_NE(dialog->getLevelDisplay(), dialog->getScoreDisplay());
    ASSERT_NE(dialog->getNameField(), nullptr);
    EXPECT_TRUE(dialog->getNameField()->isCaretOn());
    EXPECT_TRUE(dialog->getNameField()->getText().isEmpty());
    // While a name is asked for, OK takes the place of Close. The buttons that do not belong to
    // the mode are also switched to state 0, not just taken out.
    EXPECT_TRUE(isChild(ok.get()));
    EXPECT_EQ(ok->getState(), 1);
    EXPECT_FALSE(isChild(close.get()));
    EXPECT_EQ(close->getState(), 0);
    EXPECT_EQ(clear->getState(), 0);
    // Nothing is stored before the name is given.
    EXPECT_EQ(user->getScore(7), 1000);
}

TEST_F(HighScoreTest, AScoreOfZeroNeverAsksEvenOnAnEmptyTable)
{
    // The home is new, so the table is empty and the lowest positive score, 1, already reaches
    // position 0. Zero is refused although there is room.
    dialog->enterScore(1, 0);
    EXPECT_FALSE(dialog->isEntering());
    dialog->enterScore(1, 1);
    EXPECT_TRUE(dialog->isEntering());
    EXPECT_EQ(dialog->getHighlightedPosition(), 0);
}

TEST_F(HighScoreTest, ANameTakesTenCharactersOfItsSet)
{
    struct Case {
        std::vector<int> keys;
        const char* name;
    };
    // Key 8 is Backspace: it takes the last character and does nothing to an empty name. A
    // character outside the set is dropped without ending the entry, and so is the eleventh one, K
    // in the first case. In the last case 0 fills the field, Backspace makes room and Q fills it
    // again.
    const Case cases[] = {
        { { 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K' }, "ABCDEFGHIJ" },
        { { 8 }, "" },
        { { 'a', '!', '#', 'b' }, "ab" },
        { { 'a', ' ', 'b' }, "a b" },
        { { 'x', '-', '.', '_', '9', 'Z' }, "x-._9Z" },
        { { 'a', 'b', 8 }, "a" },
        { { 'a', 8, 8, 'c' }, "c" },
        { { 'a', 1037, 27, 9, 0, 200, 'a' + 256 }, "a" }, // cursor key, Escape, Tab, a byte above 127, two characters
        { { '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 8, 'Q' }, "123456789Q" },
    };
    const ARGB amber = Color(255, 176, 48).value;
    for (const Case& c : cases) {
        // No case ends its entry, so this call comes while the previous one is still open and has
        // to start with an empty name. Otherwise the second case would find ABCDEFGHIJ and its
        // Backspace would leave ABCDEFGHI instead of nothing.
        dialog->enterScore(2, 500);
        ASSERT_TRUE(dialog->isEntering());
        for (int key : c.keys)
            dialog->keyTyped(key);
        EXPECT_EQ(dialog->getName(), c.name);
        TextSprite* field = dialog->getNameField();
        EXPECT_EQ(field->getText(), c.name);
        EXPECT_TRUE(dialog->isEntering());
        // A full field says so: amber, without its caret; room again, white with it.
        const bool full = std::string(c.name).size() == 10;
        // The names here are ASCII, so the byte count used for full equals the character count.
        // The second case, following a full name, also shows that a new entry brings back the
        // white colour and the caret.
        EXPECT_EQ(field->getMainColor().value, full ? amber : white) << c.name;
        EXPECT_EQ(field->isCaretOn(), !full) << c.name;
    }
}

TEST_F(HighScoreTest, TypedLettersOfAnyScriptCountAsOneCharacterEach)
{
    // What the layout typed comes as UTF-8 beside the key; the key's own
    // code (the packet key here, 231) then counts for nothing.
    struct Case {
        std::vector<std::string> typed; // "\b": Backspace
        const char* name;
    };
    // The limit counts characters and not bytes: ten of the two-byte letters make 20 bytes and
    // still fit. Backspace likewise has to remove both bytes of a letter, or the name would end in
    // half a character.
    const Case cases[] = {
        { { "Z", "o", "\xC3\xAB" }, "Zo\xC3\xAB" },                                                   // Zoë
        { std::vector<std::string>(11, "\xC5\xBB"), "\xC5\xBB\xC5\xBB\xC5\xBB\xC5\xBB\xC5\xBB"
                                                    "\xC5\xBB\xC5\xBB\xC5\xBB\xC5\xBB\xC5\xBB" }, // ten Ż, not eleven
        { { "\xD0\x96", "\xC3\xA9", "\b" }, "\xD0\x96" },                                            // Backspace takes é whole
        { { "a", "\xE2\x82\xAC", "\xC3\x97", "!", "b" }, "ab" },                                     // €, × and ! are no letters
    };
    for (const Case& c : cases) {
        dialog->enterScore(2, 500);
        for (const std::string& t : c.typed) {
            // Backspace is sent as a bare key without text, as in the ASCII test. Other entries go
            // through the two-argument call, where the text decides and the key code does not.
            if (t == "\b")
                dialog->keyTyped(8);
            else
                dialog->keyTyped(231, t);
        }
        EXPECT_EQ(dialog->getName(), c.name);
        EXPECT_EQ(dialog->getNameField()->getText(), c.name);
    }
}

TEST_F(HighScoreTest, KeysAnswerWhetherTheyChangedAnything)
{
    // The answer is true when the key changed the dialog. Backspace on an empty name and a refused
    // character change nothing. Return counts as a change even with the name empty again, since it
    // ends the entry, and for that reason the last letter is ignored.
    EXPECT_FALSE(dialog->keyTyped('a')) << "not entering";
    dialog->enterScore(2, 500);
    EXPECT_FALSE(dialog->keyTyped(8));
    EXPECT_FALSE(dialog->keyTyped('!'));
    EXPECT_TRUE(dialog->keyTyped('a'));
    EXPECT_TRUE(dialog->keyTyped(8));
    EXPECT_TRUE(dialog->keyTyped(13));
    EXPECT_FALSE(dialog->keyTyped('a'));
}

TEST_F(HighScoreTest, ReturnStoresTheEntryAndShowsTheTable)
{
    fillTable();
    // 1001 beats the 1000 at position 7, so P7 moves to position 8. The store keeps that entry
    // although the table no longer shows it.
    dialog->enterScore(3, 1001);
    type("Ann");
    dialog->keyTyped(13);
    EXPECT_FALSE(dialog->isEntering());
    EXPECT_EQ(user->getScoreName(7), "Ann");
    EXPECT_EQ(user->getScore(7), 1001);
    EXPECT_EQ(user->getScoreLevel(7), 3);
    EXPECT_EQ(user->getScoreName(8), "P7") << "the old entry moves down";
    EXPECT_TRUE(isChild(close.get()));
    EXPECT_FALSE(isChild(ok.get()));
    EXPECT_EQ(ok->getState(), 0);
    // And it is on disk, as the next run sees it.
    EXPECT_EQ(home.openUser()->getScoreName(7), "Ann");
}

TEST_F(HighScoreTest, HidingDuringEntryStoresTheNameSoFarOnce)
{
    fillTable();
    // 5500 lies between 6000 at position 2 and 5000 at position 3, so it takes position 3 and
    // pushes the 5000 to position 4.
    dialog->enterScore(4, 5500);
    type("Bo");
    dialog->setVisible(false);
    EXPECT_FALSE(dialog->isEntering());
    EXPECT_EQ(user->getScoreName(3), "Bo");
    EXPECT_EQ(user->getScore(3), 5500);
    dialog->setVisible(true);
    dialog->setVisible(false);
    // Had the second hiding stored the entry again, the equal 5500 would have gone below the
    // first, to position 4, and the 5000 on to position 5.
    EXPECT_EQ(user->getScore(4), 5000) << "stored only once";

    // Without a name typed, the result is kept under the name given last.
    dialog->setVisible(true);
    dialog->enterScore(9, 9000);
    dialog->setVisible(false);
    EXPECT_EQ(user->getScore(0), 9000);
    EXPECT_EQ(user->getScoreName(0), "Bo");
    EXPECT_EQ(user->getScoreLevel(0), 9);
}

// A blank name takes the name stored last, in this run or an earlier one,
// and "Player" before any.
TEST_F(HighScoreTest, ABlankNameTakesTheLastNameOrPlayer)
{
    struct Case {
        const char* typed;
        const char* stored;
    };
    // The cases build on each other and their order matters: the blanks before Ann give Player,
    // those after her give Ann. A name of nothing but spaces counts as blank, while the space in
    // front of Bo is kept as typed.
    const Case cases[] = { { "", "Player" }, { "   ", "Player" }, { "Ann", "Ann" }, { "", "Ann" }, { " ", "Ann" },
        { " Bo", " Bo" }, { "", " Bo" } };
    // Scores rise by one per entry, from 101 to 107, so the newest is at position 0 each time and
    // can be checked there.
    int score = 100;
    for (const Case& c : cases) {
        dialog->enterScore(1, ++score);
        type(c.typed);
        dialog->keyTyped(13);
        EXPECT_EQ(user->getScoreName(0), c.stored) << "typed \"" << c.typed << '"';
    }
    // This dialog works on a freshly opened User and can know the last name only from what was
    // saved. It gets no buttons and no score display, so entering and storing must work without
    // them.
    auto later = lang::make<HighScoreSprite>(*home.openUser(), 300, 400, texts, &owner);
    later->enterScore(1, ++score);
    later->keyTyped(13);
    EXPECT_EQ(home.openUser()->getScoreName(0), " Bo") << "kept for the next run";
}

TEST_F(HighScoreTest, TheNewEntrysRowIsYellowInAllThreeColumns)
{
    fillTable();
    dialog->enterScore(5, 4500);
    type("Cy");
    dialog->keyTyped(13);
    ASSERT_EQ(dialog->getHighlightedPosition(), 4);

    const auto table = lines();
    ASSERT_EQ(table.size(), 9u) << "headings and eight rows";
    int line = 0;
    for (const auto& [y, row] : table) {
        // Fatal, because the code below reads row[0] to row[2]. Three cells can be expected in
        // each line since the table is full; an empty position would have a name cell alone.
        ASSERT_EQ(row.size(), 3u) << "line at y " << y;
        const bool isNewEntry = line == 5; // the headings come first
        for (const Row& cell : row)
            EXPECT_EQ(cell.colour, isNewEntry ? yellow : white) << cell.text << " at y " << y;
        if (line == 0) {
            EXPECT_EQ(row[0].text + row[1].text + row[2].text, "NameLevelScore");
        }
        if (isNewEntry) {
            std::vector<std::string> cells;
            for (const Row& cell : row)
                cells.push_back(cell.text);
            // Sprites are added column by column, so each line lists name, level, score.
            EXPECT_EQ(cells, (std::vector<std::string> { "Cy", "5", "4500" }));
        }
        ++line;
    }
}

TEST_F(HighScoreTest, ColumnsAreCentredInTheDialogAndStopAtTheFirstEmptyPosition)
{
    user->addScore("Solo", 2, 300, 0);
    dialog->showTable();
    const int cw = dialog->getColumnWidth();
    // The middle of the first column: half of what three columns leave free, plus half a column.
    // With a column width of 90 it would be 15 + 45 = 60, and the other two columns would stand at
    // 150 and 240.
    const int x0 = (300 - 3 * cw) / 2 + cw / 2;
    int names = 0;
    int others = 0;
    for (int i = 0; i < dialog->getChildCount(); ++i) {
        Sprite* child = dialog->getChild(i);
        if (!child->isInstanceOf("TextSprite"))
            continue;
        auto* text = static_cast<TextSprite*>(child);
        EXPECT_EQ(text->getAlignment(), 1);
        // The division rounds, so a text slightly off still gets a column, and the next check
        // catches the offset. With the numbers above, x = 155 gives column 1, whose middle is 150,
        // and the test fails.
        const int column = (text->getX() - x0) / cw;
        EXPECT_EQ(text->getX(), x0 + column * cw);
        (column == 0 ? names : others)++;
    }
    EXPECT_EQ(names, 1 + 8) << "a heading and all eight name rows, empty or not";
    EXPECT_EQ(others, 2 * (1 + 1)) << "level and score stop after the one entry";
}

TEST_F(HighScoreTest, ClearingAsksAndClearsOnlyOnYes)
{
    fillTable();
    // The loader supplies the question as text 101 and the title as text 102. The sentence with
    // the number of results is added by the dialog itself, after a line break.
    dialog->setTextLoader([](int32_t id) {
        return lang::String(id == 101 ? "Really clear?" : id == 102 ? "Brixfall"
                                                                    : "");
    });
    dialog->showTable();
    owner.answer = false;
    EXPECT_EQ(clickOn(*clear), HighScoreSprite::handled);
    ASSERT_EQ(owner.questions.size(), 1u);
    EXPECT_EQ(owner.questions[0].question, "Really clear?\nAll 8 results in it will be lost.");
    EXPECT_EQ(owner.questions[0].title, "Brixfall");
    EXPECT_EQ(user->getScore(0), 8000);

    owner.answer = true;
    EXPECT_EQ(clickOn(*clear), HighScoreSprite::handled);
    EXPECT_EQ(owner.questions.size(), 2u);
    // An empty position answers -1, which sets it apart from a stored score.
    EXPECT_EQ(user->getScore(0), -1);
    EXPECT_EQ(home.openUser()->getScore(0), -1);
    // The headings and eight name rows make nine lines. The name cells are there even when empty,
    // so clearing does not change the number of lines.
    EXPECT_EQ(lines().size(), 9u) << "the table is shown again, with empty name rows";
    EXPECT_EQ(clear->getState(), 0) << "nothing left to clear";
}

// The question counts what Yes would clear; an empty table offers no Clear.
TEST_F(HighScoreTest, ClearIsOfferedOnlyWithResultsAndCountsThem)
{
    struct Case {
        int entries;
        int clearState;
        const char* question;
    };
    const Case cases[] = {
        { 0, 0, nullptr },
        { 1, 1, "Clear the high-score table?\nThe one result in it will be lost." },
        { 3, 1, "Clear the high-score table?\nAll 3 results in it will be lost." },
        { 10, 1, "Clear the high-score table?\nAll 10 results in it will be lost." }, // more are kept than shown
    };
    // Empty texts make the dialog fall back on wording of its own, which is what the expected
    // questions contain.
    dialog->setTextLoader([](int32_t) { return lang::String(); });
    for (const Case& c : cases) {
        // Clearing first makes a case independent of what the previous click did to the table. The
        // recorded questions are emptied for the same reason, so that one click can be matched
        // with one question.
        user->clearScores();
        for (int i = 0; i < c.entries; ++i)
            user->addScore("Ed", 1, 100 + i, 0);
        owner.questions.clear();
        // The table has to be shown again after the entries were added through the User, because
        // that is when the state of the Clear button is settled.
        dialog->showTable();
        EXPECT_EQ(clear->getState(), c.clearState) << c.entries;
        clickOn(*clear);
        if (!c.question) {
            EXPECT_TRUE(owner.questions.empty());
            continue;
        }
        ASSERT_EQ(owner.questions.size(), 1u);
        EXPECT_EQ(owner.questions[0].question, c.question);
    }
}

// A name wider than its column ends in "..." inside it; one that fits is whole.
TEST_F(HighScoreTest, ALongNameStaysInsideItsColumn)
{
    // With equal scores a later entry goes below the earlier ones, so the names keep this order in
    // the table and shown[0] to shown[3] can be matched with them.
    for (const char* name : { "WWWWWWWWWW", "MMMMMMMMMM", "Al", "iiiiiiiiii" })
        user->addScore(name, 1, 100, 0);
    dialog->showTable();
    const int cw = dialog->getColumnWidth();
    std::vector<std::string> shown;
    for (int i = 0; i < dialog->getChildCount(); ++i) {
        Sprite* child = dialog->getChild(i);
        if (!child->isInstanceOf("TextSprite"))
            continue;
        auto* text = static_cast<TextSprite*>(child);
        const int x0 = (300 - 3 * cw) / 2 + cw / 2;
        // Keeps the name column and drops its heading and its four empty rows, which leaves the
        // four names.
        if (text->getX() != x0 || text->getText().isEmpty() || text->getText() == "Name")
            continue;
        shown.push_back(std::string(text->getText().view()));
        EXPECT_LE(text->getWidth(), cw - 4) << shown.back();
    }
    ASSERT_EQ(shown.size(), 4u);
    for (const std::string& s : { shown[0], shown[1] }) {
        // At least three letters must be left in front of the dots, so a dialog that cut the name
        // down to the dots alone would fail.
        EXPECT_GE(s.size(), 6u) << s;
        EXPECT_EQ(s.substr(s.size() - 3), "...") << s;
    }
    EXPECT_EQ(shown[2], "Al");
    EXPECT_EQ(shown[3], "iiiiiiiiii");
}

TEST_F(HighScoreTest, AConfirmationWithoutItsTextsStillAsksAQuestion)
{
    fillTable();
    dialog->showTable();
    // Two clicks cover two ways to be without texts: no loader set at all, and a loader that
    // answers with empty strings. Both have to produce a question and a title, and neither may
    // clear the table.
    clickOn(*clear); // no resource file is open
    dialog->setTextLoader([](int32_t) { return lang::String(); });
    clickOn(*clear);
    ASSERT_EQ(owner.questions.size(), 2u);
    for (const auto& asked : owner.questions) {
        EXPECT_FALSE(asked.question.empty());
        EXPECT_FALSE(asked.title.empty());
    }
    EXPECT_EQ(user->getScore(0), 8000);

    // Without an owner there is nobody to ask, and nothing is cleared.
    auto orphan = lang::make<HighScoreSprite>(*user, 300, 400, texts, nullptr);
    auto button = makeButton();
    orphan->setClearButton(button.get());
    orphan->showTable();
    // No location is set for this dialog, so the button's own coordinates are used directly as the
    // click point, without the offset clickOn adds.
    EXPECT_EQ(orphan->mouseUp(button->getX() + 1, button->getY() + 1), HighScoreSprite::handled);
    EXPECT_EQ(user->getScore(0), 8000);
}

TEST_F(HighScoreTest, MouseUpAnswersByModeAndButton)
{
    fillTable();
    dialog->showTable();
    EXPECT_EQ(clickOn(*close), HighScoreSprite::closed);
    // A point on the dialog but on no button. These entries carry no replay, so a row under the
    // point would give the same answer.
    EXPECT_EQ(dialog->mouseUp(dialogX + 150, dialogY + 100), HighScoreSprite::handled);
    EXPECT_EQ(dialog->mouseUp(close->getX() + 1, close->getY() + 1), HighScoreSprite::handled)
        << "dialog coordinates are not canvas coordinates";
    EXPECT_TRUE(owner.questions.empty());

    dialog->enterScore(1, 100000);
    // The point is worked out from Close itself, although it is no longer a child during entry. A
    // dialog that tested its buttons without regard to the mode would answer closed here.
    const int closeX = dialogX + close->getX() + 1;
    const int closeY = dialogY + close->getY() + 1;
    EXPECT_EQ(dialog->mouseUp(closeX, closeY), HighScoreSprite::handled) << "close is off while entering";
    EXPECT_TRUE(dialog->isEntering());
    type("Di");
    EXPECT_EQ(clickOn(*ok), HighScoreSprite::entryStored);
    EXPECT_FALSE(dialog->isEntering());
    EXPECT_EQ(user->getScoreName(0), "Di");
    EXPECT_EQ(dialog->getHighlightedPosition(), 0);
}

TEST_F(HighScoreTest, MouseMoveLightsTheEnabledButtonUnderThePoint)
{
    // Clear is enabled only when there is something to clear. Without this entry it would be in
    // state 0 and not in the state 1 expected below.
    user->addScore("Ann", 1, 100, 0);
    dialog->showTable();
    const int overCloseX = dialogX + close->getX() + 2;
    const int overCloseY = dialogY + close->getY() + 2;
    // The answer tells whether the pointer is over something that can be clicked. Moving off a lit
    // button takes it back from state 2 to state 1.
    EXPECT_TRUE(dialog->mouseMove(overCloseX, overCloseY));
    EXPECT_EQ(close->getState(), 2);
    EXPECT_EQ(clear->getState(), 1);
    EXPECT_FALSE(dialog->mouseMove(dialogX + 150, dialogY + 100));
    EXPECT_EQ(close->getState(), 1);

    dialog->enterScore(1, 10);
    EXPECT_TRUE(dialog->mouseMove(dialogX + ok->getX() + 2, dialogY + ok->getY() + 2));
    EXPECT_EQ(ok->getState(), 2);
    // The disabled buttons stay off, wherever the pointer is.
    EXPECT_FALSE(dialog->mouseMove(overCloseX, overCloseY));
    EXPECT_EQ(close->getState(), 0);
    EXPECT_EQ(clear->getState(), 0);
    EXPECT_EQ(ok->getState(), 1);
}

TEST_F(HighScoreTest, ARowWhoseReplayExistsCanBeChosen)
{
    // The longer form of addScore ends with the name of the replay file. The scores fall from 900
    // to 700, so Ann, Bo and Cy stand at positions 0, 1 and 2.
    user->addScore("Ann", "", 3, 900, 0, "game-a.replay");
    user->addScore("Bo", "", 2, 800, 0, "game-gone.replay");
    user->addScore("Cy", 1, 700, 0);
    // The dialog leaves it to this check whether a file exists. It accepts Ann's and refuses Bo's,
    // which stands for a file deleted since.
    dialog->setReplayCheck([](const lang::String& name) { return name == "game-a.replay"; });
    dialog->showTable();
    const auto rows = lines();
    ASSERT_GE(rows.size(), 4u);
    // A text stands on its y: a point just above it is on its line.
    auto rowY = [&](size_t i) { return dialogY + std::next(rows.begin(), static_cast<long>(i + 1))->first - 2; };
    // The middle of the dialog, away from the name column, so the whole row must respond and not
    // just the name.
    const int x = dialogX + 150;

    EXPECT_TRUE(dialog->mouseMove(x, rowY(0))) << "the hand over a row that can be watched";
    EXPECT_EQ(dialog->mouseUp(x, rowY(0)), HighScoreSprite::replayChosen);
    EXPECT_EQ(dialog->getChosenReplay(), "game-a.replay");
    EXPECT_FALSE(dialog->mouseMove(x, rowY(1)));
    EXPECT_EQ(dialog->mouseUp(x, rowY(1)), HighScoreSprite::handled) << "its file is gone";
    EXPECT_EQ(dialog->mouseUp(x, rowY(2)), HighScoreSprite::handled) << "an entry without a replay";
    EXPECT_EQ(dialog->mouseUp(x, rowY(4)), HighScoreSprite::handled) << "an empty row";
    // For the keyboard: the one row that can be watched, its bounds over it.
    const auto watchable = dialog->watchableRows();
    ASSERT_EQ(watchable.size(), 1u);
    // The bounds are in canvas coordinates: their middle goes straight into rowAt and mouseUp with
    // no offset added.
    const lang::Rectangle& r = watchable[0].bounds;
    EXPECT_EQ(dialog->rowAt(r.x + r.width / 2, r.y + r.height / 2), 0);
    EXPECT_EQ(dialog->mouseUp(r.x + r.width / 2, r.y + r.height / 2), HighScoreSprite::replayChosen);

    // An entry made after a game carries that game's replay.
    dialog->setPendingReplay("game-new.replay");
    // The pending replay must be set before the entry is stored, as that is when it is written.
    // 100000 puts the entry at position 0, where its replay is then looked up.
    dialog->enterScore(5, 100000);
    type("Di");
    clickOn(*ok);
    EXPECT_EQ(user->getScoreReplay(0), "game-new.replay");
}

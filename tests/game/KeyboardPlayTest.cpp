// SPDX-License-Identifier: MIT
// The game played without a mouse, through the headless window system: keys
// and gamepad buttons go in as the platform layer delivers them, and what
// they queue for the input thread is dispatched by the test, as that thread
// would. Also the board's cell cursor and the danger warning, on boards
// written as text rows.

#include "ScreenData.h"
#include "TempSettings.h"
#include "support/last_game.h"

#include "game/BrixfallCanvas.h"
#include "platform/window/headless_backend.h"
#include "platform/window/keys.h"
#include "platform/window/window_system.h"
#include "shell/AudioClip.h"
#include "shell/Event.h"
#include "shell/Frame.h"
#include "shell/StaticSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

using namespace brix;
using brix::test::ScreenData;
using State = BrixfallCanvas::State;
using Focus = BrixfallCanvas::FocusScreen;
namespace vk = platform::vk;

namespace {

// The canvas under test with its ties to the outside cut. Time stands still until the test moves
// it, the pointer counts as inside the window, addresses and cursor changes go nowhere, and each
// sound played is noted. What a test sees therefore depends on the keys, mouse moves and ticks it
// gives.
class KeyCanvas final : public BrixfallCanvas {
public:
    // Sets the flag the base class holds. build() calls this last, when the window, the canvas and
    // the game all exist.
    void markStarted() { started_ = true; }
    // The game reads its time here. The value moves by one game tick period for each tick() of the
    // fixture, so waits that take seconds in play pass as fast as the loop runs.
    uint32_t tickCount() const override { return now; }
    bool pointerInside() override { return true; }
    void openAddress(const std::string&) override { }
    void showCursor(bool) override { }
    // Noted as plain indexes in the order played, so a case can ask for a sound by its number
    // through playedCount(). Looped and stopped sounds leave no trace.
    void playSound(Sound sound) override { played.push_back(soundIndex(sound)); }
    void loopSound(Sound) override { }
    void stopSound(Sound) override { }
    int playedCount(int sound) const { return static_cast<int>(std::count(played.begin(), played.end(), sound)); }

    uint32_t now = 10000;
    std::vector<int> played;
};

// One key as the platform gives it: its virtual key, its characters, Shift.
struct Key {
    // For a letter this is the code of the capital, as in { 'P', "p" }; what is typed is in text.
    int code;
    // Empty for a key that types nothing, such as an arrow or a gamepad button; press() then sends
    // 0 as its character.
    std::string text = {};
    bool shift = false;
};

// Holds one whole game with its window system. SetUp() builds it with the default options; a test
// that needs other options or a fresh game calls TearDown() and then build() itself, so the two
// must work any number of times in one test.
class KeyboardPlayTest : public ::testing::Test {
protected:
    void SetUp() override { build(ScreenData::Options {}); }
    // Takes things down from the inside out: the canvas is disposed while its frame and the window
    // system still exist, then the frame, the static setup and last the window system go.
    // settings_ and data_ are left alone, so settings written before a rebuild are seen by the
    // next game.
    void TearDown() override
    {
        // The canvas is null if build() stopped at its first ASSERT, before making one.
        if (canvas_)
            canvas_->dispose();
        canvas_ = nullptr;
        frame_ = nullptr;
        statics_.reset();
        system_.reset();
    }

    // Makes the windows first and the game on them second. A failed ASSERT returns from this
    // function only, so a test that calls it directly goes on to its next line.
    void build(const ScreenData::Options& options)
    {
        auto backend = std::make_unique<platform::HeadlessBackend>();
        // The raw pointer is taken before the backend moves into the window system, which owns it
        // from then on. It is good for as long as system_ lives.
        headless_ = backend.get();
        // Has to come before the move below, which leaves backend null.
        backend->setDesktop({ 1280, 1024, 32 }, { 0, 0, 1280, 1000 });
        system_ = std::make_unique<platform::WindowSystem>(std::move(backend));
        statics_ = std::make_unique<StaticSetup>(*system_, std::vector<ClassEntry> {});
        frame_ = lang::make<Frame>();
        ASSERT_TRUE(frame_->create(nullptr, lang::Rectangle(0, 0, 640, 480)));
        canvas_ = lang::make<KeyCanvas>();
        ASSERT_TRUE(canvas_->create(frame_.get(), lang::Rectangle(0, 0, 640, 480)));
        canvas_->setVisible(true);
        frame_->setVisible(true);
        canvas_->requestFocus();
        // Delivers what creating, showing and focusing the windows has queued, so the game is
        // built on windows that have settled.
        pump();

        data_ = std::make_unique<ScreenData>(options);
        // The settings objects belong to the fixture, not to this game: scores and options saved
        // by one build are there for the next.
        ASSERT_TRUE(test::buildGame(*canvas_, *data_, settings_.home(), settings_.user(), "keys.dat"));
        canvas_->markStarted();
    }

    // Delivers the platform's messages to the windows. It ends when none is left, or after 1000,
    // so that messages which keep causing new ones can't hang the test.
    void pump()
    {
        platform::MessageRecord m;
        for (int guard = 0; guard < 1000 && system_->peekMessage(m, true); ++guard)
            if (m.message != platform::Message::quit)
                system_->dispatchMessage(m);
    }
    // What the input thread does with the queue.
    void drain()
    {
        // The size is read afresh on each turn, so events queued while another is being dispatched
        // are handled in the same call.
        lang::Vector& queue = canvas_->eventQueue();
        for (;;) {
            lang::Ref<lang::Object> event;
            {
                // Held just long enough to take one event. The inner block ends before the canvas
                // is locked, so this loop never holds both locks at once.
                lang::Synchronized guard(queue);
                if (queue.size() == 0)
                    break;
                // The Ref is taken before the element is removed, which keeps the event alive
                // through its dispatch.
                event = lang::Ref(queue.elementAt(0));
                queue.removeElementAt(0);
            }
            lang::Synchronized guard(*canvas_);
            // dispatchEvent() takes no argument: it works on the current event. That is cleared
            // again right after, because the Ref to the event ends with this turn of the loop.
            canvas_->setCurrentEvent(event.get());
            canvas_->dispatchEvent();
            canvas_->setCurrentEvent(nullptr);
        }
    }
    // Takes a key the whole way: the backend queues the press and the release, pump() hands them
    // to the window, and drain() runs what the canvas queued from them. No game tick passes, so a
    // check straight after sees the effect of the key alone.
    void press(const Key& key)
    {
        headless_->setModifiers(key.shift ? platform::input::shift : 0);
        headless_->pressKey(frame_->windowHandle(), key.code, key.text, key.text.empty() ? 0 : key.text[0]);
        headless_->releaseKey(frame_->windowHandle(), key.code);
        pump();
        drain();
        // Shift is let go only after drain(), so it is down for the whole journey of the key.
        headless_->setModifiers(0);
    }
    // Each key is dealt with fully before the next goes in, so the second can act on a dialog that
    // the first has opened.
    void press(std::initializer_list<Key> keys)
    {
        for (const Key& key : keys)
            press(key);
    }
    // Sends the position to the frame's window. The canvas is made at 0,0 in the frame and at the
    // same size, so tests give the game's own coordinates.
    void moveMouse(int x, int y)
    {
        headless_->moveMouse(frame_->windowHandle(), x, y);
        pump();
        drain();
    }
    // The game runs its step at the current time, and the clock moves on afterwards.
    void tick(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            canvas_->tick();
            canvas_->now += BrixfallCanvas::gameTickPeriod;
        }
    }
    // Ticks until the state comes up and tells whether it did. No tick is spent if the game is in
    // that state already, and after limit ticks it gives up, so callers assert the result.
    bool tickUntilState(State wanted, int limit = 2000)
    {
        for (int i = 0; i < limit && canvas_->state() != wanted; ++i)
            tick();
        return canvas_->state() == wanted;
    }
    // Starts from the title, where Play has the focus, and waits out the get-ready state. The
    // tests that need a running game come through here or take the same steps with the gamepad.
    void startGame()
    {
        press(Key { vk::enter, "\r" });
        ASSERT_TRUE(tickUntilState(State::playing));
    }
    // Rows top first, one character a cell ('.' empty, digits colours, 'S' a
    // stone); the last string is row 1. Rows above them are emptied, and so
    // is the incoming row.
    void load(const std::vector<std::string>& rows)
    {
        // Works on the board directly, with no rules applied: blocks stay where the text puts
        // them, even with nothing below.
        Board& board = *canvas_->board();
        for (int r = 0; r < board.rows(); ++r)
            for (int c = 0; c < board.columns(); ++c)
                board.setCell(c, r, CellValue::empty);
        const int height = static_cast<int>(rows.size());
        // Text runs downwards and rows count upwards, hence height - i. With three strings the
        // first goes to row 3 and the last to row 1.
        for (int i = 0; i < height; ++i) {
            const std::string& row = rows[static_cast<size_t>(i)];
            // Characters beyond the board's width are ignored, and a short string leaves the rest
            // of its row empty.
            for (int c = 0; c < static_cast<int>(row.size()) && c < board.columns(); ++c) {
                const char ch = row[static_cast<size_t>(c)];
                const int value = ch == '.' ? CellValue::empty : ch == 'S' ? CellValue::stone
                                                                           : ch - '0';
                board.setCell(c, height - i, value);
                // Cells written behind the game's back don't reach the display by themselves, so
                // its block is brought in line here.
                canvas_->display()->showCell(c, height - i);
            }
        }
        board.setIncomingDelay(1000);     // no push while the test looks
    }
    // The centre of a cell on the screen.
    int cellX(int column) const { return data_->geometry.boardLeft + column * data_->geometry.cellSize + 5; }
    // Screen y grows downwards while rows count upwards, so a higher row means a smaller y. The 5
    // moves the point from the cell's edge to its inside.
    int cellY(int row) const { return data_->geometry.rowZeroTop - row * data_->geometry.cellSize + 5; }

    const Screen& screen() const { return canvas_->screen(); }
    State state() const { return canvas_->state(); }

    test::TempSettings settings_;
    std::unique_ptr<ScreenData> data_;
    // Not owned: the backend belongs to system_, and this pointer is renewed by each build().
    platform::HeadlessBackend* headless_ = nullptr;
    std::unique_ptr<platform::WindowSystem> system_;
    std::unique_ptr<StaticSetup> statics_;
    lang::Ref<Frame> frame_;
    lang::Ref<KeyCanvas> canvas_;
};

} // namespace

// (where the game is, what goes in) -> what the game did.
TEST_F(KeyboardPlayTest, KeysAndButtonsDoWhatTheMouseWould)
{
    // One row of the table: setUp brings a fresh game to the place, the keys go in one after
    // another, and check looks at the result.
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::vector<Key> keys;
        std::function<void()> check;
    };
    const Key enter { vk::enter, "\r" }, space { vk::space, " " }, tab { vk::tab, "\t" };
    const Key backTab { vk::tab, "\t", true }, escape { vk::escape, "\x1b" }, down { vk::down };
    // Nothing to do, since a newly built game is on the title.
    auto title = [] { };
    auto playing = [&] { startGame(); };
    auto paused = [&] {
        startGame();
        press(Key { 'P', "p" });
    };
    // Opens the dialog with the gamepad's Back button and lets one tick pass before a case presses
    // keys or looks at the focus.
    auto quitOpen = [&] {
        startGame();
        press(Key { vk::gamepadBack });
        ASSERT_EQ(state(), State::quitDialog);
        tick();
    };
    // Cuts the level down to its last push, so that its end comes within the tick limit.
    auto levelComplete = [&] {
        startGame();
        test::leaveOneRowToPush(*canvas_->game());
        ASSERT_TRUE(tickUntilState(State::levelComplete));
        // Continue can't be pressed as soon as the level ends, so ticks are given until the button
        // leaves state 0. After 60 the loop stops anyway, and the check of the case shows the
        // failure.
        for (int i = 0; i < 60 && !screen().continueButton->getState(); ++i)
            tick();
        tick();
    };
    // Two groups of three, one above the other in columns 0 to 2: the 2s in row 1, the 1s in row
    // 2.
    auto threeInARow = [&] {
        startGame();
        load({ "111.......", "222......." });
    };
    // The runs of Tab and Shift+Tab count steps round the focus order, so adding or moving a
    // button on the title or the side panel changes how many are needed here.
    const Case cases[] = {
        { "Return on the title presses Play", title, { enter },
            [&] { EXPECT_EQ(state(), State::getReady); } },
        { "gamepad A on the title presses Play", title, { { vk::gamepadA } },
            [&] { EXPECT_EQ(state(), State::getReady); } },
        { "Tab moves on to Play's neighbour, the side panel's start", title, { tab, enter },
            [&] { EXPECT_EQ(state(), State::getReady); } },
        { "Shift+Tab goes back round to the options button", title, { backTab, backTab, backTab, backTab, enter },
            [&] { EXPECT_TRUE(screen().optionsDialog->isVisible()); } },
        { "Escape closes the options as Done does", title, { backTab, backTab, backTab, backTab, enter, escape },
            [&] {
                EXPECT_FALSE(screen().optionsDialog->isVisible());
                EXPECT_EQ(state(), State::title);
                EXPECT_TRUE(screen().titlePanel->isVisible());
            } },
        { "the help opens and gamepad B closes it", title, { backTab, backTab, backTab, enter, { vk::gamepadB } },
            [&] {
                EXPECT_FALSE(screen().instructionsDialog->isVisible());
                EXPECT_EQ(state(), State::title);
            } },
        { "Start on the title starts a game", title, { { vk::gamepadStart } },
            [&] { EXPECT_EQ(state(), State::getReady); } },
        { "Return at a level's end presses Continue", levelComplete, { enter },
            [&] { EXPECT_EQ(state(), State::nextLevel); } },
        { "Escape with no dialog is the frame's", title, { escape }, [&] { EXPECT_EQ(state(), State::title); } },
        { "the first Space shows the cursor, the next removes the group under it", threeInARow,
            { { vk::home }, { vk::left }, space },
            [&] {
                // Home and Left leave the cursor at the left end of row 1. Space removes the three
                // 2s there for 3 points, and the 1s from row 2 take their place. The board changes
                // within the key press, with no tick between.
                EXPECT_EQ(canvas_->display()->cursorCell(), (Cell { 0, 1 }));
                EXPECT_EQ(canvas_->board()->cell(0, 1), 1) << "the row above fell into the gap";
                EXPECT_EQ(canvas_->board()->cell(0, 2), CellValue::empty);
                EXPECT_EQ(canvas_->levels().score(), 3);
                EXPECT_EQ(canvas_->playedCount(15), 1) << "the removal's sound, as a click makes it";
            } },
        { "Return removes like Space", threeInARow, { { vk::home }, enter },
            [&] { EXPECT_EQ(canvas_->levels().score(), 3); } },
        { "a removal of nothing sounds as a click does", threeInARow, { { vk::end }, enter },
            [&] {
                // End takes the cursor to the last column, which is empty, so Return finds nothing
                // to remove: no points, and sound 1 instead of 15.
                EXPECT_EQ(canvas_->levels().score(), 0);
                EXPECT_EQ(canvas_->playedCount(1), 1);
            } },
        { "Page Up fills the incoming row at once", playing, { { vk::pageUp } },
            [&] { EXPECT_EQ(canvas_->board()->incomingCount(), canvas_->board()->columns()); } },
        { "Insert and gamepad X do the same", playing, { { vk::insert } },
            [&] { EXPECT_EQ(canvas_->board()->incomingCount(), canvas_->board()->columns()); } },
        { "gamepad X pushes too", playing, { { vk::gamepadX } },
            [&] { EXPECT_EQ(canvas_->board()->incomingCount(), canvas_->board()->columns()); } },
        { "P pauses", playing, { { 'P', "p" } }, [&] { EXPECT_EQ(state(), State::paused); } },
        { "gamepad Start pauses", playing, { { vk::gamepadStart } }, [&] { EXPECT_EQ(state(), State::paused); } },
        { "any key resumes", paused, { space }, [&] { EXPECT_EQ(state(), State::playing); } },
        { "gamepad Start resumes", paused, { { vk::gamepadStart } }, [&] { EXPECT_EQ(state(), State::playing); } },
        { "unplugging the gamepad pauses", playing, { { vk::gamepadRemoved } },
            [&] { EXPECT_EQ(state(), State::paused); } },
        { "Tab takes the focus to the pause button, Return presses it", playing, { tab, enter },
            [&] { EXPECT_EQ(state(), State::paused); } },
        { "Tab comes back round to the board", playing, { tab, tab, tab, tab, tab, tab },
            [&] { EXPECT_EQ(canvas_->focused(), screen().board.container.get()); } },
        { "gamepad Back opens the quit dialog, its Back button has the focus", quitOpen, {},
            [&] {
                // This case sends no keys: opening the dialog in quitOpen is all it needs.
                EXPECT_EQ(canvas_->focused(), screen().quitBackButton.get());
                EXPECT_TRUE(screen().quitBackdrop->isVisible());
            } },
        { "Escape in the quit dialog goes back to the game", quitOpen, { escape },
            [&] { EXPECT_EQ(state(), State::playing); } },
        { "Down and Return in the quit dialog end the game", quitOpen, { down, enter },
            [&] {
                // Down moves from the Back button, which has the focus at first, to the one that
                // ends the game.
                EXPECT_EQ(state(), State::title);
                EXPECT_TRUE(screen().scoresDialog->isVisible());
            } },
        { "Return in the scores table closes it onto the title", quitOpen, { down, enter, enter },
            [&] {
                EXPECT_FALSE(screen().scoresDialog->isVisible());
                EXPECT_TRUE(screen().titlePanel->isVisible());
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture has built a game before the test begins, and each case leaves a used one, so
        // both are replaced before anything is set up.
        TearDown();
        build(ScreenData::Options {});
        c.setUp();
        // Cleared after the setup, so that playedCount() counts only what the keys of this case
        // cause.
        canvas_->played.clear();
        for (const Key& key : c.keys)
            press(key);
        c.check();
    }
}

// Runs the whole path twice, from a new game to the saved name, as Return and the gamepad's A must
// both finish the entry.
TEST_F(KeyboardPlayTest, NameEntryTakesReturnAndTheGamepadsA)
{
    for (int code : { vk::enter, vk::gamepadA }) {
        SCOPED_TRACE(code);
        TearDown();
        build(ScreenData::Options {});
        startGame();
        // Gives the game some points without playing for them, which is what makes the end of the
        // game ask for a name.
        canvas_->levels().scoreRemoval(20, true, 50, 50);
        press(Key { vk::gamepadBack });
        press({ Key { vk::down }, Key { vk::enter, "\r" } });
        ASSERT_TRUE(screen().scoresDialog->isEntering());
        EXPECT_EQ(canvas_->focusScreen(), Focus::nameEntry);
        // The codes are those of capitals but the characters are small, and the name follows the
        // characters.
        press({ Key { 'A', "a" }, Key { vk::space, " " }, Key { 'B', "b" } });
        EXPECT_EQ(std::string(screen().scoresDialog->getName().view()), "a b") << "Space is a letter here";
        // Keys without a character type nothing, though their codes are those of '-', '.', '$' and 'a';
        // the keypad's digits with Num Lock on are digits.
        press({ Key { vk::insert }, Key { vk::del }, Key { vk::home }, Key { vk::numpad0 + 1 },
            Key { vk::numpad0 + 1, "1" } });
        // Of the five keys just one has a character, the second keypad 1, so the name grows by a
        // single letter.
        EXPECT_EQ(std::string(screen().scoresDialog->getName().view()), "a b1");
        press(Key { code, code == vk::enter ? "\r" : "" });
        EXPECT_FALSE(screen().scoresDialog->isEntering());
        EXPECT_EQ(std::string(settings_.user()->getScoreName(0).view()), "a b1");
    }
}

// Play has the focus from the start, so having a focus isn't enough to show the ring. Each look at
// the ring comes after a tick.
TEST_F(KeyboardPlayTest, TheFocusRingMarksTheFocusedButtonUntilTheMouseMoves)
{
    OutlineSprite& ring = *screen().focusRing;
    tick();
    EXPECT_FALSE(ring.isVisible()) << "not before a key";
    press(Key { vk::tab, "\t" });
    tick();
    ASSERT_TRUE(ring.isVisible());
    const Sprite& start = *screen().startButton;
    EXPECT_EQ(canvas_->focused(), &start);
    // The ring has to stick out on both sides: its left edge lies left of the button's and its
    // right edge right of it.
    EXPECT_LT(ring.getX(), start.getX());
    EXPECT_GT(ring.getX() + ring.getWidth(), start.getX() + start.getWidth());
    moveMouse(600, 470);
    tick();
    EXPECT_FALSE(ring.isVisible());
    EXPECT_EQ(canvas_->focused(), &start) << "the focus stays where it was";
}

// Opens the options with the four Shift+Tabs and the Return that the table above uses too.
TEST_F(KeyboardPlayTest, OptionSlidersStepByOneAndByATenth)
{
    press({ Key { vk::tab, "\t", true }, Key { vk::tab, "\t", true }, Key { vk::tab, "\t", true },
        Key { vk::tab, "\t", true }, Key { vk::enter, "\r" } });
    OptionsSprite& options = *screen().optionsDialog;
    ASSERT_TRUE(options.isVisible());
    tick();
    EXPECT_EQ(canvas_->focused(), options.getCloseButton()) << "Done has the focus";
    press(Key { vk::tab, "\t" });    // round to the first control: the effects slider
    EXPECT_EQ(canvas_->focused(), options.getEffectsThumb());
    // Read, not assumed, so the expected values below follow from whatever volume the settings
    // start with.
    const int start = options.getEffectsVolume();
    press(Key { vk::left });
    EXPECT_EQ(options.getEffectsVolume(), start - 1);
    press(Key { vk::pageDown });
    EXPECT_EQ(options.getEffectsVolume(), start - 1 - BrixfallCanvas::sliderPageSteps);
    press({ Key { vk::pageUp }, Key { vk::pageUp } });
    // Two Page Ups from start - 1 - sliderPageSteps would lead to start - 1 + sliderPageSteps. The
    // test counts on the starting volume being near enough to the top for that to reach the end of
    // the track.
    EXPECT_EQ(options.getEffectsVolume(), OptionsSprite::maxVolume) << "kept on its track";
    press(Key { vk::home });
    EXPECT_EQ(options.getEffectsVolume(), 0);
}

// The cursor is a position of its own. It keeps its column and row while blocks fall through it,
// and also while the mouse has taken over.
TEST_F(KeyboardPlayTest, TheCursorStaysInTheBoardAndMarksAPlaceNotABlock)
{
    startGame();
    BoardDisplay& display = *canvas_->display();
    const int columns = canvas_->board()->columns(), rows = canvas_->board()->rows();
    EXPECT_FALSE(display.cursorShown());
    press(Key { vk::up });
    ASSERT_TRUE(display.cursorShown());
    // On a board of ten columns this is column 5 of row 1, the lowest row in play; row 0 is the
    // incoming one.
    EXPECT_EQ(display.cursorCell(), (Cell { columns / 2, 1 })) << "the first press only shows it";
    // The moves form a chain: each starts where the one before it ended, so their order matters.
    struct Move {
        Key key;
        int times;
        Cell expected;
    } moves[] = {
        { { vk::left }, 20, { 0, 1 } },
        { { vk::down }, 3, { 0, 1 } },               // not into the incoming row
        { { vk::up }, 40, { 0, rows - 1 } },
        { { vk::end }, 1, { columns - 1, rows - 1 } },
        { { vk::right }, 3, { columns - 1, rows - 1 } },
        { { vk::numpad0 + 2 }, 2, { columns - 1, rows - 3 } },   // the keypad's Down, Num Lock off
        { { vk::home }, 1, { 0, rows - 3 } },
    };
    for (const Move& m : moves) {
        for (int i = 0; i < m.times; ++i)
            press(m.key);
        EXPECT_EQ(display.cursorCell(), m.expected) << m.key.code;
    }

    // Blocks fall under it: it stays on its cell and highlights what is there now.
    load({ "....3.....", "....2.....", "...111...." });
    // The moves above left the cursor at column 0, high up. As many Downs as there are rows bring
    // it to row 1 from any height, and four Rights then put it on the middle 1.
    for (int i = 0; i < rows; ++i)
        press(Key { vk::down });
    for (int i = 0; i < 4; ++i)
        press(Key { vk::right });
    ASSERT_EQ(display.cursorCell(), (Cell { 4, 1 }));
    tick();
    const Sprite& hover = *screen().board.hover;
    EXPECT_TRUE(hover.isVisible());
    press(Key { vk::space, " " });
    // Gives the blocks time to fall and come to rest before the positions are compared.
    for (int i = 0; i < 30; ++i)
        tick();
    EXPECT_EQ(display.cursorCell(), (Cell { 4, 1 }));
    // With the three 1s gone, the 2 drops from row 2 to row 1 and the 3 from row 3 to row 2.
    EXPECT_EQ(canvas_->board()->cell(4, 1), 2) << "the block above fell into the cursor's cell";
    EXPECT_TRUE(hover.isVisible());
    EXPECT_EQ(hover.getY(), display.cellY(1));

    // The mouse takes over: the cursor goes, the highlight follows the mouse.
    moveMouse(cellX(4), cellY(2));
    // The mouse points at row 2, where the 3 now lies. The cursor's sprite has to go as well as
    // its state, while the highlight moves up a row.
    EXPECT_FALSE(display.cursorShown());
    EXPECT_FALSE(screen().board.cursor->isVisible());
    EXPECT_TRUE(hover.isVisible());
    EXPECT_EQ(hover.getY(), display.cellY(2));
    // A key brings it back where it was.
    press(Key { vk::right });
    EXPECT_TRUE(display.cursorShown());
    // Right didn't move to column 5: like the very first key, a key after the mouse only shows the
    // cursor again.
    EXPECT_EQ(display.cursorCell(), (Cell { 4, 1 }));
}

TEST_F(KeyboardPlayTest, WithoutItsPictureTheCursorIsAPlainOutline)
{
    EXPECT_TRUE(screen().board.cursor->isInstanceOf("OutlineSprite"));
    EXPECT_TRUE(screen().board.dangerGlows.empty()) << "no glow without its picture";
    TearDown();
    // The pictures are chosen when the game is built, so the other half of the test needs a new
    // one.
    ScreenData::Options art;
    art.keyboardArt = true;
    build(art);
    EXPECT_EQ(screen().board.cursor->getImage(), data_->image("cursor"));
    // One glow for each column, so that a single column can be marked.
    EXPECT_EQ(screen().board.dangerGlows.size(), static_cast<size_t>(data_->options.columns));
}

TEST_F(KeyboardPlayTest, TheDangerGlowShowsExactlyWhenTheNextPushWouldOverflow)
{
    // The default build has no glows at all, so this test starts over with the pictures.
    TearDown();
    ScreenData::Options art;
    art.keyboardArt = true;
    build(art);
    startGame();
    const BoardSprites& s = screen().board;
    // One character a column, '*' where the glow is visible, so a failure prints the picture as a
    // row of the board.
    auto glowing = [&] {
        std::string columns;
        for (const auto& glow : s.dangerGlows)
            columns += glow->isVisible() ? '*' : '.';
        return columns;
    };
    // 13 playing rows: a block in the top row is the danger.
    std::vector<std::string> rows(13, "1212121212");
    // The first string is row 13, the top one. Column 2 reaches it and glows; column 6 ends in row
    // 12 and doesn't.
    rows[0] = "..3.......";
    rows[1] = "..3...2...";
    load(rows);
    tick();
    EXPECT_EQ(glowing(), "..*.......");
    EXPECT_EQ(s.strip->getImage(), data_->image("strip-danger"));
    EXPECT_TRUE(canvas_->display()->dangerShown());

    // It pulses: the alpha changes within a pulse.
    std::vector<int> alphas;
    // Takes the alpha at each tick of one full pulse. Both ends of the range have to be met
    // exactly, not just approached.
    for (int i = 0; i < BoardDisplay::dangerPulseTicks; ++i) {
        tick();
        alphas.push_back(s.dangerGlows[2]->getAlpha());
    }
    EXPECT_EQ(*std::min_element(alphas.begin(), alphas.end()), BoardDisplay::dangerAlphaLow);
    EXPECT_EQ(*std::max_element(alphas.begin(), alphas.end()), BoardDisplay::dangerAlphaHigh);

    // One row lower is not yet the danger.
    rows[0] = "..........";
    // load() empties the board first, so the blocks in columns 2 and 6 now end in row 12, one
    // below the top.
    load(rows);
    tick();
    EXPECT_EQ(glowing(), "..........");
    EXPECT_EQ(s.strip->getImage(), data_->image("strip"));

    // A removal under the top block takes the danger away as it falls.
    rows[0] = "....3.....";
    rows[1] = "....3.....";
    rows[2] = "444.3.....";
    rows[3] = "....3.....";
    load(rows);
    tick();
    EXPECT_EQ(glowing(), "....*.....");
    // Row 10 holds the lowest of the four 3s in rows 10 to 13. They go as one group, which leaves
    // column 4 ending in row 9. The call goes straight to the canvas, past the message queue.
    canvas_->onPress(cellX(4), cellY(10));    // the column of 3s, from the mouse
    tick();
    EXPECT_EQ(glowing(), "..........");
    EXPECT_FALSE(canvas_->display()->dangerShown());

    // Paused, nothing glows.
    load({ "1........." });
    // A single block in the top row with nothing beneath it is enough: the glow goes by that row,
    // not by how full the column is.
    canvas_->board()->setCell(5, canvas_->board()->rows() - 1, 2);
    tick();
    EXPECT_EQ(glowing(), ".....*....");
    press(Key { 'P', "p" });
    tick();
    EXPECT_EQ(glowing(), "..........");
}

TEST_F(KeyboardPlayTest, AWholeGameWithTheGamepadAlone)
{
    press(Key { vk::gamepadA });
    ASSERT_TRUE(tickUntilState(State::playing));
    // Remove once, then push rows until the board overflows.
    press({ Key { vk::gamepadLeft }, Key { vk::gamepadA } });
    // One push and five ticks a turn. The limit of 400 turns ends the loop if the board never
    // overflows, and the state is asserted after it.
    for (int i = 0; i < 400 && state() == State::playing; ++i) {
        press(Key { vk::gamepadRightShoulder });
        tick(5);
    }
    ASSERT_EQ(state(), State::gameOver);
    ASSERT_TRUE(tickUntilState(State::title));
    ASSERT_TRUE(screen().scoresDialog->isVisible());
    // Whether a name is asked for depends on the score this game happened to make, so A is pressed
    // here only if the table is waiting for one.
    if (screen().scoresDialog->isEntering())
        press(Key { vk::gamepadA });     // the name as it stands
    EXPECT_FALSE(screen().scoresDialog->isEntering());
    tick();
    EXPECT_EQ(canvas_->focused(), screen().scoresDialog->getCloseButton());
    press(Key { vk::gamepadA });
    EXPECT_FALSE(screen().scoresDialog->isVisible());
    EXPECT_TRUE(screen().titlePanel->isVisible());
    tick();
    EXPECT_EQ(canvas_->focused(), screen().playButton.get()) << "ready for the next game";
}

TEST_F(KeyboardPlayTest, ReturnOnAHighScoreRowWithAReplayWatchesIt)
{
    // Set before the game starts, so the library has the recording when the game ends.
    test::LastGame library;
    canvas_->setReplayLibrary(&library);
    startGame();
    canvas_->levels().scoreRemoval(20, true, 50, 50);
    press(Key { vk::gamepadBack });
    press({ Key { vk::down }, Key { vk::enter, "\r" } });   // the quit dialog's end of the game
    ASSERT_TRUE(library.kept);
    press({ Key { 'A', "a" }, Key { vk::enter, "\r" } });
    // The name of the replay is saved in the user's settings beside the score it belongs to, here
    // the first entry.
    ASSERT_EQ(settings_.user()->getScoreReplay(0), "game-1.replay");
    ASSERT_EQ(canvas_->focusScreen(), Focus::scoresTable);

    // The row comes after the table's buttons, going round.
    ASSERT_EQ(screen().scoresDialog->watchableRows().size(), 1u);
    // Tabs on until the row has the focus and presses Return there, and nowhere else, since on a
    // button Return would do something different. Playback starting ends the loop.
    for (int i = 0; i < 4 && !canvas_->game()->isPlayingBack(); ++i) {
        press(Key { vk::tab, "\t" });
        if (canvas_->focused() == screen().scoresDialog->watchableRows().front().name)
            press(Key { vk::enter, "\r" });
    }
    EXPECT_TRUE(canvas_->game()->isPlayingBack());
    // The library is a local of this test, while the canvas lives until TearDown(), so the canvas
    // must not keep the pointer.
    canvas_->setReplayLibrary(nullptr);
}

// Over a watch Tab and Return reach the side panel's buttons and the dialogs
// they open, as in a game; the watched board takes no press.
TEST_F(KeyboardPlayTest, TabAndReturnWorkOverAWatchAndInItsDialogs)
{
    test::LastGame library;
    canvas_->setReplayLibrary(&library);
    startGame();
    // Some play to record, with no removal by the player.
    tick(100);
    press(Key { vk::gamepadBack });
    press({ Key { vk::down }, Key { vk::enter, "\r" }, Key { vk::enter, "\r" } });   // end the game, close the table
    // The finished recording stays in library.kept, which is all the watch needs.
    canvas_->setReplayLibrary(nullptr);
    ASSERT_TRUE(library.kept);
    ASSERT_TRUE(canvas_->startPlayback(*library.kept));
    ASSERT_TRUE(tickUntilState(State::playing));
    const Game& game = *canvas_->game();
    // Tabs until the target has the focus, at most 12 times. A failed ASSERT leaves only this
    // lambda, but the failure still counts for the test.
    auto tabTo = [&](const Sprite* target) {
        for (int i = 0; i < 12 && canvas_->focused() != target; ++i)
            press(Key { vk::tab, "\t" });
        ASSERT_EQ(canvas_->focused(), target);
    };

    const int score = canvas_->levels().score();
    tabTo(screen().board.container.get());
    // Pressed twice, because on a board in play the first press may do no more than show the
    // cursor.
    press(Key { vk::enter, "\r" });
    press(Key { vk::enter, "\r" });
    EXPECT_EQ(canvas_->levels().score(), score);
    EXPECT_FALSE(canvas_->display()->cursorShown()) << "no cursor on a watched board";

    const struct {
        const char* name;
        const Sprite* button;
        FancyContainer* dialog;
        ButtonSprite* close;
    } dialogs[] = {
        { "help", screen().instructionsButton.get(), screen().instructionsDialog.get(),
            screen().instructionsDialog->getCloseButton() },
        { "options", screen().optionsButton.get(), screen().optionsDialog.get(), screen().optionsDialog->getCloseButton() },
    };
    // Each dialog is opened from the side panel and closed again with its own button. Afterwards
    // the watch has to be running: not held, and not ended either.
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        tabTo(d.button);
        press(Key { vk::enter, "\r" });
        ASSERT_TRUE(d.dialog->isVisible());
        EXPECT_TRUE(game.watchDialogOpen());
        EXPECT_EQ(canvas_->focusScreen(), d.dialog == screen().optionsDialog.get() ? Focus::options : Focus::instructions);
        tabTo(d.close);
        press(Key { vk::enter, "\r" });
        EXPECT_FALSE(d.dialog->isVisible());
        EXPECT_FALSE(game.watchDialogOpen());
        EXPECT_FALSE(game.isPlaybackHeld());
        EXPECT_TRUE(game.isPlayingBack());
    }
    tabTo(screen().pauseButton.get());
    press(Key { vk::enter, "\r" });
    // Pause holds the watch but doesn't end it, so both are true at once.
    EXPECT_TRUE(game.isPlaybackHeld());
    EXPECT_TRUE(game.isPlayingBack());
}

// The group a press would remove is lit with its points beside it, wherever
// the mouse or the cursor points; nothing for a pair, nothing with SHOWGROUP 0.
TEST_F(KeyboardPlayTest, ThePointedGroupIsLitWithItsPoints)
{
    // The first pass uses the game from SetUp(). For the second the setting is written between
    // TearDown() and build(), so the new game starts with it.
    for (const bool on : { true, false }) {
        SCOPED_TRACE(on ? "SHOWGROUP 1" : "SHOWGROUP 0");
        if (!on) {
            TearDown();
            settings_.user()->setInt("SHOWGROUP", 0);
            build(ScreenData::Options {});
        }
        startGame();
        load({ "1.........", "1.22......", "1.3......." });
        BoardDisplay& display = *canvas_->display();
        const TextSprite& points = *screen().groupPoints;
        // The middle one of three 1s in column 0. The cells above and below it are checked, which
        // shows that the whole group is lit and not just the cell under the mouse.
        moveMouse(cellX(0), cellY(2));
        tick();
        EXPECT_EQ(display.isLit(0, 1) && display.isLit(0, 3), on);
        EXPECT_FALSE(display.isLit(2, 1));
        EXPECT_EQ(points.isVisible(), on);
        if (on) {
            // Three blocks are worth 3 points.
            EXPECT_EQ(points.getText(), "+3");
        }
        // A pair under the cursor lights nothing and the lit group goes plain again.
        press(Key { vk::up });
        // Ten Downs reach row 1 from wherever the cursor was shown. Home, two Rights and an Up
        // then lead to column 2, row 2, the left one of the two 2s.
        for (int i = 0; i < 10; ++i)
            press(Key { vk::down });
        press(Key { vk::home });
        for (int i = 0; i < 2; ++i)
            press(Key { vk::right });
        press(Key { vk::up });
        ASSERT_EQ(display.cursorCell(), (Cell { 2, 2 }));
        tick();
        EXPECT_FALSE(display.isLit(0, 1));
        EXPECT_FALSE(display.isLit(2, 2));
        EXPECT_FALSE(points.isVisible());
    }
}

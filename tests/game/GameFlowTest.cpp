// SPDX-License-Identifier: MIT
// The flow of a game through the Game alone, with no canvas, sprite or
// window: the test ticks it, gives it presses described by the button under
// them and the dialogs' answers, and reads what it shows from the game and
// from a view that writes down what it was told.

#include "ScreenData.h"

#include "game/Game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace brix;
using brix::test::ScreenData;
using State = Game::State;
using Part = GamePart;
using Button = GameButton;
using Answer = GamePress::Answer;

namespace {

// What the game reports, written down: sounds, the score entry, the options
// dialog's score button, exits, links, and the rows display.
class RecordingView final : public NoGameView, public LevelView {
public:
    void playSound(Sound sound) override { played.push_back(sound); }
    void loopSound(Sound sound) override { looped.push_back(sound); }
    void stopSound(Sound sound) override { stopped.push_back(sound); }
    // The name is left out of the record; level and score are what the tests compare with the
    // game's own values.
    void enterScore(const std::string&, int level, int score) override { entered.push_back({ level, score }); }
    // Keeps the last value told. It starts as true, so a false seen by a test must have come from
    // the game.
    void enableOptionsScores(bool on) override { optionsScores = on; }
    void openLink() override { ++links; }

    // The rest of the level display does nothing here; the tests read the game itself for those
    // effects.
    void showNewGame(int, int) override { }
    void showRows(int value) override { rows = value; }
    void showLevel(int) override { }
    void showPopup(int, int, int) override { }
    void showClearBonus(int) override { }
    void showTimeUp() override { }
    void hideHover() override { }
    void showSparkle(int, int) override { }
    void dropAway(bool) override { }

    // Counts since the start or since a test last cleared played, so a test clears the list or
    // subtracts an earlier count.
    int playedCount(Sound sound) const { return static_cast<int>(std::count(played.begin(), played.end(), sound)); }

    std::vector<Sound> played;
    std::vector<Sound> looped;
    std::vector<Sound> stopped;
    std::vector<std::pair<int, int>> entered;
    bool optionsScores = true;
    int links = 0;
    // Starts at a value that is no row count, so a display that was not told anything shows up as
    // such.
    int rows = -1;
};

// Builds a game that waits on the title. The helpers then drive it the way a screen would: press
// and answer pass input in, tick moves time on, and the state, the parts and the view are read
// back. No clock runs, so a test decides exactly how many ticks go by.
class GameFlowTest : public ::testing::Test {
protected:
    GameFlowTest()
    {
        // Every part and button there, the board and the side panel's buttons
        // showing, as a built screen has them.
        Game::ScreenState screen;
        screen.present.fill(true);
        screen.shown[static_cast<size_t>(Part::board)] = true;
        for (Button button : { Button::instructions, Button::options, Button::quit, Button::link }) {
            screen.buttonShown[static_cast<size_t>(button)] = true;
            screen.buttonState[static_cast<size_t>(button)] = 1;
        }
        screen.titleColours = data_.options.titleColours;
        screen.layout = data_.layout;
        game_ = std::make_unique<Game>(data_.geometry, view_);
        // The same object serves as both views. It is connected before screenBuilt, so it hears
        // whatever the game reports from then on.
        game_->setLevelView(&view_);
        game_->screenBuilt(screen);
    }

    State state() const { return game_->state(); }
    bool shows(Part part) const { return game_->shows(part); }
    void tick(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
            game_->tick();
    }
    // Looks at the condition before each tick, so one that already holds costs no tick. The second
    // look at the end counts a condition met by the very last tick; at the limit it returns false
    // and does not run on.
    bool tickUntil(const std::function<bool()>& condition, int limit = 2000)
    {
        for (int i = 0; i < limit && !condition(); ++i)
            tick();
        return condition();
    }
    bool tickUntilState(State wanted, int limit = 2000)
    {
        return tickUntil([&] { return state() == wanted; }, limit);
    }

    void press(Button button)
    {
        // The bit for the button under the press replaces any mouse position.
        GamePress press;
        press.over.set(static_cast<size_t>(button));
        press.overPauseArt = button == Button::pause;
        // Sent with each press, so a test that wants another start level sets startLevel_ before
        // it calls startGame.
        press.startLevel = startLevel_;
        // A fixed seed, so runs of a test begin from the same input.
        press.seed = 4242;
        game_->press(press);
    }
    // A press the dialog that shows answered.
    void answer(Answer answer)
    {
        // No button bit is set here: the answer alone tells the game what was chosen in the
        // dialog.
        GamePress press;
        press.answer = answer;
        game_->press(press);
    }

    // A failed ASSERT leaves this helper, not the test that called it, so the first failure
    // reported is the one to look at. The game must be on the title when this is called.
    void startGame()
    {
        ASSERT_EQ(state(), State::title);
        press(Button::play);
        ASSERT_EQ(state(), State::getReady);
        ASSERT_TRUE(tickUntilState(State::playing));
    }
    // Plays the level to its end: every row but the last counted at once,
    // the last one pushed by the board, whose upper rows have been cleared.
    void reachLevelComplete()
    {
        startGame();
        test::leaveOneRowToPush(*game_);
        // Waiting for the fill first proves that the level ended through its end sequence. The
        // drop state between the two is passed over here and checked in a test of its own.
        ASSERT_TRUE(tickUntilState(State::levelEndFill));
        ASSERT_TRUE(tickUntilState(State::levelComplete));
    }
    // Fills the playing rows in a pattern no click can remove from, so that
    // the next push overflows.
    void fillToTheTop()
    {
        Board& board = game_->board();
        // Starts at row 1, as row 0 is not a playing row. The colours alternate like a chessboard:
        // (0, 1) gets 1 while (1, 1) and (0, 2) get 0, so no block has a neighbour of its own
        // colour beside or above it.
        for (int r = 1; r < board.rows(); ++r)
            for (int c = 0; c < board.columns(); ++c)
                board.setCell(c, r, (c + r) % 2);
    }

    // data_ and view_ are declared before game_, so they are destroyed after the game that was
    // built on them.
    ScreenData data_;
    RecordingView view_;
    std::unique_ptr<Game> game_;
    int startLevel_ = 1;
};

} // namespace

TEST_F(GameFlowTest, TheGameStartsOnTheTitleWithAFullBoard)
{
    EXPECT_EQ(state(), State::title);
    EXPECT_TRUE(shows(Part::titlePanel));
    EXPECT_TRUE(game_->buttonEnabled(Button::play));
    EXPECT_TRUE(game_->buttonShows(Button::start));
    EXPECT_FALSE(game_->buttonShows(Button::pause));
    EXPECT_FALSE(game_->buttonShows(Button::resume));
    EXPECT_FALSE(game_->buttonShows(Button::quitEnd)) << "the quit dialog's buttons go with it";
    const Board& board = game_->board();
    // From row 1 up, each cell must hold a block; row 0 is left out of the check.
    for (int r = 1; r < board.rows(); ++r)
        for (int c = 0; c < board.columns(); ++c)
            EXPECT_TRUE(CellValue::isBlock(board.cell(c, r))) << c << "," << r;
    EXPECT_EQ(game_->levels().colourCount(), data_.options.titleColours);
}

TEST_F(GameFlowTest, PlayLeadsThroughGetReadyIntoPlaying)
{
    press(Button::play);
    EXPECT_EQ(state(), State::getReady);
    EXPECT_FALSE(shows(Part::titlePanel));
    EXPECT_EQ(game_->levels().level(), 1);
    EXPECT_EQ(view_.looped.back(), Sound::firstLevelMusic);
    // The blocks rise for 4 ticks per filled row; a beep every 4 ticks.
    const int beepsBefore = view_.playedCount(Sound::push);
    // Read straight after the press, before any tick has lowered it, so it is the full length of
    // the rise.
    const int countdown = game_->countdown();
    EXPECT_EQ(countdown, 4 * game_->levels().fillHeight());
    ASSERT_TRUE(tickUntilState(State::playing));
    // One beep fewer than there are filled rows. With a fill height of 5 the countdown is 20 and
    // 20 / 4 - 1 = 4 beeps sound. The earlier count is subtracted because the view records from
    // the start.
    EXPECT_EQ(view_.playedCount(Sound::push) - beepsBefore, countdown / 4 - 1);
    EXPECT_TRUE(game_->buttonShows(Button::pause));
    EXPECT_TRUE(game_->buttonEnabled(Button::pause));
    EXPECT_FALSE(game_->buttonShows(Button::start));
}

TEST_F(GameFlowTest, APauseHidesTheBoardAndStopsTheMusicAndTheResumeBringsThemBack)
{
    startGame();
    // Cleared so that the jingle count and the exact list of stops below hold nothing but what the
    // pause itself caused.
    view_.played.clear();
    view_.stopped.clear();
    press(Button::pause);
    EXPECT_EQ(state(), State::paused);
    EXPECT_EQ(game_->pausedState(), State::playing);
    EXPECT_FALSE(shows(Part::board));
    EXPECT_TRUE(shows(Part::pauseCover));
    EXPECT_TRUE(shows(Part::pausedLabel));
    EXPECT_EQ(view_.playedCount(Sound::musicStopJingle), 1);
    // The whole list is compared, so the order counts as well: the hover sound stops first, then
    // the music.
    EXPECT_EQ(view_.stopped, (std::vector<Sound> { Sound::buttonHover, Sound::firstLevelMusic }));
    EXPECT_TRUE(game_->buttonShows(Button::resume));
    EXPECT_FALSE(game_->buttonShows(Button::pause));

    press(Button::resume);
    EXPECT_EQ(state(), State::playing);
    EXPECT_TRUE(shows(Part::board));
    EXPECT_FALSE(shows(Part::pauseCover));
    EXPECT_FALSE(shows(Part::pausedLabel));
    EXPECT_EQ(view_.looped.back(), Sound::firstLevelMusic);
    EXPECT_TRUE(game_->buttonShows(Button::pause));
    EXPECT_FALSE(game_->buttonShows(Button::resume));
}

// The quit dialog's glass shows no "Paused" behind it, whether it was
// opened from play or from the pause.
TEST_F(GameFlowTest, ThePausedLabelHidesUnderTheQuitDialog)
{
    startGame();
    press(Button::quit);
    ASSERT_EQ(state(), State::quitDialog);
    EXPECT_FALSE(shows(Part::pausedLabel)) << "opened from play";
    // The quit dialog returns to the state it was opened from: from play the game goes straight
    // on, and from a pause, as below, it stays paused.
    press(Button::quitBack);
    EXPECT_EQ(state(), State::playing);
    EXPECT_FALSE(shows(Part::pausedLabel));
    game_->togglePause();
    ASSERT_TRUE(shows(Part::pausedLabel));
    press(Button::quit);
    EXPECT_FALSE(shows(Part::pausedLabel)) << "opened while paused";
    press(Button::quitBack);
    EXPECT_EQ(state(), State::paused);
    EXPECT_TRUE(shows(Part::pausedLabel)) << "back to the pause";
}

TEST_F(GameFlowTest, MinimisingPausesOnlyWhatCanBePaused)
{
    // On the title there is no game to pause, so the call must change nothing.
    game_->pauseIfPausable();
    EXPECT_EQ(state(), State::title);
    EXPECT_FALSE(shows(Part::pausedLabel));

    startGame();
    game_->pauseIfPausable();
    EXPECT_EQ(state(), State::paused);
    // This is where the call differs from togglePause, which would resume the game on its second
    // use.
    game_->pauseIfPausable();
    EXPECT_EQ(state(), State::paused) << "a second minimise leaves it paused";
}

TEST_F(GameFlowTest, TheLevelCompleteStateCannotBePausedAndResumesIntoItsPanel)
{
    reachLevelComplete();
    EXPECT_FALSE(shows(Part::levelPanel));
    // Neither way of pausing may take hold here: the state must go on to its panel by itself.
    game_->togglePause();
    game_->pauseIfPausable();
    EXPECT_EQ(state(), State::levelComplete);
    EXPECT_FALSE(shows(Part::pausedLabel));

    // The panel is due after panelDelay ticks; one more is allowed, so a panel that comes much
    // later fails.
    ASSERT_TRUE(tickUntil([&] { return shows(Part::levelPanel); }, Game::panelDelay + 1));
    EXPECT_EQ(game_->messageIndex(), Game::firstMessage + 1) << "the first level panel shows the second message";
    EXPECT_TRUE(game_->buttonEnabled(Button::proceed));

    // The instructions close the panel and bring it back on the first tick after them.
    press(Button::instructions);
    ASSERT_TRUE(shows(Part::instructionsDialog));
    EXPECT_FALSE(shows(Part::levelPanel));
    EXPECT_EQ(state(), State::levelComplete);
    answer(Answer::instructionsClosed);
    EXPECT_FALSE(shows(Part::instructionsDialog));
    EXPECT_EQ(state(), State::levelComplete);
    // Closing the dialog does not show the panel at once but leaves it waiting, and the next tick
    // opens it. That is why the check for the panel comes after tick() and not before.
    EXPECT_TRUE(game_->panelWait());
    tick();
    EXPECT_TRUE(shows(Part::levelPanel));

    press(Button::proceed);
    EXPECT_EQ(state(), State::nextLevel);
    EXPECT_FALSE(shows(Part::levelPanel));
    // Proceed goes through nextLevel first; the new level's number is read once get ready has been
    // reached.
    ASSERT_TRUE(tickUntilState(State::getReady));
    EXPECT_EQ(game_->levels().level(), 2);
    EXPECT_EQ(view_.rows, 30);
    ASSERT_TRUE(tickUntilState(State::playing));
}

TEST_F(GameFlowTest, TheOptionsScoresButtonIsOffOnlyOverALevelsEnd)
{
    reachLevelComplete();
    // Pressed before the level panel has come up, so the dialog opens in the wait for it. After
    // the dialog closes the panel must still arrive.
    press(Button::options);
    ASSERT_EQ(state(), State::optionsDialog);
    EXPECT_FALSE(view_.optionsScores);
    answer(Answer::optionsClose);
    ASSERT_FALSE(shows(Part::optionsDialog));
    ASSERT_TRUE(tickUntil([&] { return shows(Part::levelPanel); }, Game::panelDelay + 1));
    press(Button::proceed);
    ASSERT_TRUE(tickUntilState(State::playing));

    // In the next level's play the table can open again, over the paused game.
    press(Button::options);
    ASSERT_EQ(state(), State::optionsDialog);
    EXPECT_TRUE(view_.optionsScores);
    // Swaps one dialog for the other. The game stays paused under the table, and closing the
    // table, not the options, sets it playing again.
    answer(Answer::optionsScores);
    EXPECT_FALSE(shows(Part::optionsDialog));
    EXPECT_TRUE(shows(Part::scoresDialog));
    EXPECT_EQ(state(), State::paused);
    answer(Answer::scoresClosed);
    EXPECT_FALSE(shows(Part::scoresDialog));
    EXPECT_EQ(state(), State::playing);
}

TEST_F(GameFlowTest, ALevelEndsWithTheFillTheDropAndThePanel)
{
    startGame();
    // Drops the sounds of the start, so the counts below belong to the level's end.
    view_.played.clear();
    test::leaveOneRowToPush(*game_);
    ASSERT_TRUE(tickUntilState(State::levelEndFill));
    EXPECT_TRUE(shows(Part::levelCompleteBanner));
    EXPECT_FALSE(game_->buttonEnabled(Button::pause));
    EXPECT_EQ(view_.playedCount(Sound::levelComplete), 1);
    ASSERT_TRUE(tickUntilState(State::levelEndDrop));
    // Rows 4 and up were empty when the last row came up: ten cells each, and a row bonus each.
    const int emptyRows = game_->board().rows() - 4;
    // With 14 rows, for example, rows 4 to 13 are empty: 10 rows, 100 sparkles on a board ten
    // cells wide, and 10 bonus sounds.
    EXPECT_EQ(view_.playedCount(Sound::sparkle), emptyRows * game_->board().columns());
    EXPECT_EQ(view_.playedCount(Sound::emptyRowBonus), emptyRows);
    // tickUntilState stops on the tick that enters the drop, so the countdown is still whole here.
    EXPECT_EQ(game_->countdown(), Game::transitionTicks);
    // Exact tick counts from here on, without tickUntil, so a drop or a panel delay that lasts too
    // long fails.
    tick(Game::transitionTicks);
    EXPECT_EQ(state(), State::levelComplete);
    tick(Game::panelDelay);
    EXPECT_FALSE(shows(Part::levelCompleteBanner));
    EXPECT_TRUE(shows(Part::levelPanel));
}

TEST_F(GameFlowTest, TheBonusClockStandsStillWhilePausedOrInADialog)
{
    // Has to come before the game starts, because the press on play carries the start level.
    startLevel_ = 4;
    reachLevelComplete();
    ASSERT_TRUE(game_->levels().bonusPending()) << "level 4 earns a bonus stage";
    ASSERT_TRUE(tickUntilState(State::bonusIntro));
    EXPECT_TRUE(shows(Part::bonusIntro));
    EXPECT_TRUE(shows(Part::bonusBanner));
    EXPECT_TRUE(game_->levels().inBonusStage());
    EXPECT_EQ(view_.looped.back(), Sound::bonusMusic);
    ASSERT_TRUE(tickUntilState(State::playing));
    EXPECT_FALSE(shows(Part::bonusIntro));

    // At thirty ticks a second, 35 ticks reach just past the first of the fifteen seconds, so the
    // display has gone to 14. The next change is due at 60, which leaves room for the single ticks
    // below.
    tick(35);     // a second of play
    EXPECT_EQ(view_.rows, 14);
    game_->togglePause();
    tick(600);    // twenty seconds of pause
    game_->togglePause();
    // One tick of play lets the display catch up. Had the clock counted the pause, it would have
    // passed the whole stage by now.
    tick();
    EXPECT_EQ(state(), State::playing);
    EXPECT_EQ(view_.rows, 14);

    press(Button::options);
    EXPECT_EQ(state(), State::optionsDialog);
    // The same wait under a dialog, which halts the clock as the pause does. In all, 37 ticks of
    // play have passed at the last check, still in the second that shows 14.
    tick(600);
    answer(Answer::optionsClose);
    EXPECT_EQ(state(), State::playing);
    tick();
    EXPECT_EQ(view_.rows, 14);

    // The rest of the stage runs its fifteen seconds, and the level panel follows.
    ASSERT_TRUE(tickUntilState(State::levelComplete, 15 * 31));
    // The wait above allows 15 * 31 = 465 ticks, a little more than the 450 of fifteen seconds, so
    // a clock that stayed halted would have failed there.
    EXPECT_TRUE(shows(Part::timeUpBanner));
    // The level number has already moved on from 4 when the stage ends, before the panel shows.
    EXPECT_EQ(game_->levels().level(), 5);
    // The next level's panel no longer names the stage.
    ASSERT_TRUE(tickUntil([&] { return shows(Part::levelPanel); }, Game::panelDelay + Game::bonusOverCountdown + 1));
    EXPECT_FALSE(shows(Part::bonusBanner));
}

TEST_F(GameFlowTest, TheQuitDialogOffersToEndTheGameOnlyDuringOne)
{
    press(Button::quit);
    EXPECT_EQ(state(), State::quitDialog);
    EXPECT_TRUE(shows(Part::quitDialog));
    EXPECT_TRUE(game_->buttonEnabled(Button::quitProgram));
    EXPECT_TRUE(game_->buttonEnabled(Button::quitBack));
    // Quitting from the title has no running game to end, so this one button stays off; it is on
    // when the dialog is opened from play below.
    EXPECT_FALSE(game_->buttonEnabled(Button::quitEnd));
    EXPECT_FALSE(shows(Part::titlePanel));

    press(Button::quitBack);
    EXPECT_EQ(state(), State::title);
    EXPECT_FALSE(shows(Part::quitDialog));
    // The dialog's buttons must go with it, or a press in that place would still count.
    EXPECT_FALSE(game_->buttonShows(Button::quitBack));
    EXPECT_TRUE(shows(Part::titlePanel));

    startGame();
    press(Button::quit);
    EXPECT_EQ(state(), State::quitDialog);
    // The dialog keeps the state it was opened from, which is what quitBack returns to and what
    // makes quitEnd available.
    EXPECT_EQ(game_->dialogState(), State::playing);
    EXPECT_TRUE(game_->buttonEnabled(Button::quitEnd));
    EXPECT_TRUE(shows(Part::pauseCover)) << "the game is paused behind the dialog";

    press(Button::quitEnd);
    EXPECT_EQ(state(), State::title);
    // Ending the game goes to the title state at once, with the score table opened over it and no
    // game over wait between.
    EXPECT_TRUE(shows(Part::scoresDialog));
    EXPECT_EQ(view_.entered.size(), 1u) << "the ended game is offered a place in the table";
    // The pause behind the dialog must be undone too; otherwise the cover and the resume button
    // would be left on the title.
    EXPECT_FALSE(shows(Part::pauseCover));
    EXPECT_FALSE(game_->buttonShows(Button::resume));
}

TEST_F(GameFlowTest, BackToTheGameFromTheQuitDialogResumesIt)
{
    startGame();
    press(Button::quit);
    press(Button::quitBack);
    EXPECT_EQ(state(), State::playing);
    EXPECT_TRUE(shows(Part::board));
    EXPECT_FALSE(shows(Part::quitDialog));

    // The resume button, pressed while the dialog is up, resumes too.
    press(Button::quit);
    // Closes the dialog and resumes in one step, with no press on quitBack.
    press(Button::resume);
    EXPECT_EQ(state(), State::playing);
    EXPECT_FALSE(shows(Part::quitDialog));

    // The program's end is the view's to make.
    press(Button::quit);
    press(Button::quitProgram);
    EXPECT_EQ(state(), State::quitDialog);
}

TEST_F(GameFlowTest, AGameOverShowsTheScoresAndThenAFreshBoardBehindTheTitle)
{
    startGame();
    fillToTheTop();
    // The board is full to the top row and no click is made, so the game's own next push has no
    // room and ends the game.
    ASSERT_TRUE(tickUntilState(State::gameOver));
    EXPECT_TRUE(shows(Part::gameOverBanner));
    EXPECT_EQ(view_.playedCount(Sound::danger), 1);
    EXPECT_FALSE(game_->buttonEnabled(Button::pause));

    // Exactly the wait: the title and the table must be there after its last tick.
    tick(Game::gameOverWait);
    EXPECT_EQ(state(), State::title);
    EXPECT_TRUE(shows(Part::scoresDialog));
    ASSERT_EQ(view_.entered.size(), 1u);
    // Level and score of the ended game are still kept at this point, so the entry can be compared
    // with them; the score is back to 0 after the next start.
    EXPECT_EQ(view_.entered[0], (std::pair { game_->levels().level(), game_->levels().score() }));
    EXPECT_FALSE(shows(Part::board));
    EXPECT_FALSE(shows(Part::gameOverBanner));
    // The state is already title, but the panel and the board stay hidden until the table is
    // closed.
    EXPECT_FALSE(shows(Part::titlePanel));

    answer(Answer::scoresClosed);
    EXPECT_FALSE(shows(Part::scoresDialog));
    EXPECT_TRUE(shows(Part::board));
    EXPECT_TRUE(shows(Part::titlePanel));
    EXPECT_TRUE(game_->buttonEnabled(Button::play));
    const Board& board = game_->board();
    int filled = 0;
    // Each block adds one, as true counts as 1. More than 0 is enough here, since the test asks
    // for a new board and not for a certain pattern.
    for (int r = 1; r < board.rows(); ++r)
        for (int c = 0; c < board.columns(); ++c)
            filled += CellValue::isBlock(board.cell(c, r));
    EXPECT_GT(filled, 0);

    // startGame asserts the title state first, so this also checks that the closed table leaves a
    // game that can be started again.
    startGame();
    EXPECT_EQ(game_->levels().score(), 0);
}

// The inputs that act on the board act only while playing; the link pauses.
TEST_F(GameFlowTest, BoardInputsActOnlyWhilePlaying)
{
    press(Button::play);
    game_->levelSkip('4');
    EXPECT_EQ(game_->levels().level(), 1) << "not during get ready";
    // Compared before and after, as the rise during get ready may already have changed the count.
    const int pushes = game_->board().pushCount();
    game_->pushIncoming();
    EXPECT_EQ(game_->board().pushCount(), pushes);
    ASSERT_TRUE(tickUntilState(State::playing));

    Board& board = game_->board();
    // Three of colour 2 in row 1, nothing of that colour around them.
    for (int c = 0; c < board.columns(); ++c) {
        // Row 0 is emptied and row 2 gets colour 0, so the three blocks of colour 2 in row 1 touch
        // no other of their colour. Rows above 2 may hold anything, as they do not border on row
        // 1.
        board.setCell(c, 0, CellValue::empty);
        board.setCell(c, 1, c < 3 ? 2 : 1);
        board.setCell(c, 2, 0);
    }
    const int before = game_->levels().score();
    game_->clickCell({ 1, 1 });
    // Three blocks removed give 3 points. The difference is taken because the score before the
    // click is not fixed by the test.
    EXPECT_EQ(game_->levels().score() - before, 3);
    EXPECT_GT(view_.playedCount(Sound::removal), 0);
    // One column left of the board, then one row past its end: the last valid row is rows() - 1.
    game_->clickCell({ -1, 1 });
    game_->clickCell({ 1, board.rows() });
    EXPECT_EQ(game_->levels().score() - before, 3) << "a cell off the board is no click";

    // The same key that did nothing during get ready now works, so the state makes the difference.
    game_->levelSkip('4');
    EXPECT_EQ(game_->levels().level(), 4);

    press(Button::link);
    EXPECT_EQ(view_.links, 1);
    EXPECT_EQ(state(), State::paused);
    // The board would take this click and the key while playing; the unchanged level shows that
    // the pause made by the link blocks the skip to 8.
    game_->clickCell({ 0, 1 });
    game_->levelSkip('8');
    EXPECT_EQ(game_->levels().level(), 4) << "nothing acts on the paused board";
}

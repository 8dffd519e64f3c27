// SPDX-License-Identifier: MIT
// The flow of a game through BrixfallCanvas, without threads or a window:
// the test ticks the canvas itself, presses where the sprites are, and sends
// keys, with a clock and a pointer of its own.

#include "ScreenData.h"
#include "TempSettings.h"

#include "build/BuildSettings.h"
#include "game/BrixfallCanvas.h"
#include "shell/AudioClip.h"
#include "shell/Event.h"
#include "shell/User.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace brix;
using brix::test::ScreenData;
using State = BrixfallCanvas::State;

namespace {

constexpr const char* descriptionFile = "flow.dat";

// The game with the world around it replaced: sounds are written down, the
// clock and the pointer are the test's, the browser is a list of addresses.
class TestCanvas final : public BrixfallCanvas {
public:
    void markStarted() { started_ = true; }
    uint32_t tickCount() const override { return now; }
    bool pointerInside() override { return pointerIn; }
    void openAddress(const std::string& address) override { opened.push_back(address); }
    void showCursor(bool hand) override { handCursor = hand; }
    void playSound(Sound sound) override
    {
        if (isSoundOn())
            played.push_back(sound);
    }
    void loopSound(Sound sound) override
    {
        if (isSoundOn())
            looped.push_back(sound);
    }
    void stopSound(Sound sound) override { stopped.push_back(sound); }

    int playedCount(Sound sound) const { return static_cast<int>(std::count(played.begin(), played.end(), sound)); }
    void forgetSounds()
    {
        played.clear();
        looped.clear();
        stopped.clear();
    }

    uint32_t now = 10000;
    bool pointerIn = true;
    bool handCursor = false;
    std::vector<std::string> opened;
    std::vector<Sound> played;
    std::vector<Sound> looped;
    std::vector<Sound> stopped;
};

class GameFlowTest : public ::testing::Test {
protected:
    void SetUp() override { build(ScreenData::Options {}); }

    void build(const ScreenData::Options& options)
    {
        data_ = std::make_unique<ScreenData>(options);
        canvas_ = lang::make<TestCanvas>();
        ASSERT_TRUE(test::buildGame(*canvas_, *data_, settings_.home(), settings_.user(), descriptionFile));
        canvas_->markStarted();
    }

    const Screen& screen() const { return canvas_->screen(); }
    State state() const { return canvas_->state(); }

    void tick(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            canvas_->tick();
            canvas_->now += BrixfallCanvas::gameTickPeriod;
        }
    }
    // Ticks until the condition holds; false when it never did.
    bool tickUntil(const std::function<bool()>& condition, int limit = 2000)
    {
        for (int i = 0; i < limit; ++i) {
            if (condition())
                return true;
            tick();
        }
        return condition();
    }
    bool tickUntilState(State wanted, int limit = 2000)
    {
        return tickUntil([&] { return state() == wanted; }, limit);
    }

    void pressOn(const Sprite* sprite)
    {
        ASSERT_TRUE(sprite);
        canvas_->onPress(sprite->getX() + 2, sprite->getY() + 2);
    }
    // A button of a dialog stands in the dialog's coordinates.
    void pressIn(const Sprite* dialog, const Sprite* child)
    {
        ASSERT_TRUE(dialog && child);
        canvas_->onPress(dialog->getX() + child->getX() + 2, dialog->getY() + child->getY() + 2);
    }
    bool key(int code)
    {
        auto event = lang::make<Event>(Event::KEY_PRESS, canvas_.get());
        event->key = code;
        return canvas_->keyDown(*event, code);
    }

    void startGame()
    {
        ASSERT_EQ(state(), State::title);
        pressOn(screen().playButton.get());
        ASSERT_EQ(state(), State::getReady);
        ASSERT_TRUE(tickUntilState(State::playing));
    }

    // Plays the level to its end: every row but the last counted at once,
    // the last one pushed by the board, whose upper rows have been cleared.
    void finishLevel()
    {
        test::leaveOneRowToPush(*canvas_);
        ASSERT_TRUE(tickUntilState(State::levelEndFill));
    }

    void reachLevelComplete()
    {
        startGame();
        finishLevel();
        ASSERT_TRUE(tickUntilState(State::levelComplete));
    }

    // Fills the playing rows in a pattern no click can remove from, so that
    // the next push overflows.
    void fillToTheTop()
    {
        Board& board = *canvas_->board();
        for (int r = 1; r < board.rows(); ++r)
            for (int c = 0; c < board.columns(); ++c)
                board.setCell(c, r, (c + r) % 2);
    }

    test::TempSettings settings_;
    std::unique_ptr<ScreenData> data_;
    lang::Ref<TestCanvas> canvas_;
};

} // namespace

TEST_F(GameFlowTest, TheScreenStartsOnTheTitleWithAFullBoard)
{
    EXPECT_EQ(state(), State::title);
    EXPECT_TRUE(screen().titlePanel->isVisible());
    EXPECT_EQ(screen().playButton->getState(), 1);
    EXPECT_TRUE(screen().startButton->isVisible());
    EXPECT_FALSE(screen().pauseButton->isVisible());
    EXPECT_FALSE(screen().resumeButton->isVisible());
    EXPECT_FALSE(screen().quitEndButton->isVisible()) << "the quit dialog's buttons go with it";
    const Board& board = *canvas_->board();
    for (int r = 1; r < board.rows(); ++r)
        for (int c = 0; c < board.columns(); ++c)
            EXPECT_TRUE(CellValue::isBlock(board.cell(c, r))) << c << "," << r;
    EXPECT_EQ(canvas_->levels().colourCount(), data_->options.titleColours);
}

TEST_F(GameFlowTest, PlayLeadsThroughGetReadyIntoPlaying)
{
    pressOn(screen().playButton.get());
    EXPECT_EQ(state(), State::getReady);
    EXPECT_FALSE(screen().titlePanel->isVisible());
    EXPECT_EQ(canvas_->levels().level(), 1);
    EXPECT_EQ(canvas_->looped.back(), Sound::firstLevelMusic);
    // The blocks rise for 4 ticks per filled row; a beep every 4 ticks.
    const int beepsBefore = canvas_->playedCount(Sound::push);
    const int countdown = canvas_->game()->countdown();
    EXPECT_EQ(countdown, 4 * canvas_->levels().fillHeight());
    ASSERT_TRUE(tickUntilState(State::playing));
    EXPECT_EQ(canvas_->playedCount(Sound::push) - beepsBefore, countdown / 4 - 1);
    EXPECT_TRUE(screen().pauseButton->isVisible());
    EXPECT_EQ(screen().pauseButton->getState(), 1);
    EXPECT_FALSE(screen().startButton->isVisible());
}

TEST_F(GameFlowTest, PPausesAndAnyKeyButEscapeResumes)
{
    startGame();
    canvas_->forgetSounds();
    EXPECT_TRUE(key('P'));
    EXPECT_EQ(state(), State::paused);
    EXPECT_EQ(canvas_->game()->pausedState(), State::playing);
    EXPECT_FALSE(screen().board.container->isVisible());
    EXPECT_TRUE(screen().pauseCover->isVisible());
    EXPECT_TRUE(screen().pausedLabel->isVisible());
    EXPECT_EQ(canvas_->playedCount(Sound::musicStopJingle), 1);
    EXPECT_EQ(canvas_->stopped, std::vector<Sound> { Sound::firstLevelMusic });
    EXPECT_TRUE(screen().resumeButton->isVisible());
    EXPECT_EQ(screen().resumeButton->getState(), 1);
    EXPECT_FALSE(screen().pauseButton->isVisible());

    EXPECT_FALSE(key(BrixfallCanvas::keyEscape)) << "Escape is the frame's";
    EXPECT_EQ(state(), State::paused);

    EXPECT_TRUE(key('x'));
    EXPECT_EQ(state(), State::playing);
    EXPECT_TRUE(screen().board.container->isVisible());
    EXPECT_FALSE(screen().pauseCover->isVisible());
    EXPECT_FALSE(screen().pausedLabel->isVisible());
    EXPECT_EQ(canvas_->looped.back(), Sound::firstLevelMusic);
    EXPECT_TRUE(screen().pauseButton->isVisible());
    EXPECT_FALSE(screen().resumeButton->isVisible());

    // The pause and resume buttons do the same.
    pressOn(screen().pauseButton.get());
    EXPECT_EQ(state(), State::paused);
    pressOn(screen().resumeButton.get());
    EXPECT_EQ(state(), State::playing);
    EXPECT_TRUE(key(BrixfallCanvas::keyF2));
    EXPECT_EQ(state(), State::paused);
}

// The quit dialog's glass shows no "Paused" behind it, whether it was
// opened from play or from the pause.
TEST_F(GameFlowTest, ThePausedLabelHidesUnderTheQuitDialog)
{
    startGame();
    const Sprite& label = *screen().pausedLabel;
    pressOn(screen().quitButton.get());
    ASSERT_EQ(state(), State::quitDialog);
    EXPECT_FALSE(label.isVisible()) << "opened from play";
    pressOn(screen().quitBackButton.get());
    EXPECT_EQ(state(), State::playing);
    EXPECT_FALSE(label.isVisible());
    key('p');
    ASSERT_TRUE(label.isVisible());
    pressOn(screen().quitButton.get());
    EXPECT_FALSE(label.isVisible()) << "opened while paused";
    pressOn(screen().quitBackButton.get());
    EXPECT_EQ(state(), State::paused);
    EXPECT_TRUE(label.isVisible()) << "back to the pause";
}

TEST_F(GameFlowTest, MinimisingPausesOnlyWhatCanBePaused)
{
    canvas_->suspend();
    EXPECT_EQ(state(), State::title);
    EXPECT_FALSE(screen().pausedLabel->isVisible());

    startGame();
    canvas_->suspend();
    EXPECT_EQ(state(), State::paused);
    canvas_->suspend();
    EXPECT_EQ(state(), State::paused) << "a second minimise leaves it paused";
}

TEST_F(GameFlowTest, TheLevelCompleteStateCannotBePausedAndResumesIntoItsPanel)
{
    reachLevelComplete();
    EXPECT_FALSE(screen().levelPanel->isVisible());
    key('P');
    canvas_->suspend();
    EXPECT_EQ(state(), State::levelComplete);
    EXPECT_FALSE(screen().pausedLabel->isVisible());

    ASSERT_TRUE(tickUntil([&] { return screen().levelPanel->isVisible(); }, Game::panelDelay + 1));
    EXPECT_EQ(screen().levelNumber->getValue(), 2);
    EXPECT_TRUE(screen().levelMessages[1]->isVisible()) << "the first level panel shows the second message";
    EXPECT_EQ(screen().continueButton->getState(), 1);

    // The instructions close the panel and bring it back on the first tick after them.
    pressOn(screen().instructionsButton.get());
    ASSERT_TRUE(screen().instructionsDialog->isVisible());
    EXPECT_FALSE(screen().levelPanel->isVisible());
    EXPECT_EQ(state(), State::levelComplete);
    pressIn(screen().instructionsDialog.get(), screen().instructionsDialog->getCloseButton());
    EXPECT_FALSE(screen().instructionsDialog->isVisible());
    EXPECT_EQ(state(), State::levelComplete);
    EXPECT_TRUE(canvas_->game()->panelWait());
    tick();
    EXPECT_TRUE(screen().levelPanel->isVisible());

    pressOn(screen().continueButton.get());
    EXPECT_EQ(state(), State::nextLevel);
    EXPECT_FALSE(screen().levelPanel->isVisible());
    ASSERT_TRUE(tickUntilState(State::getReady));
    EXPECT_EQ(screen().levelDisplay->getValue(), 2);
    EXPECT_EQ(screen().rowsDisplay->getValue(), 30);
    ASSERT_TRUE(tickUntilState(State::playing));
}

TEST_F(GameFlowTest, TheOptionsScoresButtonIsOffOnlyOverALevelsEnd)
{
    reachLevelComplete();
    OptionsSprite& options = *screen().optionsDialog;
    pressOn(screen().optionsButton.get());
    ASSERT_EQ(state(), State::optionsDialog);
    EXPECT_EQ(options.getScoresButton()->getState(), 0);
    pressIn(&options, options.getCloseButton());
    ASSERT_FALSE(options.isVisible());
    ASSERT_TRUE(tickUntil([&] { return screen().levelPanel->isVisible(); }, Game::panelDelay + 1));
    pressOn(screen().continueButton.get());
    ASSERT_TRUE(tickUntilState(State::playing));

    // In the next level's play the table can open again.
    pressOn(screen().optionsButton.get());
    ASSERT_EQ(state(), State::optionsDialog);
    EXPECT_EQ(options.getScoresButton()->getState(), 1);
    pressIn(&options, options.getScoresButton());
    EXPECT_TRUE(screen().scoresDialog->isVisible());
}

TEST_F(GameFlowTest, ALevelEndsWithTheFillTheDropAndThePanel)
{
    startGame();
    canvas_->forgetSounds();
    finishLevel();
    EXPECT_TRUE(screen().levelCompleteBanner->isVisible());
    EXPECT_EQ(screen().pauseButton->getState(), 0);
    EXPECT_EQ(canvas_->playedCount(Sound::levelComplete), 1);
    ASSERT_TRUE(tickUntilState(State::levelEndDrop));
    // Rows 4 and up were empty when the last row came up: ten cells each, and a row bonus each.
    const int emptyRows = canvas_->board()->rows() - 4;
    EXPECT_EQ(canvas_->playedCount(Sound::sparkle), emptyRows * canvas_->board()->columns());
    EXPECT_EQ(canvas_->playedCount(Sound::emptyRowBonus), emptyRows);
    EXPECT_EQ(canvas_->game()->countdown(), Game::transitionTicks);
    tick(Game::transitionTicks);
    EXPECT_EQ(state(), State::levelComplete);
    tick(Game::panelDelay);
    EXPECT_FALSE(screen().levelCompleteBanner->isVisible());
    EXPECT_TRUE(screen().levelPanel->isVisible());
}

TEST_F(GameFlowTest, TheBonusClockStandsStillWhilePausedOrInADialog)
{
    settings_.user()->setInt("STARTLEVEL", 4);
    reachLevelComplete();
    ASSERT_TRUE(canvas_->levels().bonusPending()) << "level 4 earns a bonus stage";
    ASSERT_TRUE(tickUntilState(State::bonusIntro));
    EXPECT_TRUE(screen().bonusIntro->isVisible());
    EXPECT_TRUE(screen().bonusBanner->isVisible());
    EXPECT_TRUE(canvas_->levels().inBonusStage());
    EXPECT_EQ(canvas_->looped.back(), Sound::bonusMusic);
    ASSERT_TRUE(tickUntilState(State::playing));
    EXPECT_FALSE(screen().bonusIntro->isVisible());

    tick(35);     // a second of play
    EXPECT_EQ(screen().rowsDisplay->getValue(), 14);
    key('p');
    tick(600);    // twenty seconds of pause
    key('p');
    tick();
    EXPECT_EQ(state(), State::playing);
    EXPECT_EQ(screen().rowsDisplay->getValue(), 14);

    pressOn(screen().optionsButton.get());
    EXPECT_EQ(state(), State::optionsDialog);
    tick(600);
    pressIn(screen().optionsDialog.get(), screen().optionsDialog->getCloseButton());
    EXPECT_EQ(state(), State::playing);
    tick();
    EXPECT_EQ(screen().rowsDisplay->getValue(), 14);

    EXPECT_TRUE(screen().secondsLabel->isVisible()) << "the rows box counts seconds";

    // The rest of the stage runs its fifteen seconds, and the level panel follows.
    ASSERT_TRUE(tickUntilState(State::levelComplete, 15 * 31));
    EXPECT_TRUE(screen().timeUpBanner->isVisible());
    EXPECT_EQ(canvas_->levels().level(), 5);
    // The next level's panel no longer names the stage, and its rows are rows.
    ASSERT_TRUE(tickUntil([&] { return screen().levelPanel->isVisible(); }, Game::panelDelay + Game::bonusOverCountdown + 1));
    EXPECT_FALSE(screen().bonusBanner->isVisible());
    pressOn(screen().continueButton.get());
    ASSERT_TRUE(tickUntilState(State::playing));
    EXPECT_FALSE(screen().secondsLabel->isVisible());
}

TEST_F(GameFlowTest, TheQuitDialogOffersToEndTheGameOnlyDuringOne)
{
    pressOn(screen().quitButton.get());
    EXPECT_EQ(state(), State::quitDialog);
    EXPECT_TRUE(screen().quitBackdrop->isVisible());
    EXPECT_EQ(screen().quitProgramButton->getState(), 1);
    EXPECT_EQ(screen().quitBackButton->getState(), 1);
    EXPECT_EQ(screen().quitEndButton->getState(), 0);
    EXPECT_FALSE(screen().titlePanel->isVisible());

    pressOn(screen().quitBackButton.get());
    EXPECT_EQ(state(), State::title);
    EXPECT_FALSE(screen().quitBackdrop->isVisible());
    EXPECT_FALSE(screen().quitBackButton->isVisible());
    EXPECT_TRUE(screen().titlePanel->isVisible());

    startGame();
    pressOn(screen().quitButton.get());
    EXPECT_EQ(state(), State::quitDialog);
    EXPECT_EQ(canvas_->game()->dialogState(), State::playing);
    EXPECT_EQ(screen().quitEndButton->getState(), 1);
    EXPECT_TRUE(screen().pauseCover->isVisible()) << "the game is paused behind the dialog";

    pressOn(screen().quitEndButton.get());
    EXPECT_EQ(state(), State::title);
    EXPECT_TRUE(screen().scoresDialog->isVisible());
    EXPECT_FALSE(screen().pauseCover->isVisible());
    EXPECT_FALSE(screen().resumeButton->isVisible());
}

TEST_F(GameFlowTest, BackToTheGameFromTheQuitDialogResumesIt)
{
    startGame();
    pressOn(screen().quitButton.get());
    pressOn(screen().quitBackButton.get());
    EXPECT_EQ(state(), State::playing);
    EXPECT_TRUE(screen().board.container->isVisible());
    EXPECT_FALSE(screen().quitBackdrop->isVisible());

    // The resume button, pressed while the dialog is up, resumes too.
    pressOn(screen().quitButton.get());
    pressOn(screen().resumeButton.get());
    EXPECT_EQ(state(), State::playing);
    EXPECT_FALSE(screen().quitBackdrop->isVisible());
}

TEST_F(GameFlowTest, AGameOverShowsTheScoresAndThenAFreshBoardBehindTheTitle)
{
    startGame();
    fillToTheTop();
    ASSERT_TRUE(tickUntilState(State::gameOver));
    EXPECT_TRUE(screen().gameOverBanner->isVisible());
    EXPECT_EQ(canvas_->playedCount(Sound::danger), 1);
    EXPECT_EQ(screen().pauseButton->getState(), 0);

    tick(Game::gameOverWait);
    EXPECT_EQ(state(), State::title);
    HighScoreSprite& scores = *screen().scoresDialog;
    EXPECT_TRUE(scores.isVisible());
    EXPECT_FALSE(screen().board.container->isVisible());
    EXPECT_FALSE(screen().gameOverBanner->isVisible());
    EXPECT_FALSE(screen().titlePanel->isVisible());

    // The table's close button: the dialog puts it at (185, 353) of itself.
    canvas_->onPress(scores.getX() + 190, scores.getY() + 358);
    EXPECT_FALSE(scores.isVisible());
    EXPECT_TRUE(screen().board.container->isVisible());
    EXPECT_TRUE(screen().titlePanel->isVisible());
    EXPECT_EQ(screen().playButton->getState(), 1);
    const Board& board = *canvas_->board();
    int filled = 0;
    for (int r = 1; r < board.rows(); ++r)
        for (int c = 0; c < board.columns(); ++c)
            filled += CellValue::isBlock(board.cell(c, r));
    EXPECT_GT(filled, 0);

    startGame();
    EXPECT_EQ(canvas_->levels().score(), 0);
}

TEST_F(GameFlowTest, F3SwitchesSoundInEveryStateAndSDoesNothing)
{
    const SoundSign& sign = screen().soundSign;
    const auto toggles = [&](const char* where) {
        SCOPED_TRACE(where);
        const bool before = canvas_->isSoundOn();
        EXPECT_TRUE(key(BrixfallCanvas::keyF3));
        EXPECT_NE(canvas_->isSoundOn(), before);
        // Each switch shows which way it went; the speaker stays while it is off.
        EXPECT_EQ(sign.mark()->isVisible(), !canvas_->isSoundOn());
        EXPECT_TRUE(sign.cue()->isVisible());
        EXPECT_EQ(sign.cue()->getText(), canvas_->isSoundOn() ? "Sound on" : "Sound off");
        EXPECT_TRUE(key(BrixfallCanvas::keyF3));
        EXPECT_EQ(canvas_->isSoundOn(), before);
        EXPECT_EQ(sign.mark()->isVisible(), !before);
    };
    toggles("title");
    pressOn(screen().optionsButton.get());
    toggles("options");
    pressIn(screen().optionsDialog.get(), screen().optionsDialog->getCloseButton());
    pressOn(screen().playButton.get());
    toggles("get ready");
    ASSERT_TRUE(tickUntilState(State::playing));
    toggles("playing");
    key('p');
    toggles("paused");
    EXPECT_EQ(state(), State::paused) << "F3 does not resume";
    pressOn(screen().quitButton.get());
    toggles("quit dialog");

    EXPECT_FALSE(key('S'));
    EXPECT_FALSE(key('s'));
    EXPECT_TRUE(canvas_->isSoundOn());
    tick(SoundSign::cueTicks);
    EXPECT_FALSE(sign.cue()->isVisible()) << "the word goes after a moment";
    EXPECT_FALSE(sign.mark()->isVisible());

    // Sound switched on again during play brings the music back.
    pressOn(screen().quitBackButton.get());
    ASSERT_EQ(state(), State::paused) << "back to where the dialog was opened";
    key('x');
    ASSERT_EQ(state(), State::playing);
    key(BrixfallCanvas::keyF3);
    canvas_->forgetSounds();
    key(BrixfallCanvas::keyF3);
    ASSERT_FALSE(canvas_->looped.empty());
    EXPECT_EQ(canvas_->looped.back(), canvas_->levels().levelMusic());
}

TEST_F(GameFlowTest, TheLinkPausesTheGameAndOpensTheAddress)
{
    settings_.user()->setString("VISITURL", "https://example.org/brixfall");
    startGame();
    ASSERT_TRUE(screen().linkEnabled);
    pressOn(screen().linkButton.get());
    EXPECT_EQ(state(), State::paused);
    EXPECT_EQ(canvas_->opened, std::vector<std::string> { "https://example.org/brixfall" });
}

// Without a VISITURL the link opens the manual: where the build put it, where
// an installation put it, or (moved to another prefix) where it stands from
// the data folder.
TEST_F(GameFlowTest, WithoutAnAddressTheLinkFindsTheManual)
{
    const std::string installed = std::string(build::visitUrl).substr(std::string("file://").size());
    if (std::filesystem::exists(installed))
        GTEST_SKIP() << "an installed manual at " << installed << " would be found first";
    namespace fs = std::filesystem;
    const fs::path prefix = settings_.home() / "prefix";
    const fs::path data = prefix / "share" / "brixfall";
    const fs::path moved = (data / build::manualFromData).lexically_normal();
    fs::create_directories(data);
    EXPECT_EQ(BrixfallCanvas::manualAddress(data.string()), build::visitUrl) << "no manual anywhere";

    fs::create_directories(moved.parent_path());
    std::ofstream(moved) << "manual";
    EXPECT_EQ(BrixfallCanvas::manualAddress(data.string()), "file://" + moved.string());

    std::ofstream(data / build::manualName) << "manual";
    EXPECT_EQ(BrixfallCanvas::manualAddress(data.string()), "file://" + (data / build::manualName).string())
        << "the one beside the data file comes first";

    // The game looks from its own folder.
    std::ofstream(settings_.home() / build::manualName) << "manual";
    startGame();
    pressOn(screen().linkButton.get());
    EXPECT_EQ(canvas_->opened, std::vector<std::string> { "file://" + (settings_.home() / build::manualName).string() });
}

TEST_F(GameFlowTest, LevelSkipKeysWorkOnlyWhilePlaying)
{
    pressOn(screen().playButton.get());
    EXPECT_FALSE(key('4')) << "not during get ready";
    ASSERT_TRUE(tickUntilState(State::playing));
    EXPECT_TRUE(key('4'));
    EXPECT_EQ(canvas_->levels().level(), 4);
    EXPECT_TRUE(key('4')) << "handled even when already past";
    EXPECT_EQ(canvas_->levels().level(), 4);
    EXPECT_EQ(screen().levelDisplay->getValue(), 4);
}

TEST_F(GameFlowTest, ClicksOnTheBoardRemoveGroupsWhilePlaying)
{
    startGame();
    Board& board = *canvas_->board();
    const BoardGeometry& g = board.geometry();
    // Three of colour 2 in row 1, nothing of that colour around them.
    for (int c = 0; c < board.columns(); ++c) {
        board.setCell(c, 0, CellValue::empty);
        board.setCell(c, 1, c < 3 ? 2 : 1);
        board.setCell(c, 2, 0);
    }
    const int before = canvas_->levels().score();
    canvas_->onPress(g.boardLeft + 5, g.rowZeroTop - g.cellSize + 5);
    EXPECT_EQ(canvas_->levels().score() - before, 3);
    EXPECT_GT(canvas_->playedCount(Sound::removal), 0);
}

TEST_F(GameFlowTest, HoveringAButtonLightsItsGlowAndTheHandCursor)
{
    ButtonSprite& options = *screen().optionsButton;
    canvas_->onPointer(options.getX() + 2, options.getY() + 2);
    EXPECT_EQ(canvas_->hoveredButton(), &options);
    EXPECT_EQ(options.getState(), 2);
    EXPECT_TRUE(canvas_->handCursor);
    EXPECT_EQ(screen().glows[1]->getFrameStep(), 1);
    EXPECT_EQ(canvas_->looped.back(), Sound::buttonHover);

    canvas_->onPointer(0, 470);
    EXPECT_EQ(canvas_->hoveredButton(), nullptr);
    EXPECT_EQ(options.getState(), 1);
    EXPECT_FALSE(canvas_->handCursor);
    EXPECT_EQ(screen().glows[1]->getFrameStep(), 0);
    EXPECT_EQ(canvas_->stopped.back(), Sound::buttonHover);

    // A pointer that leaves the canvas puts the button back on the next tick.
    canvas_->onPointer(options.getX() + 2, options.getY() + 2);
    canvas_->pointerIn = false;
    tick();
    EXPECT_EQ(canvas_->hoveredButton(), nullptr);
    EXPECT_EQ(options.getState(), 1);
}

TEST_F(GameFlowTest, TheOptionsScoresButtonOpensTheTableOverAPausedGame)
{
    startGame();
    pressOn(screen().optionsButton.get());
    ASSERT_EQ(state(), State::optionsDialog);
    pressIn(screen().optionsDialog.get(), screen().optionsDialog->getScoresButton());
    EXPECT_FALSE(screen().optionsDialog->isVisible());
    EXPECT_TRUE(screen().scoresDialog->isVisible());
    EXPECT_EQ(state(), State::paused);
    const HighScoreSprite& scores = *screen().scoresDialog;
    canvas_->onPress(scores.getX() + 190, scores.getY() + 358);
    EXPECT_FALSE(scores.isVisible());
    EXPECT_EQ(state(), State::playing);
}

// SPDX-License-Identifier: MIT
// Recorded games: the file's reader on damaged files, and whole games played
// by a small bot into the real game data, each replayed into a fresh game
// that must come to the same end.

#include "RealData.h"
#include "support/game_bot.h"
#include "support/last_game.h"

#include "app/ReplayCheck.h"
#include "app/ReplayStore.h"
#include "game/BrixfallCanvas.h"
#include "game/Replay.h"
#include "resources/ResourceFile.h"
#include "shell/Event.h"
#include "shell/User.h"
#include "sprites/HighScoreSprite.h"
#include "sprites/OptionsSprite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

using namespace brix;
using State = BrixfallCanvas::State;
using test::BotCanvas;
using test::LastGame;

namespace {

using test::dataDirectory;

const char* const header = "brixfall-replay 1 game=1.10 seed=7 level=1 board=17x12\n";

// The header above the given lines, built by appending (a sum of strings
// trips a false bound warning of GCC 12).
std::string afterHeader(std::string_view lines)
{
    std::string text(header);
    text.append(lines);
    return text;
}

// One broken text with the exact message it must give; "what" only names the case when a check
// fails.
struct Damaged {
    const char* what;
    std::string text;
    const char* message;
};

TEST(ReplayReaderTest, DamagedFilesAreRefusedWithTheLineAndTheReason)
{
    const std::vector<Damaged> cases = {
        { "empty", "", "empty file" },
        { "not a replay", "hello\n", "line 1: not a Brixfall replay" },
        { "wrong version", "brixfall-replay 3 game=1.10 rules=1 seed=7 level=1 board=17x12\n5 end 0 1 0 00000000\n",
            "line 1: format version 3 is not 1 to 2" },
        { "no rules version in format 2", "brixfall-replay 2 game=1.10 seed=7 level=1 board=17x12\n",
            "line 1: the header needs game, rules, seed, level and board" },
        { "bad rules version", "brixfall-replay 2 game=1.10 rules=0 seed=7 level=1 board=17x12\n",
            "line 1: bad rules version" },
        { "header cut short", "brixfall-replay 1 game=1.10 seed=7\n", "line 1: the header needs game, seed, level and board" },
        { "seed too big", "brixfall-replay 1 game=1.10 seed=4294967296 level=1 board=17x12\n", "line 1: bad seed" },
        { "board too big", "brixfall-replay 1 game=1.10 seed=1 level=1 board=17x999\n", "line 1: bad board size" },
        { "truncated line", afterHeader("12 click 3\n40 end 0 1 0 00000000\n"), "line 2: click takes 2 values" },
        { "cut in the end line", afterHeader("12 click 3 4\n40 end 0 1 0 0000"), "line 3: bad checksum" },
        { "a blank line before the end", afterHeader("12 push\n\n40 end 0 1 0 00000000\n"), "line 3: cut short" },
        { "no end line", afterHeader("12 push\n"), "line 3: no end line" },
        { "huge tick", afterHeader("99999999999999999999 push\n"), "line 2: tick out of range (0 to 3000000)" },
        { "negative tick", afterHeader("-1 push\n"), "line 2: tick out of range (0 to 3000000)" },
        { "ticks out of order", afterHeader("12 push\n11 push\n"), "line 3: tick before the previous line's" },
        { "unknown kind", afterHeader("12 jump 3 4\n"), "line 2: unknown input \"jump\"" },
        { "cell off the board", afterHeader("12 click 12 4\n"), "line 2: cell outside the board" },
        { "bad skip key", afterHeader("12 skip 5\n"), "line 2: skip takes 0, 4 or 8" },
        { "bad checksum", afterHeader("40 end 0 1 0 xyz\n"), "line 2: bad checksum" },
        { "text after the end", afterHeader("40 end 0 1 0 00000000\n41 push\n"), "line 3: text after the end line" },
    };
    for (const Damaged& c : cases) {
        const ReplayReadResult read = parseReplay(c.text);
        // A refused text must leave the replay unset, not half filled, so testing the optional is
        // enough to know whether the reading worked.
        EXPECT_FALSE(read.replay) << c.what;
        EXPECT_EQ(read.error, c.message) << c.what;
    }
}

// Goes through the writer and back through the reader with values at the edges of their ranges,
// where a narrower type or an off-by-one limit would show.
TEST(ReplayReaderTest, AWrittenReplayReadsBackTheSame)
{
    Replay replay;
    replay.gameVersion = "1.10";
    // The largest 32-bit seed, one below the 4294967296 that the reader refuses.
    replay.seed = 4294967295u;
    replay.startLevel = 8;
    replay.rows = 17;
    replay.columns = 12;
    // Cell (11, 16) is the last column and the last row of a 17x12 board. The first two inputs
    // share tick 0: equal ticks are in order, and only a tick lower than the previous line's is
    // refused.
    replay.inputs = {
        { .tick = 0, .kind = ReplayInput::Kind::click, .column = 11, .row = 16 },
        { .tick = 0, .kind = ReplayInput::Kind::push },
        { .tick = 9, .kind = ReplayInput::Kind::skip, .key = '8' },
        { .tick = 30, .kind = ReplayInput::Kind::pause },
        { .tick = 31, .kind = ReplayInput::Kind::resume },
        { .tick = 90, .kind = ReplayInput::Kind::proceed },
    };
    // Tick 3000000 is the highest the reader's range message allows, and 2147483647 is the largest
    // 32-bit signed score. The checksum starts with a zero digit, so it survives only if the
    // writer pads it to eight digits.
    replay.end = { .tick = 3000000, .score = 2147483647, .level = 12, .rows = 400, .checksum = 0x0badf00d };
    const std::string text = formatReplay(replay);
    const ReplayReadResult read = parseReplay(text);
    ASSERT_TRUE(read.replay) << read.error << "\n"
                             << text;
    EXPECT_EQ(*read.replay, replay);
}

// Texts changed by an editor or a transfer must read as the same replay, and writing them again
// must give one form byte for byte: single spaces, bare line feeds and one line end at the close.
TEST(ReplayReaderTest, SharedFilesReadAsTheirCanonicalForm)
{
    const std::string canonical = "brixfall-replay 2 game=1.10 rules=1 seed=7 level=1 board=17x12\n"
                                  "12 click 3 4\n30 skip 4\n40 end 10 1 2 0badf00d\n";
    // Each text differs from the canonical one in white space, line ends or a leading mark, never
    // in a value. Dropping the last character takes away only the line end and leaves the checksum
    // whole, which is why that text reads while one cut inside the checksum does not. Blank lines
    // are accepted here because they follow the end line; before it they mean a file cut short.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        { "CRLF line ends", "brixfall-replay 2 game=1.10 rules=1 seed=7 level=1 board=17x12\r\n"
                            "12 click 3 4\r\n30 skip 4\r\n40 end 10 1 2 0badf00d\r\n" },
        { "a byte-order mark", "\xEF\xBB\xBF" + canonical },
        { "trailing spaces and tabs", "brixfall-replay 2 game=1.10 rules=1 seed=7 level=1 board=17x12 \t\n"
                                      "12 click 3 4\t\n30 skip 4  \n40 end 10 1 2 0badf00d \n" },
        { "tabs between words", "brixfall-replay\t2 game=1.10\trules=1 seed=7 level=1 board=17x12\n"
                                "12\tclick\t3 4\n30 skip\t4\n40 end 10 1 2 0badf00d\n" },
        { "no last line end", canonical.substr(0, canonical.size() - 1) },
        { "no last line end after CRLF", "brixfall-replay 2 game=1.10 rules=1 seed=7 level=1 board=17x12\r\n"
                                         "12 click 3 4\r\n30 skip 4\r\n40 end 10 1 2 0badf00d" },
        { "blank lines at the end", canonical + "\n \r\n\n" },
    };
    // The canonical text has to read and come back unchanged first, since the loop below measures
    // the other texts against both the replay and the text.
    const ReplayReadResult plain = parseReplay(canonical);
    ASSERT_TRUE(plain.replay) << plain.error;
    EXPECT_EQ(formatReplay(*plain.replay), canonical);
    for (const auto& c : cases) {
        const ReplayReadResult read = parseReplay(c.text);
        ASSERT_TRUE(read.replay) << c.what << ": " << read.error;
        EXPECT_EQ(*read.replay, *plain.replay) << c.what;
        EXPECT_EQ(formatReplay(*read.replay), canonical) << c.what << ": written back in the one form";
    }
}

// Three numbers are kept apart here: the file format, the program's version and the rules version.
// Only the last decides whether a recorded game can be played again. A replay with other rules
// still reads without an error, and rulesProblem() is what names the difference.
TEST(ReplayReaderTest, TheRulesVersionIsReadAndAnotherOneIsNamed)
{
    const struct {
        const char* header;
        int rules;
        std::string problem;
    } cases[] = {
        { "brixfall-replay 1 game=1.10 seed=7 level=1 board=17x12", 1, "" }, // before rules versions: rules 1
        { "brixfall-replay 2 game=9.99 rules=1 seed=7 level=1 board=17x12", 1, "" }, // the program's version is not the rules'
        { "brixfall-replay 2 game=1.10 rules=2 seed=7 level=1 board=17x12", 2,
            "recorded with rules version 2; this game plays version 1" },
    };
    for (const auto& c : cases) {
        // The header needs an end line after it, or the reader would refuse the text before the
        // rules version could be looked at.
        const ReplayReadResult read = parseReplay(std::string(c.header) + "\n40 end 0 1 0 00000000\n");
        ASSERT_TRUE(read.replay) << c.header << ": " << read.error;
        EXPECT_EQ(read.replay->rulesVersion, c.rules) << c.header;
        // An empty string from rulesProblem() means that this game can play the replay.
        EXPECT_EQ(rulesProblem(*read.replay), c.problem) << c.header;
    }
}

// Shared ground for the tests that need the real game data: a full canvas to play and record on, a
// game of rules alone to check the recording, and the bot's plans.
class ReplayGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp() keeps the test's body from running, so the bodies may take the data
        // for granted. Without the file the tests count as skipped, not failed.
        if (!data_.open())
            GTEST_SKIP() << "no data file at " << data_.path();
    }
    test::RealDataFile data_;

    // A failed load is recorded with EXPECT because ASSERT can only be used in functions that
    // return nothing; the canvas is returned either way. The tests make the settings before the
    // canvas and read the scores back from them afterwards.
    static lang::Ref<BotCanvas> loadGame(User& user)
    {
        auto canvas = lang::make<BotCanvas>();
        std::string error;
        EXPECT_TRUE(test::loadCanvas(*canvas, dataDirectory, &user, error)) << error;
        canvas->markStarted();
        return canvas;
    }

    // What --verify plays a replay into: the rules alone, with no screen.
    static std::unique_ptr<Game> loadRules(GameView& view)
    {
        std::string error;
        std::unique_ptr<Game> game = loadHeadlessGame(view, error);
        EXPECT_TRUE(game) << error;
        return game;
    }

    // The plan of game n: each plays a little differently.
    static void playGame(BotCanvas& canvas, int game)
    {
        // Worked for two games: game 0 gets clickEvery 6, pauseAt 150, skipAt 300, pushEvery 31
        // and stopAt 700 + 1500 = 2200, with no quit dialog. Game 5 gets clickEvery 6, pauseAt
        // 215, pushEvery 97, stopAt 1000 and quitDialogAt 400 + 85 = 485, with no skip.
        test::BotPlan plan;
        plan.clickEvery = 6 + game % 5;
        plan.stopAt = 700 + 60 * game;
        plan.pauseAt = 150 + 13 * game;
        plan.skipAt = game % 3 == 0 ? 300 : -1;
        // The games that skip to level 4 push fast, through its 30 rows into its bonus stage.
        plan.pushEvery = game % 3 == 0 ? 31 : 97;
        // Thirty rows at a push every 31 ticks take about 930 ticks. Game 0 would have only 400
        // left between its skip at 300 and a stop at 700, too few to reach the bonus stage.
        if (game % 3 == 0)
            plan.stopAt += 1500;
        plan.quitDialogAt = game % 4 == 1 ? 400 + 17 * game : -1;
        // A failed ASSERT leaves only this helper, not the test that called it. The callers
        // therefore check what the game must have left behind, a kept replay or an open name
        // entry, before going on.
        ASSERT_TRUE(test::playOneGame(canvas, plan));
    }
    static void key(BotCanvas& canvas, int code) { test::typeKey(canvas, code); }
};

// Twenty bot games in four runs of five (so that slow sanitizer builds run
// them side by side), each run on one canvas, game after game.
class ReplayBotGamesTest : public ReplayGameTest, public ::testing::WithParamInterface<int> {
};

// The values are the first game numbers of the runs: 0 to 4, 5 to 9, 10 to 14 and 15 to 19. Any
// five games in a row hold a multiple of 3, so each run has a game planned with a skip, which the
// check for skips at the end relies on.
INSTANTIATE_TEST_SUITE_P(Twenty, ReplayBotGamesTest, ::testing::Values(0, 5, 10, 15));

// Records five games on a full canvas, then plays each recording into a separate game of rules
// alone and compares the ends. The last part shows that the comparison can fail: moving one click
// by a tick must give another end.
TEST_P(ReplayBotGamesTest, BotGamesReplayToTheSameEndAndOneMovedTickBreaksThat)
{
    const int first = GetParam();
    auto settings = lang::make<User>(std::filesystem::path());
    auto player = loadGame(*settings);
    // Keeps the recorded games in memory in place of a folder. The name is made after the replay
    // is added, so the first one is game-1.replay. Looking up a name finds nothing, as this test
    // never watches a replay from the table.
    struct Kept final : ReplayLibrary {
        std::string keep(const Replay& replay) override
        {
            games.push_back(replay);
            return "game-" + std::to_string(games.size()) + ".replay";
        }
        bool has(const std::string&) const override { return false; }
        std::optional<Replay> find(const std::string&) const override { return std::nullopt; }
        std::vector<Replay> games;
    } library;
    std::vector<Replay>& games = library.games;
    player->setReplayLibrary(&library);
    for (int game = first; game < first + 5; ++game) {
        // The seed follows from the game's number alone, so a failing game can be played again:
        // game 1 has 1000 + 7919 = 8919. The check further down uses the same formula and must
        // change along with this one.
        player->setSeedOverride(1000u + static_cast<uint32_t>(game) * 7919u);
        playGame(*player, game);
        // Exactly one replay per game is needed, since later on index i stands for game first + i.
        // A game that left none or two would shift all that follow.
        ASSERT_EQ(games.size(), static_cast<size_t>(game - first + 1)) << "game " << game << " left no replay";
        // Back to the title for the next game, past the name entry.
        HighScoreSprite& scores = *player->screen().scoresDialog;
        // The name entry opens only for some scores, so Return is sent only when it is there. Sent
        // blindly it could reach the table instead.
        if (scores.isEntering())
            key(*player, HighScoreSprite::returnKey);
        // The table's close button: the dialog puts it at (185, 353) of itself.
        player->onPress(scores.getX() + 190, scores.getY() + 358);
        // The next game starts from the title on this same canvas; with the table still open the
        // bot's presses would land on the wrong thing.
        ASSERT_EQ(player->state(), State::title);
        ASSERT_FALSE(scores.isVisible());
    }

    // These flags make sure the matches mean something: a run whose games never paused, skipped or
    // reached a bonus stage would match without having tried those parts. They are gathered over
    // the five games, so no single game needs all three.
    bool sawBonusStage = false;
    bool sawPause = false;
    bool sawSkip = false;
    NoGameView view;
    // One checker takes all five replays in turn, so anything a replay leaves behind in it would
    // show up as a mismatch in a later one.
    auto checker = loadRules(view);
    for (size_t i = 0; i < games.size(); ++i) {
        const Replay& replay = games[i];
        EXPECT_EQ(replay.seed, 1000u + static_cast<uint32_t>(first + static_cast<int>(i)) * 7919u);
        for (const ReplayInput& input : replay.inputs) {
            sawPause = sawPause || input.kind == ReplayInput::Kind::pause;
            sawSkip = sawSkip || input.kind == ReplayInput::Kind::skip;
        }
        // A bonus stage follows levels 2 and 4: level 3 (or 5 after a skip to 4) is past one.
        const bool skipped = std::any_of(replay.inputs.begin(), replay.inputs.end(),
            [](const ReplayInput& input) { return input.kind == ReplayInput::Kind::skip; });
        sawBonusStage = sawBonusStage || replay.end.level >= (skipped ? 5 : 3);
        const ReplayVerdict verdict = verifyReplay(*checker, replay);
        // The whole replay goes into the failure message in its file form, because the recording
        // exists only in memory and would be lost with the test.
        EXPECT_EQ(verdict.code, ReplayVerdict::match) << "game " << first + static_cast<int>(i) << ": " << verdict.line << "\n"
                                                      << formatReplay(replay);
        // The line holds score, level and rows, then the word, as in "25 1 10 match".
        EXPECT_EQ(verdict.line,
            std::to_string(replay.end.score) + " " + std::to_string(replay.end.level) + " "
                + std::to_string(replay.end.rows) + " match");
    }
    EXPECT_TRUE(sawBonusStage && sawPause && sawSkip);

    // A click one tick later sends the game another way. A click that missed
    // may land the same a tick later, so the first one that matters counts.
    const Replay& played = games.front();
    bool broke = false;
    for (size_t i = 0; i < played.inputs.size() && !broke; ++i) {
        // Only clicks are moved; the loop stops at the first one whose shift changes the end.
        if (played.inputs[i].kind != ReplayInput::Kind::click)
            continue;
        Replay moved = played;
        // The copy is changed as a value and handed straight to the verifier, so the reader's
        // check on the order of ticks plays no part. Only a mismatch counts as broken; a replay
        // that gets no verdict would not.
        moved.inputs[i].tick += 1;
        broke = verifyReplay(*checker, moved).code == ReplayVerdict::mismatch;
    }
    EXPECT_TRUE(broke);
}

// Plays a game into the high-score table, then watches it from there twice, first with keys and
// then with the mouse. Throughout, a watched game must leave the table as it was.
TEST_F(ReplayGameTest, TheHighScoreTableWatchesAnEntrysReplay)
{
    auto settings = lang::make<User>(std::filesystem::path());
    auto canvas = loadGame(*settings);
    LastGame library;
    canvas->setReplayLibrary(&library);
    // A fixed seed and a fixed plan give the same game in every run, so the score that opens the
    // name entry below does not depend on chance.
    canvas->setSeedOverride(77);
    playGame(*canvas, 1);
    HighScoreSprite& scores = *canvas->screen().scoresDialog;
    ASSERT_TRUE(scores.isEntering());
    key(*canvas, 'A');
    key(*canvas, HighScoreSprite::returnKey);
    // The replay's name is stored with the score in the settings, under the same index; the table
    // finds the recording through it.
    ASSERT_EQ(settings->getScoreReplay(0), "game-1.replay");

    const int row = scores.getHighlightedPosition();
    ASSERT_EQ(row, 0);
    // The first table row, below the headings.
    int y = scores.getY();
    // Steps down a pixel at a time until rowAt() reports row 0, so the test needs no number for
    // the height of the headings. The bound on the dialog's height ends the search when no row is
    // found. The press then goes one pixel further in, off the row's edge.
    while (scores.rowAt(scores.getX() + 150, y) != 0 && y < scores.getY() + scores.getHeight())
        ++y;
    canvas->onPress(scores.getX() + 150, y + 1);
    ASSERT_TRUE(canvas->game()->isPlayingBack());
    EXPECT_FALSE(scores.isVisible());
    EXPECT_EQ(canvas->state(), State::getReady);

    // The watcher's keys: faster, held, and Escape back to the table, no score offered.
    const TextSprite& banner = *canvas->screen().replayBanner;
    // At speed 4 one tick of the canvas moves the game by four, so the count goes from 0 to 4.
    // Once held, another canvas tick must leave it at 4.
    key(*canvas, '4');
    canvas->tick();
    EXPECT_EQ(canvas->game()->ticks(), 4);
    EXPECT_TRUE(banner.isVisible());
    EXPECT_EQ(banner.getText(), "Replay  4x");
    key(*canvas, 'p');
    canvas->tick();
    EXPECT_EQ(canvas->game()->ticks(), 4);
    EXPECT_EQ(banner.getText(), "Replay  held");
    key(*canvas, BrixfallCanvas::keyEscape);
    EXPECT_FALSE(canvas->game()->isPlayingBack());
    EXPECT_EQ(canvas->state(), State::title);
    EXPECT_TRUE(scores.isVisible()) << "back where the watch was chosen";
    EXPECT_FALSE(scores.isEntering());
    // The banner is checked only after another tick, as it is the tick that brings it up to date.
    canvas->tick();
    EXPECT_FALSE(banner.isVisible());
    // Slot 1 still reads -1, the value of an empty place: the watched game was not entered a
    // second time.
    EXPECT_EQ(settings->getScore(1), -1);

    // The same by mouse alone: Pause holds, Resume goes on, Help and Options
    // open over the held watch and give it back, Quit ends it in the table.
    const Screen& s = canvas->screen();
    // Presses the middle of a sprite as a mouse would, after checking that it shows. The ASSERT
    // leaves only the lambda, so a hidden button is reported and the test goes on without the
    // press.
    auto click = [&](const Sprite* sprite) {
        ASSERT_TRUE(sprite && sprite->isVisible());
        canvas->onPress(sprite->getX() + sprite->getWidth() / 2, sprite->getY() + sprite->getHeight() / 2);
    };
    // The row's height found earlier still holds, because the table has come back in the same
    // place.
    canvas->onPress(scores.getX() + 150, y + 1);
    ASSERT_TRUE(canvas->game()->isPlayingBack());
    canvas->tick();
    const int ticks = canvas->game()->ticks();
    ASSERT_GT(ticks, 0);
    click(s.pauseButton.get());
    canvas->tick();
    EXPECT_EQ(canvas->game()->ticks(), ticks) << "held";
    EXPECT_TRUE(s.resumeButton->isVisible());
    click(s.resumeButton.get());
    canvas->tick();
    // One canvas tick is one game tick here: the new watch runs at normal speed, although the one
    // before it was set to 4.
    EXPECT_EQ(canvas->game()->ticks(), ticks + 1) << "going on";
    struct Dialog {
        const Sprite* button;
        FancyContainer* dialog;
        ButtonSprite* close;
    };
    // The pointers are borrowed from the screen, which owns the sprites. A close button's position
    // counts from its dialog's corner, so a press on it has to add the two.
    const Dialog dialogs[] = {
        { s.instructionsButton.get(), s.instructionsDialog.get(), s.instructionsDialog->getCloseButton() },
        { s.optionsButton.get(), s.optionsDialog.get(), s.optionsDialog->getCloseButton() },
    };
    for (const Dialog& d : dialogs) {
        click(d.button);
        EXPECT_TRUE(d.dialog->isVisible());
        // Counted with the dialog already open, so the tick after it shows whether the game stands
        // still, and the tick after closing must add exactly one.
        const int before = canvas->game()->ticks();
        canvas->tick();
        EXPECT_EQ(canvas->game()->ticks(), before) << "held under the dialog";
        canvas->onPress(d.dialog->getX() + d.close->getX() + d.close->getWidth() / 2,
            d.dialog->getY() + d.close->getY() + d.close->getHeight() / 2);
        EXPECT_FALSE(d.dialog->isVisible());
        canvas->tick();
        EXPECT_EQ(canvas->game()->ticks(), before + 1) << "the watch goes on after the dialog";
        EXPECT_TRUE(canvas->game()->isPlayingBack());
    }
    // Escape closes Help or Options over a watch, and the watch goes on.
    for (const Dialog& dialog : dialogs) {
        click(dialog.button);
        ASSERT_TRUE(dialog.dialog->isVisible());
        // Read while the dialog holds the watch, then compared after Escape: closing must neither
        // end the playback, leave a hold behind nor change its speed.
        const int speed = canvas->game()->playbackSpeed();
        key(*canvas, BrixfallCanvas::keyEscape);
        EXPECT_FALSE(dialog.dialog->isVisible());
        EXPECT_FALSE(canvas->game()->watchDialogOpen());
        EXPECT_FALSE(canvas->game()->isPlaybackHeld());
        EXPECT_EQ(canvas->game()->playbackSpeed(), speed);
        EXPECT_TRUE(canvas->game()->isPlayingBack()) << "the key did not end the watch";
    }
    click(s.quitButton.get());
    EXPECT_FALSE(canvas->game()->isPlayingBack());
    EXPECT_TRUE(scores.isVisible());
    EXPECT_EQ(settings->getScore(1), -1);
}

// The high-score table opened from the options dialog while a finished
// level waits for its bonus stage: the game after it must replay the same.
TEST_F(ReplayGameTest, TheScoresTableOverALevelsEndReplaysTheSame)
{
    auto settings = lang::make<User>(std::filesystem::path());
    auto canvas = loadGame(*settings);
    LastGame library;
    canvas->setReplayLibrary(&library);
    canvas->setSeedOverride(4242);
    const Screen& screen = canvas->screen();
    test::press(*canvas, screen.playButton.get());
    ASSERT_EQ(canvas->state(), State::getReady);
    // Played to the end of level 2, a few ticks into the wait before its bonus stage.
    const auto clickLargestGroup = [&] {
        // A board without a group to take gives no cell, and then nothing is pressed.
        if (const auto cell = test::largestGroup(*canvas->board())) {
            // Rows count upwards from the bottom while pixels count downwards, so the row is
            // subtracted: the cell in column 3, row 2 has its corner three cells right of
            // boardLeft and two cells above rowZeroTop. The added pixel puts the press inside the
            // cell.
            const BoardGeometry& g = canvas->board()->geometry();
            canvas->onPress(g.boardLeft + cell->column * g.cellSize + 1, g.rowZeroTop - cell->row * g.cellSize + 1);
        }
    };
    // Both halves are needed. Level 1 also ends in levelComplete but has no bonus stage to come,
    // so the loop below presses Continue there and plays on to the end of level 2.
    const auto waitsForBonus = [&] { return canvas->state() == State::levelComplete && canvas->levels().bonusPending(); };
    // The limit ends the loop if the bot loses its game, and the two checks after it then say
    // which half of the condition is missing.
    for (int t = 0; t < 20000 && !waitsForBonus(); ++t) {
        canvas->tick();
        if (canvas->state() == State::levelComplete && screen.continueButton->getState() != 0)
            test::press(*canvas, screen.continueButton.get());
        if (canvas->state() != State::playing)
            continue;
        // In every nine ticks of play the strip is pressed once, when t divides by 9, and the
        // largest group is clicked twice, when t divides by 3 but not by 9.
        if (t % 9 == 0)
            test::press(*canvas, screen.board.strip.get(), 6);
        else if (t % 3 == 0)
            clickLargestGroup();
    }
    ASSERT_EQ(canvas->state(), State::levelComplete);
    ASSERT_TRUE(canvas->levels().bonusPending());
    // The dialog must open inside the wait, not on the tick it begins, so that there is some of
    // the wait left to get wrong.
    for (int t = 0; t < 5; ++t)
        canvas->tick();
    OptionsSprite& options = *screen.optionsDialog;
    test::press(*canvas, screen.optionsButton.get());
    ASSERT_EQ(canvas->state(), State::optionsDialog);
    for (int t = 0; t < 3; ++t)
        canvas->tick();
    // The dialog turns its scores button off while the level's banner shows;
    // on, it must still bring the game back the way a replay does.
    options.getScoresButton()->setState(1);
    canvas->onPress(options.getX() + options.getScoresButton()->getX() + 2, options.getY() + options.getScoresButton()->getY() + 2);
    HighScoreSprite& scores = *screen.scoresDialog;
    ASSERT_TRUE(scores.isVisible());
    // Back from the dialog the wait ends on the next tick, as every resume (and a replay's) makes it.
    canvas->tick();
    EXPECT_EQ(canvas->state(), State::nextLevel);
    // Open past the wait, into the bonus stage's start.
    for (int t = 0; t < Game::transitionTicks + 10; ++t)
        canvas->tick();
    canvas->onPress(scores.getX() + 190, scores.getY() + 358);
    ASSERT_FALSE(scores.isVisible());
    EXPECT_EQ(canvas->state(), State::bonusIntro) << "closing the table leaves the game where it went on to";
    // On into the bonus stage, with clicks only in its last half second: a
    // replay that came to the stage a tick early or late would not take them.
    for (int t = 0; t < 1000 && canvas->state() != State::playing; ++t)
        canvas->tick();
    ASSERT_TRUE(canvas->levels().inBonusStage());
    const int stageTicks = Levels::bonusSeconds * 1000 / BrixfallCanvas::gameTickPeriod;
    // Runs 30 ticks beyond the stage's length so that its end is part of the recording as well;
    // the check on the state stops the clicks once play is over.
    for (int t = 0; t < stageTicks + 30; ++t) {
        canvas->tick();
        if (canvas->state() == State::playing && t > stageTicks - 15)
            clickLargestGroup();
    }
    // The game has not come to its own end here, so the recording is closed by hand; the library's
    // replay is looked at only after that.
    canvas->finishRecording();
    ASSERT_TRUE(library.kept);
    NoGameView view;
    auto checker = loadRules(view);
    const ReplayVerdict verdict = verifyReplay(*checker, *library.kept);
    EXPECT_EQ(verdict.code, ReplayVerdict::match) << verdict.line << "\n"
                                                  << formatReplay(*library.kept);
}

} // namespace

namespace {

TEST(ReplayStoreTest, OnlyNamesTheGameMakesAreUsed)
{
    for (const char* good : { "game-20261218-201500-4242.replay", "game-20261218-201500-4242-3.replay" })
        EXPECT_TRUE(ReplayStore::isReplayName(good)) << good;
    // The list covers an empty name and an empty middle part, folder parts, a second extension, a
    // capital letter, two dots in a row, a space and an absolute path. The last name is made of
    // accepted characters only, so what rules it out is its length.
    for (const char* bad : { "", "game-.replay", "../game-1.replay", "game-1/../../x.replay", "game-1.replay.txt",
             "Game-1.replay", "game-1..replay", "game-1 2.replay", "/tmp/game-1.replay",
             "game-11111111111111111111111111111111111111111111111111111111111.replay" })
        EXPECT_FALSE(ReplayStore::isReplayName(bad)) << bad;
}

TEST(ReplayStoreTest, TheFolderKeepsTheNamedReplaysAndTheLatestFifty)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "brix-replays-XXXXXX").string();
    // mkdtemp() writes the real name over the X's in the string itself, so the folder's path may
    // only be taken from the string after this call.
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    const std::filesystem::path folder = pattern;
    ReplayStore store(folder);
    // 60 older games, a minute apart, oldest first; and a file of someone else's.
    const auto start = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
    // The files are named 100 to 159 in the order of their times. The newest is 59 minutes after a
    // start two hours back, so it is still about an hour old and the replay saved below is the
    // latest of all.
    for (int i = 0; i < 60; ++i) {
        const std::filesystem::path path = folder / ("game-old-" + std::to_string(100 + i) + ".replay");
        // The temporary stream closes at the end of this statement, before the time is set. A
        // stream still open could write later and give the file a new time.
        std::ofstream(path) << "x\n";
        std::filesystem::last_write_time(path, start + std::chrono::minutes(i));
    }
    std::ofstream(folder / "notes.txt") << "mine\n";

    Replay replay;
    replay.gameVersion = "1.10";
    replay.rows = 3;
    replay.columns = 3;
    // The second argument names replays to keep whatever their age; here it is the oldest file of
    // all.
    const std::string name = store.save(replay, { "game-old-100.replay" });
    ASSERT_FALSE(name.empty());
    EXPECT_FALSE(store.pathOf(name).empty());
    ASSERT_TRUE(parseReplay(formatReplay(replay)).replay);

    EXPECT_TRUE(std::filesystem::exists(folder / "game-old-100.replay")) << "a high score's replay stays";
    EXPECT_TRUE(std::filesystem::exists(folder / "notes.txt"));
    // The fifty latest are the new replay and 49 old ones, 111 to 159, so 110 is the first to go.
    // File 100 is older still but stays by name, which makes 51 files in all.
    EXPECT_FALSE(std::filesystem::exists(folder / "game-old-110.replay"));
    EXPECT_TRUE(std::filesystem::exists(folder / "game-old-111.replay"));
    int replays = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        replays += entry.path().extension() == ".replay";
    EXPECT_EQ(replays, 51) << "the latest 50, the new one among them, and the kept one";
    // This path leads to the file just saved, yet it is refused: only a bare name is looked up,
    // never one with folder parts.
    EXPECT_TRUE(store.pathOf("../" + folder.filename().string() + "/" + name).empty());
    std::filesystem::remove_all(folder);
}

TEST(ReplayStoreTest, ALeftoverOfAKilledWriteIsRenamedIntoPlaceWhenWholeElseRemoved)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "brix-replays-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    const std::filesystem::path folder = pattern;
    Replay replay;
    replay.gameVersion = "1.10";
    replay.rows = 3;
    replay.columns = 3;
    const std::string whole = formatReplay(replay);
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
    const auto fresh = std::filesystem::file_time_type::clock::now();
    // A leftover bears the finished name plus ".new". Cutting five characters takes the line end
    // and four of the eight checksum digits, so the second one no longer reads. The third is whole
    // but just written, so it is left for whoever may be writing it.
    const struct {
        const char* name;
        std::string text;
        std::filesystem::file_time_type written;
        bool finishedBefore;   // the finished name is already taken
        bool finishedAfter;
        bool leftoverAfter;
    } cases[] = {
        { "game-20270101-101010-1.replay", whole, old, false, true, false },
        { "game-20270101-101010-2.replay", whole.substr(0, whole.size() - 5), old, false, false, false },
        { "game-20270101-101010-3.replay", whole, fresh, false, false, true }, // perhaps another copy's, mid-write
        { "game-20270101-101010-4.replay", whole, old, true, true, false },
    };
    for (const auto& c : cases) {
        const std::filesystem::path leftover = folder / (std::string(c.name) + ".new");
        std::ofstream(leftover, std::ios::binary) << c.text;
        std::filesystem::last_write_time(leftover, c.written);
        if (c.finishedBefore)
            std::ofstream(folder / c.name) << "theirs\n";
    }
    std::ofstream(folder / "notes.txt.new") << "mine\n";
    // With so few files the limit of fifty does not come into play, so what changes here is the
    // work of the leftover handling alone.
    ReplayStore(folder).prune({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(!ReplayStore(folder).pathOf(c.name).empty(), c.finishedAfter);
        EXPECT_EQ(std::filesystem::exists(folder / (std::string(c.name) + ".new")), c.leftoverAfter);
    }
    EXPECT_TRUE(parseReplay(whole).replay);
    // Comparing the optional with a plain replay holds only when the file was read and is equal in
    // content.
    EXPECT_EQ(readReplayFile((folder / cases[0].name).string()).replay, replay);
    EXPECT_EQ(readReplayFile((folder / cases[3].name).string()).error, "line 1: not a Brixfall replay")
        << "a finished replay is never written over";
    // Without the suffix this name is not one of the game's, so it stays even though it ends in
    // ".new".
    EXPECT_TRUE(std::filesystem::exists(folder / "notes.txt.new"));
    std::filesystem::remove_all(folder);
}

TEST(ReplayReaderTest, OnlyARegularFileIsReadAndNothingWaits)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "brix-replays-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    const std::filesystem::path folder = pattern;
    const std::string text = afterHeader("40 end 0 1 0 00000000\n");
    std::ofstream(folder / "real.replay") << text;
    std::filesystem::create_symlink(folder / "real.replay", folder / "link.replay");
    std::filesystem::create_directory(folder / "folder.replay");
    // Opening a pipe for reading normally waits until somebody opens it for writing, and nobody
    // does here. A reader that did not look at the kind of file first would hang the test.
    ASSERT_EQ(::mkfifo((folder / "fifo.replay").c_str(), 0600), 0);
    // A link to a regular file reads like the file itself. The refusals all begin with the path,
    // so message() has to be given the same path that was read.
    const struct {
        const char* name;
        std::string message;   // "" when it reads
    } cases[] = {
        { "real.replay", "" },
        { "link.replay", "" },
        { "folder.replay", (folder / "folder.replay").string() + " is not a regular file" },
        { "fifo.replay", (folder / "fifo.replay").string() + " is not a regular file" },
        { "missing.replay", (folder / "missing.replay").string() + " cannot be opened (No such file or directory)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (folder / c.name).string();
        const ReplayReadResult read = readReplayFile(path);
        EXPECT_EQ(read.replay.has_value(), c.message.empty());
        if (!c.message.empty()) {
            EXPECT_EQ(read.message(path), c.message);
        }
    }
    std::filesystem::remove_all(folder);
}

} // namespace

// A game played or watched after another on the same canvas must go as it
// does on a new one: this one, played first, ends with specials on the board
// whose leftovers once sent the next run of it elsewhere (84 points).
TEST_F(ReplayGameTest, AReplayRunsTheSameAfterAnotherGame)
{
    const ReplayReadResult read = parseReplay("brixfall-replay 1 game=1.10 seed=42 level=1 board=14x10\n"
                                              "479 click 5 3\n537 click 0 2\n595 click 3 1\n654 push\n"
                                              "1316 end 25 1 10 53c97929\n");
    ASSERT_TRUE(read.replay) << read.error;
    auto settings = lang::make<User>(std::filesystem::path());
    auto canvas = loadGame(*settings);
    // Three runs on the canvas's own game, with nothing reset by the test in between; from the
    // second on, each starts over what the run before left. The wanted line repeats the end line's
    // score 25, level 1 and 10 rows.
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(verifyReplay(*canvas->game(), *read.replay).line, "25 1 10 match") << "run " << run;

    // The same inputs under another rules version get no verdict at all.
    Replay other = *read.replay;
    other.rulesVersion = Replay::currentRulesVersion + 1;
    const ReplayVerdict verdict = verifyReplay(*canvas->game(), other);
    // Unreadable is kept apart from mismatch: a mismatch would claim that the recording was played
    // and came out differently.
    EXPECT_EQ(verdict.code, ReplayVerdict::unreadable);
    EXPECT_EQ(verdict.line, "recorded with rules version 2; this game plays version 1");
}

// SPDX-License-Identifier: MIT
#pragma once

// The game without its screen: the generator, the board, the levels and the
// state machine of a game from the title through levels, bonus stages and
// game over to the high-score table, with its countdowns, and the recording
// and playback of games. It takes the player's inputs as values (a press
// described by what lies under it, a cell, a push, a pause, a level skip,
// the dialogs' answers) and reports what is to be seen and heard through a
// GameView. It holds no sprite, image or window: with a view that shows
// nothing it plays a whole game, as the replay check does.
//
// A game: title (0) -> get ready (12) -> playing (1) -> at each level end the
// level-end fill (4) -> the level-end drop (5) -> level complete (14) -> next
// level (6) -> get ready (12); after a qualifying level, next level (6) ->
// bonus-stage introduction (11) -> get ready -> playing (a bonus stage) ->
// level complete -> ... An overflow leads to game over (2) and, 100 ticks
// later, the high-score dialog in the title state. Pausing (7) and the quit
// (8) and options (9) dialogs interrupt any pausable state and return to it.
//
// Every game is recorded: the seed it started from and each input the rules
// took (board clicks and pushes, level skips, pauses and resumes, the level
// panel's continue) with the tick it came between. When the game ends (game
// over, the quit dialog's end, a new game, the program stopping) the record
// goes to the replay library, and a high-score entry of that game names it.
// A recorded game can be played back: its inputs are applied at their ticks,
// and the player's presses do not reach the game. The tick counter starts at
// 0 with every game.
//
// The class is written in files by job: Game.cpp (the tick and the state
// machine, pause, a game's start and end), GamePress.cpp (presses and the
// dialogs' answers) and GameReplay.cpp (recording and playback).
//
// Threads: none of its own. The canvas calls it with its monitor held.

#include "game/Board.h"
#include "game/BoardMotion.h"
#include "game/BoardPress.h"
#include "game/Levels.h"
#include "game/Random.h"
#include "game/Replay.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace brix {

// The parts of the screen the game shows and hides.
enum class GamePart : uint8_t {
    titlePanel,
    levelPanel,           // with its level number and message (GameView::showLevelPanel)
    pausedLabel,
    pauseCover,
    board,                // the board container
    bonusBanner,
    bonusIntro,           // its animation runs while it shows
    gameOverBanner,       // fades in when shown
    levelCompleteBanner,
    timeUpBanner,         // shown by the level logic
    clearBanner,          // shown by the level logic for a while
    playGlow,             // the glow beside start, pause and resume
    quitDialog,           // its backdrop
    scoresDialog,
    instructionsDialog,
    optionsDialog,
    count
};

// The buttons the game switches; a button is enabled when its state is not 0.
// A state may hide a button (its look in that state is no frame).
enum class GameButton : uint8_t {
    start,
    pause,
    resume,
    play,
    proceed,
    instructions,
    options,
    quit,
    quitProgram,
    quitBack,
    quitEnd,
    link,
    count
};

// What the game reports: every call comes while the game changes, in order.
class GameView {
public:
    virtual ~GameView() = default;
    virtual void showPart(GamePart part, bool on) = 0;
    virtual void setButtonState(GameButton button, int state) = 0;    // 0 off, 1 on; the look may hide or show it
    virtual void showButton(GameButton button, bool on) = 0;
    virtual void showLevelPanel(bool on, int message) = 0;             // the level number and that message with it
    virtual void setLevelNumber(int level) = 0;                        // the level panel's number
    virtual void resetGlows() = 0;                                     // the side panel's glows back to plain
    virtual void enterScore(const std::string& replayName, int level, int score) = 0; // the high-score dialog asks for a name
    virtual void enableOptionsScores(bool on) = 0;                     // the options dialog's high-score button
    virtual void playSound(Sound sound) = 0;
    virtual void loopSound(Sound sound) = 0;
    virtual void stopSound(Sound sound) = 0;
    virtual void openLink() = 0;                                       // the link button's address, out of full screen
    virtual void requestExit() = 0;
    virtual void requestFocus() = 0;
    // The tick's visual work around the rules: before them (rolling numbers,
    // hover, marks) and after them (every sprite steps once).
    virtual void beforeStep() = 0;
    virtual void afterStep() = 0;
};

// A view that shows nothing: the replay check's and the fuzzer's.
class NoGameView : public GameView {
public:
    void showPart(GamePart, bool) override { }
    void setButtonState(GameButton, int) override { }
    void showButton(GameButton, bool) override { }
    void showLevelPanel(bool, int) override { }
    void setLevelNumber(int) override { }
    void resetGlows() override { }
    void enterScore(const std::string&, int, int) override { }
    void enableOptionsScores(bool) override { }
    void playSound(Sound) override { }
    void loopSound(Sound) override { }
    void stopSound(Sound) override { }
    void openLink() override { }
    void requestExit() override { }
    void requestFocus() override { }
    void beforeStep() override { }
    void afterStep() override { }
};

// A press of the player's, described by what lies under it.
struct GamePress {
    ScreenPoint point;
    std::bitset<static_cast<size_t>(GameButton::count)> over;  // buttons whose bounds hold the point
    bool overPauseArt = false;    // the pause button's own test of the point
    bool overBoard = false;       // the board container's bounds
    StripHit strip = StripHit::none;
    // What the dialog that shows (options, else instructions, else the high
    // scores) made of the press, which it took first.
    enum class Answer {
        none,
        optionsInside,
        optionsClose,
        optionsScores,
        instructionsClosed,
        scoresReplay,
        scoresClosed
    };
    Answer answer = Answer::none;
    std::string chosenReplay;     // with scoresReplay
    // What a game started by this press starts from.
    int startLevel = 1;
    uint32_t seed = 0;
};

class Game {
public:
    enum class State : int {
        title = 0,
        playing = 1,
        gameOver = 2,
        levelEndFill = 4,
        levelEndDrop = 5,
        nextLevel = 6,
        paused = 7,
        quitDialog = 8,
        optionsDialog = 9,
        bonusIntro = 11,
        getReady = 12,
        levelComplete = 14,
    };
    static bool isPausable(State state);
    static bool isHeld(State state)
    {
        return state == State::paused || state == State::quitDialog || state == State::optionsDialog;
    }

    static constexpr int gameOverWait = 100;
    static constexpr int transitionTicks = 60;
    static constexpr int bonusOverCountdown = 100;
    static constexpr int panelDelay = 50;
    static constexpr int firstMessage = 49;
    static constexpr int lastMessage = firstMessage + 5;
    static constexpr int partCount = static_cast<int>(GamePart::count);
    static constexpr int buttonCount = static_cast<int>(GameButton::count);

    // How the screen stands once it is built: which parts and buttons it
    // has, which show and which buttons are on.
    struct ScreenState {
        std::array<bool, partCount> present {};
        std::array<bool, partCount> shown {};
        std::array<bool, buttonCount> buttonShown {};
        std::array<int, buttonCount> buttonState {};
        std::array<uint8_t, buttonCount> hidingStates {};     // bit s: the button hides in state s (0 or 1)
        int titleColours = 3;
        std::span<const int32_t> layout;
    };

    // The geometry must be valid; the view outlives the game.
    Game(const BoardGeometry& geometry, GameView& view);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The board's motion is told to this display too (none: nothing shows it).
    void setBoardDisplay(BoardPicture* display) { motion_.setDisplay(display); }
    void setLevelView(LevelView* view) { levelView_ = view; }
    // The screen is there: the title shows a full board.
    void screenBuilt(const ScreenState& screen);
    bool isBuilt() const { return built_; }

    // One tick of the render thread's (a playback's speed of them).
    void tick();

    // Inputs
    void press(const GamePress& press);
    void clickCell(Cell cell);                 // while playing: the cell, pressed at its centre
    void pushIncoming();                       // while playing: the incoming row, now
    void levelSkip(int key);                   // while playing: '0', '4' or '8'
    void togglePause();                        // P, F2, the gamepad's Start
    void pauseIfPausable();                    // minimised, a gamepad lost
    void soundSwitched(bool on);               // the music comes back when sound does, in play
    // A pause or a resume into the recording, when the state moved between
    // the two since the last note; every input above notes its own.
    void noteHeld();

    // Recording and playing back
    void setReplayLibrary(ReplayLibrary* library) { replayLibrary_ = library; } // not counted
    ReplayLibrary* replayLibrary() const { return replayLibrary_; }
    void setSeedOverride(std::optional<uint32_t> seed) { seedOverride_ = seed; }
    std::optional<uint32_t> seedOverride() const { return seedOverride_; }
    bool startPlayback(const Replay& replay);  // from the title; false when the board does not match
    bool isPlayingBack() const { return playback_.has_value(); }
    bool playbackFinished() const { return playbackDone_; }
    ReplayEnd playbackResult() const { return playbackResult_; }
    bool playbackMatches() const { return playbackMatch_; }
    void setPlaybackSpeed(int ticksPerTick) { playbackSpeed_ = ticksPerTick < 1 ? 1 : ticksPerTick; }
    int playbackSpeed() const { return playbackSpeed_; }
    void setPlaybackHeld(bool held) { playbackHeld_ = held; }
    bool isPlaybackHeld() const { return playbackHeld_; }
    void setPlaybackEndsProgram(bool on) { playbackEndsProgram_ = on; }
    bool playbackEndsProgram() const { return playbackEndsProgram_; }
    void stopPlayback();                       // back to the title; no score is offered
    bool watchKey(int key);                    // 1, 2, 4, P and Escape while a replay plays
    // A watch is driven by the mouse too: Pause and Resume hold it, Quit
    // ends it (back to the table it was chosen from, or out of the program
    // for a watch from the command line), Help and Options open with the
    // watch held until they close.
    bool watchDialogOpen() const { return watchDialog_; }
    bool isRecording() const { return recording_.has_value(); }
    void finishRecording();                    // the game so far goes to the library
    ReplayEnd gameSoFar() const;

    // State
    State state() const { return state_; }
    State pausedState() const { return pausedState_; }
    State dialogState() const { return dialogState_; }
    int countdown() const { return countdown_; }
    bool panelWait() const { return panelWait_; }
    int messageIndex() const { return messageIndex_; }
    int ticks() const { return ticks_; }
    // On the title or its dialogs, with no game recorded or watched and
    // nothing counting down: a tick changes nothing of the game's.
    bool isAtRest() const;
    void skipTicks(int64_t count) { ticks_ = static_cast<int>(ticks_ + count); } // ticks slept through at rest
    bool shows(GamePart part) const { return present(part) && shown_[index(part)]; }
    bool buttonShows(GameButton button) const { return buttonShown_[index(button)]; }
    bool buttonEnabled(GameButton button) const { return buttonState_[index(button)] != 0; }
    Board& board() { return *board_; }
    const Board& board() const { return *board_; }
    Levels& levels() { return levels_; }
    const Levels& levels() const { return levels_; }
    Random& random() { return random_; }
    BoardMotion& motion() { return motion_; }
    const BoardMotion& motion() const { return motion_; }

private:
    class Bridge final : public LevelHost, public LevelView, public BoardInputListener {
    public:
        explicit Bridge(Game& game)
            : game_(game)
        {
        }
        void playSound(Sound sound) override { game_.view_.playSound(sound); }
        void loopSound(Sound sound) override { game_.view_.loopSound(sound); }
        void stopSound(Sound sound) override { game_.view_.stopSound(sound); }
        void bonusStageOver() override { game_.bonusStageOver(); }
        void showNewGame(int score, int level) override;
        void showRows(int value) override;
        void showLevel(int value) override;
        void showPopup(int points, int x, int y) override;
        void showClearBonus(int points) override;
        void showTimeUp() override;
        void hideHover() override;
        void showSparkle(int column, int row) override;
        void dropAway(bool emptyCells) override;
        void cellClicked(int column, int row) override;
        void incomingPushed() override;

    private:
        Game& game_;
    };
    friend class Bridge;

    static size_t index(GamePart part) { return static_cast<size_t>(part); }
    static size_t index(GameButton button) { return static_cast<size_t>(button); }
    bool present(GamePart part) const { return present_[index(part)]; }
    void show(GamePart part, bool on);
    void setState(GameButton button, int state);
    void showOnly(GameButton button, bool on);
    bool hits(GameButton button, const GamePress& press) const { return buttonShows(button) && press.over[index(button)]; }
    bool pressed(GameButton button, const GamePress& press) const { return buttonEnabled(button) && hits(button, press); }
    void switchOff(GameButton button);
    void switchOn(GameButton button);

    // The steps of a tick
    void tickOnce();
    void stepState();
    void stepPlayingState();
    void stepGameOver();
    void stepNextLevel();
    void introduceBonusStage();
    void getReadyForLevel();
    void stepBonusIntro();
    void stepGetReady();
    void stepLevelComplete();
    void gameIsOver();
    void levelIsFinished();
    void enterLevelComplete();
    void bonusStageOver();

    void switchPause();                        // togglePause without the note

    // Screens
    enum class ButtonSet {
        start,
        pause,
        resume
    };
    void enterTitle();
    void newGame(int startLevel, uint32_t seed);
    void endGame();
    void showButtons(ButtonSet which);
    void refreshButtons();
    void showBoard(bool on) { show(GamePart::board, on); }
    void showTitlePanel(bool on);
    void showLevelPanel();
    void hideLevelPanel();
    void showScores(bool on);
    void openQuit(bool on);
    void openOptions(bool on);
    void closeQuitDialog();
    void startMusic() { levels_.startMusic(); }
    void stopMusic() { levels_.stopMusic(); }

    // Presses
    void pressInGame(const GamePress& press);
    void commonDialogEnding();
    bool pressDialogs(const GamePress& press);
    void pressLink();
    bool pressInQuitDialog(const GamePress& press);
    bool pressMainButtons(const GamePress& press);
    void pressByState(const GamePress& press);
    void levelPanelContinue();

    // Recording and playback
    void record(ReplayInput input);
    void applyInput(const ReplayInput& input);
    void applyDueInputs();
    void checkPlaybackEnd();
    void pressDuringWatch(const GamePress& press);
    void holdWatch(bool held);                 // the pause and resume buttons follow
    void endWatch();
    void closeWatchDialog();

    GameView& view_;
    LevelView* levelView_ = nullptr;
    Bridge bridge_ { *this };
    Random random_;
    BoardMotion motion_;
    Levels levels_;
    std::unique_ptr<Board> board_;
    bool built_ = false;

    std::array<bool, partCount> present_ {};
    std::array<bool, partCount> shown_ {};
    std::array<bool, buttonCount> buttonShown_ {};
    std::array<int, buttonCount> buttonState_ {};
    std::array<uint8_t, buttonCount> hidingStates_ {};
    int clearBannerTicks_ = 0;

    State state_ = State::title;
    State pausedState_ = State::title;
    State dialogState_ = State::title;
    int ticks_ = 0;
    int countdown_ = 0;
    int gameOverTicks_ = 0;
    bool panelWait_ = false;
    int panelTicks_ = 0;
    int messageIndex_ = firstMessage;
    bool scoresClosed_ = false;

    ReplayLibrary* replayLibrary_ = nullptr;
    std::string lastReplayName_;
    std::optional<uint32_t> seedOverride_;
    std::optional<Replay> recording_;
    bool recordedHeld_ = false;
    bool recordingEnds_ = false;
    std::optional<Replay> playback_;
    size_t nextInput_ = 0;
    bool playbackDone_ = false;
    bool playbackMatch_ = false;
    ReplayEnd playbackResult_;
    int playbackSpeed_ = 1;
    bool playbackHeld_ = false;
    bool playbackEndsProgram_ = false;
    bool watchFromTable_ = false;              // the watch goes back to the high-score table
    bool watchDialog_ = false;                 // help or options opened during a watch
    bool heldBeforeDialog_ = false;
    int pushesAtStart_ = 0;
};

} // namespace brix

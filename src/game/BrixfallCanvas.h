// SPDX-License-Identifier: MIT
#pragma once

// The game: the board and its display, the level logic, the screen built from
// the data description, and the state machine of a game from the title
// through levels, bonus stages and game over to the high-score table.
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
// over, the quit dialog's end, a new game, the canvas stopping) the record
// goes to the replay library, and a high-score entry of that game names it. A recorded game can be played back: its inputs are
// applied at their ticks, and the player's presses do not reach the game.
// The tick counter (frameCount) starts at 0 with every game.
//
// The class is written in files by job: BrixfallCanvas.cpp (its life, the
// tick and the state machine, pause, a game's start and end),
// BrixfallScreen.cpp (the screen built from the data, and which of its parts
// show), BrixfallMouse.cpp (presses and pointer movement), BrixfallKeys.cpp
// (keys, the gamepad and the focus ring), BrixfallFocus.cpp (where the focus
// can be) and BrixfallReplay.cpp (recording and playback).
//
// Threads: ticks come on the render thread, presses and pointer movement on
// the input thread, keys and minimising on the window thread; each takes the
// canvas monitor for the whole of its change.

#include "game/Board.h"
#include "game/BoardDisplay.h"
#include "game/GameCanvas.h"
#include "game/LevelDisplay.h"
#include "game/Levels.h"
#include "game/Random.h"
#include "game/Replay.h"
#include "game/ScreenBuilder.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brix {

class DialogOwner;

class BrixfallCanvas : public GameCanvas {
    LANG_CLASS(BrixfallCanvas, GameCanvas)

    // States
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
    // The link button's address when the settings name none: the installed
    // manual, else the manual found from the game's folder (gameFolder).
    static std::string manualAddress(const std::string& gameFolder);

    static constexpr int32_t gameTickPeriod = 33;
    static constexpr const char* defaultDescription = "Brixfall.dat";
    static constexpr const char* noBoardMessage = "The game's data description has no usable board layout.";
    static constexpr int gameOverWait = 100;
    static constexpr int transitionTicks = 60;
    static constexpr int bonusOverCountdown = 100;
    static constexpr int panelDelay = 50;
    static constexpr int firstMessage = entry::firstLevelMessage;
    static constexpr int lastMessage = entry::firstLevelMessage + 5;
    static constexpr int defaultMusicVolume = 120;
    static constexpr int defaultEffectsVolume = 255;

    // Keys (translated codes)
    static constexpr int keyEscape = 27;
    static constexpr int keyF1 = 1112;
    static constexpr int keyF2 = 1113;
    static constexpr int keyF3 = 1114;

    // What a key or a gamepad button asks of the game, wherever it is.
    enum class KeyAction {
        none,
        left, right, up, down,     // arrows, keypad arrows, D-pad, left stick
        first, last,               // Home, End
        press,                     // Space, Return, gamepad A
        push,                      // Page Up, Insert, gamepad X or right shoulder
        pageUp, pageDown,          // a slider's tenth (Page Up also pushes while playing)
        next, previous,            // Tab, Shift+Tab
        back,                      // Escape, gamepad B
        pause,                     // gamepad Start
        quit,                      // gamepad Back/Select
        gamepadLost,               // a gamepad was unplugged
    };
    static KeyAction actionFor(const Event& event);
    static bool typesNothing(const Event& event);              // a key without a character, reported as its code
    // Where the keyboard's focus can be, screen by screen.
    enum class FocusScreen { none, title, play, paused, levelComplete, quit, instructions, options, scoresTable, nameEntry };
    static constexpr int sliderPageSteps = 24;                 // a tenth of the 243 positions

    BrixfallCanvas();
    ~BrixfallCanvas() override;

    // The frame's side
    void init(const lang::String& programDir, User* user, const lang::String& descriptionName) override;
    // A layout that makes no board would give a screen that cannot be
    // played: the loader closes the game instead, as for no layout at all.
    bool isReady() const override { return board_ != nullptr; }
    void suspend() override;                                   // minimised: a pausable game pauses
    void setDialogOwner(DialogOwner* owner) { dialogOwner_ = owner; } // the frame; not counted
    void buildScreen(const ImageArray& images, std::vector<lang::Ref<AudioClip>> clips) override;

    // The render thread's step and the input thread's events
    void tick() override;
    void dispatchEvent() override;
    bool keyDown(Event& event, int key) override;

    // The flow's handlers, each under the canvas monitor
    void onPress(int x, int y);
    void onPointer(int x, int y);
    void onRelease(int x, int y);
    void togglePause();

    // Recording and playing back
    void setReplayLibrary(ReplayLibrary* library);             // keeps each finished game (under the monitor); not counted
    void setSeedOverride(std::optional<uint32_t> seed);        // every later game starts from this seed (none: the time)
    // From the title: starts a new game that plays the replay back. False
    // (and nothing changes) when the board does not match it or the screen
    // is not built.
    bool startPlayback(const Replay& replay);
    bool isPlayingBack() const { return playback_.has_value(); }
    bool playbackFinished() const { return playbackDone_; }    // the replay's game has ended
    // What the replayed game came to: its tick, score, level, rows and board
    // when it ended, and whether every input was used and all of it agrees.
    ReplayEnd playbackResult() const { return playbackResult_; }
    bool playbackMatches() const { return playbackMatch_; }
    void setPlaybackSpeed(int ticksPerTick) { playbackSpeed_ = ticksPerTick < 1 ? 1 : ticksPerTick; }
    int playbackSpeed() const { return playbackSpeed_; }
    void setPlaybackHeld(bool held) { playbackHeld_ = held; }  // the watcher's pause: no tick runs
    bool isPlaybackHeld() const { return playbackHeld_; }
    // A watch from the command line: it stays on its last picture, and
    // Escape leaves the program rather than going back to the title.
    void setPlaybackEndsProgram(bool on) { playbackEndsProgram_ = on; }
    void stopPlayback();                                       // back to the title; no score is offered
    bool isRecording() const { return recording_.has_value(); }
    void finishRecording();                                    // the game so far goes to the sink
    ReplayEnd gameSoFar() const;                               // the current game's numbers and board
    void start() override;                                     // the bars beside the picture take the backdrop's colour
    void stop() override;                                      // a game under way is recorded first

    // State, for tests and the frame
    State state() const { return state_; }
    State pausedState() const { return pausedState_; }
    State dialogState() const { return dialogState_; }
    int countdown() const { return countdown_; }
    bool panelWait() const { return panelWait_; }
    int messageIndex() const { return messageIndex_; }
    ButtonSprite* hoveredButton() const { return hoveredButton_; }
    Board* board() const { return board_.get(); }
    BoardDisplay* display() const { return display_.get(); }
    Levels& levels() { return levels_; }
    LevelDisplay& levelDisplay() { return levelDisplay_; }
    const Screen& screen() const { return screen_; }
    Random& random() { return random_; }
    FocusScreen focusScreen() const;                           // the screen the keyboard is on now
    const Sprite* focused() const { return focus_; }           // the board container while the board has it
    bool keyboardInUse() const { return keyboardInUse_; }      // since the last key, until the mouse moves

protected:
    // Seams for tests: the clock, the pointer, the browser and the cursor.
    virtual uint32_t tickCount() const;                        // the system's milliseconds: a game's seed without --seed
    virtual bool pointerInside();                              // the pointer is over the canvas
    virtual void openAddress(const std::string& address);      // starts the web browser
    virtual void showCursor(bool hand);
    // Whether the screen being built is no longer wanted (the canvas was
    // stopped); asked between the steps of the build.
    virtual bool buildCancelled() const;

private:
    // The board's inputs, into the recording.
    class InputRecorder final : public BoardInputListener {
    public:
        explicit InputRecorder(BrixfallCanvas& canvas) : canvas_(canvas) { }
        void cellClicked(int column, int row) override;
        void incomingPushed() override;

    private:
        BrixfallCanvas& canvas_;
    };

    // What the level logic asks of the game.
    class LevelBridge final : public LevelHost {
    public:
        explicit LevelBridge(BrixfallCanvas& canvas) : canvas_(canvas) { }
        void playSound(Sound sound) override { canvas_.playSound(sound); }
        void loopSound(Sound sound) override { canvas_.loopSound(sound); }
        void stopSound(Sound sound) override { canvas_.stopSound(sound); }
        void bonusStageOver() override { canvas_.bonusStageOver(); }

    private:
        BrixfallCanvas& canvas_;
    };
    void bonusStageOver();

    // Recording and playback
    void record(ReplayInput input);
    void noteHeld();                                           // a pause or a resume, when the state moved between the two
    static bool isHeld(State state)
    {
        return state == State::paused || state == State::quitDialog || state == State::optionsDialog;
    }
    void applyInput(const ReplayInput& input);
    void applyDueInputs();
    void checkPlaybackEnd();
    void tickOnce();
    void levelPanelContinue();
    void pressInGame(int x, int y);
    bool keyInGame(Event& event, int key);                    // the player's keys, without the replay's note
    bool watchKey(int key);                                    // 1, 2, 4, P and Escape while a replay plays

    enum class ButtonSet { start, pause, resume };

    // The steps of a tick
    void stepState();
    void stepPlayingState();
    void stepGameOver();                                       // the high-score dialog once the banner has shown
    void stepNextLevel();                                      // the bonus stage's introduction, or the next level's get-ready
    void introduceBonusStage();
    void getReadyForLevel();
    void stepBonusIntro();
    void stepGetReady();                                       // the countdown's beeps, then play
    void stepLevelComplete();                                  // the level panel after its delay
    void gameIsOver();
    void levelIsFinished();
    void enterLevelComplete();

    // Screens
    void enterTitle();
    void newGame(int startLevel, uint32_t seed);
    void endGame();
    void showButtons(ButtonSet which);
    void refreshButtons();
    void showBoard(bool on);
    void showTitlePanel(bool on);
    void showLevelPanel();
    void hideLevelPanel();
    void showScores(bool on);
    void openQuit(bool on);
    void openOptions(bool on);
    void startMusic() { levels_.startMusic(); }
    void stopMusic() { levels_.stopMusic(); }
    void closeQuitDialog();                                    // hides it without leaving the quit state

    // Presses
    void commonDialogEnding();
    bool pressDialogs(int x, int y);                           // true when a dialog took the press
    void pressLink();
    bool pressInQuitDialog(int x, int y);                      // true when the press ends there
    bool pressMainButtons(int x, int y);
    void pressByState(int x, int y);
    void lightGlows(int x, int y);

    // Keyboard and gamepad
    enum class TargetKind { board, button, effectsSlider, musicSlider };
    struct FocusTarget {
        Sprite* sprite = nullptr;
        TargetKind kind = TargetKind::button;
        lang::Rectangle rect;                                  // screen coordinates
    };
    std::vector<FocusTarget> focusTargets(FocusScreen screen) const; // in order, the enabled ones only
    void collectFocusTargets(FocusScreen screen, std::vector<FocusTarget>& targets) const; // the same, into a list kept
    static lang::Rectangle screenBounds(const Sprite* sprite, const Sprite* parent); // parent: the dialog, or none
    static void addButtonTarget(std::vector<FocusTarget>& targets, ButtonSprite* button, const Sprite* parent = nullptr);
    void addSidePanelTargets(std::vector<FocusTarget>& targets) const;
    void addOptionsTargets(std::vector<FocusTarget>& targets) const;
    void addScoresTargets(std::vector<FocusTarget>& targets) const;
    Sprite* mainFocus(FocusScreen screen, const std::vector<FocusTarget>& targets) const; // targets: the screen's
    const FocusTarget* focusedTarget(const std::vector<FocusTarget>& targets) const;
    void syncFocus();                                          // the main button when the screen changed
    void moveFocus(int step);
    void pressTarget(const FocusTarget& target);
    void nudgeSlider(const FocusTarget& target, int steps);
    bool pressBack(FocusScreen screen);
    bool keyInMenus(KeyAction action);
    bool keyInPlay(KeyAction action);
    void clickAt(int x, int y);                                // a press and a release, queued like the mouse's
    void dragAt(int x, int y, int toX);
    void clickCursorCell();
    void clickStrip();
    void updateKeyboardMarks();                                // every tick: the ring, the cursor, the danger glow

    Sprite* messageSprite(int index) const;                    // level message 49..54
    static bool shows(const Sprite* sprite) { return sprite && sprite->isVisible(); }
    static bool hits(const Sprite* sprite, int x, int y) { return shows(sprite) && sprite->contains(x, y); }
    static bool enabled(const ButtonSprite* button) { return button && button->getState() != 0; }
    static bool pressed(const ButtonSprite* button, int x, int y) { return enabled(button) && hits(button, x, y); }
    static void switchOff(ButtonSprite* button);               // state 0 and hidden
    static void switchOn(ButtonSprite* button);                // state 1 and shown

    Random random_;
    LevelBridge bridge_ { *this };
    LevelDisplay levelDisplay_;
    Levels levels_;
    std::unique_ptr<BoardDisplay> display_;
    std::unique_ptr<Board> board_;
    Screen screen_;
    DialogOwner* dialogOwner_ = nullptr;

    State state_ = State::title;
    State pausedState_ = State::title;
    State dialogState_ = State::title;
    int countdown_ = 0;
    int gameOverTicks_ = 0;
    bool panelWait_ = false;
    int panelTicks_ = 0;
    int messageIndex_ = firstMessage;
    bool scoresClosed_ = false;
    ButtonSprite* hoveredButton_ = nullptr;                    // one of the screen's buttons; not counted
    Sprite* focus_ = nullptr;                                  // a target of focusTargets; not counted
    // The targets syncFocus listed last. Kept, so that the listing every tick
    // makes allocates nothing once the list has grown.
    std::vector<FocusTarget> shownTargets_;
    FocusScreen focusScreen_ = FocusScreen::none;
    bool focusMoved_ = false;                                  // the player moved it on this screen
    bool keyboardInUse_ = false;
    int lastPointerX_ = -1;
    int lastPointerY_ = -1;
    bool built_ = false;
    uint32_t letterbox_ = 0;                                   // the bars' colour once the game shows; 0: none

    InputRecorder recorder_ { *this };
    ReplayLibrary* replayLibrary_ = nullptr;
    std::string lastReplayName_;                               // the latest game's, for its high-score entry
    std::optional<uint32_t> seedOverride_;
    std::optional<Replay> recording_;
    bool recordedHeld_ = false;
    bool recordingEnds_ = false;                               // the tick under way ended the game
    std::optional<Replay> playback_;
    size_t nextInput_ = 0;
    bool playbackDone_ = false;
    bool playbackMatch_ = false;
    ReplayEnd playbackResult_;
    int playbackSpeed_ = 1;
    bool playbackHeld_ = false;
    bool playbackEndsProgram_ = false;
    int pushesAtStart_ = 0;
};

} // namespace brix

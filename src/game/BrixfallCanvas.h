// SPDX-License-Identifier: MIT
#pragma once

// The game on the screen: the screen built from the data description, the
// board and level displays, and the Game (the rules and the flow of a game)
// that they show. The canvas maps the player's pixels and keys to the
// game's inputs (a press described by the buttons and the board under it, a
// cell of the keyboard's cursor, a push, a pause) and shows what the game
// reports: parts and buttons shown or hidden, sounds, music, the dialogs.
// What belongs to the screen alone stays here: the hover and its sounds,
// the cursor's look, the keyboard's focus ring and the danger warning.
//
// The class is written in files by job: BrixfallCanvas.cpp (its life, the
// tick, the view of the game), BrixfallScreen.cpp (the screen built from the
// data), BrixfallMouse.cpp (presses and pointer movement) and
// BrixfallKeys.cpp (keys, the gamepad and the focus ring); where the
// keyboard's focus can be is KeyboardFocus's.
//
// Threads: ticks come on the render thread, presses and pointer movement on
// the input thread, keys and minimising on the window thread; each takes the
// canvas monitor for the whole of its change.

#include "game/BoardDisplay.h"
#include "game/Game.h"
#include "game/GroupPreview.h"
#include "game/GameCanvas.h"
#include "game/KeyActions.h"
#include "game/KeyboardFocus.h"
#include "game/LevelDisplay.h"
#include "game/ScreenBuilder.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brix {

class DialogOwner;

class BrixfallCanvas : public GameCanvas, private GameView {
    LANG_CLASS(BrixfallCanvas, GameCanvas)

    using State = Game::State;
    static bool isPausable(State state) { return Game::isPausable(state); }
    // The link button's address when the settings name none: the installed
    // manual, else the manual found from the game's folder (gameFolder).
    static std::string manualAddress(const std::string& gameFolder);
    // The manual of `language` ("de": Brixfall.de.html) beside the manual
    // `address` names, when there is one; `address` itself for English, for
    // any other address and when that language's manual is missing.
    static std::string manualInLanguage(const std::string& address, const std::string& language);

    static constexpr int32_t gameTickPeriod = 33;
    static constexpr const char* defaultDescription = "Brixfall.dat";
    static constexpr const char* noBoardMessage = "The game's data description has no usable board layout.";
    static constexpr int defaultMusicVolume = 120;
    static constexpr int defaultEffectsVolume = 255;

    // Keys (translated codes)
    static constexpr int keyEscape = 27;
    static constexpr int keyF1 = 1112;
    static constexpr int keyF2 = 1113;
    static constexpr int keyF3 = 1114;

    using KeyAction = brix::KeyAction;
    using FocusScreen = brix::FocusScreen;
    static constexpr int sliderPageSteps = OptionsSprite::pageStep;

    BrixfallCanvas();
    ~BrixfallCanvas() override;

    // The frame's side
    void init(const lang::String& programDir, User* user, const lang::String& descriptionName) override;
    // A layout that makes no board would give a screen that cannot be
    // played: the loader closes the game instead, as for no layout at all.
    bool isReady() const override { return game_ != nullptr; }
    void suspend() override;                                   // minimised: a pausable game pauses
    void setDialogOwner(DialogOwner* owner) { dialogOwner_ = owner; } // the frame; not counted
    void buildScreen(const ImageArray& images, std::vector<lang::Ref<AudioClip>> clips) override;
    void start() override;                                     // the bars beside the picture take the backdrop's colour
    void stop() override;                                      // a game under way is recorded first

    // The render thread's step and the input thread's events
    void tick() override;
    bool atRest() override;                                         // the game at rest, no button hovered, nothing shown moving
    void skipTicks(int64_t count) override;                         // the game's ticks too
    void dispatchEvent() override;
    bool keyDown(Event& event, int key) override;
    void onPress(int x, int y);
    void onPointer(int x, int y);
    void onRelease(int x, int y);
    void togglePause();

    // The game, and what the frame and the tests ask of it (under the monitor)
    Game* game() const { return game_.get(); }
    void setReplayLibrary(ReplayLibrary* library);             // keeps each finished game; not counted
    void setSeedOverride(std::optional<uint32_t> seed);        // every later game starts from this seed (none: the time)
    bool startPlayback(const Replay& replay);                  // from the title; false when it cannot
    void stopPlayback();                                       // back to the title; no score is offered
    void setPlaybackEndsProgram(bool on);                      // a watch from the command line: Escape leaves
    void finishRecording();                                    // the game so far goes to the library
    State state() const { return game_ ? game_->state() : State::title; }
    Board* board() const { return game_ ? &game_->board() : nullptr; }
    Levels& levels() { return game_->levels(); }
    BoardDisplay* display() const { return display_.get(); }
    LevelDisplay& levelDisplay() { return levelDisplay_; }
    const Screen& screen() const { return screen_; }
    ButtonSprite* hoveredButton() const { return hoveredButton_; }
    FocusScreen focusScreen() const { return focus_.screenFor(state()); } // the screen the keyboard is on now
    const Sprite* focused() const { return focus_.focused(); } // the board container while the board has it
    bool keyboardInUse() const { return keyboardInUse_; }      // since the last key, until the mouse moves

    // Sounds: the game's and the screen's both.
    void playSound(Sound sound) override { GameCanvas::playSound(sound); }
    void loopSound(Sound sound) override { GameCanvas::loopSound(sound); }
    void stopSound(Sound sound) override { GameCanvas::stopSound(sound); }
    void requestExit() override { GameCanvas::requestExit(); }
    void requestFocus() override { GameCanvas::requestFocus(); }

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
    // The game's view
    void showPart(GamePart part, bool on) override { screen_.showPart(part, on); }
    void setButtonState(GameButton button, int state) override { screen_.setButtonState(button, state); }
    void showButton(GameButton button, bool on) override { screen_.showButton(button, on); }
    void showLevelPanel(bool on, int message) override { screen_.showLevelPanel(on, message); }
    void setLevelNumber(int level) override { screen_.setLevelNumber(level); }
    void resetGlows() override { screen_.resetGlows(); }
    void enterScore(const std::string& name, int level, int score) override { screen_.enterScore(name, level, score); }
    void enableOptionsScores(bool on) override { screen_.enableOptionsScores(on); }
    void openLink() override;
    void beforeStep() override;
    void afterStep() override;

    // Presses
    GamePress describePress(int x, int y);
    void lightGlows(int x, int y);

    // Keyboard and gamepad
    bool keyInGame(Event& event, int key);                    // the player's keys
    bool keyInWatch(Event& event, int key);                   // a watcher's keys for the menus
    bool keyInMenus(KeyAction action);
    bool keyInPlay(KeyAction action);
    bool click(std::optional<KeyboardFocus::Click> at);       // a press and a release, queued like the mouse's
    void updateKeyboardMarks();                                // every tick: the ring, the cursor, the danger glow
    void updateGroupPreview();                                 // every tick, after the rules: the group a click would remove
    void updateReplayBanner();                                 // every tick: "Replay" with the speed while one plays

    static bool shows(const Sprite* sprite) { return sprite && sprite->isVisible(); }
    static bool hits(const Sprite* sprite, int x, int y) { return shows(sprite) && sprite->contains(x, y); }
    static bool enabled(const ButtonSprite* button) { return button && button->getState() != 0; }

    std::unique_ptr<Game> game_;
    LevelDisplay levelDisplay_;
    std::unique_ptr<BoardDisplay> display_;
    std::unique_ptr<GroupPreview> preview_;
    bool showGroup_ = true;                                    // SHOWGROUP
    int replayBannerShows_ = -1;                               // the speed the banner says, 0 held, -1 none
    Screen screen_;
    DialogOwner* dialogOwner_ = nullptr;
    ReplayLibrary* replayLibrary_ = nullptr;
    std::optional<uint32_t> seedOverride_;

    ButtonSprite* hoveredButton_ = nullptr;                    // one of the screen's buttons; not counted
    KeyboardFocus focus_ { screen_ };
    bool keyboardInUse_ = false;
    int lastPointerX_ = -1;
    int lastPointerY_ = -1;
    uint32_t letterbox_ = 0;                                   // the bars' colour once the game shows; 0: none
};

} // namespace brix

// SPDX-License-Identifier: MIT
#pragma once

// The game screen made from data: the decoded images, in the order of the
// data description's image names, and its layout numbers are walked in step,
// and every sprite of the screen is made from them. The order of that walk
// is the contract between this program and its data description; the
// asset builder writes the description in the same order.
//
// The result is a Screen: every sprite by its role, with counted references,
// and the entry of the canvas's sprite list each one is filed into (which is
// also its painting order).

#include "game/BoardDisplay.h"
#include "game/Game.h"
#include "game/LevelDisplay.h"
#include "game/SoundSign.h"
#include "runtime/Ref.h"
#include "sprites/AnimateSprite.h"
#include "sprites/ButtonSprite.h"
#include "sprites/FancyContainer.h"
#include "sprites/HighScoreSprite.h"
#include "sprites/InstructDialog.h"
#include "sprites/NumberSprite.h"
#include "sprites/OptionsSprite.h"
#include "sprites/OutlineSprite.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace lang {
class String;
class StringArray;
}

namespace brix {

class AudioClip;
class DialogOwner;
class Image;
class SpriteArray;
class User;

// Entries of the canvas's sprite list.
namespace entry {
constexpr int count = 86;
constexpr int backdrop = 1;
constexpr int sidePanelFrame = 2;            // over the backdrop, under everything that stands on the panel
constexpr int boardContainer = 3;
constexpr int bonusBanner = 4;
constexpr int clearBanner = 5;
constexpr int scoreDisplay = 6;
constexpr int levelDisplay = 7;
constexpr int rowsDisplay = 8;
constexpr int strip = 13;
constexpr int firstGlow = 14;            // 14 start/pause/resume, 15 options, 16 instructions, 17 quit
constexpr int pauseCover = 18;
constexpr int paintFlash = 19;
constexpr int decoration20 = 20;
constexpr int startButton = 24;
constexpr int pauseButton = 25;
constexpr int resumeButton = 26;
constexpr int instructionsButton = 27;
constexpr int optionsButton = 28;
constexpr int quitButton = 29;
constexpr int linkButton = 30;
constexpr int timeUpBanner = 32;
constexpr int pausedLabel = 37;
constexpr int bonusIntro = 39;
constexpr int scoresDialog = 40;
constexpr int instructionsDialog = 41;
constexpr int optionsDialog = 42;
constexpr int quitBackdrop = 43;
constexpr int quitProgramButton = 44;
constexpr int quitBackButton = 45;
constexpr int quitEndButton = 46;
constexpr int levelPanel = 48;
constexpr int firstLevelMessage = 49;   // 49..54
constexpr int continueButton = 55;
constexpr int levelNumber = 56;
constexpr int titlePanel = 80;
constexpr int playButton = 81;
constexpr int decoration82 = 82;
constexpr int secondsLabel = 47;         // over the rows box's label during a bonus stage
constexpr int replayBanner = 57;         // "Replay" and the speed, over the board while a replay plays
constexpr int groupPoints = 79;          // the points of the group a click would remove, beside it
constexpr int soundMark = 83;            // the speaker shown while the sound is off, over the dialogs
constexpr int soundCue = 84;             // the word a sound switch shows for a moment
constexpr int focusRing = 85;            // the keyboard's focus ring, over everything
// The free entries the point popups take, in this order: above the board
// and its banners, below the dialogs, and the first four below the pause
// cover too.
constexpr std::array<int, 13> popups { 9, 10, 11, 12, 21, 22, 23, 31, 33, 34, 35, 36, 38 };
} // namespace entry

// Indices of the layout numbers where the walk begins its records.
namespace layoutIndex {
constexpr int geometry = 0;
constexpr int firstRecord = 785;
constexpr int boardClearPopup = 806;
constexpr int titleColours = 831;
constexpr int popupCount = 840;
constexpr int linkButton = 909;
constexpr int pageCount = 917;
constexpr int dialogs = 918;
} // namespace layoutIndex

// What the screen is made from.
struct ScreenSources {
    std::span<Image* const> images;              // decoded images; a missing or failed one is null or unloaded
    std::span<const int32_t> layout;
    const lang::StringArray* texts = nullptr;    // the description's texts (the high-score dialog's)
    std::span<AudioClip* const> clips;           // the sounds (the options dialog previews two)
    User* user = nullptr;                        // settings: SHOWLINK; the dialogs' settings and scores
    DialogOwner* dialogOwner = nullptr;          // the frame, for the dialogs
    std::function<lang::String(int32_t)> loadText; // numbered texts (the scores' clear question); none: ""
    BoardGeometry geometry;
    // Asked between the steps of the walk; true gives up: the result is
    // then incomplete and marked so.
    std::function<bool()> cancelled;
};

struct Screen {
    lang::Ref<Sprite> backdrop;
    BoardSprites board;                                   // container, cells, hover, paint flash, strip
    lang::Ref<AnimateSprite> gameOverBanner;              // in the board container
    lang::Ref<AnimateSprite> levelCompleteBanner;         // in the board container
    lang::Ref<Sprite> bonusBanner;
    lang::Ref<Sprite> clearBanner;
    lang::Ref<NumberSprite> scoreDisplay;
    lang::Ref<NumberSprite> levelDisplay;
    lang::Ref<NumberSprite> rowsDisplay;
    std::array<lang::Ref<AnimateSprite>, 4> glows;        // start/pause/resume, options, instructions, quit
    lang::Ref<Sprite> pauseCover;
    lang::Ref<Sprite> decoration20;
    lang::Ref<Sprite> sidePanelFrame;                     // null when the data has none
    lang::Ref<Sprite> decoration82;
    lang::Ref<ButtonSprite> startButton;
    lang::Ref<ButtonSprite> pauseButton;
    lang::Ref<ButtonSprite> resumeButton;
    lang::Ref<ButtonSprite> instructionsButton;
    lang::Ref<ButtonSprite> optionsButton;
    lang::Ref<ButtonSprite> quitButton;
    lang::Ref<ButtonSprite> linkButton;
    bool linkEnabled = false;                             // the data enables it and SHOWLINK is 1
    lang::Ref<NumberSprite> popupPrototype;
    std::vector<lang::Ref<NumberSprite>> popups;
    lang::Ref<Sprite> timeUpBanner;
    lang::Ref<Sprite> pausedLabel;
    lang::Ref<Sprite> bonusIntro;
    lang::Ref<HighScoreSprite> scoresDialog;
    lang::Ref<InstructDialog> instructionsDialog;
    lang::Ref<OptionsSprite> optionsDialog;
    lang::Ref<Sprite> quitBackdrop;
    lang::Ref<ButtonSprite> quitProgramButton;
    lang::Ref<ButtonSprite> quitBackButton;
    lang::Ref<ButtonSprite> quitEndButton;
    lang::Ref<AnimateSprite> levelPanel;
    std::array<lang::Ref<Sprite>, 6> levelMessages;
    lang::Ref<ButtonSprite> continueButton;
    lang::Ref<NumberSprite> levelNumber;
    lang::Ref<AnimateSprite> titlePanel;
    lang::Ref<ButtonSprite> playButton;
    lang::Ref<OutlineSprite> focusRing;                   // drawn by the program, hidden until the keyboard moves it
    SoundSign soundSign;                                  // drawn by the program too, in the side panel's corner
    lang::Ref<TextSprite> secondsLabel;                   // drawn by the program: "SECONDS" over "ROWS" in a bonus stage
    lang::Ref<TextSprite> replayBanner;                   // drawn by the program: shown while a replay plays
    lang::Ref<TextSprite> groupPoints;                    // the group preview's points, hidden until a group is lit

    int clearPopupX = 0;
    int clearPopupY = 0;
    int titleColours = 3;
    int imagesUsed = 0;                                   // where the walk ended
    int numbersUsed = 0;
    bool complete = false;                                // the walk was not given up

    // The sprites the level logic writes to.
    LevelSprites levelSprites() const;
    // The sprite that shows a part or a button of the game; none when the data has none.
    Sprite* part(GamePart part) const;
    ButtonSprite* button(GameButton button) const;
    Game::ScreenState gameState() const;                 // which parts and buttons it has and shows
    // What the game shows, on these sprites (GameView's calls).
    void showPart(GamePart part, bool on);
    void setButtonState(GameButton button, int state);
    void showButton(GameButton button, bool on);
    void showLevelPanel(bool on, int message);
    void setLevelNumber(int level);
    void resetGlows();
    void enterScore(const std::string& replayName, int level, int score);
    void enableOptionsScores(bool on);
    // The colour of the bars beside the picture when it is scaled: the
    // average of the backdrop's outermost pixels, so the picture seems to
    // run on; 0 without a backdrop picture.
    uint32_t edgeColour() const;
    // Files every sprite into its entry; the list must have entry::count entries.
    void fileInto(SpriteArray& list) const;
};

class ScreenBuilder {
public:
    static constexpr int shadowOffset = 10;               // the title and level panels' drop shadow
    static constexpr int showLinkDefault = 1;
    static constexpr int scoresClearText = 8;             // a text here, not empty, gives the scores a clear button
    static constexpr int scoresDialogTop = 17;
    static constexpr int focusRingThickness = 3;

    // The images the walk gives roles after the instruction pages: the quit
    // dialog's 4, the scores' 4, the paused label, the options' 8, three
    // banners and the one passed over; and the page buttons' 3.
    static constexpr int imagesAfterPages = 4 + 4 + 1 + OptionsSprite::imageCount + 3 + 1;
    static constexpr int pageButtonImages = 3;
    static constexpr int optionalImages = 4;               // the cursor, the danger glow, the red strip, the side panel

    // Makes every sprite; the board is left to its display (BoardDisplay::makeSprites).
    static Screen build(const ScreenSources& sources);

private:
    explicit ScreenBuilder(const ScreenSources& sources);

    Image* nextImage();
    Image* imageAt(int index) const;
    int number(int index) const;                          // 0 past the end
    int nextNumber();
    lang::NonNullRef<Sprite> plainSprite();                      // the next image at the next position
    lang::NonNullRef<AnimateSprite> animateAtPosition();         // the next image, one frame, at the next position
    lang::NonNullRef<AnimateSprite> animateWithGrid(Image* image); // grid and position from the layout
    lang::NonNullRef<ButtonSprite> button(Image* image);         // columns, rows, frames, position; in the off state
    lang::NonNullRef<NumberSprite> numberSprite(Image* image, int x, int y);
    // The walk's steps, in the order the description lists their records
    Image* buildPanels(Screen& screen);                   // returns the board's background, image 1
    void buildBoardSprites(Screen& screen, Image* background);
    void buildNumbers(Screen& screen);                    // the score, level and rows displays, the popups
    void buildButtons(Screen& screen);                    // the glows, the paint flash, the side panel's buttons, the strip
    void buildLinkButton(Screen& screen);
    void buildDialogs(Screen& screen);
    void buildScoresDialog(Screen& screen);
    void buildOptionalPictures(Screen& screen);           // the cursor, the danger glow, the red strip, the side panel
    AudioClip* clip(int index) const;                     // null past the end
    int pagesTheImagesHold(int wanted) const;             // the page count cut to the images left for pages
    bool cancelled() const { return sources_.cancelled && sources_.cancelled(); }

    const ScreenSources& sources_;
    int imageIndex_ = 0;
    int layoutIndex_ = layoutIndex::firstRecord;
};

} // namespace brix

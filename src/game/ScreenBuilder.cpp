// SPDX-License-Identifier: MIT
#include "game/ScreenBuilder.h"

#include "graphics/Font.h"
#include "graphics/Image.h"
#include "platform/system/locale.h"
#include "resources/Sounds.h"
#include "runtime/Arrays.h"
#include "runtime/String.h"
#include "shell/AudioClip.h"
#include "shell/User.h"
#include "sprites/AnimateSprite.h"
#include "sprites/ButtonSprite.h"
#include "sprites/FancyContainer.h"
#include "sprites/HighScoreSprite.h"
#include "sprites/InstructDialog.h"
#include "sprites/NumberSprite.h"
#include "sprites/OptionsSprite.h"
#include "sprites/SpriteArray.h"
#include "sprites/TextSprite.h"

#include <algorithm>

namespace brix {

namespace {

// Walks two ordered lists, one of pictures and one of layout numbers, and makes the sprites of the
// game's screen from them. Two cursors, imageIndex_ and layoutIndex_, run through all the build
// steps, so the order in which the steps and their statements take entries is the format of the
// description itself. An entry past the end of a list reads as a null picture or a 0, and the
// cursor still moves on. Later steps use sprites made by earlier ones, such as the board's
// container and the popup prototype. Once built, the Screen shows, hides and reports its sprites
// by part and button, and files them into a list by entry number.
constexpr int fullAlpha = 128;
constexpr int gameOverFadeTicks = 10;

// The cast is unchecked: it relies on the prototype's clone() giving an object of the prototype's
// own type. The local reference keeps the copy alive until the returned one holds it.
template <class T>
lang::Ref<T> cloneOf(const T& prototype)
{
    lang::Ref<Sprite> copy = prototype.clone();
    return lang::Ref<T>(static_cast<T*>(copy.get()));
}

// The pictures of a sprite and of everything inside it wait aside (Image)
// until they are drawn again; called where the sprite has just been hidden.
void putAsideImages(Sprite& sprite)
{
    if (Image* image = sprite.getImage())
        image->putAside();
    // Only containers are descended into. The child list is held for the whole walk, so the count
    // and the indexes stay in step, and a nested container's list is taken while its parent's is
    // still held.
    if (auto* container = dynamic_cast<FancyContainer*>(&sprite)) {
        lang::Synchronized guard(container->children());
        for (int i = 0; i < container->getChildCount(); ++i)
            if (Sprite* child = container->getChild(i))
                putAsideImages(*child);
    }
}

// The parts shown for a while at a time (a dialog, a banner, the title's
// panel), whose pictures need no memory between two showings. Parts that
// come and go within a game (the board, the glow, the pause cover) keep
// theirs.
bool showsForAWhile(GamePart part)
{
    switch (part) {
    case GamePart::titlePanel:
    case GamePart::bonusBanner:
    case GamePart::gameOverBanner:
    case GamePart::levelCompleteBanner:
    case GamePart::timeUpBanner:
    case GamePart::clearBanner:
    case GamePart::quitDialog:
    case GamePart::scoresDialog:
    case GamePart::instructionsDialog:
    case GamePart::optionsDialog:
        return true;
    default:
        return false;
    }
}

} // namespace

// The steps must run in this order, since each one picks up the two cursors where the last left
// them. A cancelled build returns early with the sprites made so far and without the counts set at
// the end.
Screen ScreenBuilder::build(const ScreenSources& sources)
{
    ScreenBuilder builder(sources);
    Screen screen;
    if (sources.images.empty())
        return screen;

    // The board's background is handed on as a pointer because the board sprites need it again,
    // and taking it a second time from the list would shift every later picture by one.
    Image* boardBackground = builder.buildPanels(screen);
    if (builder.cancelled())
        return screen;
    builder.buildBoardSprites(screen, boardBackground);
    if (builder.cancelled())
        return screen;
    builder.buildNumbers(screen);
    builder.buildButtons(screen);
    builder.buildLinkButton(screen);
    if (builder.cancelled())
        return screen;
    builder.buildDialogs(screen);

    // Remembers where the pictures a description may leave out begin; everything before this index
    // is required, which the count of images used below depends on.
    const int optionalFirst = builder.imageIndex_;
    builder.buildOptionalPictures(screen);
    screen.focusRing = lang::make<OutlineSprite>(0, 0, Color(255, 214, 64), focusRingThickness, Color(16, 24, 56), 1);
    screen.focusRing->setVisible(false);
    {
        auto font = lang::make<Font>("Arial", Font::BOLD, 15);
        screen.groupPoints = lang::make<TextSprite>(font.get(), Color(255, 226, 120), Color(10, 20, 48), true, false);
        screen.groupPoints->setAlignment(1);
        screen.groupPoints->setVisible(false);
        auto bannerFont = lang::make<Font>("Arial", Font::BOLD, 20);
        screen.replayBanner = lang::make<TextSprite>(bannerFont.get(), Color(255, 215, 94), Color(10, 20, 48), true, false);
        screen.replayBanner->setAlignment(1);
        screen.replayBanner->setVisible(false);
        // The x given is the middle of the board: a board at x 20 and 300 wide puts the banner at
        // 170, and 34 below the board's top edge.
        if (const FancyContainer* board = screen.board.container.get())
            screen.replayBanner->setLocation(board->getX() + board->getWidth() / 2, board->getY() + 34);
        // A plate in the colour of the panel's slots, over the label of the
        // box the bonus stage's clock counts in; it sits on the box's top
        // edge, so that no row of the label's halo shows above it.
        auto labelFont = lang::make<Font>("Arial", Font::BOLD, 13);
        screen.secondsLabel = lang::make<TextSprite>(labelFont.get(), Color(159, 208, 255), Color(13, 26, 64), false, true);
        screen.secondsLabel->setAlignment(1);
        // TRANSLATORS: over the rows box of the side panel, in capitals as its other labels are, while the bonus stage's clock counts down in it.
        screen.secondsLabel->setText(lang::String(platform::translate("SECONDS")));
        screen.secondsLabel->setVisible(false);
        if (const Sprite* rows = screen.rowsDisplay.get())
            screen.secondsLabel->setLocation(rows->getX() + rows->getWidth() / 2, rows->getY() - 5);
    }
    // The sign follows the side panel's own picture when there is one. Otherwise it stands at
    // decoration20, with a fixed height in place of that sprite's own.
    if (const Sprite* panel = screen.sidePanelFrame ? screen.sidePanelFrame.get() : screen.decoration20.get())
        screen.soundSign.build(panel->getX(), panel->getY(), screen.sidePanelFrame ? panel->getHeight() : 464);

    const int listed = static_cast<int>(sources.images.size());
    // Optional pictures count only as far as they are listed, required ones always. If the
    // required ones end at 60 and the cursor at 64, a list of 62 gives 62 and a list of 70 gives
    // 64, but a list of 58 gives 60, so a list that is too short still shows as such.
    screen.imagesUsed = std::max(optionalFirst, std::min(builder.imageIndex_, listed));
    screen.numbersUsed = builder.layoutIndex_;
    // Asked once more at the end, so a cancellation during the dialogs or the optional pictures
    // also leaves the screen marked incomplete.
    screen.complete = !builder.cancelled();
    return screen;
}

Image* ScreenBuilder::buildPanels(Screen& screen)
{
    screen.backdrop = plainSprite();

    Image* boardBackground = nextImage();                   // image 1: also the pause cover and the scores' backdrop
    screen.pauseCover = lang::make<Sprite>();
    screen.pauseCover->setImage(boardBackground);
    {
        // Each number is read in a statement of its own. C++ does not fix the order in which
        // function arguments are evaluated, so two nextNumber() calls inside one setLocation()
        // could swap x and y.
        const int x = nextNumber();
        const int y = nextNumber();
        screen.pauseCover->setLocation(x, y);
    }
    screen.pauseCover->setVisible(false);

    screen.titlePanel = animateAtPosition();
    screen.titlePanel->setShadow(shadowOffset, shadowOffset, true);
    screen.titlePanel->setVisible(false);
    screen.playButton = button(nextImage());

    screen.gameOverBanner = animateWithGrid(nextImage());
    screen.gameOverBanner->setVisible(false);
    screen.levelCompleteBanner = animateWithGrid(nextImage());
    screen.levelCompleteBanner->setVisible(false);
    // These two numbers belong to no sprite here. They lie between the banner's numbers and the
    // level panel's, so they must be read at this point, and levelSprites() passes them on.
    screen.clearPopupX = nextNumber();
    screen.clearPopupY = nextNumber();

    screen.levelPanel = animateAtPosition();
    screen.levelPanel->setShadow(shadowOffset, shadowOffset, true);
    screen.levelPanel->setVisible(false);
    screen.continueButton = button(nextImage());
    // Each message takes one picture and two numbers, so the size of levelMessages is part of the
    // format: another message moves everything that follows it.
    for (auto& message : screen.levelMessages) {
        message = plainSprite();
        message->setVisible(false);
    }
    screen.clearBanner = plainSprite();
    screen.clearBanner->setVisible(false);
    // More colours than the blocks have would fill the title board with
    // special blocks.
    screen.titleColours = std::clamp(nextNumber(), 1, CellValue::colours);
    return boardBackground;
}

// Needs the two banners from buildPanels, which become children of the board's container here and
// so are placed and drawn within it.
void ScreenBuilder::buildBoardSprites(Screen& screen, Image* background)
{
    // Images 15 (blocks), 16 (hover) and 17 (fly-aways); no numbers.
    Image* blocks = nextImage();
    // The pictures go into locals first so that they are taken in list order, which calls inside
    // the argument list would not guarantee.
    Image* hover = nextImage();
    Image* flyAway = nextImage();
    screen.board = BoardDisplay::makeSprites(sources_.geometry, background, blocks, hover, flyAway);
    screen.board.container->add(screen.levelCompleteBanner.get());
    screen.board.container->add(screen.gameOverBanner.get());
}

void ScreenBuilder::buildNumbers(Screen& screen)
{
    // The three displays share one digit strip.
    Image* digits = nextImage();
    // The order of this list is the order of the positions in the layout: score, level, rows. The
    // digit strip was taken once before the loop, so each round reads just two numbers.
    for (auto* display : { &screen.scoreDisplay, &screen.levelDisplay, &screen.rowsDisplay }) {
        const int x = nextNumber();
        const int y = nextNumber();
        *display = numberSprite(digits, x, y);
    }
    Image* panelDigits = nextImage();
    {
        const int x = nextNumber();
        const int y = nextNumber();
        screen.levelNumber = numberSprite(panelDigits, x, y);
        screen.levelNumber->setVisible(false);
    }

    // Limited to the entries that fileInto() has for popups, since one more would have no place in
    // the list. A negative count becomes 0, and the prototype's picture is taken even then.
    const int popupCount = std::clamp(nextNumber(), 0, static_cast<int>(entry::popups.size()));
    // The prototype is not one of the popups itself: the popups are clones of it, and
    // buildScoresDialog lends it to the scores dialog as its score display. It must therefore
    // exist before the dialogs are built.
    screen.popupPrototype = numberSprite(nextImage(), 0, 0);
    screen.popupPrototype->setVisible(false);
    for (int i = 0; i < popupCount; ++i)
        screen.popups.push_back(cloneOf(*screen.popupPrototype));
}

void ScreenBuilder::buildButtons(Screen& screen)
{
    // One picture serves all the glows, but each glow reads its own four numbers: columns, rows, x
    // and y.
    Image* glow = nextImage();
    for (auto& sprite : screen.glows)
        sprite = animateWithGrid(glow);

    screen.board.paintFlash = animateWithGrid(nextImage());
    screen.board.paintFlash->setVisible(false);

    // The order of this list is the order in the description. Each button takes one picture and
    // seven numbers, so swapping two names would swap their pictures and places.
    for (auto* made : { &screen.startButton, &screen.pauseButton, &screen.resumeButton, &screen.optionsButton,
             &screen.instructionsButton, &screen.quitButton })
        *made = button(nextImage());
    // button() leaves a new button in state 0; these three start in state 1, while start, pause
    // and resume stay at 0.
    for (auto* made : { &screen.instructionsButton, &screen.optionsButton, &screen.quitButton })
        (*made)->setState(1);

    screen.decoration82 = plainSprite();
    screen.board.strip = plainSprite();
    screen.decoration20 = plainSprite();
}

void ScreenBuilder::buildLinkButton(Screen& screen)
{
    // A button record with its enable number before the position.
    Image* image = nextImage();
    // Reads the numbers itself instead of through button(), because the extra one would be taken
    // for x there and push every later number one place along.
    const int columns = nextNumber();
    const int rows = nextNumber();
    const int hovered = nextNumber();
    const int active = nextNumber();
    const int off = nextNumber();
    const int enabled = nextNumber();
    const int x = nextNumber();
    const int y = nextNumber();
    screen.linkButton = lang::make<ButtonSprite>(image, columns, rows, hovered, active, off);
    screen.linkButton->setLocation(x, y);
    const int showLink = sources_.user ? sources_.user->getInt("SHOWLINK", showLinkDefault) : showLinkDefault;
    // Both sides must agree: the description's number must not be 0 and the setting must be
    // exactly 1. A setting of 2 turns the link off just as 0 does.
    screen.linkEnabled = enabled != 0 && showLink == 1;
    screen.linkButton->setState(screen.linkEnabled ? 1 : 0);
}

void ScreenBuilder::buildOptionalPictures(Screen& screen)
{
    // Pictures a description may go without: the keyboard's cell cursor, the
    // danger glow of a column, the strip with red arrows, and the side panel
    // drawn over the backdrop (a player's own backdrop keeps it).
    Image* cursor = nextImage();
    // The cursor moves on by four in this method whether or not the pictures exist. A missing one
    // is a null pointer, and build() corrects the count of images used afterwards.
    Image* dangerGlow = nextImage();
    Image* stripDanger = nextImage();
    // A picture without width counts as missing. The panel borrows its position from decoration20,
    // so this optional picture needs no numbers in the layout and that sprite has to be built
    // first.
    if (Image* panel = nextImage(); panel && panel->getWidth() > 0 && screen.decoration20) {
        screen.sidePanelFrame = lang::make<Sprite>();
        screen.sidePanelFrame->setImage(panel);
        screen.sidePanelFrame->setLocation(screen.decoration20->getX(), screen.decoration20->getY());
    }
    BoardDisplay::addKeyboardSprites(screen.board, sources_.geometry, cursor, dangerGlow, stripDanger);
    // The banners stay over everything on the board (adding again moves them last).
    screen.board.container->add(screen.levelCompleteBanner.get());
    screen.board.container->add(screen.gameOverBanner.get());
}

int ScreenBuilder::pagesTheImagesHold(int wanted) const
{
    // The pages come from the image list (an image pack, as a rule), and
    // every image after them has a role of its own: a count beyond what is
    // left is cut to it, so the walk stays in step with the images.
    const int left = static_cast<int>(sources_.images.size()) - imageIndex_ - imagesAfterPages;
    // A single page is not charged for page buttons. With nothing left, a wanted 1 becomes 0,
    // while a wanted count of 0 or less comes back unchanged.
    if (wanted <= 1)
        return std::min(wanted, std::max(left, 0));
    // Say 10 images are left, 2 of them for page buttons and 4 optional. A wanted 8 fits and is
    // kept, taking the optional places if need be. A wanted 9 does not fit and is cut to 10 - 2 -
    // 4 = 4, not to 8.
    if (wanted <= left - pageButtonImages)
        return wanted;
    // A count beyond the images: the keyboard's pictures at the end of the
    // list, which a description may leave out, keep their roles too.
    return std::clamp(left - pageButtonImages - optionalImages, 0, wanted);
}

void ScreenBuilder::buildDialogs(Screen& screen)
{
    // The count has to be settled before the dialog is made, since it depends on how many images
    // remain at this point and its number comes before the dialog's own numbers.
    const int pageCount = pagesTheImagesHold(nextNumber());
    screen.instructionsDialog
        = lang::make<InstructDialog>(sources_.images, imageIndex_, pageCount, sources_.layout, layoutIndex_);
    {
        const int x = nextNumber();
        const int y = nextNumber();
        screen.instructionsDialog->setLocation(x, y);
    }
    screen.instructionsDialog->setVisible(false);

    screen.quitBackdrop = plainSprite();
    screen.quitBackdrop->setVisible(false);
    screen.quitProgramButton = button(nextImage());
    screen.quitBackButton = button(nextImage());
    screen.quitEndButton = button(nextImage());

    // Called here and not later because its four pictures and the numbers of its two buttons stand
    // between the quit dialog's and the paused label's.
    buildScoresDialog(screen);

    screen.pausedLabel = plainSprite();
    screen.pausedLabel->setVisible(false);

    if (sources_.user) {
        // The dialog reads its own pictures and numbers from the shared cursors. Either clip may
        // be null when the list of sounds does not reach that far.
        screen.optionsDialog = lang::make<OptionsSprite>(*sources_.user, sources_.images, imageIndex_,
            clip(soundIndex(Sound::firstLevelMusic)), clip(soundIndex(Sound::countdownBeep)), sources_.layout, layoutIndex_,
            sources_.dialogOwner);
        const int x = nextNumber();
        const int y = nextNumber();
        screen.optionsDialog->setLocation(x, y);
        // Music without a clip is passed over, so the dialog is offered just the pieces that are
        // there, in the order of musicSounds.
        for (Sound music : musicSounds)
            if (AudioClip* c = clip(soundIndex(music)))
                screen.optionsDialog->addMusic(c);
        screen.optionsDialog->setVisible(false);
    } else {
        // Without a user there is no dialog, but its entries are still in both lists. The cursors
        // step over them, the 2 being the x and y read in the other branch, so that the sprites
        // below get their own pictures.
        imageIndex_ += OptionsSprite::imageCount;
        layoutIndex_ += OptionsSprite::layoutCount + 2;
    }

    // Hidden and suspended from the start, which is the state showPart() leaves the intro in when
    // it hides it.
    screen.bonusIntro = plainSprite();
    screen.bonusIntro->setVisible(false);
    screen.bonusIntro->suspend();
    screen.timeUpBanner = plainSprite();
    screen.timeUpBanner->setVisible(false);
    screen.timeUpBanner->suspend();
    screen.bonusBanner = plainSprite();
    screen.bonusBanner->setVisible(false);
    // Without this step the optional pictures, which come next, would each be taken one place too
    // early.
    nextImage();    // passed over
}

// Takes its pictures and button numbers before asking whether there is a user, so the cursors end
// at the same place with or without the dialog.
void ScreenBuilder::buildScoresDialog(Screen& screen)
{
    const BoardGeometry& geometry = sources_.geometry;
    Image* title = nextImage();
    Image* clearImage = nextImage();             // taken whether or not the button is made
    auto okButton = button(nextImage());
    auto closeButton = button(nextImage());
    if (!sources_.user)
        return;

    // An empty array stands in when no texts were given, so the lookup below needs only its length
    // check and no separate case.
    auto noTexts = lang::make<lang::StringArray>(0);
    const lang::StringArray& texts = sources_.texts ? *sources_.texts : *noTexts;
    // The dialog is as wide as the board's cells, so 12 columns of 20 give 240, and it reaches
    // from scoresDialogTop down to the geometry's base line.
    auto dialog = lang::make<HighScoreSprite>(*sources_.user, geometry.columns * geometry.cellSize,
        geometry.baseY() - scoresDialogTop, texts, sources_.dialogOwner);
    dialog->setLocation(geometry.boardLeft, scoresDialogTop);
    dialog->setScoreDisplay(screen.popupPrototype.get());
    auto backdrop = lang::make<Sprite>();
    // Fetched by its index, not through the cursor: this is the board's background again, taken
    // long before.
    backdrop->setImage(imageAt(1));
    dialog->setBackdrop(backdrop.get());
    auto titleSprite = lang::make<Sprite>();
    titleSprite->setImage(title);
    dialog->setTitle(titleSprite.get());
    // The length is tested before the entry is read, then the entry itself, then its text. If any
    // of them fails there is no clear button, though its picture has already been taken.
    const bool hasClearText = texts.length() > scoresClearText && texts.at(scoresClearText)
        && !texts.at(scoresClearText)->isEmpty();
    if (hasClearText) {
        auto clearButton = lang::make<ButtonSprite>(clearImage, 1, 2, 1, 0, ButtonSprite::hidden);
        dialog->setClearButton(clearButton.get());
    }
    dialog->setOkButton(okButton.get());
    dialog->setCloseButton(closeButton.get());
    if (sources_.loadText)
        dialog->setTextLoader(sources_.loadText);
    dialog->setVisible(false);
    // Stored last, so screen.scoresDialog is either empty or fully set up.
    screen.scoresDialog = dialog;
}

AudioClip* ScreenBuilder::clip(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < sources_.clips.size() ? sources_.clips[index] : nullptr;
}

ScreenBuilder::ScreenBuilder(const ScreenSources& sources)
    : sources_(sources)
{
}

// Answers null outside the list, so a short list gives sprites without a picture instead of
// stopping the build.
Image* ScreenBuilder::imageAt(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < sources_.images.size() ? sources_.images[index] : nullptr;
}

// The cursor moves even when nothing is there. With 60 images, a call at index 61 gives null and
// leaves the cursor at 62, so it counts what was asked for, not what was found.
Image* ScreenBuilder::nextImage() { return imageAt(imageIndex_++); }

int ScreenBuilder::number(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < sources_.layout.size() ? sources_.layout[index] : 0;
}

// A layout that ends early reads as zeros from there on, so later sprites land at 0, 0 and grids
// get 0 columns and rows.
int ScreenBuilder::nextNumber() { return number(layoutIndex_++); }

// One record of the plainest form: a picture, then x and y.
lang::NonNullRef<Sprite> ScreenBuilder::plainSprite()
{
    auto sprite = lang::makeNonNull<Sprite>();
    sprite->setImage(nextImage());
    const int x = nextNumber();
    const int y = nextNumber();
    sprite->setLocation(x, y);
    return sprite;
}

// The picture is a single frame, so the grid is fixed at 1 by 1 and the record holds no grid
// numbers; otherwise it is read as plainSprite() does.
lang::NonNullRef<AnimateSprite> ScreenBuilder::animateAtPosition()
{
    auto sprite = lang::makeNonNull<AnimateSprite>(nextImage(), 1, 1);
    const int x = nextNumber();
    const int y = nextNumber();
    sprite->setLocation(x, y);
    return sprite;
}

// The picture comes from the caller, which lets several sprites share one. The numbers are
// columns, rows, x and y, in that order.
lang::NonNullRef<AnimateSprite> ScreenBuilder::animateWithGrid(Image* image)
{
    const int columns = nextNumber();
    const int rows = nextNumber();
    auto sprite = lang::makeNonNull<AnimateSprite>(image, columns, rows);
    const int x = nextNumber();
    const int y = nextNumber();
    sprite->setLocation(x, y);
    return sprite;
}

// Seven numbers: columns, rows, the hovered, active and off numbers, then x and y. The position
// comes last, after the sprite is made from the first five.
lang::NonNullRef<ButtonSprite> ScreenBuilder::button(Image* image)
{
    const int columns = nextNumber();
    const int rows = nextNumber();
    const int hovered = nextNumber();
    const int active = nextNumber();
    const int off = nextNumber();
    auto sprite = lang::makeNonNull<ButtonSprite>(image, columns, rows, hovered, active, off);
    const int x = nextNumber();
    const int y = nextNumber();
    sprite->setLocation(x, y);
    sprite->setState(0);
    return sprite;
}

lang::NonNullRef<NumberSprite> ScreenBuilder::numberSprite(Image* image, int x, int y)
{
    auto sprite = lang::makeNonNull<NumberSprite>();
    sprite->setImage(image);
    // The layout places numbers by the centre of their slot.
    sprite->setAlignment(NumberSprite::centred);
    sprite->setLocation(x, y);
    return sprite;
}

// ---- Screen

LevelSprites Screen::levelSprites() const
{
    // Hands over the screen's own sprites, not clones, so what a level does to them is seen on the
    // screen. The positions are copied as they are now.
    LevelSprites sprites;
    sprites.score = scoreDisplay;
    sprites.level = levelDisplay;
    sprites.rows = rowsDisplay;
    sprites.popups = popups;
    sprites.clearBanner = clearBanner;
    sprites.timeUpBanner = timeUpBanner;
    sprites.clearPopupX = clearPopupX;
    sprites.clearPopupY = clearPopupY;
    return sprites;
}

Sprite* Screen::part(GamePart part) const
{
    const Screen& s = *this;
    // Some parts are one sprite out of several: the quit dialog is just its backdrop, without its
    // buttons, and the play glow is the first glow. A sprite that was never made gives null, as
    // does count, which is no part.
    switch (part) {
    case GamePart::titlePanel: return s.titlePanel.get();
    case GamePart::levelPanel: return s.levelPanel.get();
    case GamePart::pausedLabel: return s.pausedLabel.get();
    case GamePart::pauseCover: return s.pauseCover.get();
    case GamePart::board: return s.board.container.get();
    case GamePart::bonusBanner: return s.bonusBanner.get();
    case GamePart::bonusIntro: return s.bonusIntro.get();
    case GamePart::gameOverBanner: return s.gameOverBanner.get();
    case GamePart::levelCompleteBanner: return s.levelCompleteBanner.get();
    case GamePart::timeUpBanner: return s.timeUpBanner.get();
    case GamePart::clearBanner: return s.clearBanner.get();
    case GamePart::playGlow: return s.glows[0].get();
    case GamePart::quitDialog: return s.quitBackdrop.get();
    case GamePart::scoresDialog: return s.scoresDialog.get();
    case GamePart::instructionsDialog: return s.instructionsDialog.get();
    case GamePart::optionsDialog: return s.optionsDialog.get();
    case GamePart::count: break;
    }
    return nullptr;
}

ButtonSprite* Screen::button(GameButton button) const
{
    const Screen& s = *this;
    // Gives null for a button that was not built, so callers test the answer before using it.
    switch (button) {
    case GameButton::start: return s.startButton.get();
    case GameButton::pause: return s.pauseButton.get();
    case GameButton::resume: return s.resumeButton.get();
    case GameButton::play: return s.playButton.get();
    case GameButton::proceed: return s.continueButton.get();
    case GameButton::instructions: return s.instructionsButton.get();
    case GameButton::options: return s.optionsButton.get();
    case GameButton::quit: return s.quitButton.get();
    case GameButton::quitProgram: return s.quitProgramButton.get();
    case GameButton::quitBack: return s.quitBackButton.get();
    case GameButton::quitEnd: return s.quitEndButton.get();
    case GameButton::link: return s.linkButton.get();
    case GameButton::count: break;
    }
    return nullptr;
}

Game::ScreenState Screen::gameState() const
{
    Game::ScreenState state;
    for (int i = 0; i < Game::partCount; ++i) {
        // A missing part is neither present nor shown, while a hidden one is present but not
        // shown. The two flags keep these cases apart.
        const Sprite* sprite = part(static_cast<GamePart>(i));
        state.present[static_cast<size_t>(i)] = sprite != nullptr;
        state.shown[static_cast<size_t>(i)] = sprite && sprite->isVisible();
    }
    for (int i = 0; i < Game::buttonCount; ++i) {
        const ButtonSprite* sprite = button(static_cast<GameButton>(i));
        state.buttonShown[static_cast<size_t>(i)] = sprite && sprite->isVisible();
        state.buttonState[static_cast<size_t>(i)] = sprite ? sprite->getState() : 0;
        // Collects one bit for each of the states 0 and 1 whose frame is the hidden one. A button
        // hidden in state 1 only adds 2, and one hidden in both adds 3. A missing button adds
        // nothing.
        for (int look = 0; look < 2; ++look)
            if (sprite && sprite->getStateFrame(look) == ButtonSprite::hidden)
                state.hidingStates[static_cast<size_t>(i)] |= static_cast<uint8_t>(1u << look);
    }
    state.titleColours = titleColours;
    return state;
}

// Averages the outermost ring of the backdrop's pixels into one opaque colour. Without a backdrop
// picture the answer is 0, which no other path gives, since the others set the top byte to FF.
uint32_t Screen::edgeColour() const
{
    if (!backdrop || !backdrop->getImage())
        return 0;
    const Image& image = *backdrop->getImage();
    const ARGB* pixels = image.getPixels();
    const int width = image.getWidth();
    const int height = image.getHeight();
    // A picture without readable pixels gives opaque black. Past this test there is at least one
    // pixel in the ring, so the divisions below never meet a count of 0.
    if (!pixels || width <= 0 || height <= 0)
        return 0xFF000000u;
    // The stride is in bytes and a pixel takes 4, so this is the row length in pixels. It may be
    // more than the width, which is why the width cannot be used to find a row.
    const int stride = image.getStride() / 4;
    uint64_t red = 0, green = 0, blue = 0, count = 0;
    const auto add = [&](int x, int y) {
        const uint32_t p = pixels[static_cast<size_t>(y) * stride + x];
        red += (p >> 16) & 0xFF;
        green += (p >> 8) & 0xFF;
        blue += p & 0xFF;
        ++count;
    };
    // The top and bottom rows, corners included. A picture one pixel high has its single row
    // counted once.
    for (int x = 0; x < width; ++x) {
        add(x, 0);
        if (height > 1)
            add(x, height - 1);
    }
    // The side columns without their corners, which the rows have counted already. A 3 by 3
    // picture adds 6 pixels above and 2 here, making 8, and its centre is left out.
    for (int y = 1; y + 1 < height; ++y) {
        add(0, y);
        if (width > 1)
            add(width - 1, y);
    }
    // The pixels' own alpha plays no part. The averages are rounded down, so red 16, green 32 and
    // blue 48 give 0xFF102030.
    return 0xFF000000u | static_cast<uint32_t>((red / count) << 16 | (green / count) << 8 | blue / count);
}

void Screen::showPart(GamePart part, bool on)
{
    Sprite* sprite = this->part(part);
    if (!sprite)
        return;
    switch (part) {
    case GamePart::board:
        // The rectangle is measured at the moment the board is shown, so the board must have its
        // place and size by then; hiding it lets the backdrop paint everywhere again.
        if (backdrop) {
            // The backdrop need not paint what the board covers.
            const lang::Rectangle bounds(sprite->getX(), sprite->getY(), sprite->getWidth(), sprite->getHeight());
            backdrop->setExclude(on ? &bounds : nullptr);
        }
        break;
    case GamePart::bonusIntro:
        // Its animation runs only while it shows.
        if (on)
            sprite->resume();
        // Resumed before it appears and suspended after it has gone, so it is not seen standing
        // still. It returns here because its visibility is already set.
        sprite->setVisible(on);
        if (!on)
            sprite->suspend();
        return;
    case GamePart::gameOverBanner:
        if (on) {
            // Set back to 0 at each showing, so the banner fades in anew and does not start from
            // where the last fade ended.
            gameOverBanner->setColorScales(0, 128, 128, 128);
            gameOverBanner->fadeTo(fullAlpha, gameOverFadeTicks);
        }
        break;
    default:
        break;
    }
    sprite->setVisible(on);
    // Runs after the part is hidden. Put aside earlier, the pictures could be drawn once more and
    // be brought straight back.
    if (!on && showsForAWhile(part))
        putAsideImages(*sprite);
}

void Screen::setButtonState(GameButton button, int state)
{
    if (ButtonSprite* sprite = this->button(button))
        sprite->setState(state);
}

void Screen::showButton(GameButton button, bool on)
{
    if (ButtonSprite* sprite = this->button(button))
        sprite->setVisible(on);
}

// Leaves the panel itself alone, which is shown as a part. Only the message named is switched, so
// hiding needs the same number as showing did.
void Screen::showLevelPanel(bool on, int message)
{
    if (levelNumber)
        levelNumber->setVisible(on);
    // Messages count from Game::firstMessage, so firstMessage + 2 is levelMessages[2]. A number
    // outside the array switches the level number alone.
    const int i = message - Game::firstMessage;
    if (i >= 0 && i < static_cast<int>(levelMessages.size()))
        if (Sprite* sprite = levelMessages[static_cast<size_t>(i)].get())
            sprite->setVisible(on);
}

void Screen::setLevelNumber(int level)
{
    if (levelNumber)
        levelNumber->setValue(level);
}

void Screen::resetGlows()
{
    for (const auto& glow : glows)
        if (glow)
            glow->setColorScales(255, 128, 128, 128);
}

// Needs the scores dialog, which exists only on a screen built with a user. The replay's name is
// set first so that it is in place when the score is entered.
void Screen::enterScore(const std::string& replayName, int level, int score)
{
    scoresDialog->setPendingReplay(lang::String(replayName.c_str()));
    scoresDialog->enterScore(level, score);
}

void Screen::enableOptionsScores(bool on)
{
    // Does nothing when there is no options dialog, as on a screen built without a user, or when
    // the dialog has no scores button.
    if (ButtonSprite* scores = optionsDialog ? optionsDialog->getScoresButton() : nullptr)
        scores->setState(on ? 1 : 0);
}

// The game over and level complete banners are not filed, since they are children of the board's
// container, and neither is the popup prototype.
void Screen::fileInto(SpriteArray& list) const
{
    // An index outside the list is dropped, so a shorter list takes what it has room for. A sprite
    // that was not made writes null over whatever stood at its entry.
    auto file = [&](int index, Sprite* sprite) {
        if (index >= 0 && index < list.length())
            list[index] = sprite;
    };
    file(entry::backdrop, backdrop.get());
    file(entry::sidePanelFrame, sidePanelFrame.get());
    file(entry::boardContainer, board.container.get());
    file(entry::bonusBanner, bonusBanner.get());
    file(entry::clearBanner, clearBanner.get());
    file(entry::scoreDisplay, scoreDisplay.get());
    file(entry::levelDisplay, levelDisplay.get());
    file(entry::rowsDisplay, rowsDisplay.get());
    file(entry::strip, board.strip.get());
    // The glows take consecutive entries from firstGlow on, so that range must stay free for as
    // many glows as the screen has.
    for (size_t i = 0; i < glows.size(); ++i)
        file(entry::firstGlow + static_cast<int>(i), glows[i].get());
    file(entry::pauseCover, pauseCover.get());
    file(entry::paintFlash, board.paintFlash.get());
    file(entry::decoration20, decoration20.get());
    file(entry::startButton, startButton.get());
    file(entry::pauseButton, pauseButton.get());
    file(entry::resumeButton, resumeButton.get());
    file(entry::instructionsButton, instructionsButton.get());
    file(entry::optionsButton, optionsButton.get());
    file(entry::quitButton, quitButton.get());
    file(entry::linkButton, linkButton.get());
    // Popups have a table of entries, not a range. With fewer popups than entries, the entries
    // left over are not touched.
    for (size_t i = 0; i < popups.size() && i < entry::popups.size(); ++i)
        file(entry::popups[i], popups[i].get());
    file(entry::timeUpBanner, timeUpBanner.get());
    file(entry::pausedLabel, pausedLabel.get());
    file(entry::bonusIntro, bonusIntro.get());
    file(entry::scoresDialog, scoresDialog.get());
    file(entry::instructionsDialog, instructionsDialog.get());
    file(entry::optionsDialog, optionsDialog.get());
    file(entry::quitBackdrop, quitBackdrop.get());
    file(entry::quitProgramButton, quitProgramButton.get());
    file(entry::quitBackButton, quitBackButton.get());
    file(entry::quitEndButton, quitEndButton.get());
    file(entry::levelPanel, levelPanel.get());
    for (size_t i = 0; i < levelMessages.size(); ++i)
        file(entry::firstLevelMessage + static_cast<int>(i), levelMessages[i].get());
    file(entry::continueButton, continueButton.get());
    file(entry::levelNumber, levelNumber.get());
    file(entry::titlePanel, titlePanel.get());
    file(entry::playButton, playButton.get());
    file(entry::decoration82, decoration82.get());
    file(entry::secondsLabel, secondsLabel.get());
    file(entry::replayBanner, replayBanner.get());
    file(entry::groupPoints, groupPoints.get());
    file(entry::soundMark, soundSign.mark());
    file(entry::soundCue, soundSign.cue());
    file(entry::focusRing, focusRing.get());
}

} // namespace brix

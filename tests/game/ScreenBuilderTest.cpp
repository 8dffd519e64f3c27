// SPDX-License-Identifier: MIT
#include "ScreenData.h"
#include "TempSettings.h"

#include "game/ScreenBuilder.h"
#include "graphics/FancyHelper.h"
#include "shell/User.h"
#include "sprites/AnimateSprite.h"
#include "sprites/ButtonSprite.h"
#include "sprites/FancyContainer.h"
#include "sprites/InstructDialog.h"
#include "sprites/NumberSprite.h"
#include "sprites/SpriteArray.h"

#include <gtest/gtest.h>

#include <set>

using namespace brix;
using brix::test::ScreenData;

namespace {

// Builds a screen from a made-up description, so the expected images and places can be asked for
// by name. The settings last for one test, and a test that builds several screens shares them
// among its cases.
class ScreenBuilderTest : public ::testing::Test {
protected:
    // The texts are left out unless a test passes them; only the test of the high-score dialog
    // does.
    Screen build(const ScreenData& data, const lang::StringArray* texts = nullptr)
    {
        images_ = data.imagePointers();
        ScreenSources sources;
        sources.images = images_;
        sources.layout = data.layout;
        sources.user = settings_.user();
        sources.geometry = data.geometry;
        sources.texts = texts;
        return ScreenBuilder::build(sources);
    }

    test::TempSettings settings_;
    std::vector<Image*> images_;
};

} // namespace

// The builder takes images and numbers in order, so one taken too many or too few would shift
// everything after it. Ending exactly at the end of both lists shows that the walk and the
// description agree.
TEST_F(ScreenBuilderTest, TheWalkUsesEveryImageAndNumberOfTheDescription)
{
    const ScreenData data;
    const Screen screen = build(data);
    EXPECT_EQ(screen.imagesUsed, static_cast<int>(data.images.size()));
    EXPECT_EQ(screen.numbersUsed, static_cast<int>(data.layout.size()));
}

// Files the finished sprites into a list by entry number and checks each place against the
// description, including the entries that must stay empty.
TEST_F(ScreenBuilderTest, EachEntryGetsItsImageAndPlace)
{
    const ScreenData data;
    const Screen screen = build(data);
    auto list = lang::make<SpriteArray>(entry::count);
    screen.fileInto(*list);

    // The image and the record have separate names because one picture can serve several places:
    // "digits" is used at the score, level and rows records, and "glow" at four. A null image
    // means that the picture is not checked.
    struct Case {
        int entry;
        const char* image;
        const char* record;
        bool visible;
    };
    const Case cases[] = {
        { entry::backdrop, "backdrop", "backdrop", true },
        { entry::bonusBanner, "bonus-banner", "bonus-banner", false },
        { entry::clearBanner, "boardclear", "boardclear", false },
        { entry::scoreDisplay, "digits", "score", true },
        { entry::levelDisplay, "digits", "level", true },
        { entry::rowsDisplay, "digits", "rows", true },
        { entry::strip, "strip", "strip", true },
        { entry::firstGlow, "glow", "glow0", true },
        { entry::firstGlow + 1, "glow", "glow1", true },
        { entry::firstGlow + 2, "glow", "glow2", true },
        { entry::firstGlow + 3, "glow", "glow3", true },
        { entry::pauseCover, "board", "pausecover", false },
        { entry::paintFlash, "paintflash", "paintflash", false },
        { entry::decoration20, "decoration20", "decoration20", true },
        { entry::startButton, "start", "start", true },
        { entry::pauseButton, "pause", "pause", true },
        { entry::resumeButton, "resume", "resume", true },
        { entry::instructionsButton, "instructions", "instructions", true },
        { entry::optionsButton, "options", "options", true },
        { entry::quitButton, "quit", "quit", true },
        { entry::linkButton, "link", "link", true },
        { entry::timeUpBanner, "timeup", "timeup", false },
        { entry::pausedLabel, "paused", "paused", false },
        { entry::bonusIntro, "bonus-intro", "bonus-intro", false },
        { entry::instructionsDialog, nullptr, "instructions-dialog", false },
        { entry::quitBackdrop, "quit-panel", "quit-panel", false },
        { entry::quitProgramButton, "quit-program", "quit-program", false },
        { entry::quitBackButton, "quit-back", "quit-back", false },
        { entry::quitEndButton, "quit-end", "quit-end", false },
        { entry::levelPanel, "levelpanel", "levelpanel", false },
        { entry::firstLevelMessage, "message1", "message1", false },
        { entry::firstLevelMessage + 5, "message6", "message6", false },
        { entry::continueButton, "continue", "continue", false },
        { entry::levelNumber, "digits-large", "levelnumber", false },
        { entry::titlePanel, "title", "title", false },
        { entry::playButton, "play", "play", false },
        { entry::decoration82, "decoration82", "decoration82", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        Sprite* sprite = list->at(c.entry);
        ASSERT_TRUE(sprite);
        if (c.image) {
            EXPECT_EQ(sprite->getImage(), data.image(c.image));
        }
        EXPECT_EQ(sprite->getX(), data.x(c.record));
        EXPECT_EQ(sprite->getY(), data.y(c.record));
        EXPECT_EQ(sprite->isVisible(), c.visible);
    }
    // The board's container has no record of its own to compare with: its x comes from the
    // geometry and its y from a constant.
    EXPECT_EQ(list->at(entry::boardContainer), screen.board.container.get());
    EXPECT_EQ(screen.board.container->getX(), data.geometry.boardLeft);
    EXPECT_EQ(screen.board.container->getY(), BoardDisplay::boardTop);

    // Entries the table does not name stay empty, apart from the popups.
    std::set<int> popupEntries(entry::popups.begin(), entry::popups.begin() + data.options.popupCount);
    for (int i : { 0, entry::sidePanelFrame })
        EXPECT_FALSE(list->at(i)) << i;
    EXPECT_EQ(list->at(entry::focusRing), screen.focusRing.get());
    EXPECT_FALSE(screen.focusRing->isVisible());
    // If an entry in the list is also the time-up banner's, it is filled even when no popup
    // reaches it, hence the second condition.
    for (int i : entry::popups)
        EXPECT_EQ(list->at(i) != nullptr, popupEntries.count(i) == 1 || i == entry::timeUpBanner) << i;
}

TEST_F(ScreenBuilderTest, ButtonsAndPanelsTakeTheirRecords)
{
    const ScreenData data;
    const Screen screen = build(data);
    // A button record: columns, rows, hovered, active and off frame, then x, y.
    EXPECT_EQ(screen.startButton->getStateFrame(2), 1);
    EXPECT_EQ(screen.startButton->getStateFrame(1), 0);
    EXPECT_EQ(screen.startButton->getStateFrame(0), 2);
    EXPECT_EQ(screen.startButton->getRows(), 3);
    for (ButtonSprite* active : { screen.instructionsButton.get(), screen.optionsButton.get(), screen.quitButton.get() })
        EXPECT_EQ(active->getState(), 1);
    // These buttons start switched off. With no frame for that state they do not show at all,
    // while the start button has frame 2 for it.
    for (ButtonSprite* off : { screen.quitProgramButton.get(), screen.quitBackButton.get(), screen.quitEndButton.get(),
             screen.continueButton.get(), screen.playButton.get() }) {
        EXPECT_EQ(off->getState(), 0);
        EXPECT_FALSE(off->isVisible()) << "an off frame of -1 hides the button";
    }
    EXPECT_EQ(screen.glows[1]->getColumns(), 2);
    EXPECT_EQ(screen.glows[1]->getRows(), 2);
    EXPECT_EQ(screen.board.paintFlash->getFrameCount(), 6);

    // The panels carry a drop shadow.
    for (Sprite* panel : { static_cast<Sprite*>(screen.titlePanel.get()), static_cast<Sprite*>(screen.levelPanel.get()) }) {
        ASSERT_TRUE(panel->getFancyHelper());
        EXPECT_TRUE(panel->getFancyHelper()->shadowOn);
        EXPECT_EQ(panel->getFancyHelper()->shadowDX, ScreenBuilder::shadowOffset);
    }

    // The banners stand inside the board container, above its cells.
    const FancyContainer& board = *screen.board.container;
    // Later children are drawn over earlier ones, so the banners have to be the last two to stand
    // above the cells. A child added after them would break this check.
    const int children = board.getChildCount();
    EXPECT_EQ(board.getChild(children - 2), screen.levelCompleteBanner.get());
    EXPECT_EQ(board.getChild(children - 1), screen.gameOverBanner.get());
    EXPECT_EQ(screen.gameOverBanner->getX(), data.x("gameover"));
    EXPECT_FALSE(screen.gameOverBanner->isVisible());

    // The place for this popup is kept on the screen as two plain numbers, not as a sprite.
    EXPECT_EQ(screen.clearPopupX, data.x("clearpopup"));
    EXPECT_EQ(screen.clearPopupY, data.y("clearpopup"));
    EXPECT_EQ(screen.titleColours, 4);
    ASSERT_TRUE(screen.instructionsDialog);
    EXPECT_EQ(screen.instructionsDialog->getPageCount(), 2);
    // Pages count from 0, so page 1 is the second of the two.
    EXPECT_EQ(screen.instructionsDialog->getPageSprite(1)->getImage(), data.image("page1"));
    EXPECT_EQ(screen.instructionsDialog->getPreviousButton()->getImage(), data.image("help-previous"));
}

// Compares pointers, not pixels: the sprites must share one image object instead of each holding
// its own copy.
TEST_F(ScreenBuilderTest, SharedImagesServeEverySpriteThatShowsThem)
{
    const ScreenData data;
    const Screen screen = build(data);
    EXPECT_EQ(screen.board.container->getChild(0)->getImage(), data.image("board"));
    EXPECT_EQ(screen.pauseCover->getImage(), data.image("board"));
    for (const auto& block : screen.board.blocks)
        EXPECT_EQ(block->getImage(), data.image("blocks"));
    // Explosions use the same picture as the blocks, so there is no separate image for them in the
    // description.
    for (const auto& explosion : screen.board.explosions)
        EXPECT_EQ(explosion->getImage(), data.image("blocks"));
    EXPECT_EQ(screen.board.hover->getImage(), data.image("hover"));
    EXPECT_EQ(screen.board.flyAways.front()->getImage(), data.image("flyaway"));
    for (const auto& glow : screen.glows)
        EXPECT_EQ(glow->getImage(), data.image("glow"));
    // The count is settled first, as the loop would pass without checking anything if there were
    // no popups.
    ASSERT_EQ(static_cast<int>(screen.popups.size()), data.options.popupCount);
    for (const auto& popup : screen.popups) {
        EXPECT_EQ(popup->getImage(), data.image("digits-small"));
        EXPECT_FALSE(popup->isVisible());
    }
}

// The link shows only when the data's number is not 0 and the setting is either 1 or not stored. A
// data number of 2 counts as on, but a setting of 2 counts as off.
TEST_F(ScreenBuilderTest, TheLinkButtonNeedsTheDataAndTheSettingBoth)
{
    struct Case {
        int enableNumber;
        int showLink;       // -1: no value stored
        bool active;
    };
    for (const Case& c : { Case { 1, -1, true }, Case { 2, 1, true }, Case { 1, 0, false }, Case { 0, 1, false },
             Case { 0, -1, false }, Case { 1, 2, false } }) {
        SCOPED_TRACE(testing::Message() << c.enableNumber << " " << c.showLink);
        ScreenData::Options options;
        options.linkEnabled = c.enableNumber;
        const ScreenData data(options);
        // The cases share one settings object, so "not stored" has to be made by deleting the
        // value. Otherwise the fifth case would still see the 1 that the fourth stored.
        if (c.showLink >= 0)
            settings_.user()->setInt("SHOWLINK", c.showLink);
        else
            settings_.user()->deleteValue("SHOWLINK");
        const Screen screen = build(data);
        EXPECT_EQ(screen.linkEnabled, c.active);
        EXPECT_EQ(screen.linkButton->getState(), c.active ? 1 : 0);
        EXPECT_EQ(screen.linkButton->isVisible(), c.active);
    }
}

// The side panel's own picture stands over the backdrop, whatever picture
// that is (the entries after it: the numbers and buttons on the panel).
TEST_F(ScreenBuilderTest, TheSidePanelPictureStandsOverTheBackdrop)
{
    // Both options add their pictures to the description. The frame has no record of its own and
    // takes the place of decoration20, as the checks below show.
    ScreenData::Options options;
    options.keyboardArt = true;
    options.sidePanelArt = true;
    const ScreenData data(options);
    const Screen screen = build(data);
    auto list = lang::make<SpriteArray>(entry::count);
    screen.fileInto(*list);
    Sprite* panel = list->at(entry::sidePanelFrame);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->getImage(), data.image("sidepanel-frame"));
    EXPECT_EQ(panel->getX(), data.x("decoration20"));
    EXPECT_EQ(panel->getY(), data.y("decoration20"));
    EXPECT_TRUE(panel->isVisible());
}

// Overwrites one count in a good description and checks that the screen gets a number it can
// really show, so a huge value cannot ask for billions of sprites.
TEST_F(ScreenBuilderTest, CountsBeyondWhatTheDataCanShowAreCut)
{
    struct Case {
        const char* record;
        int32_t value;
        int pages, popups, titleColours;    // what the screen gets
    };
    // With two pages and four pictures after them, the pages could take up at most six images, so
    // 7 cannot be right and falls back to two. A negative count gives no pages, but the title
    // keeps at least one colour. Each case leaves the two other counts at their usual 2, 4 and 4.
    const Case cases[] = {
        { "pages", 2147483647, 2, 4, 4 },        // the images hold two pages
        { "pages", 7, 2, 4, 4 },                 // up to 6 could be the pages and the 4 pictures after them
        { "pages", -5, 0, 4, 4 },
        { "popups", 2147483647, 2, static_cast<int>(entry::popups.size()), 4 },
        { "titlecolours", 2147483647, 2, 4, CellValue::colours },
        { "titlecolours", -3, 2, 4, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.record) + " " + std::to_string(c.value));
        ScreenData::Options options;
        options.keyboardArt = true;   // as the real data has it: every image after the pages has its role
        options.sidePanelArt = true;
        ScreenData data(options);
        // recordStart gives the position of a record's first number, which for these three records
        // is the count itself.
        data.layout[static_cast<size_t>(data.recordStart.at(c.record))] = c.value;
        const Screen screen = build(data);
        EXPECT_EQ(screen.instructionsDialog->getPageCount(), c.pages);
        EXPECT_EQ(static_cast<int>(screen.popups.size()), c.popups);
        EXPECT_EQ(screen.titleColours, c.titleColours);
    }
}

// Without images the screen comes out with empty sprites, and fileInto() must cope with them and
// leave all entries empty.
TEST_F(ScreenBuilderTest, AnEmptyImageListBuildsNothing)
{
    ScreenData data;
    data.images.clear();
    const Screen screen = build(data);
    EXPECT_FALSE(screen.backdrop);
    EXPECT_FALSE(screen.board.container);
    auto list = lang::make<SpriteArray>(entry::count);
    screen.fileInto(*list);
    for (int i = 0; i < entry::count; ++i)
        EXPECT_FALSE(list->at(i));
}

namespace {

// The images of the buttons a dialog holds now, in child order.
std::vector<Image*> buttonImages(const FancyContainer& dialog)
{
    // The buttons are gathered afresh on each call because the dialog holds different ones for the
    // table and for the name entry. Empty child places are passed over.
    std::vector<Image*> images;
    for (int i = 0; i < dialog.getChildCount(); ++i)
        if (Sprite* child = dialog.getChild(i); child && child->isInstanceOf("ButtonSprite"))
            images.push_back(child->getImage());
    return images;
}

} // namespace

TEST_F(ScreenBuilderTest, TheHighScoreDialogTakesTheBoardsPlaceAndItsImages)
{
    struct Case {
        int textCount;
        bool emptyClearText;
        bool clearButton;
    };
    // The ninth text, at index 8, belongs to the clear button. The button appears only when that
    // text is there and not empty, so eight texts or an empty ninth leave it out.
    for (const Case& c : { Case { 9, false, true }, Case { 8, false, false }, Case { 9, true, false } }) {
        SCOPED_TRACE(testing::Message() << c.textCount << (c.emptyClearText ? " empty" : ""));
        ScreenData::Options options;
        options.textCount = c.textCount;
        ScreenData data(options);
        if (c.emptyClearText)
            data.texts[8] = "";
        auto texts = lang::make<lang::StringArray>(static_cast<int>(data.texts.size()));
        // The text array is given pointers into this vector. All the strings go in before the
        // first address is taken, since a growing vector may move them, and the vector must live
        // on while the array is in use.
        std::vector<lang::String> strings;
        for (const std::string& text : data.texts)
            strings.emplace_back(text.c_str());
        for (size_t i = 0; i < strings.size(); ++i)
            texts->set(static_cast<int>(i), &strings[i]);

        const Screen screen = build(data, texts.get());

        // The optional button's image is taken either way, so the walk ends in the same place.
        EXPECT_EQ(screen.imagesUsed, static_cast<int>(data.images.size()));
        ASSERT_TRUE(screen.scoresDialog);
        HighScoreSprite& dialog = *screen.scoresDialog;
        EXPECT_EQ(dialog.getX(), data.geometry.boardLeft);
        // The dialog reaches from 17 down to the board's base line, so its height is baseY() less
        // those 17, and its width is that of all the columns.
        EXPECT_EQ(dialog.getY(), 17);
        EXPECT_EQ(dialog.getWidth(), data.geometry.columns * data.geometry.cellSize);
        EXPECT_EQ(dialog.getHeight(), data.geometry.baseY() - 17);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.getScoreDisplay()->getImage(), data.image("digits-small"));

        dialog.setVisible(true);
        ASSERT_GE(dialog.getChildCount(), 2);
        EXPECT_EQ(dialog.getChild(0)->getImage(), data.image("board"));
        EXPECT_EQ(dialog.getChild(1)->getImage(), data.image("scores-title"));
        // The wanted order is clear, then close; without the clear button, close stands alone.
        std::vector<Image*> table { data.image("scores-close") };
        if (c.clearButton)
            table.insert(table.begin(), data.image("scores-clear"));
        EXPECT_EQ(buttonImages(dialog), table);

        // Entering a score swaps the table's buttons for those of the name entry, where OK comes
        // first.
        dialog.enterScore(3, 1000);
        ASSERT_TRUE(dialog.isEntering());
        const std::vector<Image*> entry = buttonImages(dialog);
        ASSERT_FALSE(entry.empty());
        EXPECT_EQ(entry.front(), data.image("scores-ok"));
        dialog.setVisible(false);
        // The settings are shared by the cases, so the scores are emptied for the next one to
        // start from the same table.
        settings_.user()->clearScores();
    }
}

// Checks the dialog's images and the first numbers of its two track records, then that the sprites
// built from later images still get the right ones.
TEST_F(ScreenBuilderTest, TheOptionsDialogTakesItsEightImagesAndFortyFiveNumbers)
{
    const ScreenData data;
    const Screen screen = build(data);
    ASSERT_TRUE(screen.optionsDialog);
    const OptionsSprite& options = *screen.optionsDialog;
    EXPECT_EQ(options.getX(), data.x("options-dialog"));
    EXPECT_EQ(options.getY(), data.y("options-dialog"));
    // The dialog is a container without a picture of its own; its images belong to the parts
    // inside it.
    EXPECT_EQ(options.getImage(), nullptr);
    EXPECT_EQ(options.getCloseButton()->getImage(), data.image("options-close"));
    EXPECT_EQ(options.getScoresButton()->getImage(), data.image("options-scores"));
    EXPECT_EQ(options.getEffectsThumb()->getImage(), data.image("options-thumb"));
    EXPECT_EQ(options.getStartLevelButton(2)->getImage(), data.image("options-level"));
    EXPECT_EQ(options.getEffectsTrackX(), data.record("options-effects")[0]);
    EXPECT_EQ(options.getMusicTrackX(), data.record("options-music")[0]);
    EXPECT_FALSE(options.isVisible());

    // What follows the dialogs still finds its own images.
    EXPECT_EQ(screen.bonusIntro->getImage(), data.image("bonus-intro"));
    EXPECT_EQ(screen.bonusBanner->getImage(), data.image("bonus-banner"));
}

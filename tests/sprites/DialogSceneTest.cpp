// SPDX-License-Identifier: MIT
// Composes the two settings dialogs from stand-in pictures drawn here, the
// way the screen builder puts them together, and writes the result as a PNG
// to look at (BRIX_DIALOGS_PNG names the file; by default dialog_scene.png in
// the working directory): the high-score table after a new entry, the same
// dialog asking for a name, and the options dialog.

#include "DialogFixtures.h"
#include "SceneArt.h"
#include "SpriteFixtures.h"

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/GraphicsI.h"
#include "sprites/ButtonSprite.h"
#include "sprites/HighScoreSprite.h"
#include "sprites/NumberSprite.h"
#include "sprites/OptionsSprite.h"
#include "sprites/TextSprite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace brix;

namespace {

// Both panels share this width. The scene sets them side by side at x 10, 330 and 650, so the last
// one ends at 950 on a screen 960 wide.
constexpr int panelWidth = 300;
constexpr int panelHeight = 440;

using test::rgb;

// The mask drops the alpha byte, so the value always fits in a signed int32_t and only the three
// colour channels reach Color.
Color colour(uint32_t argb) { return Color(static_cast<int32_t>(argb & 0xFFFFFF)); }

lang::Ref<Font> font(int style, int size) { return lang::make<Font>(lang::String(getDefaultFace()), style, size); }

// A panel with a light border and a vertical gradient.
lang::Ref<Image> makePanel(int width, int height, uint32_t top, uint32_t bottom)
{
    // Returns a signed int because a gradient may get darker, and unsigned differences would wrap
    // around in mix.
    auto channel = [](uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
    return test::makeImage(width, height, [=](int x, int y) {
        if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2)
            return rgb(150, 160, 200);
        // Linear blend by row, multiplied before dividing so that integer division keeps the
        // steps. With red going from 40 to 10 over 440 rows, row 220 gives 40 - 30 * 220 / 440 =
        // 25.
        auto mix = [&](int shift) { return channel(top, shift) + (channel(bottom, shift) - channel(top, shift)) * y / height; };
        return rgb(mix(16), mix(8), mix(0));
    });
}

// Text centred in rows top .. top + textHeight of a transparent image of its
// own; the rest is room around it, as a title picture leaves above (the entry
// mode lifts it by 20 pixels) and below (for the headings).
lang::Ref<Image> makeLabel(Font& f, const char* text, int width, int height, int top, int textHeight, const Color& ink)
{
    auto image = lang::make<Image>(width, height, true, false);
    image->setTransparent(true);
    auto metrics = f.getMetrics();
    auto g = image->getGraphics();
    g->setFont(&f);
    g->setColor(Color(0, 0, 0));
    const int x = (width - metrics->stringWidth(text)) / 2;
    // The baseline that centres the box from ascent to descent in the text band. With top 20,
    // height 56, ascent 24 and descent 6 it is 20 + 74 / 2 = 57, so the box covers 33 to 63 and
    // leaves 13 pixels on either side.
    const int y = top + (textHeight + metrics->getAscent() - metrics->getDescent()) / 2;
    // The black copy goes first, two pixels down and right, so that the inked text covers it and
    // leaves only a shadow.
    g->drawString(text, x + 2, y + 2);
    g->setColor(ink);
    g->drawString(text, x, y);
    g->dispose();
    return image;
}

// A button sheet of `frames` columns (normal, hovered, off) by `rows` rows,
// one label per row.
lang::Ref<Image> makeButtons(Font& f, const std::vector<const char*>& labels, int frames, int width, int height)
{
    const int rows = static_cast<int>(labels.size());
    auto sheet = lang::make<Image>(width * frames, height * rows, true, false);
    sheet->setTransparent(true);
    auto g = sheet->getGraphics();
    // One entry per column, so frames may be at most 3. A sheet with two columns uses just the
    // normal and hovered colours.
    const uint32_t faces[] = { rgb(60, 70, 130), rgb(200, 140, 40), rgb(70, 70, 70) };
    const uint32_t rims[] = { rgb(130, 150, 230), rgb(255, 220, 120), rgb(110, 110, 110) };
    auto metrics = f.getMetrics();
    g->setFont(&f);
    for (int row = 0; row < rows; ++row)
        for (int frame = 0; frame < frames; ++frame) {
            const int left = frame * width;
            const int top = row * height;
            g->setColor(colour(rims[frame]));
            // Fills the whole cell with the rim colour. The face drawn next is inset by 2 pixels
            // on each side, which leaves the border.
            g->fillRect(left, top, width, height);
            g->setColor(colour(faces[frame]));
            g->fillRect(left + 2, top + 2, width - 4, height - 4);
            g->setColor(frame == 2 ? Color(150, 150, 150) : Color(255, 255, 255));
            const char* label = labels[static_cast<size_t>(row)];
            g->drawString(label, left + (width - metrics->stringWidth(label)) / 2,
                top + (height + metrics->getAscent() - metrics->getDescent()) / 2);
        }
    g->dispose();
    return sheet;
}

// The options backdrop: labels, and a groove under each slider track.
lang::Ref<Image> makeOptionsBackdrop(Font& f, int effectsTrack, int musicTrack, int thumbWidth, int thumbHeight)
{
    auto image = makePanel(panelWidth, 300, rgb(30, 40, 80), rgb(15, 20, 45));
    auto g = image->getGraphics();
    g->setFont(&f);
    g->setColor(Color(255, 255, 255));
    auto metrics = f.getMetrics();
    g->drawString("Options", (panelWidth - metrics->stringWidth("Options")) / 2, 40);
    // Uses the same thumb rows as OptionsSprite, so the grooves follow if those constants move.
    const struct {
        const char* label;
        int track;
        int y;
    } sliders[] = { { "Sound effects", effectsTrack, OptionsSprite::effectsThumbY },
        { "Music", musicTrack, OptionsSprite::musicThumbY } };
    for (const auto& s : sliders) {
        g->setColor(Color(220, 220, 255));
        g->drawString(s.label, s.track, s.y - 6);
        g->setColor(Color(10, 10, 20));
        // The groove is one thumb wider than maxVolume, which leaves room for a thumb whose left
        // edge stands at track + maxVolume. It is centred on the thumb's height: for a thumb 22
        // high it covers y + 8 to y + 13.
        g->fillRect(s.track, s.y + thumbHeight / 2 - 3, OptionsSprite::maxVolume + thumbWidth, 6);
        g->setColor(Color(90, 100, 150));
        g->fillRect(s.track + 1, s.y + thumbHeight / 2 - 2, OptionsSprite::maxVolume + thumbWidth - 2, 4);
    }
    g->setColor(Color(220, 220, 255));
    // These fixed positions belong with the layout numbers in the test: the box at 40,80 is 20
    // wide, so the label starts 6 pixels to its right. Move both together.
    g->drawString("Full screen", 66, 98);
    g->drawString("Start level", 30, 245);
    g->dispose();
    return image;
}

// Paints a sprite as the canvas would, after the tick that shows it.
void paintInto(Image& screen, Sprite& sprite)
{
    lang::Rectangle out;
    lang::Region region;
    // The two output arguments are not read afterwards, since the sprite is painted once in full.
    sprite.update(0, out, region);
    auto g = screen.getGraphics();
    sprite.paint(*g);
    g->dispose();
}

// Pixels in a band of rows that look like the highlight colour.
int yellowPixels(const Image& image, int left, int top, int width, int height)
{
    int n = 0;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) {
            // Pixels are stored row by row without a bounds check here, so the caller must pass a
            // rectangle inside the image.
            const uint32_t p = image.getPixels()[y * image.getWidth() + x];
            const int r = (p >> 16) & 0xFF;
            const int g = (p >> 8) & 0xFF;
            const int b = p & 0xFF;
            // Adds 1 for a match and 0 otherwise. The low blue limit keeps out white text, and
            // also the title (blue 80) and the score digits (blue 90).
            n += r > 200 && g > 200 && b < 80;
        }
    return n;
}

} // namespace

TEST(DialogSceneTest, ComposesBothDialogsForALook)
{
    // Declared first so that it is destroyed last: the folder is removed only after the local
    // references to the store and the dialogs are gone.
    test::TempHome home;
    // The path stays empty when the folder could not be made, so the test stops before opening a
    // store on it.
    ASSERT_FALSE(home.path().empty());
    auto user = home.openUser();
    const char* names[] = { "Ada", "Brixmaster", "Cyd", "Dot", "Eli", "Fay", "Gus" };
    // The scores fall from 98000 through 86630, 74520, 61670, 48080 and 33750 to 18680, which
    // leaves known gaps for the two new entries below.
    for (int i = 0; i < 7; ++i)
        user->addScore(names[i], 12 - i, 98000 - 11000 * i - 370 * i * i, 0);

    auto heading = font(Font::BOLD, 26);
    auto label = font(Font::BOLD, 13);
    auto plain = font(0, 13);

    // The high-score dialog, as the screen builder makes it.
    std::vector<lang::String> textStore = { "Brixfall", "", "Name", "Level", "Score", "A new high score!",
        "Type your name and press Return:" };
    lang::StringArray texts(static_cast<int>(textStore.size()));
    // Hands over pointers into textStore, which must not be resized from here on, as that could
    // move the strings.
    for (size_t i = 0; i < textStore.size(); ++i)
        texts.set(static_cast<int>(i), &textStore[i]);
    test::FakeOwner owner;
    owner.fullscreen = true;

    auto backdropImage = makePanel(panelWidth, panelHeight, rgb(40, 30, 70), rgb(10, 15, 40));
    auto titleImage = makeLabel(*heading, "High Scores", 260, 96, 20, 56, Color(255, 200, 80));
    auto digits = test::makeDigitStrip(*font(Font::BOLD, 30), 22, 36, Color(255, 220, 90));
    auto clearSheet = makeButtons(*label, { "Clear" }, 3, 100, 30);
    auto closeSheet = makeButtons(*label, { "Close" }, 3, 100, 30);
    auto okSheet = makeButtons(*label, { "OK" }, 3, 100, 30);
    // Each call builds a new dialog with its own child sprites over the shared pictures and store.
    // The local references to the children end with the call, so this relies on the dialog's
    // setters to keep their own.
    auto makeHighScore = [&]() {
        auto dialog = lang::make<HighScoreSprite>(*user, panelWidth, panelHeight, texts, &owner);
        auto display = lang::make<NumberSprite>();
        display->setImage(digits.get());
        display->setSpacing(4);
        dialog->setScoreDisplay(display.get());
        auto backdrop = lang::make<Sprite>();
        backdrop->setImage(backdropImage.get());
        dialog->setBackdrop(backdrop.get());
        auto title = lang::make<Sprite>();
        title->setImage(titleImage.get());
        dialog->setTitle(title.get());
        dialog->setClearButton(lang::make<ButtonSprite>(clearSheet.get(), 3, 1, 1, 0, 2).get());
        dialog->setOkButton(lang::make<ButtonSprite>(okSheet.get(), 3, 1, 1, 0, 2).get());
        dialog->setCloseButton(lang::make<ButtonSprite>(closeSheet.get(), 3, 1, 1, 0, 2).get());
        return dialog;
    };

    auto table = makeHighScore();
    table->setLocation(10, 20);
    table->enterScore(9, 65000);
    for (char c : std::string("Newcomer"))
        table->keyTyped(c);
    // Return finishes the entry. It has to come before the second dialog is made, so that the new
    // score is already entered by then.
    table->keyTyped(HighScoreSprite::returnKey);
    // 65000 lies between 74520 (position 2) and 61670 (position 3), so the new entry takes
    // position 3 and Dot moves down to 4.
    ASSERT_EQ(table->getHighlightedPosition(), 3);
    table->setVisible(true);

    auto entry = makeHighScore();
    entry->setLocation(330, 20);
    // No Return follows this name, so the dialog is still asking for it when it is painted.
    entry->enterScore(4, 23456);
    for (char c : std::string("Zoe"))
        entry->keyTyped(c);
    entry->setVisible(true);
    ASSERT_TRUE(entry->isEntering());

    // The options dialog, from its eight pictures and 45 numbers.
    constexpr int effectsTrack = 30;
    constexpr int musicTrack = 30;
    constexpr int thumbWidth = 12;
    constexpr int thumbHeight = 22;
    auto knob = test::makeImage(thumbWidth, thumbHeight, [](int x, int y) {
        const bool rim = x == 0 || y == 0 || x == thumbWidth - 1 || y == thumbHeight - 1;
        return rim ? rgb(60, 60, 70) : rgb(210 - y * 3, 215 - y * 3, 230 - y * 2);
    });
    auto box = test::makeImage(20, 20, [](int x, int y) {
        const bool rim = x < 2 || y < 2 || x >= 18 || y >= 18;
        return rim ? rgb(200, 200, 230) : rgb(20, 20, 40);
    });
    auto check = test::makeImage(16, 16, [](int x, int y) {
        // A tick: a short stroke down to the right, then a long one up.
        const bool down = x >= 2 && x <= 6 && y - x >= 4 && y - x <= 7;
        const bool up = x >= 6 && x + y >= 16 && x + y <= 19 && y <= 13;
        return down || up ? rgb(90, 230, 90) : 0u;
    });
    // The order matters: the dialog takes its pictures from this list by position. These
    // references also keep the images alive, as optionImages holds bare pointers.
    auto options = std::vector<lang::Ref<Image>> {
        makeOptionsBackdrop(*label, effectsTrack, musicTrack, thumbWidth, thumbHeight),
        makeButtons(*label, { "x" }, 3, 28, 28),
        makeButtons(*label, { "Scores" }, 3, 90, 30),
        box,
        check,
        test::makeFilled(1, 1, 0),
        knob,
        makeButtons(*label, { "1", "4", "8" }, 2, 40, 28),
    };
    std::vector<Image*> optionImages;
    for (auto& image : options)
        optionImages.push_back(image.get());
    // Each button takes seven numbers: columns, rows, the hovered, normal and off frames, then x
    // and y inside the dialog. Frames count along a row and then down, so row 1 of the two-column
    // sheet holds frames 2 and 3, written 3, 2, 2 because it has no off picture.
    const int32_t layout[] = {
        3,
        1,
        1,
        0,
        2,
        262,
        10,   // close
        3,
        1,
        1,
        0,
        2,
        105,
        264,  // scores
        40,
        80,
        42,
        82,           // full-screen box and check mark
        2,
        3,
        1,
        0,
        0,
        110,
        226,  // start level 1: row 0 of the sheet
        2,
        3,
        3,
        2,
        2,
        158,
        226,  // start level 4: row 1
        2,
        3,
        5,
        4,
        4,
        206,
        226,  // start level 8: row 2
        262,
        292,                 // version
        effectsTrack,
        0,
        musicTrack,
        0,
    };
    int imageIndex = 0;
    int layoutIndex = 0;
    auto optionsDialog = lang::make<OptionsSprite>(*user, optionImages, imageIndex, nullptr, nullptr, layout,
        layoutIndex, &owner);
    optionsDialog->setLocation(650, 90);
    // Mouse positions are in screen coordinates while a child's position is relative to its
    // dialog, so the dialog's 650,90 is added throughout.
    const int thumbX = 650 + optionsDialog->getEffectsThumb()->getX() + thumbWidth / 2;
    optionsDialog->mouseDown(thumbX, 90 + OptionsSprite::effectsThumbY + 5);
    optionsDialog->mouseUp(thumbX - 80, 90 + OptionsSprite::effectsThumbY + 5);
    // Presses 5 pixels inside the start level 4 button. No release follows, so the press alone
    // must store the 4 checked below. The drag then ends inside the close button.
    optionsDialog->mouseDown(650 + 158 + 5, 90 + 226 + 5);
    optionsDialog->mouseDrag(650 + 262 + 5, 90 + 10 + 5);
    EXPECT_EQ(user->getInt("STARTLEVEL", 0), 4);

    auto screen = lang::make<Image>(960, 480, true, false);
    {
        auto g = screen->getGraphics();
        g->setColor(Color(12, 14, 24));
        g->fillRect(0, 0, 960, 480);
        g->dispose();
    }
    paintInto(*screen, *table);
    paintInto(*screen, *entry);
    paintInto(*screen, *optionsDialog);

    // The new entry's row (position 3) is the yellow one.
    const int cw = table->getColumnWidth();
    // The three columns are centred in the panel: with a column width of 80 they start at 10 +
    // (300 - 240) / 2 = 40 on the screen.
    const int rowsLeft = 10 + (panelWidth - 3 * cw) / 2;
    const char* rows[] = { "Ada", "Brixmaster", "Cyd", "Newcomer", "Dot", "Eli", "Fay", "Gus" };
    // Zero marks a name that was not found among the dialog's children.
    int rowY[8] = {};
    for (int i = 0; i < table->getChildCount(); ++i) {
        Sprite* child = table->getChild(i);
        // The type check must precede the cast, because the children also include the backdrop,
        // title and buttons.
        if (!child->isInstanceOf("TextSprite"))
            continue;
        auto* text = static_cast<TextSprite*>(child);
        for (int position = 0; position < 8; ++position)
            if (text->getText() == rows[position])
                rowY[position] = 20 + text->getY();
    }
    // Without this stop, a missing name would make the band below start at row -14, outside the
    // image.
    ASSERT_GT(rowY[3], 0);
    EXPECT_GT(yellowPixels(*screen, rowsLeft, rowY[3] - 14, 3 * cw, 12), 100);
    // The row just above must have no yellow at all, which shows that the highlight is confined to
    // the new entry.
    EXPECT_EQ(yellowPixels(*screen, rowsLeft, rowY[2] - 14, 3 * cw, 12), 0);

    const char* path = std::getenv("BRIX_DIALOGS_PNG");
    // An empty variable counts as unset and gives the default name.
    EXPECT_TRUE(test::writePng(*screen, path && *path ? path : "dialog_scene.png"));
}

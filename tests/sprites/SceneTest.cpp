// SPDX-License-Identifier: MIT
// Composes a small game-like screen from every kind of sprite, checks that
// repainting only the changed region gives the same picture as painting
// everything afresh, and writes the picture as a PNG to look at
// (BRIX_SCENE_PNG names the file; by default sprite_scene.png in the
// working directory).

#include "SceneArt.h"
#include "SpriteFixtures.h"

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/GraphicsI.h"
#include "sprites/AnimateSprite.h"
#include "sprites/ButtonSprite.h"
#include "sprites/FancyContainer.h"
#include "sprites/InstructDialog.h"
#include "sprites/NumberSprite.h"
#include "sprites/TextSprite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace brix;

namespace {

// Backdrop, incremental picture and fresh picture share this size, so the comparison at the end
// can walk them pixel by pixel with one index.
constexpr int screenWidth = 640;
constexpr int screenHeight = 480;
// Side of a block in pixels. Block frames, board size, block positions and the hover square are
// all multiples of it, so they stay aligned if it changes.
constexpr int cell = 24;

using test::rgb;

// Scales red, green and blue by a percentage and makes the result opaque whatever alpha came in.
// For rgb(220, 60, 60) at 150 percent, red gives 330 and is capped at 255, while green and blue
// become 90.
uint32_t shade(uint32_t colour, int percent)
{
    auto channel = [&](int shift) {
        const int c = static_cast<int>((colour >> shift) & 0xFF) * percent / 100;
        // Without the cap, a value above 255 would carry into the neighbouring channel once
        // shifted.
        return static_cast<uint32_t>(c > 255 ? 255 : c) << shift;
    };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

// A bevelled square with a soft transparent corner, the look of a block.
void drawBlock(uint32_t* pixels, int stride, int left, int top, int size, uint32_t colour)
{
    // Later tests override earlier ones: the dark right and bottom edges win where they meet the
    // light left and top edges, and the cut corners win over everything. The stride counts pixels,
    // not bytes.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool corner = (x == 0 || x == size - 1) && (y == 0 || y == size - 1);
            uint32_t p = colour;
            if (x < 3 || y < 3)
                p = shade(colour, 150);
            if (x >= size - 3 || y >= size - 3)
                p = shade(colour, 60);
            if (x >= 6 && x < 10 && y >= 6 && y < 10)
                p = shade(colour, 180);
            pixels[(top + y) * stride + left + x] = corner ? 0 : p;
        }
}

// The 56-frame block image: four colours, colour-clear blocks, stone, paint,
// bomb, sparkle and explosion frames, one column.
lang::Ref<Image> makeBlockImage()
{
    // The order matters: digits 0 to 3 in the board rows pick these colours, and the groups of
    // five frames below follow the same sequence.
    const uint32_t colours[] = { rgb(220, 60, 60), rgb(70, 190, 80), rgb(60, 110, 230), rgb(240, 200, 50) };
    auto image = lang::make<Image>(cell, cell * 56, true, false);
    image->setTransparent(true);
    uint32_t* px = image->getPixels();
    // Frames 4 to 23 hold five brightening shades per colour: frame 7 is (7 - 4) / 5 = 0, the
    // first colour, at 100 + 12 * 3 = 136 percent. Frames 36 to 55 darken from 160 to 60 percent
    // in the same grouping. Frames 31 to 35 match no branch and keep the grey set first.
    for (int f = 0; f < 56; ++f) {
        uint32_t colour = rgb(128, 128, 128);
        if (f < 4)
            colour = colours[f];
        else if (f < 24)
            colour = shade(colours[(f - 4) / 5], 100 + 12 * ((f - 4) % 5));
        else if (f == 24)
            colour = rgb(110, 105, 100);
        else if (f == 25)
            colour = rgb(200, 90, 220);
        else if (f <= 30)
            colour = rgb(40 + 10 * (f - 26), 40, 40);
        else if (f >= 36)
            colour = shade(colours[(f - 36) / 5], 160 - 25 * ((f - 36) % 5));
        // The image is one cell wide, so the cell size doubles as the stride and frame f starts at
        // row f * 24.
        drawBlock(px, cell, 0, f * cell, cell, colour);
    }
    return image;
}

// A button sheet of three frames (normal, hovered, off) with a label.
lang::Ref<Image> makeButtonSheet(Font& font, const char* label, int width, int height)
{
    auto sheet = lang::make<Image>(width * 3, height, true, false);
    sheet->setTransparent(true);
    auto g = sheet->getGraphics();
    const uint32_t faces[] = { rgb(60, 70, 120), rgb(90, 110, 200), rgb(70, 70, 70) };
    auto metrics = font.getMetrics();
    g->setFont(&font);
    for (int f = 0; f < 3; ++f) {
        // Masking off the alpha byte keeps the value within the positive range of int32_t. The
        // brighter full-size rectangle stays visible as a two-pixel rim around the inner one.
        g->setColor(Color(static_cast<int32_t>(shade(faces[f], 150) & 0xFFFFFF)));
        g->fillRect(f * width, 0, width, height);
        g->setColor(Color(static_cast<int32_t>(faces[f] & 0xFFFFFF)));
        g->fillRect(f * width + 2, 2, width - 4, height - 4);
        g->setColor(f == 2 ? Color(150, 150, 150) : Color(255, 255, 255));
        const int w = metrics->stringWidth(label);
        // The y given here is the baseline. With height 30, ascent 13 and descent 3 it is 20, so
        // the text spans 7 to 23 and leaves 7 pixels on either side.
        g->drawString(label, f * width + (width - w) / 2, (height + metrics->getAscent() - metrics->getDescent()) / 2);
    }
    g->dispose();
    return sheet;
}

lang::Ref<Image> makeBackdrop()
{
    // A vertical gradient with faint stripes 40 pixels wide. The largest channel value, blue on
    // the last row, is 50 + 79 + 4 = 133, so no channel spills into the next.
    return test::makeImage(screenWidth, screenHeight, [](int x, int y) {
        return rgb(20 + y / 8, 24 + y / 10, 50 + y / 6 + (x / 40 % 2) * 4);
    });
}

// The screen: a list of sprites painted in order, as the canvas does.
struct Scene {
    std::vector<lang::Ref<Sprite>> sprites;

    // The order of calls is the painting order, so whatever lies underneath must be added first.
    Sprite* add(lang::Ref<Sprite> sprite)
    {
        sprites.push_back(sprite);
        return sprite.get();
    }

    // Collects the changed region of one tick.
    lang::Region update(int tick)
    {
        lang::Region region;
        region.addRect(0, 0, 0, 0);
        for (auto& sprite : sprites) {
            lang::Rectangle out;
            sprite->update(tick, out, region);
        }
        return region;
    }

    // Paints everything when region is null. Otherwise each sprite touching the region is
    // repainted, changed or not, because neighbours may overlap it, and the clip keeps their
    // pixels outside the region from being drawn over.
    void paint(Image& target, const lang::Region* region)
    {
        auto root = target.getGraphics();
        lang::Ref<Graphics> g = root->create();
        if (region)
            g->setClip(*region);
        for (auto& sprite : sprites)
            if (!region || region->intersects(sprite->getBounds()))
                sprite->paint(*g);
        g->dispose();
    }
};

} // namespace

TEST(SceneTest, ComposesEverySpriteKindAndRepaintsOnlyWhatChanged)
{
    auto title = lang::make<Font>(lang::String(getDefaultFace()), Font::BOLD, 22);
    auto small = lang::make<Font>(lang::String(getDefaultFace()), 0, 14);
    auto digitsFont = lang::make<Font>(lang::String(getDefaultFace()), Font::BOLD, 20);

    Scene scene;
    // Added first because it covers the whole screen; in a partial repaint it also restores what a
    // moved sprite uncovers.
    auto backdrop = lang::make<Sprite>();
    backdrop->setImage(makeBackdrop().get());
    scene.add(backdrop);

    // The board: a container with a dark background and a few rows of blocks.
    auto blocks = makeBlockImage();
    auto board = lang::make<FancyContainer>(8 * cell, 10 * cell);
    board->setLocation(40, 40);
    board->setBackground(Color(0x101820));
    // Each string needs eight characters, one per column. The six rows fill board rows 4 to 9,
    // leaving the top four empty.
    const char* rows[] = { "..1.....", ".02..3..", "0213.31.", "3102*210", "11020332", "2S03r100" };
    std::vector<lang::Ref<AnimateSprite>> cells;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 8; ++c) {
            const char v = rows[r][c];
            if (v == '.')
                continue;
            auto block = lang::make<AnimateSprite>(blocks.get(), 1, 56);
            // Characters other than S, * and r must be digits, since they become frame numbers by
            // subtraction: '3' gives frame 3, the fourth colour.
            block->setFrame(v == 'S' ? 24 : v == '*' ? 26
                    : v == 'r'                       ? 4
                                                     : v - '0');
            block->setLocation(c * cell, (4 + r) * cell);
            board->add(block.get());
            // Empty cells are skipped, so an index here counts blocks in reading order, not grid
            // positions.
            cells.push_back(block);
        }
    auto hover = lang::make<AnimateSprite>(test::makeFilled(cell, cell, 0xFFFFFFFF).get(), 1, 1);
    hover->setColorScales(80, 128, 128, 128);
    hover->setLocation(2 * cell, 7 * cell);
    // Added after the blocks so that it comes last among the board's children. The scene lists
    // only the board, so changes to blocks and hover reach the screen through it.
    board->add(hover.get());
    scene.add(board);

    // Score, level and time displays.
    auto strip = test::makeDigitStrip(*digitsFont, 16, 24, Color(255, 230, 120));
    auto score = lang::make<NumberSprite>();
    score->setImage(strip.get());
    score->setAlignment(NumberSprite::right);
    score->setSpacing(3);
    score->setLocation(600, 50);
    score->setValue(1234567);
    scene.add(score);
    auto money = lang::make<NumberSprite>(NumberSprite::currency);
    money->setImage(strip.get());
    money->setAlignment(NumberSprite::right);
    money->setSpacing(3);
    money->setLocation(600, 84);
    money->setValue(123456);
    scene.add(money);
    auto clock = lang::make<NumberSprite>(NumberSprite::time);
    clock->setImage(strip.get());
    clock->setAlignment(NumberSprite::right);
    clock->setSpacing(3);
    clock->setMinimumDigits(4);
    clock->setLocation(600, 118);
    clock->setValue(75);
    clock->setColorScales(128, 128, 200, 255);
    scene.add(clock);

    // Labels: drawn text and pre-rendered text.
    auto heading = lang::make<TextSprite>(title.get(), Color(255, 255, 255), Color(0, 0, 0), true, false);
    heading->setText("Brixfall");
    heading->setLocation(300, 40);
    scene.add(heading);
    auto label = lang::make<TextSprite>(small.get(), Color(230, 230, 255), Color(40, 40, 90), false, true);
    label->setFontSmoothing(false);
    label->setText("Score");
    label->setAlignment(2);
    label->setLocation(600, 40);
    scene.add(label);
    auto entry = lang::make<TextSprite>(small.get(), Color(255, 255, 255), Color(0, 0, 0), false, false);
    entry->setFontSmoothing(true);
    entry->setText("Player");
    entry->setCaret(true);
    entry->setLocation(300, 160);
    scene.add(entry);

    // Buttons in their three looks.
    const char* labels[] = { "Start", "Options", "Quit" };
    std::vector<lang::Ref<ButtonSprite>> buttons;
    for (int i = 0; i < 3; ++i) {
        auto button = lang::make<ButtonSprite>(makeButtonSheet(*small, labels[i], 110, 30).get(), 3, 1, 1, 0, 2);
        // Buttons are 110 wide and start at 270, 390 and 510, leaving gaps of 10 and ending at
        // 620, inside the screen.
        button->setLocation(270 + i * 120, 400);
        button->setState(i == 0 ? 2 : i == 1 ? 1
                                             : 0);
        button->setShadow(3, 3, true);
        scene.add(button);
        buttons.push_back(button);
    }

    // A two-page instructions dialog on a panel.
    std::vector<lang::Ref<Image>> dialogImages;
    for (int page = 0; page < 2; ++page) {
        auto picture = test::makeImage(260, 150, [page](int x, int y) {
            const bool border = x < 3 || y < 3 || x >= 257 || y >= 147;
            return border ? rgb(200, 200, 230) : rgb(40 + page * 40, 50, 90 + y / 3);
        });
        auto g = picture->getGraphics();
        g->setFont(small.get());
        g->setColor(Color(255, 255, 255));
        g->drawString(page == 0 ? "Click groups of three or more." : "Specials clear, blast or paint.", 14, 30);
        g->dispose();
        dialogImages.push_back(picture);
    }
    // The sheets follow the two pages in the same order as their groups in the layout array: x,
    // then >, then <.
    dialogImages.push_back(makeButtonSheet(*small, "x", 24, 24));
    dialogImages.push_back(makeButtonSheet(*small, ">", 24, 24));
    dialogImages.push_back(makeButtonSheet(*small, "<", 24, 24));
    std::vector<Image*> dialogPointers;
    for (auto& image : dialogImages)
        dialogPointers.push_back(image.get());
    // Seven numbers per button: the same five that the ButtonSprite constructor gets above, then x
    // and y within the dialog. The second group puts > at (230, 118).
    const int32_t layout[] = { 3, 1, 1, 0, 2, 230, 6, 3, 1, 1, 0, 2, 230, 118, 3, 1, 1, 0, 2, 6, 118 };
    int imageIndex = 0;
    int layoutIndex = 0;
    auto dialog = lang::make<InstructDialog>(dialogPointers, imageIndex, 2, layout, layoutIndex);
    dialog->setLocation(300, 200);
    dialog->setVisible(true);
    scene.add(dialog);

    // The first full picture.
    auto screen = lang::make<Image>(screenWidth, screenHeight, true, false);
    // The returned region can be dropped here because the paint that follows covers the whole
    // screen.
    scene.update(0);
    scene.paint(*screen, nullptr);

    // Changes of one tick: a block glides, the score grows, a button goes
    // off, the dialog turns its page, the hover moves.
    cells[3]->moveTo(cells[3]->getX(), cells[3]->getY() - cell, 2);
    // Same number of digits as before, but the middle four differ, so the display changes without
    // growing wider.
    score->setValue(1240017);
    buttons[1]->setState(0);
    // Screen coordinates: dialog origin plus (240, 128), which is 10 pixels inside the 24-pixel >
    // button at (230, 118).
    dialog->mouseUp(300 + 240, 200 + 128);
    hover->setLocation(4 * cell, 8 * cell);
    // Each region describes one tick only, so it must be painted before the next update; otherwise
    // stale pixels would remain on the screen image.
    for (int tick = 1; tick <= 3; ++tick) {
        lang::Region changed = scene.update(tick);
        scene.paint(*screen, &changed);
    }

    // Painted without another update, so both images show the sprites in their state after tick 3.
    auto fresh = lang::make<Image>(screenWidth, screenHeight, true, false);
    scene.paint(*fresh, nullptr);
    int differing = 0;
    for (int i = 0; i < screenWidth * screenHeight; ++i)
        differing += screen->getPixels()[i] != fresh->getPixels()[i];
    EXPECT_EQ(differing, 0);
    // Confirms that the click landed; if the page had not turned, the pictures could still match
    // without the page change being exercised.
    EXPECT_EQ(dialog->getPage(), 1);

    // An unset or empty variable falls back to the default name. The expectations above do not
    // stop the test, so the picture is written even after a mismatch.
    const char* path = std::getenv("BRIX_SCENE_PNG");
    EXPECT_TRUE(test::writePng(*screen, path && *path ? path : "sprite_scene.png"));
}

// SPDX-License-Identifier: MIT
#include "SpriteFixtures.h"

#include "sprites/NumberSprite.h"

#include <gtest/gtest.h>

#include <string>

using namespace brix;
using brix::test::Canvas;
using lang::Rectangle;

namespace {

// What a drawn number reads as: every cell of the strip is told apart by its
// colour, and each pixel names its column within the cell, so a glyph starts
// wherever column 0 shows or the cell changes.
struct Reading {
    std::string text;
    // Stays -1 when no pixel in the row is opaque, which is also how readRow knows that it has not
    // met the first one yet.
    int left = -1;  // first drawn column
    int right = -1; // one past the last drawn column
};

// Maps a cell back to its character. A plain strip holds only the ten digits, so cell 0 is '0'
// there; in the other strips the digits start at firstDigitCell and the signs come before them.
char glyphOf(int cell, bool plain)
{
    if (plain)
        return static_cast<char>('0' + cell);
    if (cell >= NumberSprite::firstDigitCell)
        return static_cast<char>('0' + cell - NumberSprite::firstDigitCell);
    // The separator cells depend on the locale. If both are the same cell, this check wins and a
    // decimal point reads as ',', which is why the test that compares texts asks
    // separatorsAreDistinct first.
    if (cell == NumberSprite::thousandsSeparatorCell())
        return ',';
    if (cell == NumberSprite::decimalSeparatorCell())
        return '.';
    switch (cell) {
    case NumberSprite::colonCell:
        return ':';
    case NumberSprite::minusCell:
        return '-';
    case NumberSprite::currencyCell:
        return '$';
    default:
        return '?';
    }
}

// Collects one character for each glyph that row y crosses, and the extent of what is drawn. The
// plain flag must match the strip the number was painted with, or cells turn into the wrong
// characters.
Reading readRow(const Canvas& canvas, int y, bool plain = false)
{
    Reading reading;
    int lastCell = -1;
    for (int x = 0; x < canvas.image->getWidth(); ++x) {
        const uint32_t pixel = canvas.at(x, y);
        // A clear pixel ends the glyph. Forgetting the cell lets the next opaque pixel start a new
        // character even if it comes from the same cell.
        if ((pixel >> 24) == 0) {
            lastCell = -1;
            continue;
        }
        if (reading.left < 0)
            reading.left = x;
        reading.right = x + 1;
        const int cell = test::cellOf(pixel);
        // Both conditions are needed. In "77" the cell stays the same and only column 0 marks the
        // second 7; a glyph whose first columns lie under its left neighbour shows no column 0 and
        // is found by the change of cell.
        if (test::columnOf(pixel) == 0 || cell != lastCell)
            reading.text += glyphOf(cell, plain);
        lastCell = cell;
    }
    return reading;
}

// The case tables fill this by position, so the field order matters: { NumberSprite::normal, 5, 4
// } sets mode, value and minimum digits, and the rest keep their defaults.
struct Look {
    int mode = NumberSprite::normal;
    int value = 0;
    int minimumDigits = 0;
    int alignment = NumberSprite::left;
    int spacing = 0;
    int cellWidth = 4;
};

// Paints a number on a fresh canvas and reads it back. The strip is 3 rows high and placed at y 1,
// so row 2 crosses its middle. The default x of 10 leaves clear columns on the left, where a glyph
// that starts too early would show.
Reading draw(const Look& s, int x = 10, int canvasWidth = 160)
{
    const bool plain = s.mode == NumberSprite::plain;
    auto strip = test::makeSheet(plain ? 10 : 15, 1, s.cellWidth, 3);
    NumberSprite number(s.mode);
    number.setImage(strip.get());
    number.setMinimumDigits(s.minimumDigits);
    number.setAlignment(s.alignment);
    number.setSpacing(s.spacing);
    number.setValue(s.value);
    number.setLocation(x, 1);
    Canvas canvas(canvasWidth, 5);
    number.paint(*canvas.g);
    return readRow(canvas, 2, plain);
}

bool separatorsAreDistinct() { return NumberSprite::thousandsSeparatorCell() != NumberSprite::decimalSeparatorCell(); }

} // namespace

TEST(NumberSpriteTest, WidthUnits)
{
    struct Case {
        int mode, value, minimumDigits, units;
    };
    // A unit is half a cell: digits, '$', '-' and ':' take two, the comma and the point one. So
    // 1,234,567 is 7 * 2 + 2 = 16 units, and $1,234.56 is 2 + 6 * 2 + 2 = 16.
    const Case cases[] = {
        { NumberSprite::normal, 0, 0, 2 },
        { NumberSprite::normal, 1234, 0, 9 },
        { NumberSprite::normal, 1234567, 0, 16 },
        { NumberSprite::normal, 5, 4, 9 },
        { NumberSprite::normal, -42, 0, 6 },
        { NumberSprite::plain, -42, 0, 4 },
        { NumberSprite::plain, 1234567, 0, 14 },
        { NumberSprite::currency, 0, 0, 4 },
        { NumberSprite::currency, 5, 0, 7 },
        { NumberSprite::currency, 1200, 0, 6 },
        { NumberSprite::currency, 123456, 0, 16 },
        { NumberSprite::time, 75, 0, 8 },        // 1:15
        { NumberSprite::time, 75, 4, 10 },       // 01:15
        { NumberSprite::time, 3725, 0, 14 },     // 1:02:05
    };
    for (const Case& c : cases) {
        NumberSprite number(c.mode);
        number.setMinimumDigits(c.minimumDigits);
        number.setValue(c.value);
        EXPECT_EQ(number.getWidthUnits(), c.units) << "mode " << c.mode << " value " << c.value;
    }
}

TEST(NumberSpriteTest, PixelWidthAndBoundsFollowTheAlignment)
{
    auto strip = test::makeSheet(15, 1, 10, 8);
    NumberSprite number;
    number.setImage(strip.get());
    EXPECT_EQ(number.getCellWidth(), 10);
    number.setValue(1234);
    EXPECT_EQ(number.getPixelWidth(), 45);
    number.setLocation(100, 20);

    // Nine units of 5 pixels make the width 45. For centring, half of that is rounded up, so the
    // left edge is 100 - 23 = 77 and not 78.
    const struct {
        int alignment;
        Rectangle bounds;
    } cases[] = {
        { NumberSprite::left, Rectangle(100, 20, 45, 8) },
        { NumberSprite::centred, Rectangle(77, 20, 45, 8) },
        { NumberSprite::right, Rectangle(55, 20, 45, 8) },
    };
    for (const auto& c : cases) {
        number.setAlignment(c.alignment);
        EXPECT_EQ(number.getBounds(), c.bounds) << c.alignment;
    }
    number.setSpacing(2); // overlaps take (units - 2) * spacing / 2 off
    EXPECT_EQ(number.getPixelWidth(), 45 - 7);
}

TEST(NumberSpriteTest, SetValueRepaintsOldAndNewWidth)
{
    auto strip = test::makeSheet(15, 1, 10, 8);
    NumberSprite number;
    number.setImage(strip.get());
    number.setAlignment(NumberSprite::right);
    number.setLocation(100, 0);
    number.setValue(5);
    Rectangle out;
    // Collects what the setup left to repaint, so that the next step reports only the change of
    // value.
    number.step(0, out);
    number.setValue(123);
    out.set(0, 0, 0, 0);
    ASSERT_TRUE(number.step(1, out));
    // The right edge stays at 100: 5 covered 90 to 100 and 123 covers 70 to 100, so the area
    // holding both is 30 wide.
    EXPECT_EQ(out, Rectangle(70, 0, 30, 8));
}

TEST(NumberSpriteTest, DrawsDigitsSeparatorsAndSigns)
{
    if (!separatorsAreDistinct())
        GTEST_SKIP() << "the locale uses one glyph for both separators";
    struct Case {
        const char* name;
        Look setup;
        const char* expected;
    };
    // Currency values are in cents and time values in seconds: 3725 is 1 * 3600 + 2 * 60 + 5, or
    // 1:02:05. Cents are left out when they are zero, as in $12 for 1200.
    const Case cases[] = {
        { "zero", { NumberSprite::normal, 0 }, "0" },
        { "zero with three digits has no separator", { NumberSprite::normal, 0, 3 }, "000" },
        { "grouped", { NumberSprite::normal, 1234567 }, "1,234,567" },
        { "minimum digits 4", { NumberSprite::normal, 5, 4 }, "0,005" },
        { "negative", { NumberSprite::normal, -42 }, "-42" },
        { "negative grouped", { NumberSprite::normal, -1000 }, "-1,000" },
        { "plain has neither separators nor sign", { NumberSprite::plain, -1234567 }, "1234567" },
        { "currency with cents", { NumberSprite::currency, 123456 }, "$1,234.56" },
        { "currency whole amount", { NumberSprite::currency, 1200 }, "$12" },
        { "currency below ten cents", { NumberSprite::currency, 5 }, "$.05" },
        { "currency zero", { NumberSprite::currency, 0 }, "$0" },
        { "time", { NumberSprite::time, 75 }, "1:15" },
        { "time with minimum digits", { NumberSprite::time, 75, 4 }, "01:15" },
        { "time with hours", { NumberSprite::time, 3725 }, "1:02:05" },
        { "time under a minute", { NumberSprite::time, 7 }, "7" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(draw(c.setup).text, c.expected) << c.name;
}

TEST(NumberSpriteTest, DrawnWidthMatchesTheBounds)
{
    // With even cells and no spacing every glyph fills its width units.
    const Look setups[] = {
        { NumberSprite::normal, 1234567 },
        { NumberSprite::normal, -7, 5 },
        { NumberSprite::currency, 123456 },
        { NumberSprite::currency, 5 },
        { NumberSprite::time, 3725 },
        { NumberSprite::plain, 90210 },
    };
    for (const Look& s : setups) {
        // draw keeps its sprite to itself, so a second one with the same settings supplies the
        // expected width. For -7 with five digits, "-00,007" is 13 units, or 26 pixels with cells
        // 4 wide.
        NumberSprite number(s.mode);
        auto strip = test::makeSheet(s.mode == NumberSprite::plain ? 10 : 15, 1, s.cellWidth, 3);
        number.setImage(strip.get());
        number.setMinimumDigits(s.minimumDigits);
        number.setValue(s.value);
        const Reading reading = draw(s, 10);
        EXPECT_EQ(reading.left, 10) << s.value;
        EXPECT_EQ(reading.right - reading.left, number.getPixelWidth()) << s.value;
    }
}

TEST(NumberSpriteTest, CentredNumberPlacesTheSeparatorInAHalfCell)
{
    auto strip = test::makeSheet(15, 1, 10, 3);
    NumberSprite number;
    number.setImage(strip.get());
    number.setAlignment(NumberSprite::centred);
    number.setValue(1234);
    number.setLocation(100, 0);
    Canvas canvas(160, 3);
    number.paint(*canvas.g);

    // The number covers 77 to 121: '1' takes 77 to 86, the separator 87 to 91, and three digits of
    // 10 pixels follow from 92. Columns 76 and 122 are the clear neighbours.
    EXPECT_EQ(canvas.at(76, 0), 0u);
    EXPECT_EQ(test::cellOf(canvas.at(77, 0)), NumberSprite::firstDigitCell + 1);
    EXPECT_EQ(test::cellOf(canvas.at(86, 0)), NumberSprite::firstDigitCell + 1);
    for (int x = 87; x < 92; ++x) {
        EXPECT_EQ(test::cellOf(canvas.at(x, 0)), NumberSprite::thousandsSeparatorCell()) << x;
        EXPECT_EQ(test::columnOf(canvas.at(x, 0)), x - 87); // the left half of the cell
    }
    EXPECT_EQ(test::cellOf(canvas.at(92, 0)), NumberSprite::firstDigitCell + 2);
    EXPECT_EQ(test::cellOf(canvas.at(121, 0)), NumberSprite::firstDigitCell + 4);
    EXPECT_EQ(canvas.at(122, 0), 0u);
}

TEST(NumberSpriteTest, SpacingOverlapsFollowingCells)
{
    auto strip = test::makeSheet(15, 1, 10, 3);
    NumberSprite number;
    number.setImage(strip.get());
    number.setSpacing(3);
    number.setValue(12);
    Canvas canvas(40, 3);
    number.paint(*canvas.g);
    // Pixel width (10 * 4 + 1) / 2 - 3 = 17: '2' at 7..17, then '1' drawn over its first 3 columns.
    EXPECT_EQ(number.getPixelWidth(), 17);
    EXPECT_EQ(test::cellOf(canvas.at(0, 0)), NumberSprite::firstDigitCell + 1);
    EXPECT_EQ(test::cellOf(canvas.at(9, 0)), NumberSprite::firstDigitCell + 1);
    // '2' starts at 7 but shows only from 10 on, hence column 3 of its cell. Painted from left to
    // right, it would cover '1' from 7 on.
    EXPECT_EQ(test::cellOf(canvas.at(10, 0)), NumberSprite::firstDigitCell + 2);
    EXPECT_EQ(test::columnOf(canvas.at(10, 0)), 3);
    EXPECT_EQ(test::cellOf(canvas.at(16, 0)), NumberSprite::firstDigitCell + 2);
    EXPECT_EQ(canvas.at(17, 0), 0u);
}

TEST(NumberSpriteTest, BadAlignmentDrawsNothing)
{
    Look setup;
    setup.value = 77;
    setup.alignment = 3;
    EXPECT_EQ(draw(setup).text, "");
}

TEST(NumberSpriteTest, InitAndCloneKeepModeAndLook)
{
    auto strip = test::makeSheet(15, 1, 6, 4);
    Image* images[] = { strip.get() };
    NumberSprite number;
    const int32_t numbers[] = { 30, 40, NumberSprite::right, 75, NumberSprite::time };
    ASSERT_TRUE(number.init(images, numbers));
    EXPECT_EQ(number.getX(), 30);
    EXPECT_EQ(number.getAlignment(), NumberSprite::right);
    EXPECT_EQ(number.getMode(), NumberSprite::time);
    EXPECT_EQ(number.getValue(), 75); // stored before the mode changed
    number.setValue(75);
    // Time mode keeps the value as the digits to show: 75 seconds is 1:15, held as 115.
    EXPECT_EQ(number.getValue(), 115);
    number.setSpacing(1);
    number.setMinimumDigits(4);

    lang::Ref<Sprite> copy = number.clone();
    ASSERT_TRUE(copy->isInstanceOf("NumberSprite"));
    auto* cloned = static_cast<NumberSprite*>(copy.get());
    EXPECT_EQ(cloned->getMode(), NumberSprite::time);
    // The digits must be copied as they are; sent through setValue again, 115 seconds would become
    // 155, for 1:55.
    EXPECT_EQ(cloned->getValue(), 115);
    EXPECT_EQ(cloned->getWidthUnits(), number.getWidthUnits());
    EXPECT_EQ(cloned->getSpacing(), 1);
    EXPECT_EQ(cloned->getMinimumDigits(), 4);
    EXPECT_EQ(cloned->getAlignment(), NumberSprite::right);
    EXPECT_EQ(cloned->getCellWidth(), 6);
    EXPECT_EQ(cloned->getX(), 0);
}

TEST(NumberSpriteTest, PlainStripHasTenCells)
{
    // The strip is 70 wide. Split into fifteen cells it would give 70 / 15 = 4, so a cell width of
    // 7 proves the split into ten.
    auto strip = test::makeSheet(10, 1, 7, 4);
    NumberSprite number(NumberSprite::plain);
    number.setImage(strip.get());
    EXPECT_EQ(number.getCellWidth(), 7);
    Look setup;
    setup.mode = NumberSprite::plain;
    setup.value = 9081;
    EXPECT_EQ(draw(setup).text, "9081");

    // init sets the strip before the mode; a plain strip still gets ten cells.
    Image* images[] = { strip.get() };
    NumberSprite fromLayout;
    const int32_t numbers[] = { 0, 0, NumberSprite::left, 42, NumberSprite::plain };
    ASSERT_TRUE(fromLayout.init(images, numbers));
    EXPECT_EQ(fromLayout.getCellWidth(), 7);
}

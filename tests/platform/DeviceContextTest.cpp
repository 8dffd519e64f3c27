// SPDX-License-Identifier: MIT
#include "platform/drawing/dc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// Draws through DeviceContext onto small pixel buffers in memory and compares the result as rows
// of text, so an expected picture can be read in the source. Canvas owns the pixels and lends them
// to the context through a Surface; a test sets a clip, pen, brush or font, draws, then looks at
// the pixels. Clips are half-open rectangles in the context's own coordinates, and drawing is
// limited by the initial clip, the selectable clip and the surface together. The text tests
// measure with the same Font they select, since glyph sizes depend on the installed faces.
constexpr uint32_t white = 0xFFFFFFFF;

// A small surface drawn as text rows: '#' where a pixel is not the background.
struct Canvas {
    // The surface points into pixels, which works because pixels is declared first and so is built
    // first. A copied Canvas would still draw into the pixels of the one it came from.
    Canvas(int w, int h, uint32_t fill = 0)
        : pixels(static_cast<size_t>(w) * h, fill)
        , surface { pixels.data(), w, h, w }
    {
    }

    // No bounds check: x and y must lie on the surface.
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * surface.width + x]; }
    // Colours drawn by the context carry a full alpha byte, so even black differs from the zero
    // background and shows as '#'.
    std::vector<std::string> rows(uint32_t background = 0) const
    {
        std::vector<std::string> out;
        for (int y = 0; y < surface.height; ++y) {
            std::string row;
            for (int x = 0; x < surface.width; ++x)
                row += at(x, y) == background ? '.' : '#';
            out.push_back(row);
        }
        return out;
    }
    int count(uint32_t value) const { return static_cast<int>(std::count(pixels.begin(), pixels.end(), value)); }

    std::vector<uint32_t> pixels;
    Surface surface;
};

std::vector<Point> linePoints(int x1, int y1, int x2, int y2)
{
    std::vector<Point> points;
    lineDDA(x1, y1, x2, y2, [&](int x, int y) { points.push_back({ x, y }); });
    return points;
}

} // namespace

// The coordinate that changes less is rounded to the nearest pixel, and an exact half stays on the
// side of the start. From (0,0) to (4,1) the heights are 0, 0.25, 0.5 and 0.75, so y becomes 1 at
// x = 3. The last case shows the same with negative steps. A line of no length yields no points,
// since its first point is also its excluded last.
TEST(LineDDA, FirstPointIncludedLastExcluded)
{
    struct Case {
        int x1, y1, x2, y2;
        std::vector<Point> expected;
    };
    const Case cases[] = {
        { 0, 0, 3, 0, { { 0, 0 }, { 1, 0 }, { 2, 0 } } },
        { 3, 0, 0, 0, { { 3, 0 }, { 2, 0 }, { 1, 0 } } },
        { 0, 0, 0, 0, {} },
        { 0, 0, 0, 2, { { 0, 0 }, { 0, 1 } } },
        { 0, 0, 3, 3, { { 0, 0 }, { 1, 1 }, { 2, 2 } } },
        { 0, 0, 4, 1, { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 1 } } },
        { 0, 0, -1, -4, { { 0, 0 }, { 0, -1 }, { 0, -2 }, { -1, -3 } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(linePoints(c.x1, c.y1, c.x2, c.y2), c.expected) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
}

TEST(DeviceContextClip, QueriesFollowIntersectExcludeAndSelect)
{
    Canvas canvas(20, 10);
    DeviceContext dc(canvas.surface);
    RegionData region;
    EXPECT_FALSE(dc.getClipRegion(region)) << "a new DC has no selectable clip";
    EXPECT_EQ(dc.clipBox(), (Rect { 0, 0, 20, 10 }));

    dc.intersectClipRect({ 5, 2, 30, 8 });
    EXPECT_TRUE(dc.getClipRegion(region));
    EXPECT_EQ(region.bounds(), (Rect { 5, 2, 30, 8 })) << "the selectable clip is kept as given";
    EXPECT_EQ(dc.clipBox(), (Rect { 5, 2, 20, 8 })) << "what can be drawn stops at the surface";

    // Taking out columns 8 and 9 leaves columns 5 to 7 and 10 to 19, both 6 rows high: 18 + 60 =
    // 78 pixels.
    dc.excludeClipRect({ 8, 0, 10, 10 });
    EXPECT_EQ(dc.visibleClip().area(), 3 * 6 + 10 * 6);
    EXPECT_FALSE(dc.visibleClip().contains(9, 4));

    const RegionData two = [] {
        RegionData r(Rect { 0, 0, 2, 2 });
        r.unite({ 10, 5, 12, 7 });
        return r;
    }();
    // Selecting replaces the clip rather than narrowing it: (0,0) lay outside the old one and is
    // now inside. The clip box spans both squares, gap included.
    dc.selectClipRegion(&two);
    EXPECT_EQ(dc.clipBox(), (Rect { 0, 0, 12, 7 }));
    dc.selectClipRegion(nullptr);
    EXPECT_FALSE(dc.getClipRegion(region));
    EXPECT_EQ(dc.clipBox(), (Rect { 0, 0, 20, 10 }));
}

TEST(DeviceContextClip, ExcludeWithoutClipStartsFromTheInitialClip)
{
    Canvas canvas(10, 10);
    DeviceContext dc(canvas.surface);
    dc.setInitialClip(Rect { 2, 2, 6, 6 });
    // With no selectable clip yet, the exclusion cuts into the initial one: columns 2 to 5 lose 2
    // and 3.
    dc.excludeClipRect({ 0, 0, 4, 10 });
    EXPECT_EQ(dc.clipBox(), (Rect { 4, 2, 6, 6 }));
    dc.selectClipRegion(nullptr);
    EXPECT_EQ(dc.clipBox(), (Rect { 2, 2, 6, 6 })) << "the initial clip stays when the selectable one goes";
    dc.fillRect({ 0, 0, 10, 10 }, 0xFF0000);
    // The fill covers the 4 by 4 initial clip, 16 pixels, and the colour is stored with alpha FF.
    EXPECT_EQ(canvas.count(0xFFFF0000), 16);
}

// States are numbered from 1 in the order they were saved. A negative argument to restore counts
// back from the latest, and a positive one names a state by its number. Restoring a state removes
// it from the stack, so after -1 and first nothing is left and the same number fails.
TEST(DeviceContextClip, SaveAndRestoreBringBackClipAndObjects)
{
    Canvas canvas(10, 10);
    DeviceContext dc(canvas.surface);
    const int first = dc.save();
    EXPECT_EQ(first, 1);
    dc.intersectClipRect({ 0, 0, 5, 5 });
    dc.setTextColor(0x123456);
    const int second = dc.save();
    EXPECT_EQ(second, 2);
    dc.intersectClipRect({ 0, 0, 2, 2 });
    dc.setTextColor(0xABCDEF);

    EXPECT_TRUE(dc.restore(-1));
    EXPECT_EQ(dc.clipBox(), (Rect { 0, 0, 5, 5 }));
    EXPECT_EQ(dc.textColor(), 0x123456u);
    EXPECT_TRUE(dc.restore(first));
    EXPECT_EQ(dc.clipBox(), (Rect { 0, 0, 10, 10 }));
    EXPECT_EQ(dc.textColor(), 0u);
    EXPECT_FALSE(dc.restore(first)) << "that state was used up";
    EXPECT_FALSE(dc.restore(0));
}

TEST(DeviceContextDraw, OriginMovesDrawingAndClipsToTheSurface)
{
    Canvas canvas(8, 4);
    DeviceContext dc(canvas.surface, { 4, 1 }); // a child at (4, 1) of its window
    dc.setInitialClip(Rect { 0, 0, 3, 2 });     // the child's own size
    // The fill is given in the child's coordinates and cut to its 3 by 2 size, then moved by the
    // origin: columns 4 to 6 and rows 1 and 2 of the window.
    dc.fillRect({ -10, -10, 100, 100 }, 0xFFFFFF);
    const std::vector<std::string> expected = {
        "........",
        "....###.",
        "....###.",
        "........",
    };
    EXPECT_EQ(canvas.rows(), expected);
}

TEST(DeviceContextDraw, BlitFollowsEveryRectangleOfTheClipAndTheSourceBounds)
{
    Canvas source(6, 4, 0xFF00FF00);
    Canvas target(8, 6);
    DeviceContext from(source.surface);
    DeviceContext to(target.surface);
    RegionData clip(Rect { 0, 0, 3, 6 });
    clip.unite({ 5, 0, 8, 2 });
    to.selectClipRegion(&clip);
    // The source has 6 by 4 pixels, so at most columns 1 to 6 and rows 1 to 4 of the target are
    // reached. The clip lets through columns 1 and 2 in all four rows, and columns 5 and 6 in row
    // 1 only.
    EXPECT_TRUE(to.bitBlt(1, 1, 10, 10, from, 0, 0)) << "the part past the source is skipped";
    const std::vector<std::string> expected = {
        "........",
        ".##..##.",
        ".##.....",
        ".##.....",
        ".##.....",
        "........",
    };
    EXPECT_EQ(target.rows(), expected);
    // A blit without width reports failure.
    EXPECT_FALSE(to.bitBlt(0, 0, 0, 5, from, 0, 0));
}

TEST(DeviceContextDraw, BlitWithinOneSurfaceHandlesOverlap)
{
    Canvas canvas(1, 5);
    for (int y = 0; y < 5; ++y)
        canvas.pixels[static_cast<size_t>(y)] = static_cast<uint32_t>(y + 1);
    DeviceContext dc(canvas.surface);
    // Moves the top four pixels down by one. Copied from the top, each write would spoil the next
    // read and the column would end as all 1s, so the overlap calls for copying from the bottom.
    dc.bitBlt(0, 1, 1, 4, dc, 0, 0);
    EXPECT_EQ(canvas.pixels, (std::vector<uint32_t> { 1, 1, 2, 3, 4 }));
}

// The ring is a single path: the outer square, a step in to (3,3), the inner square, and the
// closing edge back out along the same line. Those two edges cancel, so the bridge leaves no mark.
// A pixel belongs to the shape when its centre does: the right edge at 9 takes in column 8, whose
// centre is 8.5. With no pen selected, only the fill is seen.
TEST(DeviceContextDraw, PolygonFillsPixelCentresWithTheAlternateRule)
{
    Canvas canvas(10, 8);
    DeviceContext dc(canvas.surface);
    dc.selectPen({ false, 0 });
    dc.selectBrush({ true, 0xFFFFFF });
    // An outer square with an inner square drawn the same way round: the
    // alternate rule leaves the inner one as a hole.
    const std::vector<Point> ring = { { 1, 1 }, { 9, 1 }, { 9, 7 }, { 1, 7 }, { 1, 1 }, { 3, 3 }, { 7, 3 }, { 7, 5 },
        { 3, 5 }, { 3, 3 } };
    dc.polygon(ring);
    const std::vector<std::string> expected = {
        "..........",
        ".########.",
        ".########.",
        ".##....##.",
        ".##....##.",
        ".########.",
        ".########.",
        "..........",
    };
    EXPECT_EQ(canvas.rows(), expected);
}

TEST(DeviceContextDraw, PolygonOutlineAndTriangleFill)
{
    Canvas outline(6, 5);
    DeviceContext dc(outline.surface);
    dc.selectBrush({ false, 0 });
    dc.selectPen({ true, 0xFFFFFF });
    const std::vector<Point> box = { { 0, 0 }, { 4, 0 }, { 4, 3 }, { 0, 3 } };
    // The pen closes the shape from the last point to the first, and it draws on the corner points
    // themselves, so a box from 0 to 4 is 5 pixels wide.
    dc.polygon(box);
    const std::vector<std::string> ring = {
        "#####.",
        "#...#.",
        "#...#.",
        "#####.",
        "......",
    };
    EXPECT_EQ(outline.rows(), ring);

    Canvas filled(6, 5);
    DeviceContext fill(filled.surface);
    // No brush is selected here: a new context already has one that fills.
    fill.selectPen({ false, 0 });
    const std::vector<Point> triangle = { { 0, 0 }, { 4, 4 }, { 0, 4 } };
    // Centres lying exactly on the slanted edge are left out, so row 0 is empty and row 3 has
    // three pixels.
    fill.polygon(triangle);
    const std::vector<std::string> wedge = {
        "......",
        "#.....",
        "##....",
        "###...",
        "......",
    };
    EXPECT_EQ(filled.rows(), wedge);
}

TEST(DeviceContextDraw, LineToUsesThePenAndMovesTheCurrentPosition)
{
    Canvas canvas(5, 3);
    DeviceContext dc(canvas.surface);
    dc.selectPen({ true, 0x00FF00 });
    dc.moveTo(0, 1);
    dc.lineTo(4, 1);
    // The position moves to the end point although the line leaves that pixel undrawn.
    EXPECT_EQ(dc.currentPosition(), (Point { 4, 1 }));
    EXPECT_EQ(canvas.rows()[1], "####.");
    EXPECT_EQ(canvas.at(0, 1), 0xFF00FF00u);
    dc.selectPen({ false, 0 });
    dc.lineTo(4, 2);
    EXPECT_EQ(canvas.rows()[2], ".....") << "the null pen draws nothing";
}

TEST(DeviceContextDraw, NoSurfaceDrawsNothingButMeasures)
{
    DeviceContext screen;
    screen.fillRect({ 0, 0, 10, 10 }, white);
    screen.textOut(0, 0, "text");
    EXPECT_TRUE(screen.clipBox().isEmpty());
    // Measuring needs neither a surface nor a selected font.
    EXPECT_GT(screen.textExtent("text").width, 0);
    EXPECT_EQ(screen.textExtent("").width, 0);
}

TEST(DeviceContextText, TextInRectBreaksOnlyAtLineBreaksAndEndsInAnEllipsis)
{
    auto font = Font::open({ "Arial", 14, false, false, false });
    Canvas canvas(200, 60);
    DeviceContext dc(canvas.surface);
    dc.selectFont(font);
    dc.setTextColor(0xFFFFFF);
    // Without this the text's background would be painted too and counted as ink below.
    dc.setBackgroundMode(BackgroundMode::transparent);
    const Rect rect { 10, 5, 70, 60 };
    // The return value is the height of all lines together; "\r\n" counts as one break, just as
    // "\n" does.
    const int height = dc.drawTextInRect("A & B\r\nand a line that is far too long\nend", rect);
    const int lineHeight = font->metrics().height;
    EXPECT_EQ(height, 3 * lineHeight);

    // Every drawn pixel stays inside the rectangle, and each line has ink.
    int inkRows[3] = {};
    for (int y = 0; y < canvas.surface.height; ++y)
        for (int x = 0; x < canvas.surface.width; ++x)
            if (canvas.at(x, y)) {
                ASSERT_TRUE(x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) << x << "," << y;
                const int line = (y - rect.top) / lineHeight;
                // Guards the index into inkRows, and stops the test if ink falls below the third
                // line.
                ASSERT_LT(line, 3);
                ++inkRows[line];
            }
    EXPECT_GT(inkRows[0], 0);
    EXPECT_GT(inkRows[1], 0);
    EXPECT_GT(inkRows[2], 0);

    // The long line was cut to fit with its ellipsis: its ink ends before the edge.
    int rightmost = 0;
    for (int y = rect.top + lineHeight; y < rect.top + 2 * lineHeight; ++y)
        for (int x = 0; x < canvas.surface.width; ++x)
            if (canvas.at(x, y))
                rightmost = std::max(rightmost, x);
    EXPECT_LT(rightmost, rect.right);
    // The cut must not come too early either: the ink ends within an ellipsis and 8 pixels of the
    // edge.
    EXPECT_GT(rightmost, rect.right - font->textWidth("...") - 8);
}

TEST(DeviceContextText, OpaqueBackgroundFillsTheTextCell)
{
    auto font = Font::open({ "Arial", 12, false, false, false });
    Canvas canvas(60, 20);
    DeviceContext dc(canvas.surface);
    dc.selectFont(font);
    dc.setBackgroundMode(BackgroundMode::opaque);
    dc.setBackgroundColor(0x0000FF);
    dc.setTextColor(0xFFFFFF);
    dc.textOut(2, 1, "ab");
    const int width = font->textWidth("ab");
    EXPECT_EQ(canvas.at(2, 1), 0xFF0000FFu);
    // The cell starts at (2,1), so its last row is 1 + height - 1, which is height. The column
    // just past its width must stay untouched.
    EXPECT_EQ(canvas.at(2 + width - 1, font->metrics().height), 0xFF0000FFu);
    EXPECT_EQ(canvas.at(2 + width, 1), 0u);
}

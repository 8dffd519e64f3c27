// SPDX-License-Identifier: MIT
#include "graphics/Font.h"
#include "graphics/GraphicsI.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using namespace brix;

namespace {

// Tests text drawing by measuring where ink lands, since exact glyph pixels depend on the
// machine's fonts and smoothing. A test makes a font, draws a string on an image of known
// background, then compares the ink's bounding box or pixel count with the baseline, the font
// metrics or a second drawing. The font must be set on the context before drawing, and the colour
// is set too so that ink differs from the background. Further tests cover the sharing of metrics
// between threads and a few system queries, and one writes a sample picture to disk.
lang::Ref<Font> arial(int style, int size) { return lang::make<Font>(lang::String("Arial"), style, size, 1, 0, 0); }

struct Ink {
    // The starting values are the wrong way round on purpose, so the first ink pixel replaces all
    // four through min and max. With no ink, bottom and right stay -1 and top and left stay huge.
    int top = 1 << 30;
    int bottom = -1;                                      // last row with ink
    int left = 1 << 30;
    int right = -1;
    int pixels = 0;
};

// Where pixels differ from the background, inside [x0, x1).
Ink inkOf(const Image& image, ARGB background, int x0 = 0, int x1 = 1 << 30)
{
    // The column range is cut to the image, so callers may pass a range wider than the picture or
    // leave the defaults to search all of it.
    Ink ink;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, image.getWidth()); ++x)
            if (image.getPixels()[y * image.getWidth() + x] != background) {
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ++ink.pixels;
            }
    return ink;
}

lang::Ref<Image> blackImage(int w, int h)
{
    auto image = lang::make<Image>(w, h, true, false);
    // Opaque black, not the zero word of a new image, so a background pixel has the same full
    // alpha as the text drawn on it.
    std::fill(image->getPixels(), image->getPixels() + w * h, 0xFF000000u);
    return image;
}

bool writePng(const std::string& path, const Image& image)
{
    // The structure has to be zeroed and given its version before libpng accepts it.
    png_image png {};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.getWidth());
    png.height = static_cast<png_uint_32>(image.getHeight());
    png.format = PNG_FORMAT_BGRA; // the bytes of a little-endian 0xAARRGGBB word
    // Returns 0 on failure, for example when the folder can't be written. For this 8-bit format
    // libpng counts the row stride in bytes, the unit getStride() uses.
    const bool ok = png_image_write_to_file(&png, path.c_str(), 0, image.getPixels(), image.getStride(), nullptr) != 0;
    png_image_free(&png);
    return ok;
}

} // namespace

TEST(Text, DrawStringPutsTheBaselineOnTheGivenRow)
{
    auto font = arial(0, 20);
    auto image = blackImage(120, 50);
    auto g = image->getGraphics();
    g->setFont(font.get());
    g->setColor(Color::white());
    g->drawString(lang::String("Hp"), 5, 20);
    auto metrics = font->getMetrics();
    // The advance of the H is used to split the picture, so each letter's ink can be measured
    // apart.
    const int hWidth = metrics->stringWidth(lang::String("H"));
    const Ink h = inkOf(*image, 0xFF000000, 0, 5 + hWidth);
    const Ink p = inkOf(*image, 0xFF000000, 5 + hWidth, 120);
    // The given y is the first row below the letters: with y = 20 an H ends on row 19.
    EXPECT_EQ(h.bottom, 19) << "an H stands on the baseline";
    // 20 * 0.72 is about 14 rows, so the top is expected near row 6, with one row of tolerance for
    // rasterising.
    EXPECT_NEAR(h.top, 20 - 14, 1) << "its cap height is about 0.72 em";
    EXPECT_GE(h.left, 5);
    EXPECT_GT(p.bottom, 20) << "the descender goes below it";
    EXPECT_LE(p.bottom, 20 + metrics->getDescent());

    // The translation moves the baseline too.
    auto moved = blackImage(120, 50);
    auto t = moved->getGraphics();
    t->translate(3, 4);
    t->setFont(font.get());
    t->setColor(Color::white());
    t->drawString(lang::String("H"), 5, 20);
    // Row 19 from the untranslated drawing plus 4. The left edge moves by 3 in the same way.
    EXPECT_EQ(inkOf(*moved, 0xFF000000).bottom, 23);
    EXPECT_EQ(inkOf(*moved, 0xFF000000).left, h.left + 3);
}

TEST(Text, BoldUnderlinedArialIsBoldAndUnderlined)
{
    auto plain = arial(0, 14);
    auto styled = arial(Font::BOLD | Font::UNDERLINE, 14);
    EXPECT_TRUE(styled->handle()->isBold());
    EXPECT_FALSE(styled->handle()->isItalic());
    EXPECT_EQ(styled->getMetrics()->textMetrics().weight, 700);
    EXPECT_TRUE(styled->getMetrics()->textMetrics().underlined);

    // Both pictures share text, position and size, so a difference in ink comes from the style
    // alone.
    auto draw = [](Font& font) {
        auto image = blackImage(120, 24);
        auto g = image->getGraphics();
        g->setFont(&font);
        g->setColor(Color::white());
        g->drawString(lang::String("Brixfall"), 2, 16);
        return image;
    };
    auto plainImage = draw(*plain);
    auto styledImage = draw(*styled);
    // Asks for over 30 percent more ink, which leaves room for differences between fonts; the
    // underline adds to the count too.
    EXPECT_GT(inkOf(*styledImage, 0xFF000000).pixels, inkOf(*plainImage, 0xFF000000).pixels * 13 / 10)
        << "bold strokes cover more";

    // An underline: a row below the baseline lit across the whole text.
    auto fullRowBelowBaseline = [](const Image& image, int from, int width) {
        // The baseline is 16 and the text has no descenders, so below it just an underline can
        // fill a row.
        for (int y = 17; y < image.getHeight(); ++y) {
            int lit = 0;
            for (int x = from; x < from + width; ++x)
                lit += image.getPixels()[y * image.getWidth() + x] == 0xFFFFFFFF;
            // Counting pure white pixels over the full advance width demands an unbroken, fully
            // covered line. The range must fit within the image's width, as the loop doesn't cut
            // it.
            if (lit == width)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(fullRowBelowBaseline(*styledImage, 2, styled->getMetrics()->stringWidth(lang::String("Brixfall"))));
    EXPECT_FALSE(fullRowBelowBaseline(*plainImage, 2, plain->getMetrics()->stringWidth(lang::String("Brixfall"))));
}

TEST(Text, MetricsAreStableAndMeasuringIsCheap)
{
    auto font = arial(0, 14);
    auto metrics = font->getMetrics();
    EXPECT_EQ(metrics.get(), font->getMetrics().get()) << "made once";
    EXPECT_EQ(metrics->stringWidth(lang::String("")), 0);
    // The cast picks the C string overload; a null string measures 0.
    EXPECT_EQ(metrics->stringWidth(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(metrics->stringWidth(lang::String("Score")), metrics->stringWidth("Score"));
    EXPECT_GT(metrics->stringWidth("Score"), 0);

    // The font reference is a temporary that ends with this statement, so the metrics have to stay
    // usable on their own.
    auto again = arial(0, 14)->getMetrics();
    EXPECT_EQ(again->getHeight(), metrics->getHeight());
    EXPECT_EQ(again->getAscent(), metrics->getAscent());
    EXPECT_EQ(again->getDescent(), metrics->getDescent());
    EXPECT_EQ(again->stringWidth("1,234,567"), metrics->stringWidth("1,234,567"));
    // The height has no extra line gap in it; callers add their own spacing.
    EXPECT_EQ(metrics->getHeight(), metrics->getAscent() + metrics->getDescent());

    // Any thread may measure and ask for the metrics.
    auto shared = arial(Font::ITALIC, 15);
    // Sized up front so that each thread writes its own element and no lock is needed. The vector
    // is read after the joins.
    std::vector<FontMetrics*> seen(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            // The threads may all be asking for the first metrics of this font at once, and must
            // still end up with a single shared object.
            auto m = shared->getMetrics();
            seen[static_cast<size_t>(i)] = m.get();
            EXPECT_GT(m->stringWidth("threads"), 0);
        });
    for (auto& thread : threads)
        thread.join();
    // The pointers are compared but not followed.
    for (FontMetrics* m : seen)
        EXPECT_EQ(m, seen[0]);
}

TEST(Text, SmoothedTextIsAntialiasedAndOpaqueWhereItCovers)
{
    if (!isFontSmoothingOn())
        GTEST_SKIP() << "this machine's font configuration turns antialiasing off";
    auto image = lang::make<Image>(60, 30, true, false); // transparent black
    auto g = image->getGraphics();
    g->setFont(arial(0, 18).get());
    g->setColor(Color(0xFFFFFF));
    g->drawString(lang::String("Ow"), 2, 20);
    int partial = 0;
    for (int i = 0; i < 60 * 30; ++i) {
        const ARGB p = image->getPixels()[i];
        // A new image is all zero and covered pixels must be opaque, so a zero word is one the
        // text didn't touch.
        if (p == 0)
            continue;
        EXPECT_EQ(p >> 24, 0xFFu) << "covered pixels become opaque";
        // White text on black makes a channel equal to the coverage, so values between 1 and 254
        // are smoothed edges.
        const ARGB blue = p & 0xFF;
        partial += blue > 0 && blue < 255;
    }
    EXPECT_GT(partial, 10);
}

TEST(Text, StringInRectIsNotTranslated)
{
    auto image = blackImage(100, 40);
    auto g = image->getGraphics();
    // Were it applied, the box would begin at (54, 20 + 2). The limits below are those of the
    // untranslated box, columns 4 to 63.
    g->translate(50, 20);
    g->setFont(arial(0, 12).get());
    g->setColor(Color::white());
    g->drawStringInRect(lang::String("R&D, far too long to fit"), lang::Rectangle(4, 2, 60, 30));
    const Ink ink = inkOf(*image, 0xFF000000);
    EXPECT_GE(ink.left, 4);
    EXPECT_LT(ink.right, 64);
    EXPECT_GE(ink.top, 2);
    // The box is 30 rows high but ink must end within 16, so the long text stays on one line
    // instead of wrapping.
    EXPECT_LT(ink.bottom, 2 + 16);
}

TEST(SystemQueries, SeparatorsFaceAndDepth)
{
    // Filled with 'x' so that the terminator checked below must have been written by the call.
    char buffer[4] = { 'x', 'x', 'x', 'x' };
    // The count includes the terminator: one character for the separator and one for the zero.
    EXPECT_EQ(getDecimalSeparator(buffer, 4), 2);
    EXPECT_NE(buffer[0], '\0');
    EXPECT_EQ(buffer[1], '\0');
    EXPECT_EQ(getThousandsSeparator(buffer, 1), 0) << "no room for the terminator";
    EXPECT_STREQ(getDefaultFace(), "Arial");
    EXPECT_EQ(getScreenDepth(), 24) << "no display in the tests";
}

// Renders a sample of sizes and styles over coloured bands for a person to
// look at (written next to the test binary), and checks it has text in it.
TEST(Text, RenderedSampleForInspection)
{
    constexpr int width = 520;
    constexpr int height = 330;
    auto image = lang::make<Image>(width, height, true, true);
    auto g = image->getGraphics();
    const ARGB bands[] = { 0xFF1B3A5C, 0xFF2E6B3A, 0xFF7A2E2E, 0xFFE0D9C0, 0xFF404040 };
    for (int i = 0; i < 5; ++i) {
        // The alpha is masked off because Color takes 0xRRGGBB and adds full alpha itself, giving
        // back the same word as in the table.
        g->setColor(Color(static_cast<int32_t>(bands[i] & 0xFFFFFF)));
        // Bands are 66 rows high and drawn one row taller; the next band covers the extra row, and
        // the last one's is cut at the image edge.
        g->fillRect(0, i * (height / 5), width, height / 5 + 1);
    }
    struct Line {
        int style;
        int size;
        // A reference is enough because the table uses the shared colour constants, which outlive
        // it.
        const Color& color;
        const char* text;
    };
    // In the raw byte escapes the space after \x80 matters: a hex escape takes in as many hex
    // digits as follow, so without it the 5 would become part of the escape.
    const Line lines[] = {
        { 0, 10, Color::white(), "Arial 10: The quick brown fox jumps over the lazy dog 0123456789" },
        { 0, 12, Color::yellow(), "Arial 12: Score 1,234,567  Level 12  Time 1:02:05" },
        { Font::BOLD, 14, Color::white(), "Arial 14 bold: Brixfall - high scores" },
        { Font::BOLD | Font::UNDERLINE, 14, Color::orange(), "Arial 14 bold underlined" },
        { Font::ITALIC, 18, Color::green(), "Arial 18 italic: Options & Sound" },
        { 0, 24, Color::black(), "Arial 24: AVAWAY Ta To \xE9\xE8\xFC \x80 5" },
        { Font::BOLD | Font::ITALIC, 32, Color::red(), "Arial 32 bold italic" },
    };
    int baseline = 18;
    for (const Line& line : lines) {
        auto font = arial(line.style, line.size);
        g->setFont(font.get());
        g->setColor(line.color);
        g->drawString(lang::String(line.text), 8, baseline);
        // Steps by the height of the font just drawn plus 8 rows, so lines of different sizes
        // don't run into each other.
        baseline += font->getMetrics()->getHeight() + 8;
    }
    g->setFont(arial(0, 13).get());
    g->setColor(Color::white());
    g->drawStringInRect(lang::String("In a box: a line that runs past the edge\nsecond line"),
        lang::Rectangle(300, 270, 200, 40));
    // A relative path, so the file goes to the working directory and replaces the sample of an
    // earlier run.
    const std::string path = "graphics_text_sample.png";
    ASSERT_TRUE(writePng(path, *image));
    std::printf("text sample written to %s\n", path.c_str());
    EXPECT_GT(inkOf(*image, bands[0], 0, width).pixels, 0);
}

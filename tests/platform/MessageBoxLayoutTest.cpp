// SPDX-License-Identifier: MIT
// The drawn message box without a display: where its text breaks, how big
// it gets on screens of every size, when its text scrolls, what each key
// does, and that it paints its parts where its layout puts them.

#include "platform/window/box_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

const BoxFonts& fonts()
{
    static const BoxFonts f = BoxFonts::open();
    return f;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line;
    return all;
}

std::string repeated(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

} // namespace

TEST(MessageBoxLayout, TextWrapsToThePixelWidthAtItsBreaksAndInsideLongWords)
{
    ASSERT_TRUE(fonts().usable());
    const Font& font = *fonts().text;
    struct Case {
        const char* what;
        std::string text;
        int width;
        size_t lines;       // 0: only "each fits"
    };
    const Case cases[] = {
        { "a short line stays whole", "Clear the table?", 400, 1 },
        { "its own breaks stay, an empty line too", "One.\n\nThree.", 400, 3 },
        { "words wrap", repeated("word ", 40), 200, 0 },
        { "one word longer than a line is cut", repeated("w", 500), 150, 0 },
        { "a path without spaces", "/home/someone/" + repeated("folder/", 30), 180, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> lines = wrapToWidth(c.text, font, c.width);
        if (c.lines) {
            EXPECT_EQ(lines.size(), c.lines);
        }
        for (const std::string& line : lines)
            EXPECT_LE(font.textWidth(line), c.width) << line;
        std::string squeezed = c.text;
        std::erase_if(squeezed, [](char ch) { return ch == ' ' || ch == '\n'; });
        std::string all = joined(lines);
        std::erase_if(all, [](char ch) { return ch == ' '; });
        EXPECT_EQ(all, squeezed) << "nothing lost or added";
    }
}

// Whatever the text, the box stays on the screen with its buttons; the text
// scrolls exactly when the screen is too short for it.
TEST(MessageBoxLayout, TheBoxFitsTheScreenAndScrollsOnlyWhenItMust)
{
    ASSERT_TRUE(fonts().usable());
    struct Case {
        const char* what;
        std::string text;
        Size screen;
        bool scrolls;
    };
    const Case cases[] = {
        { "a question", "Clear the high-score table?\nAll 3 results in it will be lost.", { 1024, 768 }, false },
        { "a tall text", repeated("A line of the text.\n", 300), { 1024, 768 }, true },
        { "one very long line", repeated("w", 200000), { 1024, 768 }, true },
        { "the same question on a tiny screen", "Clear the high-score table?\nAll 3 results will be lost.", { 320, 200 }, true },
        { "a paragraph", repeated("Several words in a sentence. ", 12), { 640, 480 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const MessageBoxButtons buttons : { MessageBoxButtons::ok, MessageBoxButtons::yesNo }) {
            const BoxContent content { "Brixfall", c.text, buttons, MessageBoxIcon::warning, {} };
            const BoxLayout l = layoutBox(content, fonts(), c.screen);
            EXPECT_LE(l.size.width, c.screen.width);
            EXPECT_LE(l.size.height, c.screen.height);
            EXPECT_EQ(l.maxScroll > 0, c.scrolls);
            EXPECT_EQ(l.maxScroll + l.visibleLines, static_cast<int>(l.lines.size()));
            EXPECT_LE(l.visibleLines * l.lineHeight, l.text.height());
            ASSERT_EQ(l.buttons.size(), buttons == MessageBoxButtons::ok ? 1u : 2u);
            for (const Rect& b : l.buttons) {
                EXPECT_GE(b.left, 0);
                EXPECT_LE(b.right, l.size.width);
                EXPECT_LE(b.bottom, l.size.height);
                EXPECT_GE(b.top, l.text.bottom) << "below the text";
            }
            for (const std::string& line : l.lines)
                EXPECT_LE(fonts().text->textWidth(line), l.text.width()) << line;
        }
    }
    // A short question makes a small box.
    const BoxLayout small = layoutBox({ "Brixfall", "Sure?", MessageBoxButtons::yesNo, MessageBoxIcon::none, {} }, fonts(),
        { 1920, 1080 });
    EXPECT_LT(small.size.width, 400);
    EXPECT_LT(small.size.height, 200);
}

// The keys of a yes/no box on a tall text, one after the other from a fresh box.
TEST(MessageBoxLayout, EachKeyMovesTheRingScrollsOrAnswers)
{
    ASSERT_TRUE(fonts().usable());
    const BoxLayout l = layoutBox({ "Brixfall", repeated("Line\n", 100), MessageBoxButtons::yesNo, MessageBoxIcon::none, {} },
        fonts(), { 800, 600 });
    ASSERT_GT(l.maxScroll, 10);
    const int page = l.visibleLines - 1;
    struct Case {
        std::vector<BoxKey> keys;
        std::optional<int> answer;
        int focused;
        int scroll;
    };
    const Case cases[] = {
        { { BoxKey::enter }, boxAnswerYes, 0, 0 },
        { { BoxKey::space }, boxAnswerYes, 0, 0 },
        { { BoxKey::escape }, boxAnswerNo, 0, 0 },
        { { BoxKey::right, BoxKey::enter }, boxAnswerNo, 1, 0 },
        { { BoxKey::right, BoxKey::right }, std::nullopt, 1, 0 },
        { { BoxKey::left }, std::nullopt, 0, 0 },
        { { BoxKey::tab, BoxKey::tab }, std::nullopt, 0, 0 },
        { { BoxKey::backTab }, std::nullopt, 1, 0 },
        { { BoxKey::down, BoxKey::down }, std::nullopt, 0, 2 },
        { { BoxKey::up }, std::nullopt, 0, 0 },
        { { BoxKey::pageDown }, std::nullopt, 0, page },
        { { BoxKey::end, BoxKey::down }, std::nullopt, 0, l.maxScroll },
        { { BoxKey::end, BoxKey::pageUp, BoxKey::home }, std::nullopt, 0, 0 },
    };
    for (const Case& c : cases) {
        BoxState state;
        std::optional<int> answer;
        for (BoxKey key : c.keys)
            if (!answer)
                answer = pressBoxKey(l, state, key);
        EXPECT_EQ(answer, c.answer) << "keys " << c.keys.size() << " first " << static_cast<int>(c.keys[0]);
        EXPECT_EQ(state.focused, c.focused);
        EXPECT_EQ(state.scroll, c.scroll);
    }
    // An OK box answers OK to Escape too.
    const BoxLayout ok = layoutBox({ "Brixfall", "Done.", MessageBoxButtons::ok, MessageBoxIcon::none, {} }, fonts(), { 800, 600 });
    BoxState state;
    EXPECT_EQ(pressBoxKey(ok, state, BoxKey::escape), boxAnswerOk);
    EXPECT_EQ(pressBoxKey(ok, state, BoxKey::tab), std::nullopt);
    EXPECT_EQ(state.focused, 0);
}

// The button picture is drawn under each answer, its lit frame on the
// focused one; text stays inside its area.
TEST(MessageBoxLayout, PaintsTheButtonPictureLitOnTheFocusedOne)
{
    ASSERT_TRUE(fonts().usable());
    BoxButtonPicture picture { 60, 20, std::vector<uint32_t>(60 * 40) };
    std::fill_n(picture.argb.begin(), 60 * 20, 0xFF112233u);
    std::fill(picture.argb.begin() + 60 * 20, picture.argb.end(), 0xFF445566u);
    const BoxContent content { "Brixfall", "Sure?", MessageBoxButtons::yesNo, MessageBoxIcon::information, picture };
    const BoxLayout l = layoutBox(content, fonts(), { 800, 600 });
    std::vector<uint32_t> pixels(static_cast<size_t>(l.size.width) * l.size.height);
    const Surface s { pixels.data(), l.size.width, l.size.height, l.size.width };
    BoxState state;
    state.focused = 1;
    paintBox(s, content, fonts(), l, state, -1);
    // A corner of each button, clear of its label.
    auto at = [&](const Rect& r) { return s.row(r.top + 1)[r.left + 1] & 0xFFFFFF; };
    EXPECT_EQ(at(l.buttons[0]), 0x112233u) << "Yes: plain";
    EXPECT_EQ(at(l.buttons[1]), 0x445566u) << "No: lit, it has the ring";
    paintBox(s, content, fonts(), l, {}, 1);
    EXPECT_EQ(at(l.buttons[0]), 0x445566u) << "focused";
    EXPECT_EQ(at(l.buttons[1]), 0x445566u) << "under the pointer";
}

// The window's shape is the painted panel's outline: the corners left out
// are the dark fill round the rounding, and what is kept is the panel (its
// rim at the edges), so neither a dark square nor a cut into the rim shows.
TEST(MessageBoxLayout, TheOutlineLeavesOutExactlyTheCornersRoundThePanel)
{
    ASSERT_TRUE(fonts().usable());
    const BoxContent content { "Brixfall", "Sure?", MessageBoxButtons::ok, MessageBoxIcon::none, {} };
    const BoxLayout l = layoutBox(content, fonts(), { 800, 600 });
    const int w = l.size.width, h = l.size.height;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    const Surface s { pixels.data(), w, h, w };
    paintBox(s, content, fonts(), l, {}, -1);
    const uint32_t fill = s.row(0)[0] & 0xFFFFFF; // the very corner is never panel
    int left = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inside = insideBoxOutline(x, y, l.size);
            left += !inside;
            if (inside)
                ASSERT_NE(s.row(y)[x] & 0xFFFFFF, fill) << "a dark pixel kept at " << x << "," << y;
            else
                ASSERT_TRUE((x < 14 || x >= w - 14) && (y < 14 || y >= h - 14)) << "cut at " << x << "," << y;
        }
    // Four corners of a radius-14 rounding leave about 4 * (1 - pi / 4) * 14^2.
    EXPECT_GT(left, 4 * 30);
    EXPECT_LT(left, 4 * 55);
    EXPECT_FALSE(insideBoxOutline(0, 0, l.size));
    EXPECT_FALSE(insideBoxOutline(w - 1, h - 1, l.size));
    EXPECT_TRUE(insideBoxOutline(w / 2, 0, l.size));
    EXPECT_TRUE(insideBoxOutline(0, h / 2, l.size));
}

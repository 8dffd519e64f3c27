// SPDX-License-Identifier: MIT
#include "platform/drawing/font.h"
#include "platform/drawing/font_lookup.h"
#include "platform/drawing/utf8.h"
#include "platform/window/screen_depth.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

// Exercises Font from the request to the pixels: a request is matched to an installed face,
// opened, measured and rendered, and the same object serves equal requests. Exact sizes are
// checked for Liberation Sans, so that family must be installed where these tests run. Text is
// taken as UTF-8, and malformed bytes are measured as question marks by the same decoding that the
// Utf8 test covers on its own. One test works in a forked child, because it changes the font
// configuration and may hang.
TEST(Font, ArialResolvesToAMetricCompatibleSans)
{
    auto font = Font::open({ "Arial", 14, false, false, false });
    ASSERT_TRUE(font->hasFace());
    EXPECT_EQ(font->familyName(), "Liberation Sans");
    // The cell of a 14-pixel em, from the face's Windows ascent and descent.
    EXPECT_EQ(font->metrics().ascent, 13);
    EXPECT_EQ(font->metrics().descent, 3);
    EXPECT_EQ(font->metrics().height, 16);
    // The cell's height is 13 + 3 = 16, and what exceeds the 14-pixel em is the internal leading,
    // 2.
    EXPECT_EQ(font->metrics().internalLeading, 2);
    EXPECT_FALSE(font->isBold());
}

TEST(Font, StylesChooseBoldAndItalicFaces)
{
    // The three flags after the size are bold, italic and underlined, in that order.
    auto bold = Font::open({ "Arial", 14, true, false, true });
    EXPECT_TRUE(bold->isBold());
    EXPECT_FALSE(bold->isItalic());
    EXPECT_EQ(bold->metrics().weight, 700);
    EXPECT_TRUE(bold->metrics().underlined);
    EXPECT_GT(bold->textWidth("Brixfall"), Font::open({ "Arial", 14, false, false, false })->textWidth("Brixfall"));
    EXPECT_TRUE(Font::open({ "Arial", 14, false, true, false })->isItalic());
}

TEST(Font, WidthIsTheSumOfAdvancesWithoutKerning)
{
    auto font = Font::open({ "Arial", 20, false, false, false });
    EXPECT_EQ(font->textWidth(""), 0);
    // Kerning would draw A and V together and make the pair narrower than its two advances.
    EXPECT_EQ(font->textWidth("AV"), font->advance('A') + font->advance('V'));
    EXPECT_GT(font->advance('W'), font->advance('i'));
}

TEST(Font, SameRequestGivesTheSameFont)
{
    auto a = Font::open({ "Arial", 11, false, false, false });
    auto b = Font::open({ "Arial", 11, false, false, false });
    // Both pointers are held, so equal addresses mean one shared object and not a reused address.
    EXPECT_EQ(a.get(), b.get());
}

TEST(Font, UnknownOrSillyRequestsStillGiveAFontThatMeasures)
{
    for (const FontRequest& request : { FontRequest { "No Such Face 12345", 14 }, FontRequest { "", 0 },
             FontRequest { "Arial", -5 }, FontRequest { "Arial", 1000000 } }) {
        auto font = Font::open(request);
        ASSERT_NE(font, nullptr);
        EXPECT_GT(font->metrics().height, 0) << request.face << " " << request.size;
        EXPECT_GT(font->textWidth("abc"), 0);
    }
    // The request kept by the font holds the size really used: 0 is replaced by 16.
    EXPECT_EQ(Font::open({ "Arial", 0 })->request().size, 16);
}

// Coverage is given as a level from 0 to 64, both included, which makes 65. Rows are padded to a
// multiple of four bytes, so code that walks the levels must step by pitch and not by blackBoxX.
TEST(Font, GlyphOutlineGivesSixtyFiveLevels)
{
    auto font = Font::open({ "Arial", 24, false, false, false });
    GlyphOutline o;
    ASSERT_TRUE(font->glyphOutline('O', o));
    EXPECT_GT(o.blackBoxX, 10);
    EXPECT_GT(o.blackBoxY, 10);
    EXPECT_EQ(o.pitch % 4, 0);
    EXPECT_GE(o.pitch, o.blackBoxX);
    EXPECT_EQ(o.levels.size(), static_cast<size_t>(o.pitch) * o.blackBoxY);
    EXPECT_EQ(o.cellIncX, font->advance('O'));
    EXPECT_GT(o.originY, 10) << "the top of an O is well above the baseline";
    int full = 0;
    for (uint8_t level : o.levels) {
        EXPECT_LE(level, 64);
        full += level == 64;
    }
    EXPECT_GT(full, 0);

    GlyphOutline space;
    // A character without ink still succeeds: it has no levels, but its advance moves the text on.
    ASSERT_TRUE(font->glyphOutline(' ', space));
    EXPECT_TRUE(space.levels.empty());
    EXPECT_EQ(space.cellIncX, font->advance(' '));
}

TEST(Font, TextIsReadAsUtf8AndMalformedBytesAsQuestionMarks)
{
    // The first string below has 7 bytes but 4 characters, so a width added up byte by byte would
    // come out wrong.
    auto font = Font::open({ "Arial", 14, false, false, false });
    // Polish, Cyrillic and the euro sign: one glyph and one advance per character.
    EXPECT_EQ(font->textWidth("\xC5\xBB\xC3\xB3\xC5\x82w"),
        font->advance(U'\u017B') + font->advance(U'\u00F3') + font->advance(U'\u0142') + font->advance('w'));
    for (char32_t c : { U'\u017B', U'\u0416', U'\u20AC', U'\u00EB' })
        EXPECT_GT(font->glyph(c, true).width, 0) << "U+" << std::hex << static_cast<uint32_t>(c);
    EXPECT_GT(font->advance(U'\u0416'), font->advance('i'));
    // A Latin-1 byte from an older settings file is not UTF-8: it shows as '?'.
    EXPECT_EQ(font->textWidth("Ren\xE9"), font->textWidth("Ren?"));
}

// A face file that became a FIFO after fontconfig listed it (a link whose
// target was swapped; the font folder itself is unchanged, so its cache
// stands): FreeType's own open by name would wait for ever. It is said once
// and passed over. Run in a child, whose fontconfig must be fresh to take the
// test's configuration.
TEST(Font, AFaceFileThatIsNotARegularFileIsPassedOverNotWaitedOn)
{
    namespace fs = std::filesystem;
    fs::path real;
    std::error_code error;
    // The error code keeps a missing or unreadable folder from throwing; the search then ends and
    // the test is skipped if nothing was found.
    for (fs::recursive_directory_iterator it("/usr/share/fonts", error), end; !error && it != end; it.increment(error))
        if (it->path().filename() == "LiberationSans-Regular.ttf")
            real = it->path();
    if (real.empty())
        GTEST_SKIP() << "no Liberation Sans in /usr/share/fonts";
    const fs::path dir = fs::path(::testing::TempDir()) / "font-fifo";
    // Clears what a failed run left behind, as the cleanup at the end is reached only when no
    // assertion stops the test.
    fs::remove_all(dir);
    for (const char* folder : { "fonts", "target", "cache" })
        fs::create_directories(dir / folder);
    // The file lies outside the folder fontconfig scans, which holds only the link, so swapping
    // the file leaves that folder unchanged.
    const fs::path target = dir / "target" / "face.ttf";
    const fs::path link = dir / "fonts" / "face.ttf";
    fs::copy_file(real, target);
    fs::create_symlink(target, link);
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the fork.
    std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << (dir / "fonts").string()
                                      << "</dir><cachedir>" << (dir / "cache").string() << "</cachedir></fontconfig>\n";
    const fs::path said = dir / "stderr.txt";

    // The child reports through its exit status: 0 when no face was opened, 1 when one was, 2 when
    // its setup failed and 77 when fontconfig did not take the test's configuration. It leaves by
    // _exit, so the test framework's own cleanup does not run a second time.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!std::freopen(said.c_str(), "w", stderr))
            ::_exit(2);
        ::setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
        FaceMatch match;
        // The match has to come before the swap: it makes fontconfig read and list the link while
        // it still leads to a real font.
        if (!matchFace("Liberation Sans", false, false, match) || match.path != link.string())
            ::_exit(77);
        fs::remove(target);
        if (::mkfifo(target.c_str(), 0600) != 0)
            ::_exit(2);
        // The second request is made only if the first got no face. Two attempts on the same file
        // must still produce a single line of warning.
        const bool opened = Font::open({ "Liberation Sans", 14 })->hasFace() || Font::open({ "Arial", 15 })->hasFace();
        // _exit does not flush the stdio buffers.
        std::fflush(stderr);
        ::_exit(opened ? 1 : 0);
    }
    int status = 0;
    bool ended = false;
    // Waits up to 300 times 50 ms, about 15 seconds. waitpid with WNOHANG returns 0 while the
    // child runs and its pid once it has ended.
    for (int i = 0; i < 300 && !ended; ++i) {
        ended = ::waitpid(child, &status, WNOHANG) == child;
        if (!ended)
            ::usleep(50000);
    }
    // A child stuck in open has to be killed and then waited for, or it would outlive the test or
    // stay a zombie.
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the font's open waited on the FIFO";
    }
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "fontconfig was already in use in this process (run the test alone)";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "no face can be opened: the metrics' fallback";
    std::stringstream text;
    text << std::ifstream(said).rdbuf();
    EXPECT_EQ(text.str(), "brixfall: " + link.string() + " is not a regular file; another font is used\n");
    fs::remove_all(dir);
}

// Every malformed byte counts as one character of its own, so the overlong pair C0 AF counts two
// and the encoded surrogate three. Cutting never splits a valid character: the first three of the
// 7-byte Polish word are its first 6 bytes. The cut functions return the original bytes, malformed
// ones included, and put no '?' in their place.
TEST(Utf8, CharactersAreCountedCutAndEncoded)
{
    struct Case {
        std::string_view text;
        size_t characters;
        std::string_view firstThree;
        std::string_view withoutLast;
    };
    const Case cases[] = {
        { "", 0, "", "" },
        { "abcd", 4, "abc", "abc" },
        { "Zo\xC3\xAB", 3, "Zo\xC3\xAB", "Zo" },                            // ë: two bytes, one character
        { "\xC5\xBB\xC3\xB3\xC5\x82w", 4, "\xC5\xBB\xC3\xB3\xC5\x82", "\xC5\xBB\xC3\xB3\xC5\x82" },
        { "\xE2\x82\xAC!", 2, "\xE2\x82\xAC!", "\xE2\x82\xAC" },            // three bytes
        { "\xF0\x9F\x8E\xB2", 1, "\xF0\x9F\x8E\xB2", "" },                   // four bytes
        { "Ren\xE9", 4, "Ren", "Ren" },                                      // Latin-1 é: one '?'
        { "\xC3", 1, "\xC3", "" },                                           // cut short
        { "\xC0\xAF"
          "a",
            3, "\xC0\xAF"
               "a",
            "\xC0\xAF" },                   // overlong: two '?'
        { "\xED\xA0\x80", 3, "\xED\xA0\x80", "\xED\xA0" },                   // a surrogate is no character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(characterCount(c.text), c.characters);
        EXPECT_EQ(firstCharacters(c.text, 3), c.firstThree);
        EXPECT_EQ(withoutLastCharacter(c.text), c.withoutLast);
    }
    size_t position = 0;
    // E9 announces a three-byte character, but x cannot continue one. Only the bad byte is
    // consumed, so x is read next.
    EXPECT_EQ(nextCharacter("\xE9x", position), U'?');
    EXPECT_EQ(position, 1u);
    for (char32_t c : { U'A', U'\u00EB', U'\u017B', U'\u20AC', U'\U0001F3B2' }) {
        const std::string bytes = utf8Of(c);
        position = 0;
        EXPECT_EQ(nextCharacter(bytes, position), c);
        EXPECT_EQ(position, bytes.size());
    }
    // A surrogate cannot be encoded, so the result is empty.
    EXPECT_EQ(utf8Of(0xD800), "");
}

TEST(Font, GlyphsRenderAndMeasureFromManyThreads)
{
    auto font = Font::open({ "Arial", 17, false, false, false });
    std::vector<std::thread> threads;
    std::vector<int> widths(4);
    // All threads share one font. The flag alternates by character and by thread, so threads 0 and
    // 2 ask for the same glyphs while 1 and 3 ask for the other variant. Each thread writes its
    // own element of widths, and t is captured by value because the loop goes on changing it.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            int sum = 0;
            for (int c = 32; c < 256; ++c)
                sum += font->glyph(static_cast<unsigned char>(c), (c + t) % 2 == 0).width;
            widths[static_cast<size_t>(t)] = sum + font->textWidth("measure");
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_GT(widths[0], 0);
}

TEST(ScreenDepth, IsTwentyFourWithoutADisplay) { EXPECT_EQ(screenDepth(), 24); }

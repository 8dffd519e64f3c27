// SPDX-License-Identifier: MIT
#include "platform/system/simd.h"
#include "platform/window/scaler.h"

#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr int gameW = 640;
constexpr int gameH = 480;

// Pixels of their own, rows a few words wider than the picture so that a loop
// that confuses width and stride writes or reads where it must not, and the
// last row ending the allocation so that the sanitizers see a read past it.
struct Picture {
    Picture(int w, int h, uint32_t word = 0)
        : words(static_cast<size_t>((w + 3) * (h - 1) + w), word)
        , surface { words.data(), w, h, w + 3 }
    {
    }
    Picture(const Picture& o)
        : words(o.words)
        , surface { words.data(), o.surface.width, o.surface.height, o.surface.stride }
    {
    }
    Picture& operator=(const Picture&) = delete;
    uint32_t at(int x, int y) const { return surface.row(y)[x]; }
    void set(int x, int y, uint32_t word) { surface.row(y)[x] = word; }

    std::vector<uint32_t> words;
    Surface surface;
};

Picture randomPicture(int w, int h, unsigned seed)
{
    Picture p(w, h);
    std::mt19937 random(seed);
    for (uint32_t& word : p.words)
        word = static_cast<uint32_t>(random());
    return p;
}

// A picture drawn as text rows, one letter a pixel.
uint32_t wordOf(char c) { return c == '.' ? 0x11111111u : 0xFF000000u | static_cast<uint32_t>(c) * 0x010101u; }

Picture pictureOf(const std::vector<std::string>& rows)
{
    Picture p(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < p.surface.height; ++y)
        for (int x = 0; x < p.surface.width; ++x)
            p.set(x, y, wordOf(rows[static_cast<size_t>(y)][static_cast<size_t>(x)]));
    return p;
}

Placement smoothPlacement(int srcW, int srcH, Rect picture, int outW, int outH)
{
    return { .srcWidth = srcW, .srcHeight = srcH, .outWidth = outW, .outHeight = outH, .picture = picture, .filter = ScaleFilter::smooth, .integerScale = 0 };
}

Rect bounds(const Picture& p) { return { 0, 0, p.surface.width, p.surface.height }; }

// The bounding box of the pixels where two pictures of one size differ.
Rect differences(const Picture& a, const Picture& b)
{
    Rect box;
    for (int y = 0; y < a.surface.height; ++y)
        for (int x = 0; x < a.surface.width; ++x)
            if (a.at(x, y) != b.at(x, y))
                box = box.united({ x, y, x + 1, y + 1 });
    return box;
}

// The placements the game meets: each integer window scale, and the full
// screen fit of a 1920 by 1080 desktop (2.25x smooth).
std::vector<Placement> gamePlacements()
{
    std::vector<Placement> all;
    for (int scale = 1; scale <= 4; ++scale)
        all.push_back(placeAtScale(gameW, gameH, gameW * scale + 6, gameH * scale + 4, scale));
    all.push_back(fitPicture(gameW, gameH, 1920, 1080));
    return all;
}

std::string nameOf(const Placement& p)
{
    return p.filter == ScaleFilter::sharp ? std::to_string(p.integerScale) + "x sharp"
                                          : std::to_string(p.picture.width()) + "x" + std::to_string(p.picture.height()) + " smooth";
}

} // namespace

TEST(ScalerPlacement, FitPictureTakesAnIntegerScaleOnlyWhenItFillsEightyFivePercent)
{
    struct Case {
        int outW, outH;
        ScaleFilter filter;
        int scale;
        Rect picture;
    };
    const Case cases[] = {
        { 1920, 1080, ScaleFilter::sharp, 2, { 320, 60, 1600, 1020 } },  // 2x fills 89%
        { 1920, 1120, ScaleFilter::sharp, 2, { 320, 80, 1600, 1040 } },  // 2x fills 86%
        { 1920, 1140, ScaleFilter::smooth, 0, { 200, 0, 1720, 1140 } },  // 2x fills 84%
        { 1280, 800, ScaleFilter::smooth, 0, { 106, 0, 1173, 800 } },    // 1x fills 60%
        { 2560, 1440, ScaleFilter::sharp, 3, { 320, 0, 2240, 1440 } },   // 3x fills it all
        { 3840, 2160, ScaleFilter::sharp, 4, { 640, 120, 3200, 2040 } },  // 4x fills 89%
        { 800, 600, ScaleFilter::smooth, 0, { 0, 0, 800, 600 } },
        { 1280, 960, ScaleFilter::sharp, 2, { 0, 0, 1280, 960 } },
        { 640, 480, ScaleFilter::sharp, 1, { 0, 0, 640, 480 } },
        { 700, 1400, ScaleFilter::sharp, 1, { 30, 460, 670, 940 } },     // tall and narrow: 1x is 91% of the width
        { 600, 1400, ScaleFilter::smooth, 0, { 0, 475, 600, 925 } },     // narrower than 1x: shrunk
        { 1300, 500, ScaleFilter::sharp, 1, { 330, 10, 970, 490 } },     // 96% of the height
    };
    for (const Case& c : cases) {
        const Placement p = fitPicture(gameW, gameH, c.outW, c.outH);
        SCOPED_TRACE(std::to_string(c.outW) + "x" + std::to_string(c.outH));
        EXPECT_EQ(p.filter, c.filter);
        EXPECT_EQ(p.integerScale, c.scale);
        EXPECT_EQ(p.picture, c.picture);
        EXPECT_EQ(p.isIdentity(), c.outW == gameW && c.outH == gameH);
    }
}

// The SCALING setting: sharp takes any whole factor, smooth only one that
// fills the fit exactly.
TEST(ScalerPlacement, TheScalingModeChoosesBetweenSharpAndSmooth)
{
    struct Case {
        ScalingMode mode;
        int outW, outH;
        int scale;                // 0: the smooth fit
    };
    const Case cases[] = {
        { ScalingMode::sharp, 1280, 800, 1 },       // 60%
        { ScalingMode::sharp, 1920, 1140, 2 },
        { ScalingMode::sharp, 600, 1400, 0 },       // narrower than 1x: shrunk all the same
        { ScalingMode::smooth, 1920, 1080, 0 },
        { ScalingMode::smooth, 1280, 960, 2 },      // exactly 2x
        { ScalingMode::automatic, 1280, 800, 0 },
    };
    for (const Case& c : cases) {
        const Placement p = fitPicture(gameW, gameH, c.outW, c.outH, c.mode);
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + " " + std::to_string(c.outW) + "x" + std::to_string(c.outH));
        EXPECT_EQ(p.filter, c.scale ? ScaleFilter::sharp : ScaleFilter::smooth);
        EXPECT_EQ(p.integerScale, c.scale);
    }
}

TEST(ScalerPlacement, PlaceAtScaleCentresThePictureBetweenBarsThatTileTheOutput)
{
    const Placement p = placeAtScale(gameW, gameH, 1920, 1080, 2);
    EXPECT_EQ(p.picture, (Rect { 320, 60, 1600, 1020 }));
    const std::vector<Rect> bars = p.letterbox();
    EXPECT_EQ(bars, (std::vector<Rect> { { 0, 0, 1920, 60 }, { 0, 1020, 1920, 1080 }, { 0, 60, 320, 1020 }, { 1600, 60, 1920, 1020 } }));

    // A picture larger than the output shows its middle, with no bars.
    const Placement big = placeAtScale(gameW, gameH, 1920, 1080, 3);
    EXPECT_EQ(big.picture, (Rect { 0, -180, 1920, 1260 }));
    EXPECT_TRUE(big.letterbox().empty());
    EXPECT_EQ(big.toOutput({ 0, 0, 640, 480 }), (Rect { 0, 0, 1920, 1080 }));

    // Bars only at the sides, or only above and below.
    EXPECT_EQ(placeAtScale(gameW, gameH, 1000, 480, 1).letterbox(), (std::vector<Rect> { { 0, 0, 180, 480 }, { 820, 0, 1000, 480 } }));
    EXPECT_EQ(placeAtScale(gameW, gameH, 640, 500, 1).letterbox(), (std::vector<Rect> { { 0, 0, 640, 10 }, { 0, 490, 640, 500 } }));
    EXPECT_TRUE(placeAtScale(gameW, gameH, 640, 480, 1).isIdentity());
    EXPECT_FALSE(placeAtScale(gameW, gameH, 1280, 960, 2).isIdentity());
}

TEST(ScalerPlacement, AnEmptyOutputShowsNothingAndMapsNothing)
{
    for (const Placement& p : { placeAtScale(gameW, gameH, 0, 0, 2), fitPicture(gameW, gameH, 0, 600), fitPicture(0, 0, 800, 600) }) {
        EXPECT_TRUE(p.picture.isEmpty());
        int x = -1;
        int y = -1;
        EXPECT_FALSE(p.toSource(0, 0, x, y));
        EXPECT_TRUE(p.toOutput({ 0, 0, 10, 10 }).isEmpty());
        Picture src(4, 4, 0xFF00FF00);
        Picture dst(8, 8, 0x12345678);
        const std::vector<uint32_t> before = dst.words;
        scaleRect(src.surface, dst.surface, p, bounds(dst));
        EXPECT_EQ(dst.words, before);
    }
}

TEST(ScalerPointer, TheCentreOfEverySourcePixelsBlockMapsBackToIt)
{
    for (const Placement& p : gamePlacements()) {
        SCOPED_TRACE(nameOf(p));
        const double sx = static_cast<double>(p.picture.width()) / p.srcWidth;
        const double sy = static_cast<double>(p.picture.height()) / p.srcHeight;
        for (int y = 0; y < p.srcHeight; ++y)
            for (int x = 0; x < p.srcWidth; ++x) {
                const int outX = p.picture.left + static_cast<int>((x + 0.5) * sx);
                const int outY = p.picture.top + static_cast<int>((y + 0.5) * sy);
                int backX = -1;
                int backY = -1;
                ASSERT_TRUE(p.toSource(outX, outY, backX, backY)) << x << "," << y;
                ASSERT_EQ(backX, x) << "at " << outX << "," << outY;
                ASSERT_EQ(backY, y) << "at " << outX << "," << outY;
            }
    }
}

TEST(ScalerPointer, TheLetterboxIsRefusedAndThePictureEdgesAreNot)
{
    for (const Placement& p : { placeAtScale(gameW, gameH, 1920, 1080, 2), fitPicture(gameW, gameH, 1920, 1080),
             fitPicture(gameW, gameH, 700, 1400) }) {
        SCOPED_TRACE(nameOf(p));
        const Rect& pic = p.picture;
        int x = -1;
        int y = -1;
        for (const Rect& bar : p.letterbox())
            for (const auto& [outX, outY] : { std::pair { bar.left, bar.top }, std::pair { bar.right - 1, bar.bottom - 1 } })
                EXPECT_FALSE(p.toSource(outX, outY, x, y)) << outX << "," << outY;
        EXPECT_FALSE(p.toSource(pic.left - 1, pic.top, x, y));
        EXPECT_FALSE(p.toSource(pic.right, pic.bottom - 1, x, y));
        ASSERT_TRUE(p.toSource(pic.left, pic.top, x, y));
        EXPECT_EQ(std::pair(x, y), std::pair(0, 0));
        ASSERT_TRUE(p.toSource(pic.right - 1, pic.bottom - 1, x, y));
        EXPECT_EQ(std::pair(x, y), std::pair(gameW - 1, gameH - 1));
    }
}

TEST(ScalerReference, SharpScalingRepeatsEachPixelAsABlockAndLeavesTheBarsAlone)
{
    const Picture src = pictureOf({
        "AB",
        "CD",
    });
    Picture dst(8, 7, wordOf('.'));
    const Placement p = placeAtScale(2, 2, 8, 7, 3);
    reference::scaleRect(src.surface, dst.surface, p, { -5, -5, 50, 50 });
    const Picture expected = pictureOf({
        ".AAABBB.",
        ".AAABBB.",
        ".AAABBB.",
        ".CCCDDD.",
        ".CCCDDD.",
        ".CCCDDD.",
        "........",
    });
    EXPECT_EQ(differences(dst, expected), Rect {});

    // Only the asked rectangle is written, even within the picture.
    Picture part(8, 7, wordOf('.'));
    reference::scaleRect(src.surface, part.surface, p, { 2, 1, 5, 4 });
    EXPECT_EQ(differences(part, pictureOf({
                                    "........",
                                    "..AAB...",
                                    "..AAB...",
                                    "..CCD...",
                                    "........",
                                    "........",
                                    "........",
                                })),
        Rect {});
}

TEST(ScalerReference, SmoothScalingWeighsNeighboursByTheirDistanceRoundingEachStep)
{
    // Doubling [0, 255] samples at -0.25, 0.25, 0.75 and 1.25: the ends clamp,
    // the middle two take (255 * 64 + 128) >> 8 = 64 and (255 * 192 + 128) >> 8 = 191.
    Picture ramp(2, 1);
    ramp.set(0, 0, 0x00000000);
    ramp.set(1, 0, 0xFFFFFFFF);
    Picture wide(4, 1, 0x12345678);
    reference::scaleRect(ramp.surface, wide.surface, smoothPlacement(2, 1, { 0, 0, 4, 1 }, 4, 1), bounds(wide));
    EXPECT_EQ(wide.words[0], 0x00000000u);
    EXPECT_EQ(wide.words[1], 0x40404040u);
    EXPECT_EQ(wide.words[2], 0xBFBFBFBFu);
    EXPECT_EQ(wide.words[3], 0xFFFFFFFFu);

    // In two dimensions each row is scaled across first, rounded, then the rows are mixed:
    // at (1, 1) of a doubled checkerboard 64 and 191 mix to (64 * 192 + 191 * 64 + 128) >> 8 = 96.
    Picture board(2, 2);
    board.set(0, 0, 0xFF000000);
    board.set(1, 0, 0xFFFFFFFF);
    board.set(0, 1, 0xFFFFFFFF);
    board.set(1, 1, 0xFF000000);
    Picture out(4, 4);
    reference::scaleRect(board.surface, out.surface, smoothPlacement(2, 2, { 0, 0, 4, 4 }, 4, 4), bounds(out));
    EXPECT_EQ(out.at(1, 1), 0xFF606060u);
    EXPECT_EQ(out.at(0, 0), 0xFF000000u);
    EXPECT_EQ(out.at(3, 0), 0xFFFFFFFFu);
}

TEST(ScalerChanges, ToOutputCoversEveryOutputPixelThatASourcePixelChanges)
{
    Picture src = randomPicture(gameW, gameH, 7);
    const std::pair<int, int> pixels[] = { { 0, 0 }, { gameW - 1, 0 }, { 0, gameH - 1 }, { gameW - 1, gameH - 1 }, { 1, 1 },
        { 317, 203 }, { 638, 240 } };
    for (const Placement& p : gamePlacements()) {
        SCOPED_TRACE(nameOf(p));
        Picture before(p.outWidth, p.outHeight);
        reference::scaleRect(src.surface, before.surface, p, p.picture);
        for (const auto& [x, y] : pixels) {
            const uint32_t old = src.at(x, y);
            src.set(x, y, ~old);
            Picture after = before;
            reference::scaleRect(src.surface, after.surface, p, p.picture);
            src.set(x, y, old);
            const Rect changed = differences(before, after);
            const Rect covered = p.toOutput({ x, y, x + 1, y + 1 });
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            ASSERT_FALSE(changed.isEmpty());
            EXPECT_EQ(changed.intersected(covered), changed);
            if (p.filter == ScaleFilter::sharp) {
                EXPECT_EQ(covered, changed);
            } else { // no wider than the filter reaches: a weight may round a change away
                EXPECT_LE(covered.width(), changed.width() + 2);
                EXPECT_LE(covered.height(), changed.height() + 2);
            }
        }
    }
}

namespace {

// Rectangles a presenter may ask for: the whole output, bars included; the
// picture's edge rows and columns; random ones, half of them touching an edge
// of the picture, of every width so that every end of a row is met.
std::vector<Rect> dirtyRects(const Placement& p, unsigned seed)
{
    const Rect& pic = p.picture;
    std::vector<Rect> rects = { { 0, 0, p.outWidth, p.outHeight }, { pic.left, pic.top, pic.left + 1, pic.bottom },
        { pic.right - 1, pic.top, pic.right, pic.bottom }, { pic.left, pic.bottom - 1, pic.right, pic.bottom },
        { pic.left, pic.top, pic.right, pic.top + 1 } };
    std::mt19937 random(seed);
    auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int i = 0; i < 48; ++i) {
        const int w = between(1, i % 4 == 0 ? pic.width() : 90);
        const int h = between(1, 40);
        int x = between(pic.left - 3, pic.right - 1);
        int y = between(pic.top - 3, pic.bottom - 1);
        if (i % 2 == 1) {
            x = between(0, 1) ? pic.left - between(0, 2) : pic.right - w + between(0, 2);
            y = between(0, 1) ? pic.top - between(0, 2) : pic.bottom - h + between(0, 2);
        }
        rects.push_back({ x, y, x + w, y + h });
    }
    return rects;
}

// Puts the widest loops back after a test that forced others.
class ScalerLoopsTest : public ::testing::Test {
protected:
    void TearDown() override { simd::force(simd::widest()); }

    // The vector loop kinds this processor has, each forced in turn.
    template <class Body>
    void forEachVectorKind(Body&& body)
    {
        for (simd::Set kind : { simd::Set::sse2, simd::Set::avx2 }) {
            simd::force(kind);
            if (simd::chosen() != kind) {
                std::cout << "[ SKIPPED  ] " << simd::nameOf(kind) << ": not on this processor\n";
                continue;
            }
            SCOPED_TRACE(simd::nameOf(kind));
            body();
        }
    }

    // Scales each rectangle with the forced loops and with the plain ones into
    // outputs that start alike, and compares the whole outputs after each.
    // Around each rectangle the outputs are first scribbled on, so that a
    // pixel left out shows even where an earlier rectangle wrote it.
    static void expectSameAsReference(const Picture& src, const Placement& p, const std::vector<Rect>& rects)
    {
        SCOPED_TRACE(nameOf(p));
        Picture fast = randomPicture(p.outWidth, p.outHeight, 99);
        Picture plain = fast;
        uint32_t scribble = 0x5EED0000;
        for (const Rect& r : rects) {
            const Rect around = Rect { r.left - 3, r.top - 3, r.right + 3, r.bottom + 3 }.intersected(bounds(fast));
            for (int y = around.top; y < around.bottom; ++y)
                for (int x = around.left; x < around.right; ++x) {
                    fast.set(x, y, ++scribble);
                    plain.set(x, y, scribble);
                }
            scaleRect(src.surface, fast.surface, p, r);
            reference::scaleRect(src.surface, plain.surface, p, r);
            if (fast.words != plain.words) {
                const Rect wrong = differences(fast, plain);
                FAIL() << "rect " << r.left << "," << r.top << " to " << r.right << "," << r.bottom << ": wrong pixels within "
                       << wrong.left << "," << wrong.top << " to " << wrong.right << "," << wrong.bottom;
            }
        }
    }
};

} // namespace

TEST_F(ScalerLoopsTest, ForcingClampsToWhatTheProcessorHas)
{
    simd::force(simd::Set::plain);
    EXPECT_EQ(simd::chosen(), simd::Set::plain);
    simd::force(simd::Set::avx2);
    EXPECT_EQ(simd::chosen(), simd::widest());
#if defined(__SSE2__)
    EXPECT_NE(simd::chosen(), simd::Set::plain);
#endif
}

TEST_F(ScalerLoopsTest, VectorLoopsMatchThePlainOnesAtTheGamesScales)
{
    const Picture src = randomPicture(gameW, gameH, 1);
    forEachVectorKind([&] {
        unsigned seed = 10;
        for (const Placement& p : gamePlacements())
            expectSameAsReference(src, p, dirtyRects(p, seed++));
    });
}

TEST_F(ScalerLoopsTest, VectorLoopsMatchThePlainOnesAtLargeFactorsAndOddFits)
{
    // A small source of odd size: large factors, and smooth fits up, down and of another aspect.
    const Picture src = randomPicture(53, 29, 2);
    const std::vector<Placement> placements = {
        placeAtScale(53, 29, 53 * 5 + 1, 29 * 5 + 3, 5),
        placeAtScale(53, 29, 53 * 7, 29 * 7, 7),
        placeAtScale(53, 29, 53 * 9 + 2, 29 * 9, 9),
        placeAtScale(53, 29, 53 * 16, 29 * 16, 16),
        smoothPlacement(53, 29, { 3, 2, 3 + 97, 2 + 61 }, 104, 66),
        smoothPlacement(53, 29, { 0, 0, 31, 17 }, 31, 17),
        smoothPlacement(53, 29, { 1, 0, 1 + 300, 77 }, 302, 77),
    };
    const Picture thin = randomPicture(1, 5, 3); // no pair of columns to mix
    forEachVectorKind([&] {
        unsigned seed = 20;
        for (const Placement& p : placements)
            expectSameAsReference(src, p, dirtyRects(p, seed++));
        expectSameAsReference(thin, smoothPlacement(1, 5, { 0, 0, 7, 13 }, 7, 13), { { 0, 0, 7, 13 } });
    });
}

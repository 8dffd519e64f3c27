// SPDX-License-Identifier: MIT
#include "graphics/Blend.h"
#include "graphics/GraphicsI.h"
#include "platform/system/simd.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace brix;

namespace {

// An image of w by h pixels, all of one word.
lang::Ref<Image> filledImage(int w, int h, ARGB word, bool transparent)
{
    // The fill covers w * h words in one run, which relies on the rows following each other
    // without padding.
    auto image = lang::make<Image>(w, h, true, false);
    std::fill(image->getPixels(), image->getPixels() + w * h, word);
    image->setTransparent(transparent);
    return image;
}

// One row of the rule tables below. Scales are in 128ths: 128 changes nothing, 64 halves and 256
// doubles. The tables fill the fields by position, so a new field belongs at the end, and a row
// that needs a late field must spell out the neutral values before it.
struct Rule {
    const char* what;
    ARGB source;
    ARGB target;
    ARGB expected;
    int alphaScale = 128;
    int redScale = 128;
    int greenScale = 128;
    int blueScale = 128;
    int mode = normalDrawMode;
    bool targetTransparent = false;
};

// Seven pixels wide, so that the four-pixel loop and the one-pixel tail both see the rule.
void checkRule(const Rule& rule)
{
    constexpr int width = 7;
    auto target = filledImage(width, 2, rule.target, rule.targetTransparent);
    // The source carries the transparent mark so that its alpha is used; an unmarked image can be
    // copied word for word instead. Target and source are new for each rule, so no effect or pixel
    // carries over from the rule before.
    auto source = filledImage(width, 2, rule.source, true);
    auto g = target->getGraphics();
    g->getFancyHelper()->setColorScales(rule.alphaScale, rule.redScale, rule.greenScale, rule.blueScale);
    g->setDrawMode(rule.mode);
    g->drawImage(source.get(), 0, 0);
    // Both rows are compared, so a wrong step from one row to the next shows as well. A failed
    // assertion leaves only this helper, and the calling loop goes on with its next rule.
    for (int i = 0; i < width * 2; ++i)
        ASSERT_EQ(target->getPixels()[i], rule.expected)
            << rule.what << " at pixel " << i << std::hex << ": got 0x" << target->getPixels()[i] << " expected 0x"
            << rule.expected;
}

} // namespace

// The effective alpha is a = alpha * alphaScale >> 7, and each channel becomes (source * a +
// target * (256 - a)) >> 8. For half red over blue a is 128, so red is 255 * 128 >> 8 = 127, or
// 7F, and blue the same. From a = 255 up the source word is copied whole with its own alpha byte,
// which is why alphaScale 256 leaves 0x80FF0000; a = 0 leaves the target word alone.
TEST(BlendRules, NormalBlend)
{
    const Rule rules[] = {
        { "half red over blue", 0x80FF0000, 0xFF0000FF, 0xFF7F007F },
        { "alpha 0 leaves the target", 0x00FFFFFF, 0x12345678, 0x12345678 },
        { "alpha 255 copies the word", 0xFF102030, 0x80000000, 0xFF102030 },
        { "alphaScale 64 makes opaque a = 127", 0xFFFF0000, 0xFF0000FF, 0xFF7E0080, 64 },
        { "alphaScale 256 makes half alpha opaque", 0x80FF0000, 0xFF0000FF, 0x80FF0000, 256 },
        { "alphaScale 1 rounds a to 0", 0x7FFFFFFF, 0xFF000000, 0xFF000000, 1 },
        { "an opaque target pixel stays a blend target", 0x80FF0000, 0x400000FF, 0xFF7F007F },
    };
    for (const Rule& rule : rules)
        checkRule(rule);
}

// The tint comes after the mix: half red over blue gives 7F in both channels, then red is 127 * 64
// >> 7 = 63 (3F) and blue 127 * 256 >> 7 = 254 (FE). Results clamp to 255 and a negative scale
// counts as 0. In the last rule the two products must be added before the shift, (1 + 255) >> 8 =
// 1, or there would be nothing left to scale up.
TEST(BlendRules, TintedNormalBlend)
{
    const Rule rules[] = {
        { "red doubled clamps", 0xFF800000, 0xFF000000, 0xFFFF0000, 128, 256 },
        { "tint applies to the mixed value", 0x80FF0000, 0xFF0000FF, 0xFF3F00FE, 128, 64, 128, 256 },
        { "clamped above, negative counts as 0", 0x7FC86432, 0xFFC86432, 0xFFFF0000, 128, 300, 0, -50 },
        { "tinted opaque source becomes opaque", 0xFF404040, 0x00000000, 0xFF202020, 128, 64, 64, 64 },
        { "huge scales saturate", 0x01010101, 0xFF010101, 0xFFFFFFFF, 128, 1 << 30, 1 << 30, 1 << 30 },
    };
    for (const Rule& rule : rules)
        checkRule(rule);
}

// On a target marked transparent, a pixel with alpha 0 has no colour to mix with, so the source
// word is stored as it is, alpha included and without tint. Normal mode still skips a source whose
// a is 0, while additive mode copies even that one. Target alpha 1 is already enough for the usual
// blend.
TEST(BlendRules, TargetTransparentVariants)
{
    const Rule rules[] = {
        { "half source onto alpha 0 copies it", 0x80FF0000, 0x00000000, 0x80FF0000, 128, 128, 128, 128, normalDrawMode,
            true },
        { "even when tinted", 0x80FF0000, 0x0000FF00, 0x80FF0000, 128, 256, 256, 256, normalDrawMode, true },
        { "target alpha not 0 blends", 0x80FF0000, 0x010000FF, 0xFF7F007F, 128, 128, 128, 128, normalDrawMode, true },
        { "alpha 0 source still leaves it", 0x00FF0000, 0x00000000, 0x00000000, 128, 128, 128, 128, normalDrawMode, true },
        { "additive copies whatever a is", 0x00123456, 0x00000000, 0x00123456, 128, 128, 128, 128, additiveDrawMode, true },
        { "additive onto opaque adds", 0xFF102030, 0xFF010203, 0xFF112233, 128, 128, 128, 128, additiveDrawMode, true },
    };
    for (const Rule& rule : rules)
        checkRule(rule);
}

// The source's share is scaled, tinted, added to the target and clamped at 255. In the faded rule
// a = 255 * 64 >> 7 = 127, so red adds 128 * 127 >> 8 = 63 (3F). An opaque source adds its full
// channels: 0x10 + 0x01 is 0x11, where a factor of 255 / 256 would have lost one.
TEST(BlendRules, AdditiveBlend)
{
    const Rule rules[] = {
        { "opaque adds", 0xFF102030, 0xFF010203, 0xFF112233, 128, 128, 128, 128, additiveDrawMode },
        { "sums clamp", 0xFF808080, 0xFF909090, 0xFFFFFFFF, 128, 128, 128, 128, additiveDrawMode },
        { "partial adds its share", 0x80FF8040, 0xFF000000, 0xFF7F4020, 128, 128, 128, 128, additiveDrawMode },
        { "alpha 0 leaves", 0x00FFFFFF, 0x12345678, 0x12345678, 128, 128, 128, 128, additiveDrawMode },
        { "onto a clear pixel without the variant", 0x80FF0000, 0x00000000, 0xFF7F0000, 128, 128, 128, 128,
            additiveDrawMode },
        { "tinted addend clamps", 0xFF400000, 0xFF100000, 0xFFFF0000, 128, 512, 128, 128, additiveDrawMode },
        { "tinted partial", 0x80800000, 0xFF000000, 0xFF200000, 128, 64, 128, 128, additiveDrawMode },
        { "faded", 0xFF804020, 0xFF000000, 0xFF3F1F0F, 64, 128, 128, 128, additiveDrawMode },
    };
    for (const Rule& rule : rules)
        checkRule(rule);
}

// Black on white would show at once if either call drew. The shadow is asked for both ways, as
// part of drawImage and by itself, since each has to honour the scale.
TEST(BlendRules, ZeroOrNegativeAlphaScaleDrawsNothingShadowIncluded)
{
    for (int scale : { 0, -1 }) {
        auto target = filledImage(6, 6, 0xFFFFFFFF, false);
        auto source = filledImage(2, 2, 0xFF000000, true);
        auto g = target->getGraphics();
        FancyHelper* fx = g->getFancyHelper();
        fx->alphaScale = scale;
        fx->shadowOn = 1;
        fx->shadowDX = fx->shadowDY = 2;
        g->drawImage(source.get(), 0, 0);
        g->drawImageShadow(source.get(), 0, 0);
        for (int i = 0; i < 36; ++i)
            ASSERT_EQ(target->getPixels()[i], 0xFFFFFFFFu) << scale;
    }
}

// The 2 by 2 image at (1, 1) covers up to (2, 2), and its shadow, moved by 3, covers (4, 4) to (5,
// 5). The pixels at (3, 3) and (6, 6) bound the shadow on both sides.
TEST(BlendShadow, DarkensUnderTheImageBeforeTheImageIsDrawn)
{
    auto target = filledImage(8, 8, 0xFFFFFFFF, false);
    auto source = filledImage(2, 2, 0xFF0000FF, true);
    auto g = target->getGraphics();
    FancyHelper* fx = g->getFancyHelper();
    fx->shadowOn = 1;
    fx->shadowDX = 3;
    fx->shadowDY = 3;
    g->drawImage(source.get(), 1, 1);
    auto at = [&](int x, int y) { return target->getPixels()[y * 8 + x]; };
    EXPECT_EQ(at(1, 1), 0xFF0000FFu);
    EXPECT_EQ(at(2, 2), 0xFF0000FFu);
    EXPECT_EQ(at(4, 4), 0xFF808080u) << "an opaque source darkens to 129/256";
    EXPECT_EQ(at(5, 5), 0xFF808080u);
    EXPECT_EQ(at(3, 3), 0xFFFFFFFFu);
    EXPECT_EQ(at(6, 6), 0xFFFFFFFFu);

    // Overlapping shadow and image: the image wins where it is drawn.
    auto near = filledImage(4, 4, 0xFFFFFFFF, false);
    // The image covers columns 0 and 1 and the shadow columns 1 and 2. Column 1 belongs to both,
    // so it would not be pure blue if the shadow were drawn after the image.
    auto gn = near->getGraphics();
    gn->getFancyHelper()->shadowOn = 1;
    gn->getFancyHelper()->shadowDX = 1;
    gn->getFancyHelper()->shadowDY = 0;
    gn->drawImage(source.get(), 0, 0);
    EXPECT_EQ(near->getPixels()[1], 0xFF0000FFu);
    EXPECT_EQ(near->getPixels()[2], 0xFF808080u);
}

// A shadow uses only the source's alpha: k = alpha * alphaScale >> 8, and each target channel
// becomes channel * (256 - k) >> 8. An opaque source at scale 1000 gives k = 996, which has to be
// held at 256, as 256 - k would otherwise turn negative.
TEST(BlendShadow, RulesForPartialAlphaAndClearTargets)
{
    struct Case {
        ARGB source;
        ARGB target;
        int alphaScale;
        ARGB expected;
    };
    const Case cases[] = {
        { 0x80000000, 0xFFFFFFFF, 128, 0xFFBFBFBF }, // k = 64: 255 * 192 >> 8 = 191
        { 0xFF000000, 0x00000000, 128, 0xFF000000 }, // a clear pixel under a shadow turns opaque black
        { 0x01000000, 0xFFFFFFFF, 128, 0xFFFFFFFF }, // k = 0 leaves the pixel
        { 0xFF000000, 0xFFFFFFFF, 200, 0xFF383838 }, // k = 199: 255 * 57 >> 8 = 56
        { 0xFF000000, 0xFFFFFFFF, 1000, 0xFF000000 }, // k past 256 is black, not wrapped
    };
    for (const Case& c : cases) {
        auto target = filledImage(5, 1, c.target, true);
        auto source = filledImage(5, 1, c.source, true);
        auto g = target->getGraphics();
        g->getFancyHelper()->alphaScale = c.alphaScale;
        g->drawImageShadow(source.get(), 0, 0);
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(target->getPixels()[i], c.expected) << std::hex << c.source << " on " << c.target;
    }
}

// The fast loops must agree with the one-pixel-at-a-time reference on
// anything: random pixels, positions, clips and effects; every set of loops
// this processor can run (one pixel at a time, SSE2, AVX2).
class BlendLoops : public testing::TestWithParam<platform::simd::Set> {
protected:
    // The comparison needs the sets numbered from narrowest to widest. A skip here also keeps the
    // test body from running, so loops the processor lacks are not entered.
    void SetUp() override
    {
        if (static_cast<int>(GetParam()) > static_cast<int>(platform::simd::widest()))
            GTEST_SKIP() << "this processor cannot run these loops";
        platform::simd::force(GetParam());
    }
    // The forced set outlives the test, so it is put back to the widest for the tests that follow.
    void TearDown() override { platform::simd::force(platform::simd::widest()); }
};

// The set's name becomes part of the test name, so nameOf has to give a different name for each
// set, made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryInstructionSet, BlendLoops,
    testing::Values(platform::simd::Set::plain, platform::simd::Set::sse2, platform::simd::Set::avx2),
    [](const testing::TestParamInfo<platform::simd::Set>& set) { return platform::simd::nameOf(set.param); });

TEST_P(BlendLoops, FastLoopsMatchTheReference)
{
    // Without this check a set that was not really in force would pass by testing other loops.
    ASSERT_EQ(platform::simd::chosen(), GetParam());
    // The seed is fixed and the generator's sequence is laid down by the C++ standard, so a
    // failing round comes back on the next run. Adding or moving a call to random() changes all
    // the values after it.
    std::mt19937 random(20240611);
    auto pick = [&](std::initializer_list<int> values) { return values.begin()[random() % values.size()]; };
    // A quarter of the words are fully clear and a quarter opaque, because an even choice would
    // hit each of those special cases only once in 256 pixels. The rest take any alpha.
    auto word = [&] {
        const ARGB rgb = random() & 0xFFFFFF;
        switch (random() % 4) {
        case 0:
            return rgb;
        case 1:
            return 0xFF000000u | rgb;
        default:
            return static_cast<ARGB>(random() % 256) << 24 | rgb;
        }
    };
    for (int round = 0; round < 3000; ++round) {
        const int tw = 1 + static_cast<int>(random() % 40);
        const int th = 1 + static_cast<int>(random() % 20);
        const int sw = 1 + static_cast<int>(random() % 30);
        const int sh = 1 + static_cast<int>(random() % 20);
        std::vector<ARGB> target(static_cast<size_t>(tw) * th);
        std::vector<ARGB> source(static_cast<size_t>(sw + 3) * sh); // a stride wider than the width
        for (ARGB& p : target)
            p = word();
        // The three extra words of each row are random too, so a loop that reads past the width or
        // steps by the wrong stride is likely to give a different picture.
        for (ARGB& p : source)
            p = word();
        std::vector<ARGB> expected = target;

        blend::Effects fx;
        // The values sit on the edges of the arithmetic: 255 * 257 = 65535 is the last product
        // that fits in 16 unsigned bits, and 258 goes past it. Repeating 128 makes the neutral
        // case more frequent.
        fx.alphaScale = pick({ 128, 128, 64, 1, 200, 256, 257, 258, 1000, 0 });
        fx.redScale = pick({ 128, 128, 0, 64, 255, 256, 257, 300, -5 });
        fx.greenScale = pick({ 128, 128, 100, 256, 40000 });
        fx.blueScale = pick({ 128, 128, 32, 257 });
        fx.shadowOn = random() % 4 == 0;
        fx.shadowDX = static_cast<int>(random() % 9) - 4;
        fx.shadowDY = static_cast<int>(random() % 9) - 4;
        const blend::Mode mode = random() % 3 == 0 ? blend::Mode::additive : blend::Mode::normal;
        const bool targetTransparent = random() % 2;
        // x runs from -sw, just off the left edge, to tw - 1, the last column. The cast to int
        // comes before the subtraction, since the generator's value is unsigned and could not go
        // below 0.
        const int x = static_cast<int>(random() % (tw + sw)) - sw;
        const int y = static_cast<int>(random() % (th + sh)) - sh;
        // The clip may start up to five pixels outside the target, reach past its far edges or be
        // empty, so the loops must cut it themselves.
        const int cl = static_cast<int>(random() % (tw + 10)) - 5;
        const int ct = static_cast<int>(random() % (th + 10)) - 5;
        const platform::Rect clip { cl, ct, cl + static_cast<int>(random() % (tw + 10)),
            ct + static_cast<int>(random() % (th + 10)) };

        const platform::Surface fast { target.data(), tw, th, tw };
        const platform::Surface slow { expected.data(), tw, th, tw };
        const blend::Source src { source.data(), sw, sh, sw + 3 };
        blend::drawImage(fast, targetTransparent, src, x, y, clip, fx, mode);
        blend::reference::drawImage(slow, targetTransparent, src, x, y, clip, fx, mode);
        // The whole target is compared, so a write outside the clip or the image fails too.
        ASSERT_EQ(target, expected) << "round " << round << " alphaScale " << fx.alphaScale << " scales " << fx.redScale
                                    << "/" << fx.greenScale << "/" << fx.blueScale << " additive "
                                    << (mode == blend::Mode::additive) << " targetTransparent " << targetTransparent;

        // The shadow goes onto the blended pixels, which the assertion above has just shown to be
        // equal, so a difference here comes from the shadow loops alone.
        blend::drawShadow(fast, src, x, y, clip, fx.alphaScale);
        blend::reference::drawShadow(slow, src, x, y, clip, fx.alphaScale);
        ASSERT_EQ(target, expected) << "shadow, round " << round;
    }
}

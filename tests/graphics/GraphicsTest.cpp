// SPDX-License-Identifier: MIT
#include "graphics/CDC.h"
#include "graphics/Color.h"
#include "graphics/GraphicsI.h"
#include "graphics/GraphicsW.h"
#include "graphics/Image.h"
#include "resources/ImageDecoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace brix;

namespace {

// The defaults give an opaque-style image in plain memory; dib asks for one held in a DIB, which
// the tests use to reach the copying path through a device context.
lang::Ref<Image> filledImage(int w, int h, ARGB word, bool transparent = false, bool dib = false)
{
    auto image = lang::make<Image>(w, h, true, dib);
    std::fill(image->getPixels(), image->getPixels() + w * h, word);
    image->setTransparent(transparent);
    return image;
}

// The image as text rows: '#' where a pixel differs from the background.
std::vector<std::string> rows(const Image& image, ARGB background)
{
    // Whole words are compared, so a pixel that differs only in its alpha byte shows as '#' too.
    std::vector<std::string> out;
    for (int y = 0; y < image.getHeight(); ++y) {
        std::string row;
        for (int x = 0; x < image.getWidth(); ++x)
            row += image.getPixels()[y * image.getWidth() + x] == background ? '.' : '#';
        out.push_back(row);
    }
    return out;
}

// A window's backing surface and a context drawing into it, as the window layer makes one.
struct Window {
    // The surface points into the pixel vector, so pixels must be declared before surface. A
    // copied Window would still have its surface on the first one's pixels, so pass it by
    // reference.
    explicit Window(int w, int h)
        : pixels(static_cast<size_t>(w) * h, 0xFF000000)
        , surface { pixels.data(), w, h, w }
    {
    }
    // Each call makes a new device context over the same pixels, so clip and translation are not
    // shared between two calls, but what they draw is.
    lang::Ref<GraphicsW> context()
    {
        auto dc = lang::make<CDC>(std::make_unique<platform::DeviceContext>(surface));
        return lang::make<GraphicsW>(dc);
    }
    // Takes surface coordinates, untouched by a context's translation, and does not check the
    // range.
    ARGB at(int x, int y) const { return pixels[static_cast<size_t>(y) * surface.width + x]; }

    std::vector<ARGB> pixels;
    platform::Surface surface;
};

} // namespace

// Colours built from channels or from an RGB word come out opaque, and a channel keeps its low
// eight bits: 0x1FF becomes 0xFF. Only the default colour has the value 0, which is clear and not
// black.
TEST(Color, ConstructionAndEquality)
{
    EXPECT_EQ(Color(255, 128, 0).value, 0xFFFF8000u);
    EXPECT_EQ(Color(0x336699).value, 0xFF336699u);
    EXPECT_EQ(Color(0x1FF, 0, 0).value, 0xFFFF0000u) << "red is masked to a byte";
    EXPECT_TRUE(Color(1, 2, 3).equals(lang::make<Color>(0x010203).get()));
    EXPECT_FALSE(Color(1, 2, 3).equals(lang::make<Color>(1, 2, 4).get()));
    EXPECT_FALSE(Color(1, 2, 3).equals(lang::make<lang::Rectangle>().get()));
    EXPECT_TRUE(Color(1, 2, 3).isInstanceOf("Object"));
    EXPECT_EQ(Color().value, 0u);
}

// Red is 0xCC0000 here, not full red, and the polygon test below counts on it. The last check
// compares addresses: the constant is one shared object, not a new one for each call.
TEST(Color, SharedConstants)
{
    EXPECT_EQ(Color::black().value, 0xFF000000u);
    EXPECT_EQ(Color::white().value, 0xFFFFFFFFu);
    EXPECT_EQ(Color::red().value, 0xFFCC0000u);
    EXPECT_EQ(Color::green().value, 0xFF00FF00u);
    EXPECT_EQ(Color::orange().value, 0xFFFF6600u);
    EXPECT_EQ(Color::yellow().value, 0xFFFFFF00u);
    EXPECT_EQ(&Color::yellow(), &Color::yellow());
}

// The stride is counted in bytes, 3 pixels * 4 = 12, while getPixels is indexed in words; index 5
// is the last pixel of a 3 by 2 image. A new surface starts out all 0.
TEST(ImageSurface, EmptySurfacesAndFlags)
{
    auto heap = lang::make<Image>(3, 2, true, false);
    EXPECT_TRUE(heap->isLoaded());
    EXPECT_FALSE(heap->hasDIB());
    EXPECT_EQ(heap->getStride(), 12);
    EXPECT_EQ(heap->getPixels()[5], 0u);
    EXPECT_FALSE(heap->isTransparent());
    EXPECT_TRUE(lang::make<Image>(3, 2, false, true)->hasDIB());

    Image none;
    EXPECT_FALSE(none.isLoaded());
    EXPECT_EQ(none.getPixels(), nullptr);
    EXPECT_FALSE(none.setTransparent(true)) << "no pixels, no flag";
    EXPECT_FALSE(none.isTransparent());
    EXPECT_TRUE(heap->setTransparent(true));
    EXPECT_TRUE(heap->isTransparent());
    // A negative size gives an image without pixels, not a failure, so callers have to ask
    // isLoaded.
    EXPECT_FALSE(lang::make<Image>(-3, 2, true, false)->isLoaded());
}

// The array keeps plain pointers: the count stays at 1 after set, so whoever fills the array must
// keep the images alive as long as it is used.
TEST(ImageSurface, ImageArrayHoldsImagesWithoutCounting)
{
    auto image = filledImage(1, 1, 0);
    ImageArray images(2);
    images.set(1, image.get());
    EXPECT_EQ(images.at(1), image.get());
    EXPECT_EQ(images.at(0), nullptr);
    EXPECT_EQ(image->refCount(), 1);
    EXPECT_TRUE(images.isInstanceOf("ImageArray") && images.isInstanceOf("ObjectArray"));
}

// The first call changes where the pixels are held but not their values, so the test asks for
// getPixels again after it. A second call must not move them, which the address check shows.
TEST(ImageSurface, EnsureDIBKeepsThePixels)
{
    auto image = filledImage(4, 4, 0x80123456);
    image->getPixels()[5] = 0xFFABCDEF;
    image->ensureDIB();
    EXPECT_TRUE(image->hasDIB());
    EXPECT_EQ(image->getPixels()[5], 0xFFABCDEFu);
    EXPECT_EQ(image->getPixels()[6], 0x80123456u);
    const ARGB* before = image->getPixels();
    image->ensureDIB();
    EXPECT_EQ(image->getPixels(), before) << "a DIB stays as it is";
    EXPECT_EQ(image->getDC(), image->getDC()) << "one memory DC, made once";
}

TEST(ImageSurface, FlushKeepsSizeAndNameAndReloadDecodesAgain)
{
    // A file name: reload reads it again and gives what the decoder gives for those bytes.
    const std::string path = ::testing::TempDir() + "brix_image_reload.bin";
    const std::vector<uint8_t> bytes = { 'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e' };
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    // The test does not presume what the decoder makes of these bytes. It asks the decoder
    // directly and expects the same answer from the image, both after loading and after reload.
    const bool decodes = decodeImage(bytes.data(), bytes.size()).isLoaded();

    auto named = lang::make<Image>(lang::String(path.c_str()));
    EXPECT_EQ(named->getName(), path.c_str());
    EXPECT_EQ(named->isLoaded(), decodes);
    named->flush();
    named->reload();
    EXPECT_EQ(named->isLoaded(), decodes);
    // The file may go only now, as reload opens it by name once more.
    std::remove(path.c_str());

    // A file that cannot be read leaves an empty image that still knows its name.
    auto missing = lang::make<Image>(lang::String("/no/such/dir/picture.png"));
    EXPECT_FALSE(missing->isLoaded());
    EXPECT_EQ(missing->getName(), "/no/such/dir/picture.png");

    auto image = filledImage(5, 3, 0x80FFFFFF, true, true);
    // getDC makes the memory DC, so that flush has one to drop; peekDC below only looks and does
    // not make another.
    image->getDC();
    image->flush();
    EXPECT_FALSE(image->isLoaded());
    EXPECT_FALSE(image->isTransparent());
    EXPECT_FALSE(image->hasDIB());
    EXPECT_EQ(image->getWidth(), 5);
    EXPECT_EQ(image->getHeight(), 3);
    EXPECT_EQ(image->peekDC(), nullptr);
    image->reload(); // no name: stays flushed
    EXPECT_FALSE(image->isLoaded());

    Window window(8, 8);
    // Drawing a flushed image reports false, although its width and height are still those of
    // before.
    EXPECT_FALSE(window.context()->drawImage(image.get(), 0, 0));
}

// Only the six signature bytes are there, and the size would follow them, so the width stays 0.
TEST(ImageSurface, DecodeOfTooFewBytesLeavesItEmpty)
{
    const uint8_t gif[] = { 'G', 'I', 'F', '8', '9', 'a' };
    Image image(gif, sizeof gif);
    EXPECT_FALSE(image.isLoaded());
    EXPECT_EQ(image.getWidth(), 0);
}

// The first call is cut to columns 3 and 4 of rows 1 and 2, the second has no width and clears
// nothing, and of the third only pixel (0, 0) lies inside the image.
TEST(ImageSurface, ClearRectCutsToTheImage)
{
    auto image = filledImage(5, 3, 0xFFFFFFFF);
    image->clearRect(3, 1, 10, 10);
    image->clearRect(0, 0, 0, 5);
    image->clearRect(-1, -1, 2, 2);
    EXPECT_EQ(rows(*image, 0xFFFFFFFF), (std::vector<std::string> { "#....", "...##", "...##" }));
}

// Reading outside the image gives 0 and not an error: column 10 is the first past a width of 10.
// setDrawMode returns the mode it replaces, so a caller can put it back afterwards.
TEST(ImageContext, NewContextState)
{
    auto image = filledImage(10, 5, 0xFF112233);
    auto g = image->getGraphics();
    EXPECT_EQ(g->getClipRect(), lang::Rectangle(0, 0, 10, 5));
    int tx = -1;
    int ty = -1;
    g->getTranslation(tx, ty);
    EXPECT_EQ(tx, 0);
    EXPECT_EQ(ty, 0);
    EXPECT_EQ(g->getDrawMode(), 0);
    EXPECT_EQ(g->getColorValue(), 0u);
    EXPECT_EQ(g->getPixel(10, 0), 0u);
    EXPECT_EQ(g->getPixel(9, 4), 0xFF112233u);
    EXPECT_FALSE(g->holdsDC()) << "an image context starts in software";
    EXPECT_EQ(g->getImage(), image.get());
    EXPECT_TRUE(g->isInstanceOf("GraphicsI") && g->isInstanceOf("GraphicsW") && g->isInstanceOf("Graphics"));
    EXPECT_EQ(g->setDrawMode(1), 0);
    EXPECT_EQ(g->setDrawMode(0), 1);
}

TEST(ImageContext, CreateKeepsTranslationClipEffectsAndDCButNotColourFontOrMode)
{
    auto image = filledImage(20, 20, 0xFF000000);
    auto g = image->getGraphics();
    g->translate(3, 4);
    g->clipRect(0, 0, 10, 10);
    g->setColor(Color::white());
    g->setDrawMode(1);
    auto font = lang::make<Font>(lang::String("Arial"), 0, 12);
    g->setFont(font.get());
    ASSERT_TRUE(g->holdsDC());
    // The child gets this very object and not a copy, so a scale or shadow set through either
    // context counts for both.
    FancyHelper* effects = g->getFancyHelper();

    auto made = g->create();
    auto* child = static_cast<GraphicsI*>(made.get());
    ASSERT_TRUE(made->isInstanceOf("GraphicsI"));
    int tx = 0;
    int ty = 0;
    child->getTranslation(tx, ty);
    EXPECT_EQ(tx, 3);
    EXPECT_EQ(ty, 4);
    // The clip is kept in image coordinates: (0, 0) was moved by the translation (3, 4) when it
    // was set. The child starts from that same place and clip.
    EXPECT_EQ(child->getClipRect(), lang::Rectangle(3, 4, 10, 10));
    EXPECT_EQ(child->getColorValue(), 0u);
    EXPECT_EQ(child->getDrawMode(), 0);
    EXPECT_EQ(child->getFont(), nullptr);
    EXPECT_EQ(child->getFancyHelper(), effects);
    EXPECT_EQ(child->getDC(), g->getDC()) << "the DC is shared";

    // The child's clip is undone for the parent when the child is disposed.
    lang::Rectangle bounds;
    // The new clip is cut with the inherited one and lands in the shared DC, so until dispose it
    // would limit the parent's drawing as well.
    child->clipRect(0, 0, 2, 2);
    child->getClipBounds(bounds);
    EXPECT_EQ(bounds, lang::Rectangle(3, 4, 2, 2));
    child->dispose();
    child->dispose(); // harmless
    EXPECT_FALSE(child->holdsDC());
    g->getClipBounds(bounds);
    EXPECT_EQ(bounds, lang::Rectangle(3, 4, 10, 10));
    EXPECT_EQ(child->getDC(), g->getDC()) << "an image context takes its DC again when it needs one";
}

// The first fill starts at (-2, -1) and keeps just its 2 by 2 corner inside the image. The
// colour's top byte 0x10 is ignored, and the word written has alpha FF.
TEST(ImageContext, FillUsesTheClipRectangleAndTheTintedColour)
{
    auto image = filledImage(6, 4, 0);
    auto g = image->getGraphics();
    g->setColor(Color(0x10204080));
    g->fillRect(-2, -1, 4, 3);
    EXPECT_EQ(rows(*image, 0), (std::vector<std::string> { "##....", "##....", "......", "......" }));
    EXPECT_EQ(image->getPixels()[0], 0xFF204080u) << "the fill word is opaque";

    // The scales are set after the colour and still count, so the tint is worked out when filling:
    // red 0x20 * 256 >> 7 = 0x40 and green 0x40 * 64 >> 7 = 0x20. The clip leaves columns 3 and 4.
    g->getFancyHelper()->setColorScales(128, 256, 64, 128);
    g->clipRect(3, 0, 2, 10);
    g->fillRect(0, 0, 6, 4);
    EXPECT_EQ(image->getPixels()[3], 0xFF402080u);
    EXPECT_EQ(image->getPixels()[5], 0u) << "outside the clip rectangle";
    EXPECT_EQ(FancyHelper().tintColor(200, 100, 50), 0xFFC86432u);
    FancyHelper bright;
    // Red is 200 * 300 >> 7 = 468 and clamps to 255, green stays at 100 (0x64), and a negative
    // scale gives 0.
    bright.setColorScales(128, 300, 128, -1);
    EXPECT_EQ(bright.tintColor(200, 100, 50), 0xFFFF6400u);
}

TEST(ImageContext, ClipsOutsideTheTargetChangeNothing)
{
    auto source = filledImage(4, 4, 0x80FF0000, true);
    for (auto [cx, cy, cw, ch, x, y] : std::vector<std::array<int, 6>> {
             { 100, 100, 5, 5, 0, 0 }, // clip wholly outside the target
             { -10, -10, 5, 5, -8, -8 }, // clip and image left of it
             { 0, 0, 2, 2, 5, 5 },     // image wholly outside the clip
             { 0, 0, 8, 8, 8, 0 },     // image past the right edge
             { 0, 0, 0, 8, 0, 0 } }) { // empty clip
        // Each case gets a new target, since clips only ever narrow within a context here. Both
        // drawing calls run under the same clip, as an image and a fill are cut separately.
        auto target = filledImage(8, 8, 0xFF0000FF);
        auto g = target->getGraphics();
        g->clipRect(cx, cy, cw, ch);
        g->drawImage(source.get(), x, y);
        g->fillRect(x, y, 4, 4);
        EXPECT_EQ(rows(*target, 0xFF0000FF), std::vector<std::string>(8, "........")) << cx << "," << cy;
    }
}

// Half white over black gives 255 * 128 >> 8 = 127 (7F). A second blend of the same pixel would
// give (255 * 128 + 127 * 128) >> 8 = 191 (BF), so any pixel that is neither black nor 7F betrays
// an overlap.
TEST(ImageContext, RegionClipBlendsOncePerRectangle)
{
    auto source = filledImage(10, 6, 0x80FFFFFF, true);
    auto target = filledImage(10, 6, 0xFF000000);
    auto g = target->getGraphics();
    lang::Region region;
    region.addRect(1, 1, 3, 2);
    region.addRect(5, 0, 4, 4);
    region.addRect(2, 2, 5, 3); // overlaps both: each pixel must still be blended once
    g->setClip(region);
    g->drawImage(source.get(), 0, 0);
    const std::vector<std::string> expected = {
        ".....####.",
        ".###.####.",
        ".########.",
        "..#######.",
        "..#####...",
        "..........",
    };
    EXPECT_EQ(rows(*target, 0xFF000000), expected);
    for (int i = 0; i < 60; ++i) {
        const ARGB p = target->getPixels()[i];
        ASSERT_TRUE(p == 0xFF000000 || p == 0xFF7F7F7F) << "pixel " << i << " blended more than once";
    }

    long long area = 0;
    const auto clip = g->getClip();
    for (const platform::Rect& r : clip->rects())
        area += static_cast<long long>(r.width()) * r.height();
    // The three rectangles hold 6 + 16 + 15 = 37 pixels; the third shares 2 with the first and 4
    // with the second, which leaves 31. A larger sum would mean that the clip's rectangles
    // overlap.
    EXPECT_EQ(area, 31);
    lang::Rectangle bounds;
    g->getClipBounds(bounds);
    EXPECT_EQ(bounds, lang::Rectangle(1, 0, 8, 5));
}

TEST(ImageContext, DrawImageFollowsTheDCClipOnceItHasOne)
{
    // Without a DC the clip rectangle rules; excludeClipRect takes the DC and
    // its hole reaches drawImage but not fillRect.
    auto source = filledImage(6, 1, 0xFFFFFFFF, true);
    auto target = filledImage(6, 1, 0xFF000000);
    auto g = target->getGraphics();
    g->excludeClipRect(2, 0, 2, 1);
    // The clip rectangle is still the whole image, as a single rectangle cannot describe the hole;
    // only the DC's clip knows of it.
    EXPECT_EQ(g->getClipRect(), lang::Rectangle(0, 0, 6, 1));
    g->drawImage(source.get(), 0, 0);
    EXPECT_EQ(rows(*target, 0xFF000000)[0], "##..##");
    g->setColor(Color::white());
    g->fillRect(0, 0, 6, 1);
    EXPECT_EQ(rows(*target, 0xFF000000)[0], "######");
}

// Adding gives 0x20 + 0x10 = 0x30, while a normal draw of the opaque source would leave 0x10, so
// the result tells which mode was used.
TEST(ImageContext, AdditiveModeAppliesWithOrWithoutADC)
{
    auto source = filledImage(1, 1, 0xFF101010, true);
    for (bool withDC : { false, true }) {
        auto target = filledImage(1, 1, 0xFF202020);
        auto g = target->getGraphics();
        if (withDC)
            g->ensureDC();
        g->setDrawMode(additiveDrawMode);
        g->drawImage(source.get(), 0, 0);
        EXPECT_EQ(target->getPixels()[0], 0xFF303030u) << withDC;
    }
}

// With the translation, the clip covers columns 1 and 2, so the 3 by 3 source loses its last
// column. The copy keeps the source's alpha byte 7F, which a blend would have turned into FF.
TEST(ImageContext, OpaqueDIBImagesAreCopiedThroughTheDC)
{
    auto source = filledImage(3, 3, 0x7F00FF00, false, true); // not marked transparent: copied as it is
    auto target = filledImage(6, 6, 0xFF000000, false, true);
    auto g = target->getGraphics();
    g->translate(1, 1);
    g->clipRect(0, 0, 2, 10);
    g->drawImage(source.get(), 0, 0);
    EXPECT_TRUE(g->holdsDC());
    EXPECT_EQ(rows(*target, 0xFF000000), (std::vector<std::string> { "......", ".##...", ".##...", ".##...", "......", "......" }));
    EXPECT_EQ(target->getPixels()[7], 0x7F00FF00u);

    // The same source marked transparent is blended instead.
    source->setTransparent(true);
    auto blended = filledImage(3, 3, 0xFF000000, false, true);
    blended->getGraphics()->drawImage(source.get(), 0, 0);
    // Here a is 127, so green is 255 * 127 >> 8 = 126 (7E), and the result is opaque.
    EXPECT_EQ(blended->getPixels()[0], 0xFF007E00u);
}

TEST(ImageContext, PixelsAndLines)
{
    auto image = filledImage(5, 3, 0xFF000000);
    auto g = image->getGraphics();
    g->setColor(Color(0x112233));
    // The end point is not drawn: a line from 0 to 3 sets columns 0, 1 and 2.
    g->drawLine(0, 0, 3, 0);
    EXPECT_EQ(rows(*image, 0xFF000000)[0], "###..");
    g->translate(1, 1);
    g->setPixel(0, 0);
    g->setPixel(4, 0); // outside once translated
    g->setPixel(-2, 0);
    EXPECT_EQ(rows(*image, 0xFF000000)[1], ".#...");
    EXPECT_EQ(g->getPixel(0, 0), 0xFF112233u);

    // blendPixel makes the target opaque whatever the alpha. This differs from drawImage, where a
    // source pixel with alpha 0 leaves the target word as it is, its alpha byte included.
    g->blendPixel(1, 0, 0x80FFFFFF);
    EXPECT_EQ(g->getPixel(1, 0), 0xFF7F7F7Fu);
    g->blendPixel(2, 0, 0x00FFFFFF);
    EXPECT_EQ(g->getPixel(2, 0), 0xFF000000u) << "alpha 0 keeps the colour and makes it opaque";
    g->blendPixel(3, 0, 0xFF123456);
    EXPECT_EQ(g->getPixel(3, 0), 0xFF123456u);
    // Index 10 is the first pixel of row 2 in a 5 wide image, which (-1, 1) reaches through the
    // translation (1, 1).
    image->getPixels()[10] = 0x00FFFFFF;
    g->blendPixel(-1, 1, 0x00000000);
    EXPECT_EQ(image->getPixels()[10], 0xFFFFFFFFu);
}

TEST(ImageContext, PolygonsAndCurvesDrawThroughTheDCUntranslated)
{
    auto image = filledImage(8, 6, 0);
    auto g = image->getGraphics();
    g->translate(100, 100); // polygons ignore it
    g->setColor(Color::white());
    const int32_t xs[] = { 1, 5, 5, 1 };
    const int32_t ys[] = { 1, 1, 4, 4 };
    // A fill leaves out the right and bottom edges: corners (1, 1) and (5, 4) give columns 1 to 4
    // and rows 1 to 3. With the translation added, nothing would have landed on the image.
    g->fillPolygon({ xs, ys, 4 });
    EXPECT_EQ(rows(*image, 0),
        (std::vector<std::string> { "........", ".####...", ".####...", ".####...", "........", "........" }));
    g->setColor(Color::red());
    // The outline does reach the corner (5, 4) that the fill left out, and it leaves the inner
    // pixel (2, 2) white.
    g->drawPolygon({ xs, ys, 4 });
    EXPECT_EQ(image->getPixels()[8 + 1], 0xFFCC0000u);
    EXPECT_EQ(image->getPixels()[8 * 4 + 5], 0xFFCC0000u);
    EXPECT_EQ(image->getPixels()[8 * 2 + 2], 0xFFFFFFFFu);

    // A two-point curve is a straight line with the DC's current pen (black).
    auto line = filledImage(6, 3, 0xFFFFFFFF);
    auto c = line->getGraphics();
    const int32_t points[] = { 0, 1, 5, 1 };
    c->drawCurve(points, 2, 0, 0, 1);
    EXPECT_EQ(rows(*line, 0xFFFFFFFF), (std::vector<std::string> { "......", "#####.", "......" }));
    c->translate(0, 1);
    const int32_t wedge[] = { 0, 0, 4, 0, 0, 2 };
    auto filled = filledImage(6, 4, 0xFFFFFFFF);
    auto f = filled->getGraphics();
    // fillCurve does follow the translation, unlike the polygons: the wedge's corner (0, 0) lands
    // on (1, 1), and pixel (0, 0) stays white.
    f->translate(1, 1);
    f->fillCurve(wedge, 3, 1);
    EXPECT_EQ(filled->getPixels()[6 * 1 + 1], 0xFF000000u) << "filled black from the translated start";
    EXPECT_EQ(filled->getPixels()[0], 0xFFFFFFFFu);
}

// On a window, setPixel, blendPixel and drawLine draw nothing and getPixel gives 0. There is no
// FancyHelper either, so code that takes both kinds of context must check the pointer first.
TEST(WindowContext, DrawsThroughTheDCOnly)
{
    Window window(8, 4);
    auto g = window.context();
    g->setColor(Color::white());
    g->setPixel(1, 1);
    g->blendPixel(1, 1, 0xFFFFFFFF);
    g->drawLine(0, 0, 7, 0);
    EXPECT_EQ(g->getPixel(1, 1), 0u);
    EXPECT_EQ(std::count(window.pixels.begin(), window.pixels.end(), 0xFFFFFFFFu), 0) << "pixels are for images";
    EXPECT_EQ(g->getFancyHelper(), nullptr);
    EXPECT_FALSE(g->drawImageShadow(filledImage(1, 1, 0xFFFFFFFF).get(), 0, 0));

    g->translate(2, 1);
    // The translated fill covers columns 2 to 4 and rows 1 to 2; (5, 2) is the first pixel to its
    // right.
    g->fillRect(0, 0, 3, 2);
    EXPECT_EQ(window.at(2, 1), 0xFFFFFFFFu);
    EXPECT_EQ(window.at(4, 2), 0xFFFFFFFFu);
    EXPECT_EQ(window.at(5, 2), 0xFF000000u);
}

TEST(WindowContext, FrameCopyReachesOnlyTheChangedRectangles)
{
    auto back = filledImage(8, 4, 0xFF00FF00);
    back->getPixels()[0] = 0x00FF0000; // alpha plays no part in the copy
    Window window(8, 4);
    auto g = window.context();
    // The clip is set on a created context, so that disposing it lifts the clip again and the
    // window's own context stays as it was.
    auto made = g->create();
    lang::Region changed;
    changed.addRect(0, 0, 2, 1);
    changed.addRect(5, 2, 3, 2);
    made->setClip(changed);
    EXPECT_TRUE(made->drawImage(back.get(), 0, 0));
    made->dispose();
    EXPECT_EQ(window.at(0, 0), 0x00FF0000u);
    EXPECT_EQ(window.at(1, 0), 0xFF00FF00u);
    // Column 2 lies between the two changed rectangles and must keep the window's black.
    EXPECT_EQ(window.at(2, 0), 0xFF000000u);
    EXPECT_EQ(window.at(7, 3), 0xFF00FF00u);
    EXPECT_EQ(back->peekDC(), nullptr) << "a heap image is lent to the memory DC, not given one";

    // The disposed context draws nothing; the first one is unclipped again.
    EXPECT_FALSE(made->drawImage(back.get(), 0, 0));
    lang::Rectangle bounds;
    g->getClipBounds(bounds);
    EXPECT_EQ(bounds, lang::Rectangle(0, 0, 8, 4));
    made->getClipBounds(bounds);
    EXPECT_EQ(bounds, lang::Rectangle(0, 0, 0, 0));
}

TEST(WindowContext, ClipOperationsAreTranslatedButSetClipIsNot)
{
    Window window(10, 10);
    auto g = window.context();
    g->translate(2, 3);
    g->clipRect(0, 0, 4, 4);
    lang::Rectangle bounds;
    g->getClipBounds(bounds);
    EXPECT_EQ(bounds, lang::Rectangle(2, 3, 4, 4));
    // The excluded rectangle is moved by (2, 3) as well and takes the left half of the clip, which
    // leaves columns 4 and 5.
    g->excludeClipRect(0, 0, 2, 4);
    g->getClipBounds(bounds);
    EXPECT_EQ(bounds, lang::Rectangle(4, 3, 2, 4));
    lang::Region region;
    region.addRect(0, 0, 1, 1);
    // setClip takes surface coordinates and replaces the clip, so (0, 0) is allowed although it
    // lay outside the clip before.
    g->setClip(region);
    g->getClipBounds(bounds);
    EXPECT_EQ(bounds, lang::Rectangle(0, 0, 1, 1));
    g->setClip(lang::Region()); // a region holding nothing removes the clip
    auto whole = g->getClip();
    ASSERT_EQ(whole->rects().size(), 1u);
    EXPECT_EQ(whole->rects()[0], (platform::Rect { 0, 0, 10, 10 }));
}

// A CTempDC borrows a device context owned by someone else, here one on the stack, so the context
// must outlive the wrapper. A CDC made from a unique_ptr owns its own.
TEST(DeviceContextWrappers, ClassChainsAndLending)
{
    CMainDC screen;
    EXPECT_TRUE(screen.isInstanceOf("CMainDC") && screen.isInstanceOf("CDC"));
    EXPECT_FALSE(screen->hasSurface());
    platform::DeviceContext lent;
    auto font = lang::make<Font>(lang::String("Arial"), 0, 30);
    {
        auto temp = lang::make<CTempDC>(lent);
        EXPECT_TRUE(temp->isInstanceOf("CTempDC"));
        temp->get()->selectFont(font->handle());
        temp->markFontSelected();
    }
    EXPECT_EQ(lent.fontHandle(), font->handle()) << "a lent DC is left as it is";
    {
        // GraphicsW puts back the state it found when it goes, so the inner block must end before
        // the font can be checked.
        GraphicsW g(lang::make<CTempDC>(lent));
        g.setFont(lang::make<Font>(lang::String("Arial"), 1, 9).get());
        EXPECT_NE(lent.fontHandle(), font->handle());
    }
    EXPECT_EQ(lent.fontHandle(), font->handle()) << "the context restored the DC's state";
    {
        auto own = lang::make<CDC>(std::make_unique<platform::DeviceContext>());
        own->get()->selectFont(font->handle());
        own->markFontSelected();
        EXPECT_TRUE(own->hasFontSelected());
    }
}

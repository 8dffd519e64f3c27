// SPDX-License-Identifier: MIT
#include "Art.h"

#include "Paint.h"
#include "Symbols.h"
#include "Synth.h"
#include "Text.h"

#include "graphics/Color.h"
#include "graphics/FancyHelper.h"
#include "graphics/Font.h"
#include "graphics/GraphicsI.h"
#include "graphics/Image.h"

#include <map>
#include <span>

#include <cmath>
#include <stdexcept>

namespace brix::assets {

namespace {

// Paints the game's pictures in code, out of shapes, gradients and text on a Layer, and packs them
// as PNG, JPEG or GIF bytes. makeArt calls one painter per picture with sizes and places from a
// Screen, and stores name, pixels, bytes and frame grid in an ArtSet. contactSheet works from that
// finished set: it decodes the bytes again, builds two mock screens by looking pictures up by
// name, and lays out a captioned gallery. Frame numbers of the block image run through several
// painters, so blockFrame's ranges tie them together. The outside list drawnLines is cut back
// while instruction pages are tried in several text sizes.
constexpr float fpi = static_cast<float>(pi);

// The four block colours and their symbols: told apart by hue, by lightness
// and by shape, so no colour vision is needed to play.
const Colour blockColours[4] = { Colour::rgb(0xE8453C), Colour::rgb(0x3A7BE0), Colour::rgb(0xF5C518),
    Colour::rgb(0x2BB673) };

// Outlines the labels and the digits. The same red, green and blue stand in encode as the number
// 0xFF0A1430 passed for GIF pictures, so a change here does not reach that call.
const Colour ink = Colour::rgb(0x0A1430);
const Colour gold = Colour::rgb(0xFFD75E);
const Colour goldDeep = Colour::rgb(0xF39A1E);
const Colour pale = Colour::rgb(0xE8F0FF);
const Colour sky = Colour::rgb(0x9FD0FF);

// Keeps the raw pixels beside the packed bytes because both are used later: contactSheet measures
// and captions from the pixels, while Sheet decodes the bytes. A picture given no grid keeps the
// default one, which stands for a single undivided frame. A sheet of frames needs the grid it was
// painted in, since Sheet::place divides the image by it.
Picture encode(std::string name, const Pixels& pixels, const std::string& kind, Grid grid = {})
{
    Picture p;
    p.name = std::move(name);
    p.kind = kind;
    p.pixels = pixels;
    p.grid = grid;
    // The kind is compared letter for letter, so a misspelt one ends in the exception below rather
    // than in a default format. The same string is printed in the captions of the contact sheet.
    if (kind == "PNG RGBA")
        p.bytes = encodePng(pixels, PngKind::Rgba);
    else if (kind == "PNG RGB")
        p.bytes = encodePng(pixels, PngKind::Rgb);
    else if (kind == "PNG palette")
        p.bytes = encodePng(pixels, PngKind::Palette);
    else if (kind == "JPEG")
        p.bytes = encodeJpeg(pixels, 90);
    else if (kind == "GIF")
        p.bytes = encodeGif(pixels, 0xFF0A1430);
    else
        throw std::invalid_argument("unknown image kind " + kind);
    // The pixels were copied into the picture, so the caller's object stays usable after the call.
    return p;
}

TextStyle titleStyle(int size)
{
    TextStyle s;
    s.size = size;
    s.top = Colour::rgb(0xFFF3B0);
    s.bottom = goldDeep;
    // The outline grows with the lettering but is held at 2 pixels or more: size 54 gives about
    // 3.9, while size 17 would give 1.2 and is raised to 2. The two rules meet at size 28.
    s.outline = std::max(2.0f, size / 14.0f);
    s.outlineColour = Colour::rgb(0x3A1C00);
    s.shadowBlur = 3;
    s.shadowY = 3;
    return s;
}

// Returned by value, so painters adjust their own copy, as pillButton does with the outline colour
// and sidePanelLabels with the fill. Unlike titleStyle, the outline keeps one width at any size.
TextStyle labelStyle(int size)
{
    TextStyle s;
    s.size = size;
    s.top = Colour::rgb(0xFFFFFF);
    s.bottom = Colour::rgb(0xC9DCFF);
    s.outline = 1.5f;
    s.outlineColour = ink;
    s.shadowBlur = 1.5f;
    s.shadowY = 1.5f;
    return s;
}

// Top and bottom share one colour, which makes the lettering flat, and no outline is set here.
// Size and bold have to be handed to wrapText exactly as they stand in the style, or lines would
// be broken for a width other than the one drawn.
TextStyle bodyStyle(int size, bool bold = false)
{
    TextStyle s;
    s.size = size;
    s.bold = bold;
    s.top = pale;
    s.bottom = pale;
    s.shadowBlur = 1;
    s.shadowY = 1;
    s.shadowColour = Colour::rgb(0x000000, 0.7f);
    return s;
}

// A glass panel: a soft shadow under a deep-blue body with a lit rim.
void glassPanel(Layer& l, float x, float y, float w, float h, float radius, float opacity = 0.95f)
{
    // The body is kept as a shape because the rim and the gloss are cut from it by shrinking. The
    // rim is the body less the body shrunk by 2, so it lies inside the given rectangle and does
    // not widen the panel.
    const Shape body = roundRect(x, y, w, h, radius);
    l.draw(body, linear(0, y, Colour::rgb(0x23468F, opacity), 0, y + h, Colour::rgb(0x0C1B45, opacity)));
    l.draw(subtract(body, offsetShape(body, -2)), linear(0, y, Colour::rgb(0x9FC4FF, 0.9f), 0, y + h, Colour::rgb(0x2A4C93, 0.6f)));
    // The sheen covers the upper 40 percent but ends at most 70 pixels down: a panel 100 high is
    // lit to 40, one 300 high to 70 instead of 120.
    l.gloss(offsetShape(body, -3), y + 2, y + std::min(h * 0.4f, 70.0f), 0.12f);
}

// A raised, glossy capsule button with a label; `look` 0 normal, 1 hovered, 2 off.
void pillButton(Layer& l, float x, float y, float w, float h, Colour base, const std::string& label, int look,
    int textSize = 18)
{
    // The base changes before anything is drawn, so the gradient and the label's outline follow
    // the hovered colour by themselves.
    if (look == 1)
        base = base.lighter(0.22f);
    // An off button drops the caller's colour altogether, so buttons of different colours look
    // alike once they are off.
    if (look == 2)
        base = Colour::rgb(0x5A6478);
    // The face is smaller than its frame to leave room for the shadow: 2 pixels free on the left,
    // right and top, 4 below. A frame of 80 by 40 gets a face of 76 by 34 with a corner radius of
    // 17, from 2 to 36 down the frame.
    const Shape body = roundRect(x + 2, y + 2, w - 4, h - 6, (h - 6) / 2);
    l.shadow(body, Colour::rgb(0x000000, 0.45f), 2.5f, 0, 2);
    l.draw(body, linear(0, y, base.lighter(0.25f), 0, y + h, base.darker(0.3f)));
    l.bevel(body, 3, 0.35f);
    l.gloss(offsetShape(body, -2), y + 3, y + h * 0.5f, 0.35f);
    // The white rim comes after the gloss so that it is not veiled, and marks the hovered look by
    // more than its lighter colour.
    if (look == 1)
        l.draw(subtract(body, offsetShape(body, -1.5f)), solid(Colour::rgb(0xFFFFFF, 0.8f)));
    TextStyle s = labelStyle(textSize);
    // Taken from the base after the look has changed it, so an off button gets a grey outline
    // rather than a dark shade of its former colour. The width limit set next comes to 56 for a
    // button of 80 by 40.
    s.outlineColour = base.darker(0.6f);
    // Inside the capsule's straight part and a little of its ends.
    s.fitWidth = static_cast<int>(w - h * 0.6f);
    if (look == 2) {
        s.top = Colour::rgb(0xB8C0D0);
        s.bottom = Colour::rgb(0x98A0B0);
    }
    // The middle of the face lies one pixel above the middle of the frame, because more room is
    // left below it, and the last minus 1 follows that. With height 40 and text size 18 the
    // baseline is 20 + 6.48 - 1, about 25.5 below the frame's top.
    drawText(l, label, x + w / 2, y + h / 2 + textSize * 0.36f - 1, s);
}

// Frames stacked top to bottom (one column, `looks` rows).
Pixels buttonColumn(int w, int h, int looks, const std::function<void(Layer&, float y, int look)>& draw)
{
    // The painter gets the top of its frame as y and has to add it to its own vertical places,
    // since the looks share one layer. The grid given to encode for such a sheet is one column by
    // this number of looks.
    Layer l(w, h * looks);
    for (int look = 0; look < looks; ++look) {
        // Holds the drawing to one frame, so that shadows and glows do not spill into the look
        // above or below, where they would show up as stray pixels.
        l.setWindow(0, look * h, w, h);
        draw(l, static_cast<float>(look * h), look);
    }
    return l.pixels();
}

// ---------------------------------------------------------------- blocks


// The symbol as a bold dark outline round a lit face: dark on every colour
// gives the same strong contrast whatever the player's colour vision makes of
// the hue, and the block keeps its colour. A pale hairline outside keeps the
// edge sharp on the block's darker lower half.
void blockSymbolInk(Layer& l, float oy, Colour c, int colour)
{
    // Three layers, and their order matters: the pale hairline outside, the whole symbol in dark,
    // then the symbol shrunk by blockSymbolStroke in a light shade. What the last one leaves
    // uncovered is the dark outline, so the stroke width alone decides how bold it looks.
    const Shape symbol = blockSymbol(colour, 16, oy + 16.5f, blockSymbolSize);
    l.draw(subtract(offsetShape(symbol, 1.0f), symbol), solid(Colour::rgb(0xFFFFFF, 0.6f)));
    l.draw(symbol, linear(0, oy + 7, c.darker(0.75f), 0, oy + 26, c.darker(0.85f)));
    l.draw(offsetShape(symbol, -blockSymbolStroke), linear(0, oy + 9, c.lighter(0.6f), 0, oy + 24, c.lighter(0.3f)));
}

// Horizontal places are fixed to a cell of 32 and only the vertical ones move with oy, which is
// why the block image is one column of frames. The body keeps 1.5 pixels free on each side of the
// cell.
void plainBlock(Layer& l, float oy, Colour c, int colour)
{
    const Shape body = roundRect(1.5f, oy + 1.5f, 29, 29, 6);
    l.draw(body, linear(0, oy + 1, c.lighter(0.28f), 0, oy + 31, c.darker(0.32f)));
    l.bevel(body, 3.5f, 0.45f);
    l.gloss(roundRect(3.5f, oy + 3, 25, 13, 5), oy + 3, oy + 16, 0.38f);
    blockSymbolInk(l, oy, c, colour);
}

// The colour indexes blockColours and has to be 0 to 3. The phase indexes a table of five corners
// and has to be 0 to 4; blockFrame gets both by dividing and taking the remainder by five.
void colourClearBlock(Layer& l, float oy, int colour, int phase)
{
    const Colour c = blockColours[colour];
    const Shape body = roundRect(1.5f, oy + 1.5f, 29, 29, 6);
    l.draw(body, radial(16, oy + 14, 22, c.lighter(0.55f), c.darker(0.15f)));
    l.bevel(body, 3.5f, 0.5f);
    // A band of light sweeps across the block over its five frames.
    const float t = -12.0f + 14.0f * phase;
    // The band leans to the right, its top edge standing 16 further than its foot. In phase 1, t
    // is 2, so the foot runs from 2 to 11 and the top from 18 to 27. Cutting it with the body
    // keeps the light off the transparent corners.
    const Shape band = intersect(body, polygon({ { t, oy + 32 }, { t + 9, oy + 32 }, { t + 25, oy }, { t + 16, oy } }));
    l.draw(band, solid(Colour::rgb(0xFFFFFF, 0.45f)));
    l.gloss(roundRect(3.5f, oy + 3, 25, 13, 5), oy + 3, oy + 16, 0.4f);
    // The glow says "special"; the dark symbol inside it still says which colour.
    l.glow(blockSymbol(colour, 16, oy + 16.5f, blockSymbolSize), Colour::rgb(0xFFFFFF, 0.8f), 3.5f);
    blockSymbolInk(l, oy, c, colour);
    // A twinkle that travels round the corners.
    const float corners[5][2] = { { 7, 7 }, { 25, 8 }, { 25, 25 }, { 8, 24 }, { 16, 6 } };
    // The table holds places within one cell, so only the vertical one needs the frame's offset
    // added.
    const float sx = corners[phase][0], sy = oy + corners[phase][1];
    l.draw(regularStar(sx, sy, 4.5f, 1.1f, 4, 0.2f * phase), solid(Colour::rgb(0xFFFFFF, 0.95f)));
}

void stoneBlock(Layer& l, float oy)
{
    const Shape rock = polygon({ { 3, oy + 6 }, { 9, oy + 2 }, { 19, oy + 1.5f }, { 27, oy + 4 }, { 30.5f, oy + 12 },
        { 29.5f, oy + 24 }, { 24, oy + 30 }, { 12, oy + 30.5f }, { 4, oy + 26 }, { 1.5f, oy + 16 } });
    // Shrinking by 1.5 and growing by the same amount rounds off the polygon's points while the
    // straight sides return to where they were.
    const Shape rounded = offsetShape(offsetShape(rock, -1.5f), 1.5f);
    l.draw(rounded, linear(0, oy, Colour::rgb(0xA4A6AA), 0, oy + 32, Colour::rgb(0x55585E)));
    // The seed contains the frame's offset, so the grain is the same on each run but differs
    // between places: frame 24 of the sheet has oy 768, while a stone painted through blockAt has
    // oy 0.
    l.noise(0x5707Eu + static_cast<uint32_t>(oy), 0.09f, rounded);
    // Darker patches and lighter flecks make it read as rock, not as noise.
    const float patches[5][3] = { { 10, 21, 5 }, { 21, 10, 4 }, { 23, 23, 3.5f }, { 8, 9, 3 }, { 17, 26, 2.5f } };
    // Each patch fades to no opacity at its own radius, so its circle leaves no visible edge, and
    // the cut with the stone keeps it from colouring the pixels around the rock.
    for (const auto& p : patches)
        l.draw(intersect(rounded, circle(p[0], oy + p[1], p[2])), radial(p[0], oy + p[1], p[2], Colour::rgb(0x3E4146, 0.45f), Colour::rgb(0x3E4146, 0.0f)));
    l.bevel(rounded, 4, 0.55f);
    // The three strokes meet at (15, 15), so the crack reads as one line that forks. They are
    // united into a single shape to be drawn in one go, without darker spots where they overlap.
    const Shape cracks = unite(capsule(9, oy + 9, 15, oy + 15, 0.6f),
        unite(capsule(15, oy + 15, 13, oy + 22, 0.55f), capsule(15, oy + 15, 23, oy + 18, 0.5f)));
    // A pale copy shifted by 0.8 down and right goes under the dark crack, and what still shows of
    // it looks like a lit lower lip. Drawn after the crack it would wash it out.
    l.draw(translate(cracks, 0.8f, 0.8f), solid(Colour::rgb(0xFFFFFF, 0.25f)));
    l.draw(cracks, solid(Colour::rgb(0x2E3034, 0.85f)));
}

void paintBlock(Layer& l, float oy)
{
    const Shape body = roundRect(1.5f, oy + 1.5f, 29, 29, 6);
    l.draw(body, linear(0, oy, Colour::rgb(0xFFFFFF), 0, oy + 32, Colour::rgb(0xC9D1E0)));
    const float spots[4][3] = { { 10, 10, 7 }, { 22, 11, 6.5f }, { 11, 22, 6.5f }, { 22, 22, 7 } };
    // The spots take the block colours in index order: 0 top left, 1 top right, 2 bottom left, 3
    // bottom right. The small circle joined to each one is moved by 3 toward the same corner, for
    // example by (3, -3) for spot 1, which makes a splash rather than a dot.
    for (int i = 0; i < 4; ++i) {
        const Shape blob = unite(circle(spots[i][0], oy + spots[i][1], spots[i][2]),
            circle(spots[i][0] + (i % 2 ? 3 : -3), oy + spots[i][1] + (i < 2 ? -3 : 3), 2.4f));
        l.draw(intersect(blob, body), radial(spots[i][0] - 2, oy + spots[i][1] - 2, 9, blockColours[i].lighter(0.3f), blockColours[i].darker(0.15f)));
    }
    // Bevel and gloss come after the spots, so the paint looks as if it lay under the block's
    // shine and not on top of it.
    l.bevel(body, 3.5f, 0.45f);
    l.gloss(roundRect(3.5f, oy + 3, 25, 13, 5), oy + 3, oy + 16, 0.45f);
}

// The phase picks from two tables of five and has to be 0 to 4. Ball, cap and fuse stay the same
// in these frames, so only the spark seems to move.
void bombBlock(Layer& l, float oy, int phase)
{
    const Shape ball = circle(15, oy + 18, 11.5f);
    l.shadow(ball, Colour::rgb(0x000000, 0.4f), 2, 1, 1.5f);
    l.draw(ball, radial(11, oy + 13, 16, Colour::rgb(0x5A6070), Colour::rgb(0x0B0D12)));
    l.draw(ellipse(11, oy + 12.5f, 4, 2.6f), solid(Colour::rgb(0xFFFFFF, 0.55f)));
    l.draw(roundRect(18.5f, oy + 5, 7, 6, 1.5f), linear(0, oy + 5, Colour::rgb(0x9AA2B4), 0, oy + 11, Colour::rgb(0x3C4250)));
    l.draw(capsule(22, oy + 6, 26, oy + 2.5f, 1.1f), solid(Colour::rgb(0x8A6A3A)));
    // The spark at the end of the fuse flickers.
    const float sizes[5] = { 5.5f, 3.8f, 6.5f, 4.5f, 5.8f };
    const Colour sparks[5] = { Colour::rgb(0xFFF3A0), Colour::rgb(0xFFB640), Colour::rgb(0xFFFFFF),
        Colour::rgb(0xFF8A30), Colour::rgb(0xFFE070) };
    // Size and colour jump between neighbouring phases instead of rising evenly, and the star has
    // 5 points in even phases and 6 in odd ones, so the frames read as a flicker.
    const float s = sizes[phase];
    l.glow(circle(27, oy + 2.5f, s * 0.35f), Colour::rgb(0xFFB040, 0.9f), s);
    l.draw(regularStar(27, oy + 2.8f, s, s * 0.3f, 5 + phase % 2, 0.6f * phase), solid(sparks[phase]));
}

// Grows to a radius of 13 in phase 2 and shrinks again; around the centre at 16 that reaches from
// 3 to 29, inside the cell of 32. The phase has to be 0 to 4.
void sparkle(Layer& l, float oy, int phase, Colour c)
{
    const float sizes[5] = { 6, 10, 13, 10, 7 };
    const float s = sizes[phase];
    l.glow(circle(16, oy + 16, s * 0.25f), c.withAlpha(0.8f), s * 0.9f);
    l.draw(regularStar(16, oy + 16, s, s * 0.22f, 4, 0.35f * phase), solid(Colour::rgb(0xFFFFFF)));
    // The smaller star is turned by a further eighth of a circle, so its four points fall between
    // those of the large one.
    l.draw(regularStar(16, oy + 16, s * 0.55f, s * 0.15f, 4, 0.35f * phase + fpi / 4), solid(c.lighter(0.5f)));
}

void explosion(Layer& l, float oy, int colour, int phase)
{
    // Frames 0..3 are seen (the fifth hides the sprite): a flash, then
    // shards of the block's colour flying out and fading.
    const Colour c = blockColours[colour];
    // Runs from 0.2 to 1.0 over the five phases and drives distance, size and fading together.
    // Phase 0 has its shards 7 from the centre at a fade of 0.84, phase 3 has them 13 away at
    // 0.36.
    const float t = (phase + 1) / 5.0f;
    const float fade = 1.0f - 0.8f * t;
    if (phase == 0) {
        l.glow(circle(16, oy + 16, 6), Colour::rgb(0xFFFFFF, 0.9f), 9);
        l.draw(circle(16, oy + 16, 7), solid(c.lighter(0.7f)));
    }
    // Eight shards, an eighth of a circle apart. The angle also turns with the phase, so they
    // spiral a little as they fly, and with the colour, so that bursts of different colours side
    // by side do not look like copies.
    for (int i = 0; i < 8; ++i) {
        const float a = i * fpi / 4 + 0.4f * colour + 0.15f * phase;
        const float r = 5 + 10 * t;
        const float px = 16 + std::cos(a) * r, py = oy + 16 + std::sin(a) * r;
        const float size = 3.8f * (1 - 0.45f * t);
        // A triangle pointing outward: its tip lies 1.6 sizes ahead in the direction of flight,
        // the other two corners 1.9 radians to either side of it, a little behind the centre.
        l.draw(polygon({ { px + std::cos(a) * size * 1.6f, py + std::sin(a) * size * 1.6f },
                   { px + std::cos(a + 1.9f) * size, py + std::sin(a + 1.9f) * size },
                   { px + std::cos(a - 1.9f) * size, py + std::sin(a - 1.9f) * size } }),
            solid(c.lighter(i % 2 ? 0.1f : 0.45f).withAlpha(std::min(1.0f, fade + 0.15f))));
        l.draw(circle(16 + std::cos(a + 0.4f) * r * 0.6f, oy + 16 + std::sin(a + 0.4f) * r * 0.6f, 1.1f),
            solid(Colour::rgb(0xFFFFFF, fade)));
    }
}

// Sets the numbering of the block image: 0 to 3 plain, 4 to 23 colour clear, 24 stone, 25 paint,
// 26 to 30 bomb, 31 to 35 sparkle, then explosions. Colour clear and explosions run five phases
// per colour, so frame 9 is (9 - 4) / 5 = 1, the second colour, in phase 0. Instruction pages and
// mock screens use these numbers directly and have to follow a change. Four colours of explosions
// end at frame 55, the highest one allowed.
void blockFrame(Layer& l, int f, float oy)
{
    if (f < 4)
        plainBlock(l, oy, blockColours[f], f);
    else if (f < 24)
        colourClearBlock(l, oy, (f - 4) / 5, (f - 4) % 5);
    else if (f == 24)
        stoneBlock(l, oy);
    else if (f == 25)
        paintBlock(l, oy);
    else if (f < 31)
        bombBlock(l, oy, f - 26);
    else if (f < 36)
        sparkle(l, oy, f - 31, gold);
    else
        explosion(l, oy, (f - 36) / 5, (f - 36) % 5);
}

// One frame of the block image drawn anywhere at any size, for the panels and pages.
void blockAt(Layer& l, int frame, float x, float y, float size)
{
    // The window is given in the layer's own pixels, a little larger than the block so that its
    // soft edges are kept: x 14 and size 20 give 12 to 37. The transform then scales the 32-unit
    // cell, here by 0.625, and so the frame is painted with an offset of 0.
    l.setWindow(static_cast<int>(x) - 2, static_cast<int>(y) - 2, static_cast<int>(size) + 5, static_cast<int>(size) + 5);
    l.setTransform(x, y, size / 32.0f);
    blockFrame(l, frame, 0);
    // Both go back at once because the caller carries on with the same layer; otherwise its next
    // text or shape would be scaled and cut to this block.
    l.resetTransform();
    l.resetWindow();
}

Pixels blocks()
{
    Layer l(32, 32 * blockFrames);
    // One frame under the other in blockFrame's order, which is what makeArt's grid of one column
    // by blockFrames rows says.
    for (int f = 0; f < blockFrames; ++f) {
        l.setWindow(0, 32 * f, 32, 32);
        blockFrame(l, f, 32.0f * f);
    }
    return l.pixels();
}

Pixels hoverHighlight()
{
    // Fixed at the 32 pixels of a block frame, unlike cellCursor, which takes its size from the
    // Screen.
    Layer l(32, 32);
    const Shape ring = subtract(roundRect(0.5f, 0.5f, 31, 31, 7), roundRect(3, 3, 26, 26, 5));
    l.draw(roundRect(1, 1, 30, 30, 7), solid(Colour::rgb(0xFFFFFF, 0.22f)));
    l.draw(ring, solid(Colour::rgb(0xFFFFFF, 0.95f)));
    return l.pixels();
}

// The keyboard's cell cursor: the hover highlight's rounded ring, bolder and
// a little larger than the cell, with a dark rim and a soft glow so that it
// reads on every block colour.
Pixels cellCursor(const Screen& sc)
{
    const int margin = 4;
    // The cursor overlaps the neighbouring cells by the margin: a cell of 32 gives a picture of
    // 40, which has to stand 4 pixels up and left of its cell to be centred on it.
    const int side = sc.board.cellSize + 2 * margin;
    const float size = static_cast<float>(side);
    Layer l(side, side);
    const Shape outer = roundRect(1.5f, 1.5f, size - 3, size - 3, 9);
    const Shape ring = subtract(outer, roundRect(6, 6, size - 12, size - 12, 5));
    l.glow(ring, Colour::rgb(0xFFE070, 0.55f), 2.5f);
    // The dark shape reaches one pixel beyond the ring on the outside and one on the inside, and
    // the ring is drawn over it, so a thin dark line is left on both edges. The order of the two
    // calls makes the rim.
    l.draw(subtract(offsetShape(outer, 1), roundRect(7, 7, size - 14, size - 14, 4)), solid(Colour::rgb(0x101830, 0.9f)));
    l.draw(ring, linear(0, 0, Colour::rgb(0xFFFFFF), 0, size, Colour::rgb(0xFFD040)));
    return l.pixels();
}

// The danger warning of one column: red light falling from the top edge of
// the board, strongest at the top. The game pulses its alpha.
Pixels dangerGlow(const Screen& sc)
{
    const float width = static_cast<float>(sc.board.cellSize);
    // Three cells deep and one cell wide, so a column of 32 gets a picture of 32 by 96 that fades
    // out completely at its lower edge.
    const float height = 3.0f * sc.board.cellSize;
    Layer l(sc.board.cellSize, static_cast<int>(height));
    l.draw(roundRect(0, 0, width, height, 0),
        linear(0, 0, Colour::rgb(0xFF2A1A, 0.95f), 0, height, Colour::rgb(0xFF2A1A, 0.0f)));
    l.draw(roundRect(0, 0, width, 3, 0), solid(Colour::rgb(0xFFD0C0, 0.95f)));
    return l.pixels();
}

Pixels flyAway()
{
    // The sheet is 360 by 504, and its five columns and seven rows are written again as the grid
    // in makeArt. A column is a colour and a row is an age, so an animation runs down one column.
    const int cell = 72;
    Layer l(cell * 5, cell * 7);
    for (int column = 0; column < 5; ++column) {
        // Column 0 is a near-white spark that belongs to no block colour, which shifts the others
        // by one: column 3 shows block colour 2.
        const Colour c = column == 0 ? Colour::rgb(0xE6ECF5) : blockColours[column - 1].lighter(0.25f);
        for (int row = 0; row < 7; ++row) {
            l.setWindow(column * cell, row * cell, cell, cell);
            const float cx = column * cell + cell / 2.0f;
            const float cy = row * cell + cell / 2.0f;
            // The star shrinks from 13 in the first row to 5.8 in the last, and its glow and motes
            // are measured from the same size, so they draw in with it.
            const float size = 13.0f - 1.2f * row;
            l.glow(circle(cx, cy, size * 0.3f), c.withAlpha(0.65f), size * 0.9f);
            l.draw(regularStar(cx, cy, size, size * 0.32f, 4, 0.45f * row), solid(c));
            l.draw(regularStar(cx, cy, size * 0.5f, size * 0.2f, 4, 0.45f * row), solid(Colour::rgb(0xFFFFFF)));
            // Two trailing motes below, as the spark rises.
            l.draw(circle(cx - 6, cy + size + 4, 1.8f), solid(c.withAlpha(0.7f)));
            l.draw(circle(cx + 5, cy + size + 9, 1.3f), solid(c.withAlpha(0.5f)));
        }
    }
    return l.pixels();
}

// 15 cells: ':' '-' currency ',' '.' then '0'..'9'.
Pixels digitStrip(Size cell, Colour top, Colour bottom, float outline)
{
    // The order of the cells is a contract: mockScreen takes the comma from cell 3 and a digit d
    // from cell 5 + d, so 7 is cell 12. The count of 15 stands again in makeArt's grids and in the
    // cell width that mockScreen works out.
    static const char* glyphs[15] = { ":", "-", "$", ",", ".", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9" };
    Layer l(cell.width * 15, cell.height);
    TextStyle s;
    // Size and baseline follow the cell's height, so the three digit sizes share this painter: a
    // cell 40 high gets lettering of size 38 on a baseline at 33.6.
    s.size = static_cast<int>(cell.height * 0.95f);
    s.top = top;
    s.bottom = bottom;
    s.outline = outline;
    s.outlineColour = ink;
    const float baseline = cell.height * 0.84f;
    // The number display shows only the left half of the ',' and '.' cells
    // (separators take half a digit's width), so those two glyphs stand in
    // the middle of that half.
    for (int i = 0; i < 15; ++i) {
        // The comma and the full stop are centred on a quarter of the cell, the middle of its left
        // half; in a cell of 24 that is 6 instead of 12.
        const float centre = (i == 3 || i == 4) ? cell.width / 4.0f : cell.width / 2.0f;
        drawText(l, glyphs[i], cell.width * i + centre, baseline, s);
    }
    return l.pixels();
}

// An animation sheet of grid.columns by grid.rows frames in reading order:
// draw(layer, f, frames, ox, oy) paints frame f with its top left at (ox, oy),
// drawing held to that frame.
template <class Draw>
Pixels frameSheet(Size frame, Grid grid, Draw&& draw)
{
    // The layer is exactly the grid times the frame, so the same grid has to be passed on to
    // encode.
    Layer l(frame.width * grid.columns, frame.height * grid.rows);
    const int frames = grid.columns * grid.rows;
    for (int f = 0; f < frames; ++f) {
        // Column from the remainder, row from the quotient: with 4 columns, frame 6 stands in
        // column 2 of row 1. The painter has to add both offsets to its places. It is also told
        // the number of frames, so that it can spread one cycle over them.
        const float ox = static_cast<float>((f % grid.columns) * frame.width);
        const float oy = static_cast<float>((f / grid.columns) * frame.height);
        l.setWindow(static_cast<int>(ox), static_cast<int>(oy), frame.width, frame.height);
        draw(l, f, frames, ox, oy);
    }
    return l.pixels();
}

Pixels buttonGlow(Size frame, Grid grid)
{
    return frameSheet(frame, grid, [&](Layer& l, int f, int frames, float ox, float oy) {
        const float cx = ox + frame.width / 2.0f, cy = oy + frame.height / 2.0f;
        // One whole wave over the sheet, 1 in frame 0 and 0 halfway. The step after the last frame
        // would equal frame 0 again, so the animation repeats without a jump and without showing
        // one position twice.
        const float pulse = 0.5f + 0.5f * std::cos(2 * fpi * f / frames);
        l.glow(circle(cx, cy, 31), Colour::rgb(0x7FD4FF, 0.32f + 0.12f * pulse), 15);
        // Starts a quarter turn back, which is the top of the circle, and runs clockwise because y
        // grows downward.
        const float a = 2 * fpi * f / frames - fpi / 2;
        const float sx = cx + std::cos(a) * 33, sy = cy + std::sin(a) * 33;
        l.glow(circle(sx, sy, 2), Colour::rgb(0xFFFFFF, 0.5f), 9);
        l.draw(regularStar(sx, sy, 6, 1.4f, 4, a), solid(Colour::rgb(0xFFFFFF, 0.6f)));
    });
}

Pixels paintFlash(Size frame, Grid grid)
{
    return frameSheet(frame, grid, [](Layer& l, int f, int frames, float ox, float oy) {
        // The click point: the flash stands 87 left and 90 above it.
        const float cx = ox + 87 + 16, cy = oy + 90;
        // Counts from 1, so the first frame already shows some paint and the last one has t at
        // exactly 1. There the fade is 0.15 and the bloom 74 wide, and the fourth power of the
        // fade leaves the white bloom practically invisible while the drops can still be seen.
        const float t = (f + 1.0f) / frames;
        const float fade = 1 - 0.85f * t * t;
        const float bloom = 24 + 50 * t;
        l.draw(circle(cx, cy, bloom), radial(cx, cy, bloom, Colour::rgb(0xFFFFFF, 0.45f * fade * fade * fade * fade), Colour::rgb(0xFFFFFF, 0.0f)));
        for (int i = 0; i < 16; ++i) {
            const float a = i * 2 * fpi / 16 + 0.2f * (i % 3);
            // The remainder by 5 gives the drops uneven reach, between 0.7 and 1 of the full way,
            // so they do not form a clean ring: in the last frame they lie 58.8 to 78 from the
            // centre.
            const float r = 14 + 64 * t * (0.7f + 0.3f * ((i * 7) % 5) / 4.0f);
            const Colour c = blockColours[i % 4].lighter(0.15f);
            const float px = cx + std::cos(a) * r, py = cy + std::sin(a) * r;
            const float size = (7.0f - 3.0f * t) * (1 + (i % 2) * 0.4f);
            // The tail runs back toward the centre by two sizes and is thinner than the drop
            // itself, which is drawn over its outer end.
            l.draw(capsule(px, py, px - std::cos(a) * size * 2, py - std::sin(a) * size * 2, size * 0.6f),
                solid(c.withAlpha(fade)));
            l.draw(circle(px, py, size), solid(c.withAlpha(fade)));
        }
    });
}

// ---------------------------------------------------------------- main buttons

enum class Icon {
    Play,
    Pause,
    Resume,
    Options,
    Help,
    Quit
};

void drawIcon(Layer& l, Icon icon, float cx, float cy, Colour c)
{
    Shape s;
    // Each icon must leave its outline in s, because shadow and face are both drawn from it after
    // the switch and there is no default case. An icon added to the enum needs a case here.
    switch (icon) {
    case Icon::Play:
    case Icon::Resume:
        // Shrinking and growing by 2 rounds the triangle's corners. It reaches 8 to the left and
        // 13 to the right of cx, and mainButton adds another 1.5 so that it looks centred in its
        // circle.
        s = offsetShape(offsetShape(polygon({ { cx - 8, cy - 12 }, { cx + 13, cy }, { cx - 8, cy + 12 } }), -2), 2);
        break;
    case Icon::Pause:
        s = unite(roundRect(cx - 10, cy - 11, 7, 22, 2), roundRect(cx + 3, cy - 11, 7, 22, 2));
        break;
    case Icon::Options: {
        Shape gear = circle(cx, cy, 10.5f);
        for (int i = 0; i < 8; ++i) {
            const float a = i * fpi / 4;
            // The teeth start at the gear's centre, so there is no seam where they meet the disc.
            // The hole can be cut only after this loop, since a later tooth would fill it in
            // again.
            gear = unite(gear, capsule(cx, cy, cx + std::cos(a) * 13, cy + std::sin(a) * 13, 3.2f));
        }
        s = subtract(gear, circle(cx, cy, 4.8f));
        break;
    }
    case Icon::Help:
        s = unite(circle(cx, cy - 10, 3.4f), roundRect(cx - 3.2f, cy - 3, 6.4f, 16, 2));
        break;
    case Icon::Quit:
        // A ring between radius 8 and 12, with a wedge cut out from its centre upward, and an
        // upright bar set into the gap. The bar is joined last, as the wedge would otherwise cut
        // it away.
        s = unite(subtract(subtract(circle(cx, cy + 1, 12), circle(cx, cy + 1, 8)),
                      polygon({ { cx - 6, cy - 14 }, { cx + 6, cy - 14 }, { cx, cy + 1 } })),
            roundRect(cx - 2.2f, cy - 14, 4.4f, 14, 2));
        break;
    }
    l.draw(translate(s, 0, 1.5f), solid(Colour::rgb(0x000000, 0.35f)));
    l.draw(s, linear(0, cy - 12, c, 0, cy + 12, c.darker(0.12f)));
}

Pixels mainButton(const Screen& sc, Icon icon, Colour base, const std::string& caption)
{
    const Size f = sc.mainButtonFrame;
    // The three looks stand side by side here, not one below the other as in buttonColumn, so a
    // look moves the drawing by ox and the vertical places are fixed.
    Layer l(f.width * 3, f.height);
    for (int look = 0; look < 3; ++look) {
        const float ox = static_cast<float>(look * f.width);
        l.setWindow(look * f.width, 0, f.width, f.height);
        // The circle's centre is 34 below the top of the frame, and sidePanelFrame uses the same
        // 34 for the sockets behind these buttons. Both have to change together.
        const float cx = ox + f.width / 2.0f, cy = 34;
        Colour c = base;
        if (look == 1)
            c = base.lighter(0.2f);
        if (look == 2)
            c = Colour::rgb(0x59627A);
        const Shape face = circle(cx, cy, 27);
        l.shadow(circle(cx, cy, 30), Colour::rgb(0x000000, 0.5f), 3, 0, 3);
        // A full disc of 30.5 lies under the face of 27, and the 3.5 pixels left uncovered are the
        // metal rim.
        l.draw(circle(cx, cy, 30.5f), linear(0, cy - 30, Colour::rgb(0xDDE8FF), 0, cy + 30, Colour::rgb(0x3A4E7A)));
        l.draw(face, radial(cx - 8, cy - 10, 40, c.lighter(0.35f), c.darker(0.35f)));
        l.bevel(face, 4, 0.4f);
        l.gloss(ellipse(cx, cy - 12, 19, 12), cy - 25, cy - 2, 0.45f);
        drawIcon(l, icon, cx + (icon == Icon::Play || icon == Icon::Resume ? 1.5f : 0), cy + 1,
            look == 2 ? Colour::rgb(0xA8B0C0) : Colour::rgb(0xFFFFFF));
        TextStyle s = labelStyle(14);
        // A hovered or off caption gets one flat colour in place of the label gradient, in step
        // with the change of the button's face.
        if (look == 1)
            s.top = s.bottom = gold;
        if (look == 2)
            s.top = s.bottom = Colour::rgb(0x9AA3B8);
        drawText(l, caption, cx, 84, s);
    }
    return l.pixels();
}

// ---------------------------------------------------------------- backdrop and frames

Pixels backdrop(const Screen& sc)
{
    Layer l(640, 480);
    // The rectangles start 10 pixels outside the picture on each side, so their softened edges do
    // not show along its border.
    l.draw(roundRect(-10, -10, 660, 500, 0), linear(0, 0, Colour::rgb(0x163A7E), 0, 480, Colour::rgb(0x050D26)));
    l.draw(roundRect(-10, -10, 660, 500, 0), radial(120, 40, 520, Colour::rgb(0x4F86E0, 0.5f), Colour::rgb(0x4F86E0, 0.0f)));
    l.draw(roundRect(-10, -10, 660, 500, 0), radial(560, 460, 380, Colour::rgb(0x2A9FD8, 0.22f), Colour::rgb(0x2A9FD8, 0.0f)));
    // Soft rays from the top left and a scatter of out-of-focus lights.
    for (int i = 0; i < 5; ++i) {
        // The five rays are spread from 0.35 to 0.99 radians, each 0.06 wide at its far end, and
        // their light fades to nothing 700 pixels from the corner.
        const float a = 0.35f + i * 0.16f;
        l.draw(polygon({ { -40, -40 }, { 900 * std::cos(a - 0.03f), 900 * std::sin(a - 0.03f) },
                   { 900 * std::cos(a + 0.03f), 900 * std::sin(a + 0.03f) } }),
            radial(0, 0, 700, Colour::rgb(0xBFD8FF, 0.07f), Colour::rgb(0xBFD8FF, 0.0f)));
    }
    // A fixed seed gives the same lights on each run. The sequence is used in the order x, y,
    // radius, so an additional next() in the loop would move the lights that follow.
    Noise rng(0xBACC);
    for (int i = 0; i < 40; ++i) {
        const float x = 640 * (rng.next() * 0.5f + 0.5f);
        const float y = 480 * (rng.next() * 0.5f + 0.5f);
        // Halving and adding a half takes a value from -1 to 1 into 0 to 1, which gives radii from
        // 6 to 28.
        const float r = 6 + 22 * (rng.next() * 0.5f + 0.5f);
        // The window limits the painting to the light's own square with a margin of 2. It is reset
        // within the loop, because the shadow drawn afterwards needs the whole picture again.
        l.setWindow(static_cast<int>(x - r - 2), static_cast<int>(y - r - 2), static_cast<int>(2 * r + 4),
            static_cast<int>(2 * r + 4));
        l.draw(circle(x, y, r), radial(x, y, r, Colour::rgb(0xAED0FF, 0.08f), Colour::rgb(0xAED0FF, 0.015f)));
        l.resetWindow();
    }
    // The well the board sits in.
    const float bx = static_cast<float>(sc.board.boardLeft), bw = static_cast<float>(sc.board.boardWidth());
    // Only the shadow of the well is painted, 14 pixels wider than the board on either side and
    // running out past the bottom edge; board and bezel are pictures of their own laid over it.
    l.shadow(roundRect(bx - 14, 3, bw + 28, 490, 18), Colour::rgb(0x000000, 0.55f), 10, 0, 4);
    // The side panel stands on it as a picture of its own (sidePanelFrame),
    // so that a backdrop of the player's own keeps it.
    return l.pixels();
}

Pixels boardBackground(const Screen& sc)
{
    const Size size = sc.boardBackground();
    Layer l(size.width, size.height);
    l.draw(roundRect(-2, -2, size.width + 4.0f, size.height + 4.0f, 0),
        linear(0, 0, Colour::rgb(0x10224E), 0, static_cast<float>(size.height), Colour::rgb(0x07122E)));
    l.draw(roundRect(-2, -2, size.width + 4.0f, size.height + 4.0f, 0),
        radial(size.width * 0.3f, 0, size.height * 0.9f, Colour::rgb(0x3A66C0, 0.25f), Colour::rgb(0x3A66C0, 0.0f)));
    const Geometry& g = sc.board;
    for (int r = 0; r < g.rows; ++r) {
        for (int c = 0; c < g.columns; ++c) {
            const float x = static_cast<float>(c * g.cellSize);
            // Rows count upward from the incoming one, while y grows downward. The place is worked
            // out on the screen first and boardTop() then taken off, as this picture begins at the
            // board's top left corner.
            const float y = static_cast<float>(g.rowZeroTop - r * g.cellSize - g.boardTop());
            const Shape cell = roundRect(x + 2, y + 2, g.cellSize - 4.0f, g.cellSize - 4.0f, 5);
            // Row 0 is the incoming row, and its darker cells set it apart from the rows in play.
            l.draw(cell, solid(Colour::rgb(0x000000, r == 0 ? 0.28f : 0.18f)));
            l.draw(subtract(offsetShape(cell, 1), cell), solid(Colour::rgb(0x6E94E0, 0.12f)));
        }
    }
    return l.pixels();
}

Pixels bezel(const Screen& sc)
{
    const Size size = sc.bezel.size;
    Layer l(size.width, size.height);
    // Turns the board's place on the screen into a place in this picture, so the opening lands
    // exactly on the board as long as the bezel is drawn at sc.bezel.pos.
    const float inset = static_cast<float>(sc.board.boardLeft - sc.bezel.pos.x);
    const float top = static_cast<float>(sc.board.boardTop() - sc.bezel.pos.y);
    // Outer edge and opening both run 40 pixels past the bottom of the picture, so the rounded
    // lower corners and a lower bar fall outside it and the frame stays open below.
    const Shape outer = roundRect(0, 0, static_cast<float>(size.width), size.height + 40.0f, 16);
    const Shape hole = roundRect(inset, top, static_cast<float>(sc.board.boardWidth()), size.height + 40.0f, 6);
    const Shape frame = subtract(outer, hole);
    l.draw(frame, linear(0, 0, Colour::rgb(0x8EA9DA), static_cast<float>(size.width), static_cast<float>(size.height), Colour::rgb(0x2C4A86)));
    l.bevel(frame, 5, 0.5f);
    l.draw(subtract(offsetShape(hole, 2), hole), solid(Colour::rgb(0x0A1838, 0.9f)));
    // A thin inner shadow falls onto the board's edge.
    l.draw(intersect(hole, offsetShape(hole, 0)), solid(Colour::rgb(0, 0)));
    // Six rings, one pixel wide, step into the opening with falling opacity, from 0.22 at the edge
    // to about 0.04 on the innermost. As the opening has no lower edge within the picture, no
    // shadow falls at the bottom.
    for (int i = 0; i < 6; ++i)
        l.draw(subtract(offsetShape(hole, -i * 1.0f), offsetShape(hole, -i - 1.0f)),
            solid(Colour::rgb(0x000000, 0.22f * (1 - i / 6.0f))));
    return l.pixels();
}

Pixels incomingStrip(const Screen& sc, bool danger)
{
    // Danger changes nothing but the colour of the chevrons, so the two strips have the same size
    // and can take each other's place.
    const Size size = sc.incomingStrip.size;
    Layer l(size.width, size.height);
    const float rowTop = static_cast<float>(sc.board.rowZeroTop - sc.incomingStrip.pos.y);
    const float rowBottom = rowTop + sc.board.cellSize;
    // A veil over the incoming row, which is not in play yet.
    l.draw(roundRect(0, rowTop, static_cast<float>(size.width), sc.board.cellSize * 1.0f, 0),
        linear(0, rowTop, Colour::rgb(0x0A1A44, 0.42f), 0, rowBottom, Colour::rgb(0x0A1A44, 0.25f)));
    // The glowing edge of the playing field.
    l.glow(roundRect(0, 0.5f, static_cast<float>(size.width), 2, 1), Colour::rgb(0x57C8FF, 0.5f), 4);
    l.draw(roundRect(0, 0.5f, static_cast<float>(size.width), 2, 1), solid(Colour::rgb(0xBFEFFF, 0.95f)));
    // Chevrons below: click here to push the row up.
    for (int i = 0; i < 10; ++i) {
        // The count of ten and the step of 32 are written out rather than read from sc.board. The
        // centres run from 16 to 304, the middles of ten cells of 32.
        const float cx = i * 32 + 16.0f, cy = rowBottom + 7;
        l.draw(polygon({ { cx - 7, cy + 3 }, { cx, cy - 3.5f }, { cx + 7, cy + 3 }, { cx + 4.5f, cy + 3 },
                   { cx, cy - 1 }, { cx - 4.5f, cy + 3 } }),
            solid(danger ? Colour::rgb(0xFF4A3A, 0.95f) : Colour::rgb(0x8FD8FF, 0.75f)));
    }
    return l.pixels();
}

Pixels sidePanelFrame(const Screen& sc)
{
    const Size size = sc.sidePanelFrame;
    Layer l(size.width, size.height);
    // The places below are those of the whole screen, and taking off the panel's corner brings
    // them into this picture, which is how the slots stay under the number displays.
    const float ox = static_cast<float>(sc.sidePanel.pos.x), oy = static_cast<float>(sc.sidePanel.pos.y);
    glassPanel(l, 0, 0, static_cast<float>(size.width), static_cast<float>(size.height), 18, 0.55f);
    // Takes screen places, not places in the picture. The rim is the slot grown by 1.5 less the
    // slot itself, dark above and light below, which makes it look sunken.
    auto slot = [&](float x, float y, float w, float h) {
        const Shape s = roundRect(x - ox, y - oy, w, h, 9);
        l.draw(s, linear(0, y - oy, Colour::rgb(0x050B1E, 0.92f), 0, y - oy + h, Colour::rgb(0x0D1A40, 0.92f)));
        l.draw(subtract(offsetShape(s, 1.5f), s), linear(0, y - oy, Colour::rgb(0x000000, 0.5f), 0, y - oy + h, Colour::rgb(0x9FC4FF, 0.6f)));
    };
    slot(396, 96, 220, 40);
    slot(396, 164, 104, 40);
    slot(512, 164, 104, 40);
    // Sockets behind the round buttons.
    for (Pos p : { sc.startButton, sc.optionsButton, sc.helpButton, sc.quitButton }) {
        // The socket's radius of 35 is larger than the button's rim of 30.5, so a dark ring of 4.5
        // pixels stays visible around the button.
        const float cx = p.x + sc.mainButtonFrame.width / 2.0f - ox, cy = p.y + 34.0f - oy;
        l.draw(circle(cx, cy, 35), radial(cx, cy - 6, 40, Colour::rgb(0x02081C, 0.75f), Colour::rgb(0x14306A, 0.5f)));
    }
    return l.pixels();
}

Pixels sidePanelLabels(const Screen& sc)
{
    const Size size = sc.sidePanel.size;
    Layer l(size.width, size.height);
    const float ox = static_cast<float>(sc.sidePanel.pos.x), oy = static_cast<float>(sc.sidePanel.pos.y);
    // The name, with one block of each colour before it.
    for (int i = 0; i < 4; ++i)
        blockAt(l, i, 14.0f + (i % 2) * 21, 14.0f + (i / 2) * 21, 20);
    drawText(l, "Brixfall", 134, 48, titleStyle(36));
    TextStyle s = labelStyle(13);
    s.top = s.bottom = sky;
    // Centred over the slots that sidePanelFrame paints: 506 is the middle of 396 to 616, 448 that
    // of 396 to 500, and 564 that of 512 to 616. Moving a slot means moving its heading here.
    drawText(l, T("SCORE"), 506 - ox, 92 - oy, s);
    drawText(l, T("LEVEL"), 448 - ox, 160 - oy, s);
    drawText(l, T("ROWS"), 564 - ox, 160 - oy, s);
    return l.pixels();
}

Pixels titlePanel(const Screen& sc)
{
    const Size size = sc.titlePanel.size;
    Layer l(size.width, size.height);
    glassPanel(l, 0, 0, static_cast<float>(size.width), static_cast<float>(size.height), 20);
    drawText(l, "Brixfall", size.width / 2.0f, 82, titleStyle(54));
    for (int i = 0; i < 4; ++i)
        blockAt(l, i, 140.0f - 76 + i * 38, 106, 32);
    TextStyle body = bodyStyle(15, true);
    // The first baseline; with steps of 21 the four lines stand at 174, 195, 216 and 237. Each
    // line is translated by itself and drawn without wrapping.
    int y = 174;
    // TRANSLATORS: four short lines of the title panel, one sentence in two
    // lines, then another in two; each line is at most about 250 pixels.
    for (const std::string& line : { std::string(T("Click a group of three or")), std::string(T("more blocks of one colour.")),
             std::string(T("Keep the rising rows")), std::string(T("from reaching the top!")) }) {
        drawText(l, line, size.width / 2.0f, static_cast<float>(y), body);
        y += 21;
    }
    return l.pixels();
}

Pixels banner(Size size, const std::string& text, int textSize, Colour top, Colour bottom, Colour ribbon,
    const std::string& second = {})
{
    Layer l(size.width, size.height);
    const float h = static_cast<float>(size.height);
    const Shape band = roundRect(4, 8, size.width - 8.0f, h - 16, (h - 16) / 2.5f);
    l.shadow(band, Colour::rgb(0x000000, 0.5f), 6, 0, 4);
    l.draw(band, linear(0, 8, ribbon.lighter(0.2f).withAlpha(0.92f), 0, h - 8, ribbon.darker(0.4f).withAlpha(0.92f)));
    l.draw(subtract(band, offsetShape(band, -2)), solid(Colour::rgb(0xFFFFFF, 0.45f)));
    l.gloss(offsetShape(band, -3), 10, h * 0.45f, 0.18f);
    // Only the fill is replaced below, so a banner keeps the brown outline and the shadow of the
    // title lettering.
    TextStyle s = titleStyle(textSize);
    s.top = top;
    s.bottom = bottom;
    s.fitWidth = size.width - 28; // inside the ribbon's rounded ends
    // A second line moves the first one up to make room. At height 100 and text size 40 a single
    // line stands at 64.4; with a second one it goes to 54 and the second follows at 78.
    const float baseline = second.empty() ? h / 2 + textSize * 0.36f : h / 2 + textSize * 0.1f;
    drawText(l, text, size.width / 2.0f, baseline, s);
    if (!second.empty())
        drawText(l, second, size.width / 2.0f, baseline + 24, bodyStyle(15, true));
    return l.pixels();
}

Pixels levelPanel(const Screen& sc)
{
    const Size size = sc.levelPanel.size;
    Layer l(size.width, size.height);
    glassPanel(l, 0, 0, static_cast<float>(size.width), static_cast<float>(size.height), 20);
    TextStyle heading = titleStyle(30);
    // The stars are centred 40 pixels from each side with a radius of 11, so they end at 51;
    // keeping 54 free on both sides leaves 3 pixels between star and text.
    heading.fitWidth = size.width - 2 * 54; // between the two stars
    drawText(l, T("Next level"), size.width / 2.0f, 46, heading);
    l.draw(regularStar(40, 34, 11, 4.5f, 5, 0), solid(gold));
    l.draw(regularStar(size.width - 40.0f, 34, 11, 4.5f, 5, 0), solid(gold));
    // A well for the level number.
    const float cy = static_cast<float>(sc.levelNumber.y - sc.levelPanel.pos.y);
    const Shape well = roundRect(size.width / 2.0f - 60, cy - 8, 120, 68, 14);
    l.draw(well, linear(0, cy - 8, Colour::rgb(0x050B1E, 0.85f), 0, cy + 60, Colour::rgb(0x12224E, 0.85f)));
    return l.pixels();
}

Pixels message(const Screen& sc, const std::string& text)
{
    // Long and short messages share the one size that the Screen gives for the largest, so a
    // sprite can switch between them without moving.
    Layer l(sc.levelMessageMax.width, sc.levelMessageMax.height);
    TextStyle s = titleStyle(32);
    s.top = Colour::rgb(0xFFFFFF);
    s.bottom = sky;
    s.outlineColour = Colour::rgb(0x0B2460);
    drawText(l, text, sc.levelMessageMax.width / 2.0f, sc.levelMessageMax.height * 0.75f, s);
    return l.pixels();
}

// A page of the instructions: a heading, short paragraphs and block pictures.
// The page in body text of `bodySize`; `bottom` is where its text ended.
Pixels instructionPageIn(const Screen& sc, int page, int bodySize, int& bottom)
{
    const Size size = sc.helpPage();
    Layer l(size.width, size.height);
    l.draw(roundRect(0, 0, static_cast<float>(size.width), static_cast<float>(size.height), 0),
        linear(0, 0, Colour::rgb(0x1B3A7C), 0, static_cast<float>(size.height), Colour::rgb(0x0A173C)));
    l.draw(subtract(roundRect(0, 0, static_cast<float>(size.width), static_cast<float>(size.height), 0),
               roundRect(3, 3, size.width - 6.0f, size.height - 6.0f, 10)),
        solid(Colour::rgb(0x9FC4FF, 0.5f)));
    // N_ only marks a heading for translation and T looks it up when it is drawn. A further page
    // needs a heading here as well as its own case below, where the last page is handled by
    // default.
    static const char* headings[instructionPages] = { N_("How to play"), N_("Special blocks"), N_("Scoring"),
        N_("Keys and tips"), N_("Without a mouse") };
    drawText(l, T(headings[page]), size.width / 2.0f, 44, titleStyle(30));
    TextStyle body = bodyStyle(bodySize);
    // Line spacing follows the text size, 18 pixels at size 14 and 15 at size 11, and this is what
    // makes a page shorter when instructionPage tries smaller text.
    const int lineStep = bodySize + 4;
    int y = 80;
    // Moves the shared y down as it draws, so a page is written by calling it in reading order.
    // After the last line a gap of 4/9 of a line is added, in whole numbers: 8 pixels at a step of
    // 18, 6 at a step of 15.
    auto paragraph = [&](const std::string& text, int left, int width) {
        for (const std::string& line : wrapText(text, body.size, body.bold, width)) {
            drawText(l, line, static_cast<float>(left), static_cast<float>(y), body, Align::Left);
            y += lineStep;
        }
        y += lineStep * 4 / 9;
    };
    auto pageBlock = [&](int frame, int x, int top) { blockAt(l, frame, static_cast<float>(x), static_cast<float>(top), 32); };
    struct KeyCap {
        const char* key;
        const char* action;
    };
    // One key cap and what it does per row, `step` pixels apart.
    auto keyTable = [&](std::span<const KeyCap> keys, int step) {
        for (const auto& k : keys) {
            // The cap fits its translated name with 9 pixels on either side but is at least 34
            // wide, so one-letter keys do not shrink to slivers. The name is measured in the size
            // and weight meant for drawing it.
            const int w = std::max(34, textWidth(platform::translate("key", k.key), 14, true) + 18);
            const Shape cap = roundRect(18, static_cast<float>(y - 19), static_cast<float>(w), 26, 6);
            l.shadow(cap, Colour::rgb(0x000000, 0.5f), 1.5f, 0, 2);
            l.draw(cap, linear(0, static_cast<float>(y - 19), Colour::rgb(0x4A6CB0), 0, static_cast<float>(y + 7), Colour::rgb(0x1C3470)));
            l.bevel(cap, 2.5f, 0.5f);
            TextStyle capText = labelStyle(14);
            drawText(l, platform::translate("key", k.key), 18 + w / 2.0f, static_cast<float>(y - 1), capText);
            // Begins 12 pixels after the right edge of the cap, which starts at 18 and is w wide.
            // The action is drawn as one line and does not wrap, so its translation has to be
            // short.
            drawText(l, T(k.action), 30.0f + w, static_cast<float>(y - 1), body, Align::Left);
            y += step;
        }
    };
    switch (page) {
    case 0:
        paragraph(T("Click a group of three or more touching blocks of one colour to remove it."), 18, 284);
        for (int i = 0; i < 4; ++i)
            pageBlock(i, 56 + i * 54, y - 6);
        y += 50; // the next line's capitals stand clear of the blocks
        paragraph(T("Blocks above fall into the gaps, and empty columns close toward the middle."), 18, 284);
        paragraph(T("A new row fills in along the bottom and is pushed up, faster with every level. "
                    "Click the bottom row to push it up at once."),
            18, 284);
        paragraph(T("The game ends when a push finds blocks in the top row."), 18, 284);
        break;
    case 1: {
        const struct {
            // Numbers from blockFrame's ranges: 9 is the first colour-clear frame of the second
            // colour, 26 the first bomb frame, 25 paint and 24 stone.
            int frame;
            const char* text;
        } specials[] = {
            { 9, N_("Colour clear: removes every block of its colour.") },
            { 26, N_("Bomb: blows up the blocks around it, stones too.") },
            { 25, N_("Paint: gives the blocks around it new colours.") },
            { 24, N_("Stone: a click does nothing; only bombs break it.") },
        };
        for (const auto& s : specials) {
            const int top = y;
            pageBlock(s.frame, 18, top);
            int lineY = top + 14;
            for (const std::string& line : wrapText(T(s.text), body.size, body.bold, 236)) {
                drawText(l, line, 62, static_cast<float>(lineY), body, Align::Left);
                lineY += 18;
            }
            // The next entry starts below whichever is longer, picture or text. One line of text
            // leaves the picture to decide, 54 below this entry's top; two lines end at 54 and put
            // the next entry at 64.
            y = std::max(top + 44, lineY + 4) + 10;
        }
        paragraph(T("Each colour has its own symbol: circle, diamond, triangle and square."), 18, 284);
        break;
    }
    case 2: {
        paragraph(T("The bigger the group, the more each block is worth:"), 18, 284);
        // A row of n blocks and what it scores, by the game's table.
        auto points = [](int n) {
            // Each further block is worth more past 6, 9 and 14. For 10 blocks it is 24 + 16 + 6 =
            // 46, for 15 it is 39 + 36 + 36 + 10 = 121. The rule is written out a second time
            // here, so the page is right only while it agrees with the scoring in the game.
            int p = n <= 3 ? n : 3 * n - 6;
            if (n > 6) p += 4 * (n - 6);
            if (n > 9) p += 6 * (n - 9);
            if (n > 14) p += 10 * (n - 14);
            return p;
        };
        int colour = 0;
        for (int n : { 3, 6, 10, 15 }) {
            // At most ten blocks are drawn, ending at 18 + 135 + 16 = 169, clear of the text at
            // 186. The row for 15 therefore shows ten blocks, and its number tells the true size.
            const int shown = std::min(n, 10);
            for (int i = 0; i < shown; ++i)
                blockAt(l, colour, 18.0f + i * 15, static_cast<float>(y - 13), 16);
            // The four rows use plain frames 0 to 3. A fifth size in the list would reach frame 4,
            // which is a colour-clear block.
            ++colour;
            TextStyle number = body;
            number.bold = true;
            drawText(l, TN("%d block", "%d blocks", n), 186, static_cast<float>(y), number, Align::Left);
            drawText(l, std::to_string(points(n)), 300, static_cast<float>(y), number, Align::Right);
            y += 24;
        }
        y += 6;
        paragraph(T("Big groups are multiplied by the level, and by ten more with four colours in play."), 18, 284);
        paragraph(T("After a level, empty cells fill with sparkles worth points, and each empty row earns a bonus. "
                    "Clear the whole board for 10,000 points per level."),
            18, 284);
        paragraph(T("Bonus stages: a picture of blocks and 15 seconds to clear it!"), 18, 284);
        break;
    }
    case 3: {
        const KeyCap keys[] = {
            { NC_("key", "P"), N_("pause; any key but Esc, F3 resumes") },
            { NC_("key", "F2"), N_("pause as well") },
            { NC_("key", "F3"), N_("sound and music on or off") },
            { NC_("key", "Esc"), N_("leave full-screen mode") },
            { NC_("key", "4 8 0"), N_("skip to level 4, 8 or 12") },
            { NC_("key", "Ctrl = -"), N_("a larger or smaller window") },
        };
        // Six rows at 34 take 204 pixels. The last page has seven and sets them 30 apart, taking
        // 210, which still leaves 4 pixels between caps that are 26 high.
        keyTable(keys, 34);
        y += 4;
        paragraph(T("Options set the volumes, the starting level (1, 4 or 8) and full screen."), 18, 284);
        paragraph(T("Tip: let a colour build up before you click it. One big group scores far more than several small "
                    "ones."),
            18, 284);
        break;
    }
    default: {
        const KeyCap keys[] = {
            { NC_("key", "Arrows"), N_("move the cursor") },
            { NC_("key", "Home End"), N_("first or last column") },
            { NC_("key", "Space"), N_("remove the group (or Return)") },
            { NC_("key", "PgUp"), N_("push the row up (or Insert)") },
            { NC_("key", "Tab"), N_("to the buttons and back") },
            { NC_("key", "Return"), N_("press the ringed button") },
            { NC_("key", "Esc"), N_("close a dialog") },
        };
        y -= 4;
        keyTable(keys, 30);
        paragraph(T("Gamepad: stick or D-pad moves, A removes and presses, B backs out, X or RB pushes, Start pauses, "
                    "Back quits."),
            18, 284);
        paragraph(T("When the top glows red, the next push ends the game."), 18, 284);
        break;
    }
    }
    // At this point y is where another line would go, so taking off one line step leaves the last
    // baseline plus the paragraph gap, 8 pixels at size 14. instructionPage compares this value
    // with its limit.
    bottom = y - lineStep;
    TextStyle pageNumber = bodyStyle(12);
    pageNumber.top = pageNumber.bottom = sky;
    drawText(l, std::to_string(page + 1) + " / " + std::to_string(instructionPages), size.width / 2.0f, 390,
        pageNumber);
    return l.pixels();
}

// A longer translation is set in smaller text, so that the page's text ends
// above its page number.
Pixels instructionPage(const Screen& sc, int page)
{
    constexpr int textEnd = 376; // the last baseline 8 pixels above it, the number's capitals 5 below
    int bottom = 0;
    // drawnLines may be null, when nobody collects lines. Its length is noted before the first try
    // so that the lines of a rejected one can be dropped without touching those recorded for
    // earlier pictures.
    const size_t recorded = drawnLines ? drawnLines->size() : 0;
    // Tries sizes 14, 13 and 12 and keeps the first that fits. Each try paints the whole page
    // anew, because the text's end is known only after it has been laid out.
    for (int bodySize = 14; bodySize > 11; --bodySize) {
        Pixels pixels = instructionPageIn(sc, page, bodySize, bottom);
        if (bottom <= textEnd)
            return pixels;
        if (drawnLines)
            drawnLines->resize(recorded); // only the page kept counts
    }
    // Size 11 is the smallest one used and is taken without looking at where its text ends.
    return instructionPageIn(sc, page, 11, bottom);
}

Pixels arrowButton(bool next)
{
    return buttonColumn(80, 40, 3, [next](Layer& l, float y, int look) {
        pillButton(l, 0, y, 80, 40, Colour::rgb(0x3A7BE0), "", look);
        const float cx = 40, cy = y + 18;
        // Mirrors the arrow by its sign: for the next page the triangle runs from 34 to 48, for
        // the previous one from 46 to 32, so both buttons share one drawing.
        const float d = next ? 1.0f : -1.0f;
        const Shape arrow = offsetShape(
            offsetShape(polygon({ { cx - 6 * d, cy - 9 }, { cx + 8 * d, cy }, { cx - 6 * d, cy + 9 } }), -1.5f), 1.5f);
        l.draw(translate(arrow, 0, 1), solid(Colour::rgb(0x000000, 0.35f)));
        l.draw(arrow, solid(look == 2 ? Colour::rgb(0xA0A8B8) : Colour::rgb(0xFFFFFF)));
    });
}

Pixels optionsBackdrop(const Screen& sc)
{
    const Size size = sc.optionsBackdrop();
    Layer l(size.width, size.height);
    l.draw(roundRect(0, 0, static_cast<float>(size.width), static_cast<float>(size.height), 0),
        linear(0, 0, Colour::rgb(0x1B3A7C), 0, static_cast<float>(size.height), Colour::rgb(0x0A173C)));
    l.draw(subtract(roundRect(0, 0, static_cast<float>(size.width), static_cast<float>(size.height), 0),
               roundRect(3, 3, size.width - 6.0f, size.height - 6.0f, 10)),
        solid(Colour::rgb(0x9FC4FF, 0.5f)));
    drawText(l, T("Options"), size.width / 2.0f, 50, titleStyle(34));
    TextStyle label = labelStyle(15);
    // Takes the place of the slider's thumb at its left end, so the groove follows from the same
    // numbers that position the thumb.
    auto track = [&](int trackX, int thumbY, const std::string& name) {
        drawText(l, name, static_cast<float>(trackX), static_cast<float>(thumbY - 6), label, Align::Left);
        const float cy = thumbY + sc.thumbSize.height / 2.0f;
        const float x0 = trackX + sc.thumbSize.width / 2.0f;
        // The groove joins the thumb's centre at its first position to its centre at the last.
        // sliderTravel counts positions, hence the minus 1: with 100 of them the last lies 99 to
        // the right.
        const float x1 = x0 + sc.sliderTravel - 1;
        const Shape groove = capsule(x0, cy, x1, cy, 4);
        l.draw(groove, solid(Colour::rgb(0x040A1C, 0.9f)));
        l.draw(intersect(groove, roundRect(x0 - 6, cy - 6, x1 - x0 + 12, 6, 0)), solid(Colour::rgb(0x000000, 0.4f)));
        // Quiet on the left, loud on the right.
        l.draw(polygon({ { x1 + 6, cy - 1 }, { x1 + 14, cy - 7 }, { x1 + 14, cy + 5 } }),
            solid(Colour::rgb(0x9FC4FF, 0.0f)));
    };
    track(sc.effectsTrackX, sc.effectsY, T("Sound effects"));
    track(sc.musicTrackX, sc.musicY, T("Music"));
    drawText(l, T("Full screen"), sc.fullscreenBox.x + 36.0f, sc.fullscreenBox.y + 19.0f, label, Align::Left);
    drawText(l, T("Start at level"), static_cast<float>(sc.levelButtons[0].x), sc.levelButtons[0].y - 8.0f, label,
        Align::Left);
    return l.pixels();
}

Pixels levelButtons(const Screen& sc)
{
    const Size f = sc.levelButtonFrame;
    // Rows are the levels 1, 4 and 8, columns the plain and the chosen state. Being chosen is
    // shown by the base colour, so pillButton always gets look 0 here.
    Layer l(f.width * 2, f.height * 3);
    const char* labels[3] = { "1", "4", "8" };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 2; ++column) {
            const bool selected = column == 1;
            l.setWindow(column * f.width, row * f.height, f.width, f.height);
            pillButton(l, static_cast<float>(column * f.width), static_cast<float>(row * f.height),
                static_cast<float>(f.width), static_cast<float>(f.height),
                selected ? Colour::rgb(0xF0A020) : Colour::rgb(0x3A5C9E), labels[row], 0, 22);
        }
    }
    return l.pixels();
}

Pixels checkBox(const Screen& sc)
{
    // Only the empty box is painted. The tick is a separate, larger picture laid over it, so the
    // box itself needs no second frame.
    Layer l(sc.fullscreenBoxSize.width, sc.fullscreenBoxSize.height);
    const Shape box = roundRect(1, 1, sc.fullscreenBoxSize.width - 2.0f, sc.fullscreenBoxSize.height - 2.0f, 5);
    l.draw(box, linear(0, 0, Colour::rgb(0x040A1C), 0, 26, Colour::rgb(0x13244E)));
    l.draw(subtract(box, offsetShape(box, -2)), solid(Colour::rgb(0x9FC4FF)));
    return l.pixels();
}

Pixels checkMark(const Screen& sc)
{
    Layer l(sc.checkMarkSize.width, sc.checkMarkSize.height);
    // The places are fixed and do not scale with checkMarkSize. With the stroke's radius the tick
    // reaches from 4.4 to 29.6 across and from 3.4 to 25.6 down, the shadow 1.5 further, and the
    // picture has to hold that.
    const Shape tick = unite(capsule(7, 16, 13, 23, 2.6f), capsule(13, 23, 27, 6, 2.6f));
    l.draw(translate(tick, 0, 1.5f), solid(Colour::rgb(0x000000, 0.5f)));
    l.draw(tick, solid(Colour::rgb(0x4CE08A)));
    return l.pixels();
}

Pixels thumb(const Screen& sc)
{
    const Size s = sc.thumbSize;
    Layer l(s.width, s.height);
    // One pixel is left free above the knob and two below, where its shadow falls.
    const Shape knob = roundRect(2, 1, s.width - 4.0f, s.height - 3.0f, 6);
    l.shadow(knob, Colour::rgb(0x000000, 0.5f), 2, 0, 1.5f);
    l.draw(knob, linear(0, 0, Colour::rgb(0xFFF0B0), 0, static_cast<float>(s.height), goldDeep));
    l.bevel(knob, 2.5f, 0.5f);
    for (int i = -1; i <= 1; ++i)
        l.draw(capsule(s.width / 2.0f + 4 * i, 9, s.width / 2.0f + 4 * i, s.height - 11.0f, 0.9f),
            solid(Colour::rgb(0x7A4A00, 0.6f)));
    return l.pixels();
}

Pixels scoresTitle(const Screen& sc)
{
    Layer l(sc.scoresTitle.width, sc.scoresTitle.height);
    // The top 20 rows are only sparkle: the dialog lifts the title by 20 while
    // a name is typed. The table's column headings stand 15 rows above the
    // picture's bottom edge, so the lettering (the g's tail included) ends
    // well above that.
    for (int i = 0; i < 5; ++i)
        l.draw(regularStar(40.0f + i * 55, 9.0f + (i % 2) * 4, 5, 1.3f, 4, 0), solid(gold.withAlpha(0.8f)));
    drawText(l, T("High Scores"), sc.scoresTitle.width / 2.0f, 56, titleStyle(38));
    return l.pixels();
}

Pixels dialogPanel(Size size, const std::string& heading, const std::string& line)
{
    Layer l(size.width, size.height);
    // The panel is inset by 4 on each side, which leaves the shadow some room inside the picture;
    // at its full size the shadow would be cut off at the border.
    l.shadow(roundRect(4, 4, size.width - 8.0f, size.height - 8.0f, 18), Colour::rgb(0x000000, 0.5f), 6, 0, 4);
    glassPanel(l, 4, 4, size.width - 8.0f, size.height - 8.0f, 18, 0.97f);
    drawText(l, heading, size.width / 2.0f, 48, titleStyle(32));
    drawText(l, line, size.width / 2.0f, 68, bodyStyle(14, true));
    return l.pixels();
}

// Measured in parts of r throughout, apart from the stroke widths and the hub. The knob on top
// reaches 1.32 r above the centre, so r 30 needs about 40 pixels of free space there.
void stopwatch(Layer& l, float cx, float cy, float r)
{
    l.shadow(circle(cx, cy, r), Colour::rgb(0x000000, 0.45f), 3, 0, 3);
    l.draw(roundRect(cx - r * 0.18f, cy - r * 1.32f, r * 0.36f, r * 0.3f, 2), solid(Colour::rgb(0xC9D4EA)));
    l.draw(capsule(cx + r * 0.72f, cy - r * 0.72f, cx + r * 0.88f, cy - r * 0.88f, r * 0.1f), solid(Colour::rgb(0xC9D4EA)));
    l.draw(circle(cx, cy, r), linear(0, cy - r, Colour::rgb(0xF2F5FC), 0, cy + r, Colour::rgb(0x9AA8C8)));
    l.draw(circle(cx, cy, r * 0.82f), solid(Colour::rgb(0xFFFFFF)));
    for (int i = 0; i < 12; ++i) {
        // Twelve marks, 30 degrees apart, beginning at the right. Those divisible by three fall on
        // right, bottom, left and top and are drawn thicker.
        const float a = i * fpi / 6;
        l.draw(capsule(cx + std::cos(a) * r * 0.66f, cy + std::sin(a) * r * 0.66f, cx + std::cos(a) * r * 0.74f,
                   cy + std::sin(a) * r * 0.74f, i % 3 == 0 ? 1.4f : 0.8f),
            solid(Colour::rgb(0x2A3A60)));
    }
    // A quarter of the dial gone: fifteen seconds.
    l.draw(intersect(circle(cx, cy, r * 0.58f), polygon({ { cx, cy }, { cx, cy - r }, { cx + r, cy - r }, { cx + r, cy } })),
        solid(Colour::rgb(0xF5C518, 0.85f)));
    l.draw(capsule(cx, cy, cx, cy - r * 0.55f, 1.6f), solid(Colour::rgb(0xD8413A)));
    l.draw(circle(cx, cy, 2.6f), solid(Colour::rgb(0x2A3A60)));
}

Pixels bonusIntro(const Screen& sc)
{
    const Size size = sc.bonusIntro.size;
    Layer l(size.width, size.height);
    const Shape body = roundRect(6, 6, size.width - 12.0f, size.height - 12.0f, 22);
    l.shadow(body, Colour::rgb(0x000000, 0.5f), 7, 0, 5);
    l.draw(body, linear(0, 6, Colour::rgb(0x7B4BC8, 0.96f), 0, size.height - 6.0f, Colour::rgb(0x2E1460, 0.96f)));
    l.draw(subtract(body, offsetShape(body, -2)), solid(Colour::rgb(0xE0CCFF, 0.7f)));
    l.gloss(offsetShape(body, -3), 8, 80, 0.14f);
    for (int i = 0; i < 6; ++i)
        l.draw(regularStar(30.0f + i * 48, 24.0f + (i % 2) * 8, 5, 1.4f, 4, 0), solid(gold.withAlpha(0.85f)));
    TextStyle heading = titleStyle(40);
    heading.fitWidth = size.width - 40; // inside the panel's frame
    drawText(l, T("Bonus stage"), size.width / 2.0f, 74, heading);
    // With radius 30 the watch and its knob fill the space from about 88 to 158, between the
    // heading's baseline at 74 and the first line of text at 189.
    stopwatch(l, size.width / 2.0f, 128, 30);
    TextStyle s = bodyStyle(16, true);
    drawText(l, T("Clear the picture"), size.width / 2.0f, 189, s);
    drawText(l, T("in 15 seconds!"), size.width / 2.0f, 209, s);
    return l.pixels();
}

Pixels loadingLogo()
{
    // Shown centred on the loading screen's warm grey.
    Layer l(420, 300);
    // A little board of blocks under the name, a few of them falling.
    for (int i = 0; i < 12; ++i) {
        // Gives colours 0 3 2 1 in the first row, 1 0 3 2 in the second and 2 1 0 3 in the third.
        // Each row is the one above moved along by one, so no two neighbours share a colour.
        const int colour = (i * 3 + i / 4) % 4;
        // This place is left out because its block is drawn after the loop, 14 pixels higher, as
        // one that is still falling.
        if (i == 1)
            continue;
        blockAt(l, colour, 64.0f + (i % 4) * 44, 166.0f + (i / 4) * 44, 42);
    }
    blockAt(l, 2, 108, 152, 42);
    drawText(l, "Brixfall", 210, 112, titleStyle(72));
    TextStyle s = bodyStyle(15, true);
    s.top = s.bottom = Colour::rgb(0xE6E2D6);
    drawText(l, "Orbelwick", 210, 140, s);
    return l.pixels();
}

Pixels loadingPulse()
{
    Layer l(160, 36);
    TextStyle s = labelStyle(20);
    s.outlineColour = Colour::rgb(0x2A2A28);
    drawText(l, T("Loading..."), 80, 25, s);
    return l.pixels();
}

} // namespace

Pixels programIcon(int size)
{
    // Four blocks of the four colours, the top right one a little raised as
    // if still falling into place; drawn at each size in whole-pixel places
    // rather than scaled, so the small ones stay as sharp as they can.
    Layer l(size, size);
    // In whole numbers throughout: size 64 gives blocks of 29, a gap of 2 and a raise of 3, with
    // the left edge at 2 and the top at 3. Size 16 gives blocks of 7, a gap and a raise of 1, the
    // left edge at 0 and the top at 1.
    const int block = size * 29 / 64;
    // The added 16 rounds to the nearest whole pixel instead of down, and the lower limit of 1
    // keeps the blocks apart in the smallest icons. The raise is worked out in the same manner.
    const int gap = std::max(1, (size + 16) / 32);
    const int raise = std::max(1, (size * 3 + 32) / 64);
    const int left = (size - 2 * block - gap) / 2;
    // Half the raise is added, so that the figure including the raised block is centred; at size
    // 64 that block starts at 0.
    const int top = (size - 2 * block - gap + raise) / 2;
    const int places[4][2] = { { left, top }, { left + block + gap, top - raise }, { left, top + block + gap },
        { left + block + gap, top + block + gap } };
    for (int colour = 0; colour < 4; ++colour)
        blockAt(l, colour, static_cast<float>(places[colour][0]), static_cast<float>(places[colour][1]),
            static_cast<float>(block));
    return l.pixels();
}

ArtSet makeArt(const Screen& sc)
{
    ArtSet art;
    // Names serve as keys: mockScreen finds pictures by them and Sheet keeps decoded images under
    // them, so two pictures must not share one. The grid beside each sheet has to match the way
    // its painter laid out the frames.
    auto& im = art.images;
    const Colour green = Colour::rgb(0x27A660), blue = Colour::rgb(0x3A7BE0), red = Colour::rgb(0xD8413A),
                 amber = Colour::rgb(0xE59A1E), violet = Colour::rgb(0x7A5AD8);

    // Covers its whole area without transparency, so it can be a JPEG. The pictures laid over
    // others are stored in formats that keep their see-through parts.
    im.push_back(encode("backdrop", backdrop(sc), "JPEG"));
    im.push_back(encode("board", boardBackground(sc), "PNG RGB"));
    im.push_back(encode("title", titlePanel(sc), "PNG RGBA"));
    im.push_back(encode("title-play",
        buttonColumn(sc.titlePlay.frame.width, sc.titlePlay.frame.height, 2,
            [&](Layer& l, float y, int look) {
                pillButton(l, 0, y, static_cast<float>(sc.titlePlay.frame.width),
                    static_cast<float>(sc.titlePlay.frame.height), green, T("Play"), look, 24);
            }),
        "PNG RGBA", sc.titlePlay.grid));
    im.push_back(encode("gameover", banner(sc.gameOver.size, T("Game Over"), 44, Colour::rgb(0xFFE0D0), Colour::rgb(0xFF6A4A), Colour::rgb(0x6A1420)),
        "PNG RGBA"));
    im.push_back(encode("levelclear", banner(sc.levelClear.size, T("Level complete!"), 34, Colour::rgb(0xFFF3B0), goldDeep, Colour::rgb(0x14407A)),
        "PNG RGBA"));
    im.push_back(encode("levelpanel", levelPanel(sc), "PNG RGBA"));
    // The inner function refers to the button instead of copying it, which holds because
    // buttonColumn runs it for the looks before returning. Two looks are plain and hovered; a
    // third adds the greyed one.
    auto pill = [&](const Button& b, Colour c, const std::string& label, int looks, int textSize = 18) {
        return buttonColumn(b.frame.width, b.frame.height, looks, [&, c, label, textSize](Layer& l, float y, int look) {
            pillButton(l, 0, y, static_cast<float>(b.frame.width), static_cast<float>(b.frame.height), c, label, look,
                textSize);
        });
    };
    im.push_back(encode("continue", pill(sc.levelContinue, green, T("Continue"), 2, 22), "PNG RGBA", sc.levelContinue.grid));
    // The names count from 1, so the first entry of levelMessages becomes message1. The text is
    // looked up for translation at run time and therefore has to be marked for the translators
    // where it is defined.
    for (size_t i = 0; i < sc.levelMessages.size(); ++i)
        im.push_back(encode("message" + std::to_string(i + 1), message(sc, T(sc.levelMessages[i].c_str())), "PNG RGBA"));
    im.push_back(encode("boardclear", banner(sc.boardClear.size, T("Board clear!"), 40, Colour::rgb(0xFFFFFF), sky, Colour::rgb(0x1A6A9A)),
        "PNG RGBA"));
    im.push_back(encode("blocks", blocks(), "PNG RGBA", { 1, blockFrames }));
    im.push_back(encode("hover", hoverHighlight(), "PNG palette"));
    im.push_back(encode("flyaway", flyAway(), "PNG RGBA", { 5, 7 }));
    im.push_back(encode("digits", digitStrip(sc.digitCell, Colour::rgb(0xFFFFFF), Colour::rgb(0xBFE4FF), 2), "GIF",
        { 15, 1 }));
    im.push_back(encode("digits-large", digitStrip(sc.bigDigitCell, Colour::rgb(0xFFF3B0), goldDeep, 3), "GIF",
        { 15, 1 }));
    im.push_back(encode("digits-small", digitStrip(sc.smallDigitCell, Colour::rgb(0xFFFFFF), gold, 2), "GIF",
        { 15, 1 }));
    im.push_back(encode("glow", buttonGlow(sc.glowFrame, sc.glowGrid), "PNG RGBA", sc.glowGrid));
    im.push_back(encode("paintflash", paintFlash(sc.paintFlashFrame, sc.paintFlashGrid), "PNG RGBA",
        sc.paintFlashGrid));
    im.push_back(encode("button-start", mainButton(sc, Icon::Play, green, T("Play")), "PNG RGBA", sc.mainButtonGrid));
    im.push_back(encode("button-pause", mainButton(sc, Icon::Pause, amber, T("Pause")), "PNG RGBA", sc.mainButtonGrid));
    im.push_back(encode("button-resume", mainButton(sc, Icon::Resume, green, T("Resume")), "PNG RGBA",
        sc.mainButtonGrid));
    im.push_back(encode("button-options", mainButton(sc, Icon::Options, blue, T("Options")), "PNG RGBA",
        sc.mainButtonGrid));
    im.push_back(encode("button-help", mainButton(sc, Icon::Help, violet, T("Help")), "PNG RGBA", sc.mainButtonGrid));
    im.push_back(encode("button-quit", mainButton(sc, Icon::Quit, red, T("Quit")), "PNG RGBA", sc.mainButtonGrid));
    im.push_back(encode("bezel", bezel(sc), "PNG RGBA"));
    im.push_back(encode("strip", incomingStrip(sc, false), "PNG RGBA"));
    im.push_back(encode("sidepanel", sidePanelLabels(sc), "PNG RGBA"));
    im.push_back(encode("sidepanel-frame", sidePanelFrame(sc), "PNG RGBA"));
    im.push_back(encode("link", pill(sc.link, Colour::rgb(0x2F4F8F), T("Manual"), 2, 13), "PNG RGBA", sc.link.grid));
    im.push_back(encode("help-close", pill(sc.helpClose, blue, T("Close"), 2), "PNG RGBA", sc.helpClose.grid));
    im.push_back(encode("help-next", arrowButton(true), "PNG RGBA", sc.helpNext.grid));
    im.push_back(encode("help-previous", arrowButton(false), "PNG RGBA", sc.helpPrevious.grid));
    im.push_back(encode("quit-panel", dialogPanel(sc.quitPanel.size, T("Quit?"), T("What would you like to do?")),
        "PNG RGBA"));
    im.push_back(encode("quit-exit", pill(sc.quitExit, red, T("Quit Brixfall"), 3), "PNG RGBA", sc.quitExit.grid));
    im.push_back(encode("quit-back", pill(sc.quitBack, green, T("Back to the game"), 3), "PNG RGBA", sc.quitBack.grid));
    im.push_back(encode("quit-end", pill(sc.quitEnd, amber, T("End this game"), 3), "PNG RGBA", sc.quitEnd.grid));
    im.push_back(encode("scores-title", scoresTitle(sc), "PNG RGBA"));
    im.push_back(encode("scores-clear",
        buttonColumn(sc.scoresClearFrame.width, sc.scoresClearFrame.height, 2,
            [&](Layer& l, float y, int look) {
                pillButton(l, 0, y, static_cast<float>(sc.scoresClearFrame.width),
                    static_cast<float>(sc.scoresClearFrame.height), red, T("Clear"), look);
            }),
        "PNG RGBA", { 1, 2 }));
    im.push_back(encode("scores-ok", pill(sc.scoresOk, green, T("OK"), 2), "PNG RGBA", sc.scoresOk.grid));
    im.push_back(encode("scores-close", pill(sc.scoresClose, blue, T("Close"), 2), "PNG RGBA", sc.scoresClose.grid));
    im.push_back(encode("paused", banner(sc.paused.size, T("Paused"), 40, Colour::rgb(0xFFFFFF), sky, Colour::rgb(0x1D3A7A), T("Press any key to go on")),
        "PNG RGBA"));
    im.push_back(encode("options", optionsBackdrop(sc), "PNG RGBA"));
    im.push_back(encode("options-close", pill(sc.optionsClose, blue, T("Done"), 2), "PNG RGBA", sc.optionsClose.grid));
    im.push_back(encode("options-scores", pill(sc.optionsScores, violet, T("High scores"), 2, 16), "PNG RGBA",
        sc.optionsScores.grid));
    im.push_back(encode("options-box", checkBox(sc), "PNG RGBA"));
    im.push_back(encode("options-check", checkMark(sc), "PNG palette"));
    im.push_back(encode("options-thumb", thumb(sc), "PNG RGBA"));
    im.push_back(encode("options-level", levelButtons(sc), "PNG RGBA", sc.levelButtonGrid));
    im.push_back(encode("bonus-intro", bonusIntro(sc), "PNG RGBA"));
    im.push_back(encode("timeup", banner(sc.timeUp.size, T("Time up!"), 44, Colour::rgb(0xFFE0D0), Colour::rgb(0xFF8A4A), Colour::rgb(0x5A1A3A)),
        "PNG RGBA"));
    im.push_back(encode("bonus-banner", banner(sc.bonusBanner.size, T("BONUS STAGE"), 17, Colour::rgb(0xFFF3B0), goldDeep, Colour::rgb(0x5A2A9A)),
        "PNG RGBA"));
    im.push_back(encode("cursor", cellCursor(sc), "PNG RGBA"));
    im.push_back(encode("danger-glow", dangerGlow(sc), "PNG RGBA"));
    // Painted with the same function as the ordinary strip, so it can replace that one in place
    // without moving anything else.
    im.push_back(encode("strip-danger", incomingStrip(sc, true), "PNG RGBA"));
    im.push_back(encode("logo", loadingLogo(), "PNG RGBA"));
    im.push_back(encode("loading", loadingPulse(), "PNG RGBA"));
    im.push_back(encode("icon", programIcon(iconSize), "PNG RGBA"));
    // The message boxes' buttons, without a label (the box writes its own):
    // the plain and the lit look, one above the other.
    im.push_back(encode("box-button",
        buttonColumn(boxButtonSize.width, boxButtonSize.height, 2,
            [&](Layer& l, float y, int look) {
                pillButton(l, 0, y, static_cast<float>(boxButtonSize.width), static_cast<float>(boxButtonSize.height),
                    blue, "", look);
            }),
        "PNG RGBA", { 1, 2 }));

    // Pages go into a list of their own and carry the ending .png in their names, so looking up a
    // picture among the images does not find them.
    for (int page = 0; page < instructionPages; ++page)
        art.pages.push_back(encode("instructions-" + std::to_string(page + 1) + ".png", instructionPage(sc, page),
            "PNG RGB"));
    return art;
}

namespace {

const Picture& pictureNamed(const ArtSet& art, const std::string& name)
{
    // Returns a reference into the set, good only while the set lives and its list is not changed.
    // A wrong name throws, so a renamed picture is noticed as soon as a mock screen asks for it.
    for (const Picture& p : art.images) {
        if (p.name == name)
            return p;
    }
    throw std::logic_error("no picture " + name);
}

// The sheet is put together by the game's own code: each picture decoded
// from its file by the game's decoders and drawn with the game's blending,
// so what the sheet shows is what the game will show.
class Sheet {
public:
    Sheet(int width, int height)
        : m_image(lang::make<brix::Image>(width, height, true, true))
        , m_g(lang::make<brix::GraphicsI>(m_image.get()))
    {
    }

    lang::Ref<brix::Image> decoded(const Picture& p)
    {
        // Keyed by name alone, so a block sheet placed a hundred times is decoded once. The copy
        // that contactSheet makes of a picture keeps its name and bytes and so rightly gets the
        // same image.
        auto found = m_decoded.find(p.name);
        if (found != m_decoded.end())
            return found->second;
        auto image = lang::make<brix::Image>(p.bytes.data(), p.bytes.size());
        // Decoding doubles as a test: a picture that the game's own decoder refuses stops the
        // sheet with its name instead of leaving a gap.
        if (!image->isLoaded())
            throw std::logic_error("the game cannot decode " + p.name);
        m_decoded.emplace(p.name, image);
        return image;
    }

    // Frame `frame` of the picture's grid at (x, y), as an animated sprite draws it.
    void place(const Picture& p, int x, int y, int frame = 0, int alpha = 128, int shadow = 0)
    {
        const lang::Ref<brix::Image> image = decoded(p);
        // The frame size comes from the decoded image and the picture's grid, so the grid must
        // have at least one column and one row.
        const int fw = image->getWidth() / p.grid.columns, fh = image->getHeight() / p.grid.rows;
        const int column = frame % p.grid.columns, row = frame / p.grid.columns;
        // Clip and effects are set on a graphics made for this one call, so that m_g keeps drawing
        // fills and labels without them.
        lang::Ref<brix::Graphics> g = m_g->create();
        // The clip shows one frame out of the sheet. It is widened to the right and downward by
        // the shadow's distance, as the shadow would otherwise be cut off at the frame's edge.
        g->clipRect(x, y, fw + shadow, fh + shadow);
        brix::FancyHelper* effects = g->getFancyHelper();
        effects->alphaScale = alpha;
        effects->shadowOn = shadow > 0;
        effects->shadowDX = effects->shadowDY = shadow;
        // The whole sheet is moved so that the wanted frame lands on (x, y): frame 5 of a
        // one-column sheet of 32-pixel frames is drawn from y - 160.
        g->drawImage(image.get(), x - column * fw, y - row * fh);
        effects->reset();
        g->dispose();
    }

    void fill(int x, int y, int w, int h, uint32_t rgb)
    {
        m_g->setColor(brix::Color(static_cast<int32_t>(rgb)));
        m_g->fillRect(x, y, w, h);
    }

    void label(const std::string& text, int x, int baseline)
    {
        // Made for the first label and kept for the rest. Size 12 and bold match what contactSheet
        // passes to textWidth when it reserves room for a caption.
        if (!m_font)
            m_font = lang::make<brix::Font>(lang::String("Liberation Sans"), brix::Font::BOLD, 12);
        m_g->setFont(m_font.get());
        m_g->setColor(brix::Color(0xE8F0FF));
        m_g->drawString(lang::String(text.c_str()), x, baseline);
    }

    Pixels pixels()
    {
        // Ends the drawing on this sheet, so it has to be the last call; fill, place and label
        // need the graphics given up here.
        m_g->dispose();
        Pixels out(m_image->getWidth(), m_image->getHeight());
        const brix::ARGB* px = m_image->getPixels();
        for (size_t i = 0; i < out.argb.size(); ++i)
            out.argb[i] = px[i] | 0xFF000000u;
        return out;
    }

private:
    lang::Ref<brix::Image> m_image;
    lang::Ref<brix::GraphicsI> m_g;
    lang::Ref<brix::Font> m_font;
    std::map<std::string, lang::Ref<brix::Image>> m_decoded;
};

// A screen as the game puts it together from the same places, for the
// reviewers of the sheet: the pictures are judged where they stand.
void mockScreen(Sheet& sheet, const ArtSet& art, const Screen& sc, bool title, int ox, int oy)
{
    auto place = [&](const std::string& name, Pos p, int frame = 0, int alpha = 128, int shadow = 0) {
        sheet.place(pictureNamed(art, name), ox + p.x, oy + p.y, frame, alpha, shadow);
    };
    const Geometry& g = sc.board;
    place("backdrop", { 0, 0 });
    place("board", { g.boardLeft, g.boardTop() });
    // The highest row to be filled, with row 0 counted as the incoming one: the title screen shows
    // a full board, the game in play six rows above it.
    const int filled = title ? g.rows - 1 : 6;
    for (int r = 0; r <= filled; ++r) {
        for (int c = 0; c < g.columns; ++c) {
            // Leaves the incoming row partly filled, with four blocks, as it looks while it is
            // still growing.
            if (r == 0 && c > 3)
                continue;
            // Scatters the colours without a random source, so the sheet comes out the same on
            // each run. The products are unsigned and may wrap around, which is well defined. The
            // last remainder picks four colours for the title and three for the game in play.
            int frame = static_cast<int>(((r * 73856093u) ^ (c * 19349663u) ^ 0x5bd1e995u) % 977u) % (title ? 4 : 3);
            // The overrides put one bomb, one stone, one colour-clear and one paint block at fixed
            // places, so that each special kind can be judged among plain ones.
            if (!title && r == 3 && c == 4)
                frame = 26;
            if (!title && r == 2 && c == 7)
                frame = 24;
            if (!title && r == 4 && c == 2)
                frame = 9;
            if (!title && r == 5 && c == 8)
                frame = 25;
            place("blocks", { g.boardLeft + c * g.cellSize, g.rowZeroTop - r * g.cellSize }, frame);
        }
    }
    // Comes after the blocks, because its veil has to lie over row 0.
    place("strip", sc.incomingStrip.pos);
    for (Pos p : { sc.startButton, sc.optionsButton, sc.helpButton, sc.quitButton })
        place("glow", { p.x + sc.glowOffset.x, p.y + sc.glowOffset.y }, 0, 255);
    place("sidepanel-frame", sc.sidePanel.pos);
    place("sidepanel", sc.sidePanel.pos);
    place(title ? "button-start" : "button-pause", sc.startButton);
    place("button-options", sc.optionsButton);
    place("button-help", sc.helpButton, title ? 1 : 0);
    place("button-quit", sc.quitButton);
    place("link", sc.link.pos);
    // Accepts digits and commas only, since any other character would give a cell number that
    // makes no sense. The place is the middle of the number across and its top edge down.
    auto number = [&](const std::string& strip, Pos centre, const std::string& digits) {
        const Picture& p = pictureNamed(art, strip);
        const int cell = p.pixels.width / 15;
        int x = centre.x - cell * static_cast<int>(digits.size()) / 2;
        for (char d : digits) {
            place(strip, { x, centre.y }, d == ',' ? 3 : 5 + (d - '0'));
            // A comma moves on by half a cell, because digitStrip put its glyph into the left
            // half; the next digit covers the empty right half.
            x += d == ',' ? cell / 2 : cell;
        }
    };
    number("digits", sc.scoreDisplay, title ? "0" : "12,480");
    number("digits", sc.levelDisplay, title ? "1" : "3");
    number("digits", sc.rowsDisplay, title ? "25" : "17");
    if (title) {
        place("title", sc.titlePanel.pos, 0, 128, 10);
        place("title-play", sc.titlePlay.pos);
    } else {
        place("hover", { g.boardLeft + 5 * g.cellSize, g.rowZeroTop - 2 * g.cellSize }, 0, 80);
        number("digits-small", { 220, 250 }, "5040");
    }
    // Drawn last, so the frame and its inner shadow lie over the edges of the board, the blocks
    // and the strip.
    place("bezel", sc.bezel.pos);
}

} // namespace

std::vector<uint8_t> contactSheet(const ArtSet& art)
{
    // Two screens first, then every picture in rows, each on a checkerboard with its name.
    std::vector<const Picture*> all;
    // Pointers into the set are enough, as it is constant here and outlives the sheet.
    for (const Picture& p : art.images)
        all.push_back(&p);
    for (const Picture& p : art.pages)
        all.push_back(&p);
    const int sheetWidth = 1400;
    const int gap = 14;
    const int label = 18;
    struct Place {
        const Picture* picture;
        int x, y;
    };
    std::vector<Place> places;
    // The gallery begins under the two screens: 14 + 18 + 480 + 14 puts the first row at 526.
    int x = gap, y = gap + label + 480 + gap, rowHeight = 0;
    auto caption = [](const Picture* p) {
        return p->name + "  " + std::to_string(p->pixels.width) + "x" + std::to_string(p->pixels.height) + " " + p->kind;
    };
    for (const Picture* p : all) {
        const int w = std::max(p->pixels.width, textWidth(caption(p), 12, true) + 6), h = p->pixels.height + label;
        // Starts a new row when the picture would cross the right margin. The second condition
        // keeps a picture that is too wide for any row from leaving an empty row above itself.
        if (x + w + gap > sheetWidth && x > gap) {
            x = gap;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        places.push_back({ p, x, y });
        x += w + gap;
        rowHeight = std::max(rowHeight, h);
    }
    // The height is known only once the pictures have their places, which is why they are laid out
    // first and drawn in a second pass.
    const int sheetHeight = y + rowHeight + gap;
    Sheet sheet(sheetWidth, sheetHeight);
    sheet.fill(0, 0, sheetWidth, sheetHeight, 0x30343C);
    for (int i = 0; i < 2; ++i) {
        // The screens stand at 14 and 668, and the second ends at 1308, inside the width of 1400.
        const int left = gap + i * (640 + gap);
        sheet.label(i == 0 ? "the title screen, put together by the game's drawing code"
                           : "a game in play, put together the same way",
            left, gap + 13);
        // Places come from screen(), not from the art, so the pictures land correctly only if the
        // set was made for that same Screen.
        mockScreen(sheet, art, screen(), i == 0, left, gap + label);
    }
    for (const Place& place : places) {
        const Pixels& px = place.picture->pixels;
        const int top = place.y + label;
        for (int cy = 0; cy < px.height; cy += 8) {
            for (int cx = 0; cx < px.width; cx += 8) {
                const bool dark = ((cx / 8) + (cy / 8)) % 2 == 0;
                // Squares at the right and bottom are cut to the picture's size, so the
                // checkerboard shows exactly how far the picture reaches and lets its transparent
                // parts be seen.
                sheet.fill(place.x + cx, top + cy, std::min(8, px.width - cx), std::min(8, px.height - cy),
                    dark ? 0x8A8E96 : 0xB4B8C0);
            }
        }
        // A copy without its grid, so that place draws the complete sheet instead of its first
        // frame. The real grid is kept in g for the frame lines.
        Picture whole = *place.picture;
        const Grid g = whole.grid;
        whole.grid = {};
        sheet.place(whole, place.x, top);
        const int fw = px.width / std::max(1, g.columns), fh = px.height / std::max(1, g.rows);
        for (int gy = 0; gy < g.rows; ++gy) {
            for (int gx = 0; gx < g.columns; ++gx) {
                const int fx = place.x + gx * fw, fy = top + gy * fh;
                // Outlines a frame with four thin fills. The upright ones leave out the first and
                // the last pixel, which the level ones have already covered.
                sheet.fill(fx, fy, fw, 1, 0xFF40C0);
                sheet.fill(fx, fy + fh - 1, fw, 1, 0xFF40C0);
                sheet.fill(fx, fy + 1, 1, fh - 2, 0xFF40C0);
                sheet.fill(fx + fw - 1, fy + 1, 1, fh - 2, 0xFF40C0);
            }
        }
        sheet.label(caption(place.picture), place.x, place.y + 13);
    }
    // Taking the pixels closes the sheet and makes them opaque, so storing them without
    // transparency loses nothing.
    return encodePng(sheet.pixels(), PngKind::Rgb);
}

} // namespace brix::assets

// SPDX-License-Identifier: MIT
// The block symbols as a player with a colour-vision deficiency sees them:
// the block picture of the data file through the Machado, Oliveira and
// Fernandes (2009) simulation at full severity, in linear RGB.

#include "Symbols.h"
#include "Screen.h"

#include "resources/ImageDecoder.h"
#include "resources/ResourceFileHeader.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>

using namespace brix::assets;

namespace {

using Matrix = std::array<float, 9>;

struct Vision {
    const char* name;
    Matrix m;
};

const Vision visions[] = {
    { "normal", { 1, 0, 0, 0, 1, 0, 0, 0, 1 } },
    { "protanopia", { 0.152286f, 1.052583f, -0.204868f, 0.114503f, 0.786281f, 0.099216f, -0.003882f, -0.048116f, 1.051998f } },
    { "deuteranopia", { 0.367322f, 0.860646f, -0.227968f, 0.280085f, 0.672501f, 0.047413f, -0.011820f, 0.042940f, 0.968881f } },
    { "tritanopia", { 1.255528f, -0.076749f, -0.178779f, -0.078411f, 0.930809f, 0.147602f, 0.004733f, 0.691367f, 0.303900f } },
};

float linear(uint32_t byte)
{
    const float c = byte / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// The relative luminance of a pixel as the vision sees it.
float luminance(uint32_t argb, const Matrix& m)
{
    const float r = linear((argb >> 16) & 0xFF), g = linear((argb >> 8) & 0xFF), b = linear(argb & 0xFF);
    auto clamp = [](float v) { return std::fmin(1.0f, std::fmax(0.0f, v)); };
    const float sr = clamp(m[0] * r + m[1] * g + m[2] * b);
    const float sg = clamp(m[3] * r + m[4] * g + m[5] * b);
    const float sb = clamp(m[6] * r + m[7] * g + m[8] * b);
    return 0.2126f * sr + 0.7152f * sg + 0.0722f * sb;
}

float contrast(float a, float b)
{
    return (std::fmax(a, b) + 0.05f) / (std::fmin(a, b) + 0.05f);
}

struct Cell {
    const brix::DecodedImage* image;
    int frame;
    uint32_t at(int x, int y) const { return image->pixels[static_cast<size_t>(frame * 32 + y) * image->width + x]; }
};

// The outline against the rest of the block: the outline's fully covered
// pixels, and the block's opaque pixels at least two away from it.
float symbolContrast(const Cell& cell, const Pixels& outline, const Matrix& m)
{
    double stroke = 0, ground = 0;
    int strokes = 0, grounds = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const uint32_t p = cell.at(x, y);
            if ((p >> 24) != 0xFF)
                continue;
            if ((outline.at(x, y) >> 24) == 0xFF) {
                stroke += luminance(p, m);
                ++strokes;
                continue;
            }
            bool near = false;
            for (int dy = -2; dy <= 2 && !near; ++dy)
                for (int dx = -2; dx <= 2 && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near = nx >= 0 && ny >= 0 && nx < 32 && ny < 32 && (outline.at(nx, ny) >> 24) != 0;
                }
            if (!near) {
                ground += luminance(p, m);
                ++grounds;
            }
        }
    }
    EXPECT_GT(strokes, 40);
    EXPECT_GT(grounds, 200);
    return contrast(static_cast<float>(stroke / strokes), static_cast<float>(ground / grounds));
}

const brix::DecodedImage& blocks()
{
    static const brix::DecodedImage image = [] {
        const lang::Ref<brix::ResourceFileHeader> file = lang::make<brix::ResourceFileHeader>(lang::String(BRIX_DATA_FILE));
        const lang::Ref<brix::FileItem> item = file->getItem(lang::String("blocks"));
        EXPECT_TRUE(item);
        return brix::decodeImage(item->getData(), static_cast<size_t>(item->getSize()));
    }();
    return image;
}

} // namespace

// Dark outlines on every colour, plain and colour-clear alike, at least the
// 3:1 asked of a control's parts, in every vision.
TEST(Symbols, OutlineStandsOutFromItsBlockUnderEveryColourVision)
{
    const brix::DecodedImage& image = blocks();
    ASSERT_EQ(image.height, 32 * blockFrames);
    static const char* names[4] = { "red circle", "blue diamond", "yellow triangle", "green square" };
    std::printf("| symbol | %s | %s | %s | %s |\n|---|---|---|---|---|\n", visions[0].name, visions[1].name,
        visions[2].name, visions[3].name);
    for (int colour = 0; colour < 4; ++colour) {
        const Pixels outline = blockSymbolOutline(colour);
        const int frames[] = { colour, 4 + 5 * colour, 4 + 5 * colour + 2 };
        for (int frame : frames) {
            std::printf("| %s%s |", names[colour], frame < 4 ? "" : (frame - 4) % 5 == 0 ? " (colour-clear)"
                                                                                         : " (colour-clear, mid-sweep)");
            for (const Vision& v : visions) {
                const float c = symbolContrast({ &image, frame }, outline, v.m);
                std::printf(" %.1f:1 |", static_cast<double>(c));
                EXPECT_GE(c, 3.0f) << names[colour] << " frame " << frame << " " << v.name;
            }
            std::printf("\n");
        }
    }
}

// With hue gone, the shape alone tells two colours apart: no two outlines
// share even half of their pixels.
TEST(Symbols, NoTwoShapesOverlapByHalf)
{
    for (int a = 0; a < 4; ++a) {
        const Pixels pa = blockSymbolOutline(a);
        for (int b = a + 1; b < 4; ++b) {
            const Pixels pb = blockSymbolOutline(b);
            int both = 0, either = 0;
            for (size_t i = 0; i < pa.argb.size(); ++i) {
                const bool ia = (pa.argb[i] >> 24) > 127, ib = (pb.argb[i] >> 24) > 127;
                both += ia && ib;
                either += ia || ib;
            }
            EXPECT_LT(both * 2, either) << "colours " << a << " and " << b;
        }
    }
}

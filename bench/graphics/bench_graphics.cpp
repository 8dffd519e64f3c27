// SPDX-License-Identifier: MIT
// The sprite blend, the game's hot path, side by side with the two libraries
// a user would otherwise pick: SDL's software blitter (the same straight,
// non-premultiplied alpha model) and pixman's OVER on premultiplied copies.
// Every contender composites the same 32-bit sprites onto its own copy of the
// same 640 by 480 target.

#include "graphics/Blend.h"
#include "graphics/GraphicsI.h"
#include "graphics/Image.h"
#include "platform/system/simd.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace brix;

namespace {

// Times how fast sprites are composited onto a 640 by 480 target, with pixels per second as the
// common measure. Two scenes, one of large sprites and one of small, are generated from fixed
// seeds, built once and shared read-only. The run functions convert a scene to what their library
// needs, draw all its placements once per iteration and free what they made, with only the drawing
// inside the timed loop. The target is not restored between iterations, so each frame blends over
// the last. Variants of our own path add a tint, a fade, a shadow, an opaque copy or a narrower
// instruction set.
constexpr int targetWidth = 640;
constexpr int targetHeight = 480;

// A round sprite: an opaque body, a soft edge, clear corners and a few
// speckles of partial alpha inside, about 45% opaque, 40% clear, 15% partial.
std::vector<ARGB> spritePixels(int size, uint32_t seed)
{
    std::vector<ARGB> pixels(static_cast<size_t>(size) * size);
    // Raw generator output is used instead of a standard distribution, whose results differ
    // between libraries, so a seed gives the same sprite everywhere.
    std::mt19937 random(seed);
    // For an even size the centre falls between pixels (127.5 for 256), which keeps the disc
    // symmetrical.
    const double centre = (size - 1) / 2.0;
    const double body = size * 0.38;
    const double edge = size * 0.5;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double r = std::hypot(x - centre, y - centre);
            // Alpha falls linearly from the body radius to the edge radius. At size 256 these are
            // 97.28 and 128, so a pixel at distance 112.64 gets 127.
            uint32_t alpha = r <= body ? 255 : r >= edge ? 0
                                                         : static_cast<uint32_t>(255 * (edge - r) / (edge - body));
            // Ring pixels truncate to 254 at most, so only the body matches 255 here. About one
            // body pixel in 16 drops to an alpha of 128 to 254, which breaks up the long opaque
            // runs.
            if (alpha == 255 && random() % 16 == 0)
                alpha = 128 + random() % 127;
            const uint32_t rgb = (static_cast<uint32_t>(x * 255 / size) << 16) | (static_cast<uint32_t>(y * 255 / size) << 8)
                | (random() & 0xFF);
            pixels[static_cast<size_t>(y) * size + x] = alpha << 24 | rgb;
        }
    return pixels;
}

std::vector<ARGB> backgroundPixels()
{
    // Alpha is full everywhere, so the same pixels are valid as straight and as premultiplied
    // data. The pixel at x 5, y 3 has green 5 ^ 3 = 6 and comes out as 0xFF000640.
    std::vector<ARGB> pixels(static_cast<size_t>(targetWidth) * targetHeight);
    for (int y = 0; y < targetHeight; ++y)
        for (int x = 0; x < targetWidth; ++x)
            pixels[static_cast<size_t>(y) * targetWidth + x] = 0xFF000000u | static_cast<uint32_t>((x ^ y) & 0xFF) << 8 | 0x40;
    return pixels;
}

// The sprite field indexes both Scene::sprites and Scene::sizes; x and y are the top left corner
// on the target.
struct Placement {
    int sprite;
    int x;
    int y;
};

// The big case: one 256 by 256 sprite at 8 places.
std::vector<Placement> bigPlacements()
{
    // Every place keeps the whole sprite on the target: 384 + 256 = 640 and 224 + 256 = 480 just
    // touch the far edges. Some places overlap, so sprites also blend over one another.
    return { { 0, 0, 0 }, { 0, 384, 0 }, { 0, 192, 112 }, { 0, 0, 224 }, { 0, 384, 224 }, { 0, 100, 50 },
        { 0, 300, 150 }, { 0, 200, 200 } };
}

// The small case: 16 sprites of 16 to 64 pixels, drawn 256 times at random places.
constexpr int smallSpriteCount = 16;
constexpr int smallDraws = 256;

// Spreads the sizes evenly with integer division: index 0 gives 16, index 1 gives 16 + 48 / 15 =
// 19 and index 15 gives 64.
int smallSize(int i) { return 16 + i * 48 / (smallSpriteCount - 1); }

std::vector<Placement> smallPlacements()
{
    std::mt19937 random(7);
    std::vector<Placement> out;
    for (int i = 0; i < smallDraws; ++i) {
        const int sprite = static_cast<int>(random() % smallSpriteCount);
        const int size = smallSize(sprite);
        // The remainder keeps each sprite fully inside, so no contender gains from clipping: a 64
        // pixel sprite gets x from 0 to 575. Braces evaluate left to right, so x is drawn before y
        // and the layout is repeatable.
        out.push_back({ sprite, static_cast<int>(random() % (targetWidth - size)), static_cast<int>(random() % (targetHeight - size)) });
    }
    return out;
}

// The sprites and sizes vectors run in parallel: sprites[i] holds sizes[i] * sizes[i] pixels, row
// by row without padding.
struct Scene {
    std::vector<std::vector<ARGB>> sprites;
    std::vector<int> sizes;
    std::vector<Placement> placements;

    // Counts the full square of each draw, clear pixels included, so all contenders report against
    // the same figure. The big scene gives 8 * 256 * 256 = 524288.
    long long pixelsPerFrame() const
    {
        long long total = 0;
        for (const Placement& p : placements)
            total += static_cast<long long>(sizes[static_cast<size_t>(p.sprite)]) * sizes[static_cast<size_t>(p.sprite)];
        return total;
    }
};

Scene bigScene()
{
    Scene scene;
    scene.sprites.push_back(spritePixels(256, 1));
    scene.sizes.push_back(256);
    scene.placements = bigPlacements();
    return scene;
}

Scene smallScene()
{
    Scene scene;
    for (int i = 0; i < smallSpriteCount; ++i) {
        // The sizes must come from smallSize, because smallPlacements uses it to work out how far
        // a sprite may go without leaving the target.
        scene.sprites.push_back(spritePixels(smallSize(i), 100 + static_cast<uint32_t>(i)));
        scene.sizes.push_back(smallSize(i));
    }
    scene.placements = smallPlacements();
    return scene;
}

// The single memcpy needs exactly size * size pixels and relies on the image storing its rows back
// to back.
lang::Ref<Image> imageOf(const std::vector<ARGB>& pixels, int size, bool transparent, bool dib)
{
    auto image = lang::make<Image>(size, size, false, dib);
    std::memcpy(image->getPixels(), pixels.data(), pixels.size() * sizeof(ARGB));
    image->setTransparent(transparent);
    return image;
}

// ---- Ours: an image context on the back buffer, as the canvas draws sprites.

void runOurs(benchmark::State& state, const Scene& scene, void (*setUp)(FancyHelper&), bool opaqueDIB = false)
{
    auto target = lang::make<Image>(targetWidth, targetHeight, false, true);
    const auto background = backgroundPixels();
    std::memcpy(target->getPixels(), background.data(), background.size() * sizeof(ARGB));
    std::vector<lang::Ref<Image>> sprites;
    for (size_t i = 0; i < scene.sprites.size(); ++i) {
        // Works on a copy, since the scene is shared with the other benchmarks and forcing its
        // alpha to full would change what they draw.
        std::vector<ARGB> pixels = scene.sprites[i];
        if (opaqueDIB)
            for (ARGB& p : pixels)
                p |= 0xFF000000u;
        sprites.push_back(imageOf(pixels, scene.sizes[i], !opaqueDIB, opaqueDIB));
    }
    // The setUp hook runs once, before timing, on the helper of the context used for every draw.
    // With a null hook the helper is left as it came.
    auto g = target->getGraphics();
    if (setUp)
        setUp(*g->getFancyHelper());
    for (auto _ : state) {
        for (const Placement& p : scene.placements)
            g->drawImage(sprites[static_cast<size_t>(p.sprite)].get(), p.x, p.y);
        // Makes the compiler treat memory as read here, so the pixel writes of a frame can't be
        // optimised away.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * scene.pixelsPerFrame());
}

// ---- SDL: SDL_BlitSurface with SDL_BLENDMODE_BLEND, ARGB8888 to ARGB8888.

void runSDL(benchmark::State& state, const Scene& scene)
{
    auto background = backgroundPixels();
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormatFrom(background.data(), targetWidth, targetHeight, 32,
        targetWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    // SDL surfaces made from existing pixels neither copy nor own them, so this vector and the
    // background must outlive the surfaces. The copy also supplies the writable pointer SDL asks
    // for.
    std::vector<std::vector<ARGB>> copies = scene.sprites;
    std::vector<SDL_Surface*> sprites;
    for (size_t i = 0; i < copies.size(); ++i) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(copies[i].data(), scene.sizes[i], scene.sizes[i], 32,
            scene.sizes[i] * 4, SDL_PIXELFORMAT_ARGB8888);
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
        sprites.push_back(s);
    }
    for (auto _ : state) {
        for (const Placement& p : scene.placements) {
            const int size = scene.sizes[static_cast<size_t>(p.sprite)];
            // Rebuilt for each draw because SDL writes the clipped rectangle back into it.
            SDL_Rect at { p.x, p.y, size, size };
            SDL_BlitSurface(sprites[static_cast<size_t>(p.sprite)], nullptr, target, &at);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * scene.pixelsPerFrame());
    for (SDL_Surface* s : sprites)
        SDL_FreeSurface(s);
    SDL_FreeSurface(target);
}

// ---- pixman: OVER with premultiplied a8r8g8b8 images.

std::vector<ARGB> premultiplied(const std::vector<ARGB>& pixels)
{
    std::vector<ARGB> out(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t a = pixels[i] >> 24;
        // Adding 127 before the division rounds to nearest: 201 at alpha 128 gives (25728 + 127) /
        // 255 = 101, where plain division would give 100. Alpha 255 leaves a channel unchanged and
        // alpha 0 clears it.
        auto channel = [&](int shift) { return (((pixels[i] >> shift) & 0xFF) * a + 127) / 255 << shift; };
        out[i] = a << 24 | channel(16) | channel(8) | channel(0);
    }
    return out;
}

void runPixman(benchmark::State& state, const Scene& scene)
{
    // Needs no premultiplying, as every background pixel is opaque. Like the sprite copies, it is
    // used in place by pixman and must live until the images are released.
    auto background = backgroundPixels();
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, targetWidth, targetHeight, background.data(), targetWidth * 4);
    std::vector<std::vector<ARGB>> copies;
    std::vector<pixman_image_t*> sprites;
    for (size_t i = 0; i < scene.sprites.size(); ++i)
        copies.push_back(premultiplied(scene.sprites[i]));
    for (size_t i = 0; i < copies.size(); ++i)
        sprites.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, scene.sizes[i], scene.sizes[i], copies[i].data(), scene.sizes[i] * 4));
    for (auto _ : state) {
        for (const Placement& p : scene.placements) {
            const int size = scene.sizes[static_cast<size_t>(p.sprite)];
            // The null image means no mask, and the four zeros are the source and mask origins.
            pixman_image_composite32(PIXMAN_OP_OVER, sprites[static_cast<size_t>(p.sprite)], nullptr, target, 0, 0, 0, 0,
                p.x, p.y, size, size);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * scene.pixelsPerFrame());
    for (pixman_image_t* s : sprites)
        pixman_image_unref(s);
    pixman_image_unref(target);
}

const Scene& big()
{
    // Built on the first call, which the benchmarks make before their timed loop, and then shared
    // by reference until the program ends.
    static const Scene scene = bigScene();
    return scene;
}

const Scene& small()
{
    static const Scene scene = smallScene();
    return scene;
}

void BM_BlendAlpha_Ours(benchmark::State& state) { runOurs(state, big(), nullptr); }
void BM_BlendAlpha_SDL(benchmark::State& state) { runSDL(state, big()); }
void BM_BlendAlpha_Pixman(benchmark::State& state) { runPixman(state, big()); }
void BM_BlendSmall_Ours(benchmark::State& state) { runOurs(state, small(), nullptr); }
void BM_BlendSmall_SDL(benchmark::State& state) { runSDL(state, small()); }
void BM_BlendSmall_Pixman(benchmark::State& state) { runPixman(state, small()); }

// Our loops held to SSE2, for machines without AVX2.
template <const Scene& (*SceneOf)()>
void oursWithSse2(benchmark::State& state)
{
    platform::simd::force(platform::simd::Set::sse2);
    runOurs(state, SceneOf(), nullptr);
    // The forced set stays in effect after the run, so the widest one is put back for the
    // benchmarks that follow in the same process.
    platform::simd::force(platform::simd::widest());
}
void BM_BlendAlpha_OursSSE2(benchmark::State& state) { oursWithSse2<big>(state); }
void BM_BlendSmall_OursSSE2(benchmark::State& state) { oursWithSse2<small>(state); }

// The opaque fast path (a device-context copy) against memcpy of the same rows.
void BM_CopyOpaque_Ours(benchmark::State& state) { runOurs(state, big(), nullptr, true); }

// The same rows between images made the same way, so that only our
// per-draw work (clipping, the DC, the dispatch) separates the two.
void BM_Memcpy(benchmark::State& state)
{
    auto target = lang::make<Image>(targetWidth, targetHeight, false, true);
    const auto background = backgroundPixels();
    std::memcpy(target->getPixels(), background.data(), background.size() * sizeof(ARGB));
    auto sprite = imageOf(big().sprites[0], 256, false, true);
    ARGB* to = target->getPixels();
    const ARGB* from = sprite->getPixels();
    // Kept opaque to the compiler, which would otherwise inline its own copy
    // of a known size instead of calling the library's.
    size_t rowBytes = 256 * sizeof(ARGB);
    benchmark::DoNotOptimize(rowBytes);
    for (auto _ : state) {
        // Offsets are in pixels, not bytes. The place at 384, 224 starts at 224 * 640 + 384 =
        // 143744, and its last row ends at 307199, the target's final pixel.
        for (const Placement& p : big().placements)
            for (int row = 0; row < 256; ++row)
                std::memcpy(to + static_cast<size_t>(p.y + row) * targetWidth + p.x, from + static_cast<size_t>(row) * 256,
                    rowBytes);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * big().pixelsPerFrame());
}

void BM_BlendTinted_Ours(benchmark::State& state)
{
    // The lambda captures nothing, so it converts to the plain function pointer runOurs takes.
    runOurs(state, big(), [](FancyHelper& fx) { fx.setColorScales(128, 200, 96, 128); });
}

void BM_BlendFaded_Ours(benchmark::State& state)
{
    runOurs(state, big(), [](FancyHelper& fx) { fx.alphaScale = 64; });
}

void BM_Shadow_Ours(benchmark::State& state)
{
    // The reported rate still counts sprite pixels only, so the cost of the shadow shows up as a
    // lower rate.
    runOurs(state, big(), [](FancyHelper& fx) {
        fx.shadowOn = 1;
        fx.shadowDX = 4;
        fx.shadowDY = 4;
    });
}

} // namespace

BENCHMARK(BM_BlendAlpha_Ours);
BENCHMARK(BM_BlendAlpha_SDL);
BENCHMARK(BM_BlendAlpha_Pixman);
BENCHMARK(BM_BlendSmall_Ours);
BENCHMARK(BM_BlendSmall_SDL);
BENCHMARK(BM_BlendSmall_Pixman);
BENCHMARK(BM_BlendAlpha_OursSSE2);
BENCHMARK(BM_BlendSmall_OursSSE2);
BENCHMARK(BM_CopyOpaque_Ours);
BENCHMARK(BM_Memcpy);
BENCHMARK(BM_BlendTinted_Ours);
BENCHMARK(BM_BlendFaded_Ours);
BENCHMARK(BM_Shadow_Ours);

BENCHMARK_MAIN();

// SPDX-License-Identifier: MIT
#pragma once

// Software composition of 32-bit ARGB images: the loops behind the image
// contexts. Channel arithmetic is on unsigned integers; shifts truncate;
// a value clamped above 255 becomes 255. Scales are in 1/128.
//
// Normal blend, with effective alpha a = (sa * alphaScale) >> 7:
//   a >= 255  untinted: the source word as it is; tinted: each channel c of
//             the source becomes clamp((c * scale) >> 7), alpha 255;
//   a == 0    the target is left alone;
//   otherwise (target-transparent only: a target of alpha 0 takes the source
//             word) each channel becomes m = (d * (256 - a) + s * a) >> 8,
//             tinted: clamp((m * scale) >> 7); alpha 255.
// Additive blend: (target-transparent: a target of alpha 0 takes the source
//   word, whatever a is); a == 0 leaves the target; otherwise each channel
//   becomes clamp(d + x) with x = s when a >= 255, else (s * a) >> 8, and
//   tinted x = (x * scale) >> 7; alpha 255.
// Shadow: k = min((sa * alphaScale) >> 8, 256); where k > 0 each channel
//   becomes (c * (256 - k)) >> 8, alpha 255.
// A negative scale counts as 0; an alphaScale of 0 or less draws nothing.
//
// drawImage and drawShadow are the fast loops (AVX2 where the processor has
// it, else SSE2; platform/system/simd.h chooses, and lets tests force a
// narrower set); the reference namespace holds plain loops that say the same
// thing one pixel at a time, which the tests hold the fast loops to.

#include "graphics/Color.h"
#include "platform/drawing/region.h"
#include "platform/drawing/surface.h"

namespace brix::blend {

struct Source {
    const ARGB* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;                            // in pixels
};

struct Effects {
    int redScale = 128;
    int greenScale = 128;
    int blueScale = 128;
    int alphaScale = 128;
    bool shadowOn = false;
    int shadowDX = 0;
    int shadowDY = 0;

    bool isTinted() const { return redScale != 128 || greenScale != 128 || blueScale != 128; }
};

enum class Mode {
    normal,
    additive
};

// Draws src with its top left corner at (x, y) onto the part of target that
// lies inside clip (target pixels; cut to the target here): first the shadow
// when the effects ask for one, then the image by the rule of the mode.
// targetTransparent selects the target-transparent variant of the rule.
void drawImage(const platform::Surface& target, bool targetTransparent, const Source& src, int x, int y,
    const platform::Rect& clip, const Effects& effects, Mode mode);

// Only the shadow of src at (x, y), no offset added.
void drawShadow(const platform::Surface& target, const Source& src, int x, int y, const platform::Rect& clip,
    int alphaScale);

// Every pixel of area (cut to the target) becomes word.
void fill(const platform::Surface& target, const platform::Rect& area, ARGB word);

namespace reference {

void drawImage(const platform::Surface& target, bool targetTransparent, const Source& src, int x, int y,
    const platform::Rect& clip, const Effects& effects, Mode mode);
void drawShadow(const platform::Surface& target, const Source& src, int x, int y, const platform::Rect& clip,
    int alphaScale);

} // namespace reference

} // namespace brix::blend

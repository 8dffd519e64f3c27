// SPDX-License-Identifier: MIT
#pragma once

// Which display mode full screen switches to: the preference rules alone,
// over a list of modes, so they can be checked without a display.

#include "platform/window/display.h"

#include <functional>
#include <optional>
#include <span>

namespace brix {

// The mode to switch to for a client area of width by height: among the
// modes of exactly that size, at least 15 bits deep, that pass `passesTest`
// (a test switch), the first is taken and later ones replace it by these
// rules: a grayscale or interlaced mode never replaces one that is not; any
// depth replaces 24 bits; then 32 bits replaces any other depth. Ties go to
// the earlier mode. None when no mode qualifies.
std::optional<platform::DisplayMode> preferredFullscreenMode(std::span<const platform::DisplayMode> modes, int width,
    int height, const std::function<bool(const platform::DisplayMode&)>& passesTest);

} // namespace brix

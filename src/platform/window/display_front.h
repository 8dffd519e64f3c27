// SPDX-License-Identifier: MIT
#pragma once

// The display front: which top-level windows the next present pass shows,
// and where the output pixels of a top-level window and the points of its
// surface meet, as the picture's placement shows the one in the other.

#include "platform/window/scaler.h"
#include "platform/window/window_backend.h"
#include "platform/window/window_tree.h"

#include <atomic>
#include <memory>
#include <vector>

namespace platform {

class WindowSurface;

// A present pass shows every shown top-level window whose surface changed,
// and those exposed since the last pass (shown again whole, without an
// upload). The exposed list and the figures want the window system's lock
// held; the request to present is atomic, as a surface makes it from
// whichever thread draws.
class DisplayFront {
public:
    struct Target {
        WindowId id;
        std::shared_ptr<WindowSurface> surface;
        Presentation how;
    };

    bool request() { return !requested_.exchange(true); }    // true for the request that must wake the loop
    void requestQuietly() { requested_ = true; }             // on the window thread, before the pass
    bool takeRequest() { return requested_.exchange(false); }

    void expose(WindowId window) { exposed_.push_back(window); }
    void forget(WindowId window);                            // a window goes
    void takeTargets(const WindowTree& tree, std::vector<Target>& out); // into out (cleared first); the exposed list starts afresh
    void count(const PresentStats& stats) { stats_ += stats; }
    PresentStats stats() const { return stats_; }

private:
    std::vector<WindowId> exposed_;
    std::atomic<bool> requested_ { false };
    PresentStats stats_;
};

// The surface point under an output pixel. Beyond the picture (a bar, or
// outside the window while the mouse is captured) the point is held just
// past the picture's edge on that side, so a captured drag carries on and a
// release there is a release outside; a 1 to 1 picture keeps the distance.
void outputToSurface(const Placement& p, int ox, int oy, int& sx, int& sy);

// The output pixel where a surface point is shown (its top-left pixel).
void surfaceToOutput(const Placement& p, int sx, int sy, int& ox, int& oy);

} // namespace platform

// SPDX-License-Identifier: MIT
#pragma once

// The process-wide objects the program needs before its first window, made
// in one fixed order and ended in the reverse order. One StaticSetup object,
// made at the top of main and ended when main returns, stands for all of it:
//   1. the named classes (ClassEntry values the libraries hand in)
//   2. the settings store's value names and its shared empty string
//   3. the colour constants
//   4. the graphics lock
//   5. the audio lock
//   6. the double-click interval
//   7. the window class "GHWND"
//   8. the predefined cursors
//   9. the string lock
// Steps of libraries above this one come in as `extraSteps`, run in their
// place in the order (by `after`), so that nothing of this order is left to
// the chance of static initialisation.

#include "shell/Class.h"

#include <deque>
#include <functional>
#include <vector>

namespace platform {
class WindowSystem;
} // namespace platform

namespace brix {

class StaticSetup {
public:
    // A step of another library: `setUp` runs after step `after` (1..9) and
    // `tearDown` (if any) in the reverse order at the end.
    struct Step {
        int after;
        std::function<void()> setUp;
        std::function<void()> tearDown;
    };

    StaticSetup(platform::WindowSystem& windowSystem, std::vector<ClassEntry> classes, std::vector<Step> extraSteps = {});
    ~StaticSetup();
    StaticSetup(const StaticSetup&) = delete;
    StaticSetup& operator=(const StaticSetup&) = delete;

private:
    void run(int step, platform::WindowSystem& windowSystem);
    void runExtras(int after);

    std::vector<ClassEntry> entries_;
    std::vector<Step> extras_;
    std::deque<FactoryClass> classes_;               // by value: they end with the set-up, not with a count
    std::vector<std::function<void()>> tearDowns_;   // run back to front
};

} // namespace brix

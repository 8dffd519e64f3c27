// SPDX-License-Identifier: MIT
#include "platform/sdl_backend.h"
#include "platform/window_surface.h"
#include "platform/window_system.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;

namespace {

TEST(SdlKeys, MapsKeysToVirtualKeyCodes)
{
    const struct {
        const char* name;
        int code;
    } cases[] = {
        { "Left", 37 }, { "Up", 38 }, { "Right", 39 }, { "Down", 40 },
        { "F1", 112 }, { "F2", 113 }, { "F3", 114 }, { "F12", 123 },
        { "Escape", 27 }, { "Backspace", 8 }, { "Return", 13 }, { "Keypad Enter", 13 }, { "Tab", 9 }, { "Space", 32 },
        { "A", 'A' }, { "Z", 'Z' }, { "0", '0' }, { "9", '9' },
        { "Left Shift", 16 }, { "Right Shift", 16 }, { "Left Ctrl", 17 }, { "Right Alt", 18 },
        { "Delete", 46 }, { "Home", 36 }, { "Keypad 5", 101 }, { ";", 186 }, { "/", 191 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(virtualKeyForKeyName(c.name), c.code) << c.name;
}

// The SDL backend on SDL's dummy video driver: no display needed.
TEST(SdlBackend, PresentsChangedRectanglesWithoutADisplay)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    std::string error;
    auto backend = createSdlBackend(&error);
    if (!backend)
        GTEST_SKIP() << "no dummy video: " << error;
    WindowSystem system(std::move(backend));
    system.registerClass("plain", [](WindowSystem& s, WindowId w, Message m, uint64_t wp, int64_t lp) {
        return s.defaultWindowProc(w, m, wp, lp);
    });
    const WindowId top = system.createWindow({ .className = "plain", .style = style::popup, .rect = { 0, 0, 640, 480 } });
    ASSERT_NE(top, WindowId::none);
    system.showWindow(top, ShowCommand::show);
    MessageRecord m;
    while (system.peekMessage(m, true))
        system.dispatchMessage(m);
    const PresentStats before = system.presentStats();

    const DrawTarget target = system.drawTarget(top);
    const Surface pixels = target.pixels();
    for (int y = 10; y < 42; ++y)
        std::fill(pixels.row(y) + 10, pixels.row(y) + 42, 0xFF3366CCu);
    target.changed(Rect { 10, 10, 42, 42 });
    while (system.peekMessage(m, true))
        system.dispatchMessage(m);
    const PresentStats after = system.presentStats();
    EXPECT_EQ(after.bytes - before.bytes, 4096u);
    EXPECT_GE(after.presents - before.presents, 1u);
    EXPECT_FALSE(system.displayModes().empty());
    EXPECT_GT(system.desktopMode().bitsPerPixel, 0);
    system.destroyWindow(top);
}

} // namespace

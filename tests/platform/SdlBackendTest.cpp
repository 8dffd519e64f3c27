// SPDX-License-Identifier: MIT
#include "platform/window/keys.h"
#include "platform/window/sdl_backend.h"
#include "platform/window/window_surface.h"
#include "platform/window/window_system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

using namespace platform;

namespace {

// Tests two sides of the SDL window backend: the lookup from key names to key codes, and a
// WindowSystem running on SDL's dummy video driver. The backend tests create a real window, then
// alternate between causing something (pixels written, a button pressed) and draining the message
// queue, because results are read after messages have been dispatched. Presentation is judged by
// the difference between two PresentStats readings, gamepad input by a log that the window
// procedure fills. Both skip when the backend cannot be created.
TEST(SdlKeys, MapsKeysToVirtualKeyCodes)
{
    const struct {
        const char* name;
        int code;
    } cases[] = {
        { "Left", 37 },
        { "Up", 38 },
        { "Right", 39 },
        { "Down", 40 },
        { "F1", 112 },
        { "F2", 113 },
        { "F3", 114 },
        { "F12", 123 },
        { "Escape", 27 },
        { "Backspace", 8 },
        { "Return", 13 },
        { "Keypad Enter", 13 },
        { "Tab", 9 },
        { "Space", 32 },
        { "A", 'A' },
        { "Z", 'Z' },
        { "0", '0' },
        { "9", '9' },
        { "Left Shift", 16 },
        { "Right Shift", 16 },
        { "Left Ctrl", 17 },
        { "Right Alt", 18 },
        { "Delete", 46 },
        { "Home", 36 },
        { "Keypad 5", 101 },
        { ";", 186 },
        { "/", 191 },
    };
    // Several names may share one code: both Shift keys give 16, and Return and Keypad Enter both
    // give 13. The streamed name tells which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(virtualKeyForKeyName(c.name), c.code) << c.name;
}

// The SDL backend on SDL's dummy video driver: no display needed.
TEST(SdlBackend, PresentsChangedRectanglesWithoutADisplay)
{
    // Has to be set before the backend is created, since SDL picks its video driver when video
    // starts. The last argument overwrites a value already in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    auto backend = createSdlBackend(&error);
    if (!backend)
        GTEST_SKIP() << "no dummy video: " << error;
    // The system takes over the backend, so the local pointer is empty from here on.
    WindowSystem system(std::move(backend));
    system.registerClass("plain", [](WindowSystem& s, WindowId w, Message m, const MessageData& data) {
        return s.defaultWindowProc(w, m, data);
    });
    const WindowId top = system.createWindow({ .className = "plain", .style = style::popup, .rect = { 0, 0, 640, 480 } });
    ASSERT_NE(top, WindowId::none);
    system.showWindow(top, ShowCommand::show);
    MessageRecord m;
    // Drain what creating and showing the window queued, so that the first full present falls into
    // the baseline and not into the measured difference.
    while (system.peekMessage(m, true))
        system.dispatchMessage(m);
    const PresentStats before = system.presentStats();

    const DrawTarget target = system.drawTarget(top);
    const Surface pixels = target.pixels();
    // Fills rows 10 to 41 and columns 10 to 41, a square of 32 by 32 pixels.
    for (int y = 10; y < 42; ++y)
        std::fill(pixels.row(y) + 10, pixels.row(y) + 42, 0xFF3366CCu);
    // Writing through the surface pointer tells nobody, so the changed area is reported by hand.
    // Right and bottom are exclusive: 42 - 10 = 32.
    target.changed(Rect { 10, 10, 42, 42 });
    while (system.peekMessage(m, true))
        system.dispatchMessage(m);
    const PresentStats after = system.presentStats();
    // 32 * 32 pixels of 4 bytes make 4096. A present of the whole window would add 640 * 480 * 4 =
    // 1228800.
    EXPECT_EQ(after.bytes - before.bytes, 4096u);
    EXPECT_GE(after.presents - before.presents, 1u);
    EXPECT_FALSE(system.displayModes().empty());
    EXPECT_GT(system.desktopMode().bitsPerPixel, 0);

    // At twice the size the window surface gets the change scaled, and only that.
    ASSERT_TRUE(system.setOutputSize(top, 1280, 960));
    int width = 0, height = 0;
    system.outputSize(top, width, height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 960);
    // 1280 / 640 and 960 / 480 both give 2.
    EXPECT_EQ(system.placement(top).integerScale, 2);
    // The resize may repaint the whole window; that has to be counted before the next baseline is
    // taken.
    while (system.peekMessage(m, true))
        system.dispatchMessage(m);
    const PresentStats resized = system.presentStats();
    target.changed(Rect { 10, 10, 42, 42 });
    while (system.peekMessage(m, true))
        system.dispatchMessage(m);
    // The 32-pixel square doubles to 64 on each side, so 64 * 64 * 4 = 16384 bytes are expected.
    EXPECT_EQ(system.presentStats().bytes - resized.bytes, 64u * 64u * 4u);
    system.destroyWindow(top);
}

} // namespace

// A gamepad on SDL's virtual joystick, through the SDL backend on the dummy
// video driver: its buttons and left stick arrive as the gamepad's keys, a
// held direction repeats, and unplugging a used pad says so.
TEST(SdlGamepad, ButtonsAndTheStickArriveAsKeysAndUnpluggingSaysSo)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The dummy driver's window never has the focus that SDL waits for.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    std::string error;
    auto backend = createSdlBackend(&error);
    if (!backend)
        GTEST_SKIP() << "no dummy video: " << error;
    WindowSystem system(std::move(backend));
    // Static, so the window procedure can reach it without a capture. It outlives the test body,
    // hence the clear for a repeated run in the same process.
    static std::vector<std::string> log;
    log.clear();
    system.registerClass("pad", [](WindowSystem& s, WindowId w, Message m, const MessageData& data) {
        if (m == Message::keyDown) {
            const KeyPress& key = std::get<KeyPress>(data);
            log.push_back("down " + std::to_string(key.virtualKey) + ((key.keyData & keydata::wasDown) ? " again" : ""));
        } else if (m == Message::keyUp) {
            log.push_back("up " + std::to_string(std::get<KeyPress>(data).virtualKey));
        }
        return s.defaultWindowProc(w, m, data);
    });
    const WindowId top = system.createWindow({ .className = "pad", .style = style::popup, .rect = { 0, 0, 64, 48 } });
    ASSERT_NE(top, WindowId::none);
    system.showWindow(top, ShowCommand::show);
    auto pump = [&] {
        MessageRecord m;
        // Three rounds, each until the queue is empty, pick up messages that arrive just after the
        // queue first ran dry.
        for (int round = 0; round < 3; ++round)
            while (system.peekMessage(m, true))
                system.dispatchMessage(m);
    };
    pump();

    auto pad = std::make_unique<VirtualGamepad>();
    if (!pad->ok())
        GTEST_SKIP() << "no virtual joystick";
    // Whatever the pad's arrival causes is dispatched and dropped here, so the exact comparisons
    // below start from an empty log.
    pump();
    log.clear();
    const struct {
        VirtualGamepad::Button button;
        int code;
    } buttons[] = {
        { VirtualGamepad::Button::a, vk::gamepadA },
        { VirtualGamepad::Button::b, vk::gamepadB },
        { VirtualGamepad::Button::x, vk::gamepadX },
        { VirtualGamepad::Button::rightShoulder, vk::gamepadRightShoulder },
        { VirtualGamepad::Button::start, vk::gamepadStart },
        { VirtualGamepad::Button::back, vk::gamepadBack },
        { VirtualGamepad::Button::up, vk::gamepadUp },
    };
    for (const auto& b : buttons) {
        pad->set(b.button, true);
        // Pumping between press and release keeps the two states apart; the log must then hold one
        // down and one up, with no repeat.
        pump();
        pad->set(b.button, false);
        pump();
        EXPECT_EQ(log, (std::vector<std::string> { "down " + std::to_string(b.code), "up " + std::to_string(b.code) }));
        log.clear();
    }

    // The stick: past the threshold a direction, and it repeats while held.
    pad->setLeftStick(-30000, 0);
    pump();
    ASSERT_EQ(log, std::vector<std::string> { "down " + std::to_string(vk::gamepadLeft) });
    log.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));    // past the repeat delay
    pump();
    // Guards the access to log[0]. How many repeats fit into the wait depends on timing, so just
    // the first is checked.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "down " + std::to_string(vk::gamepadLeft) + " again");
    log.clear();
    pad->setLeftStick(-12000, 0);    // between the thresholds: still held
    pump();
    pad->setLeftStick(0, 0);
    pump();
    // Repeats may come before the release, so the last entry is the one compared.
    EXPECT_EQ(log.back(), "up " + std::to_string(vk::gamepadLeft));
    log.clear();

    pad->unplug();
    pump();
    // The removal arrives as a key press of its own, down and then up. The pad counts as used
    // because of the input above.
    EXPECT_EQ(log, (std::vector<std::string> { "down " + std::to_string(vk::gamepadRemoved), "up " + std::to_string(vk::gamepadRemoved) }));
    system.destroyWindow(top);
}

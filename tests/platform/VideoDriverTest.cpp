// SPDX-License-Identifier: MIT
#include "platform/window/video_driver.h"

#include <gtest/gtest.h>

namespace {

using platform::SessionFacts;

// Checks how facts about a session choose the preferred video drivers and word the message for a
// missing display. Each table row feeds its facts to the function and prints its label when the
// result differs.
struct DriverCase {
    const char* what;
    SessionFacts facts;
    const char* drivers;
};

TEST(VideoDriver, AWaylandSessionGetsWaylandOnlyWhereWindowsHaveTitleBars)
{
    // The second and fourth rows differ only in the last flag, so title bars alone decide between
    // them there.
    const DriverCase cases[] = {
        { "X11 session", { "", ":0", "", "x11", false }, "" },
        { "Wayland session with libdecor", { "", ":0", "wayland-0", "wayland", true }, "wayland,x11" },
        { "Wayland display alone (a nested compositor)", { "", ":0", "wayland-1", "", true }, "wayland,x11" },
        { "Wayland session without a decoration plugin", { "", ":0", "wayland-0", "wayland", false }, "" },
        { "the driver asked for decides", { "x11", ":0", "wayland-0", "wayland", true }, "" },
        { "asked for Wayland", { "wayland", "", "wayland-0", "", true }, "" },
    };
    for (const DriverCase& c : cases)
        EXPECT_EQ(platform::preferredVideoDrivers(c.facts), c.drivers) << c.what;
}

TEST(VideoDriver, NoDisplaySaysWhereItLookedNotSdlsLeftoverError)
{
    // A driver asked for is named instead of a display; with both displays set, DISPLAY comes
    // first and a comma joins them.
    EXPECT_EQ(platform::noDisplayReason({ "wayland", "", "", "", false }), "no display for SDL_VIDEODRIVER=wayland");
    EXPECT_EQ(platform::noDisplayReason({ "", ":99", "", "", false }), "no display answers at DISPLAY=:99");
    EXPECT_EQ(platform::noDisplayReason({ "", ":99", "wayland-9", "", false }),
        "no display answers at DISPLAY=:99, WAYLAND_DISPLAY=wayland-9");
    EXPECT_EQ(platform::noDisplayReason({}), "no display");
}

} // namespace

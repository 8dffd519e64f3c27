// SPDX-License-Identifier: MIT
#include "platform/window/video_driver.h"

#include "platform/system/locale.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

namespace platform {

namespace {

// Reads the desktop session from environment variables and turns it into SDL's driver order and
// the player's no-display message. sessionFacts gathers everything once, probing for libdecor
// where that matters; preferredVideoDrivers and noDisplayReason then work from those facts alone.
// A non-empty SDL_VIDEODRIVER takes precedence in all three.
std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// libdecor draws nothing itself: a plugin does (cairo, GTK). It looks for
// them in LIBDECOR_PLUGIN_DIR, else in libdecor/plugins-1 beside itself.
bool libdecorCanDecorate()
{
    void* library = ::dlopen("libdecor-0.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!library)
        return false;
    std::filesystem::path plugins;
    const std::string asked = environment("LIBDECOR_PLUGIN_DIR");
    Dl_info info {};
    // The path is copied out before dlclose, since dli_fname belongs to the loaded library's
    // record. A library at /usr/lib/libdecor-0.so.0 gives /usr/lib/libdecor/plugins-1.
    if (!asked.empty())
        plugins = asked;
    else if (void* symbol = ::dlsym(library, "libdecor_new"); symbol && ::dladdr(symbol, &info) != 0 && info.dli_fname)
        plugins = std::filesystem::path(info.dli_fname).parent_path() / "libdecor" / "plugins-1";
    ::dlclose(library);
    // With an error code, a missing directory or an empty path yields no entries instead of
    // throwing, so the answer is false.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(plugins, ignored)) {
        if (entry.path().extension() == ".so")
            return true;
    }
    return false;
}

} // namespace

SessionFacts sessionFacts()
{
    SessionFacts facts;
    facts.askedDriver = environment("SDL_VIDEODRIVER");
    facts.xDisplay = environment("DISPLAY");
    facts.waylandDisplay = environment("WAYLAND_DISPLAY");
    facts.sessionType = environment("XDG_SESSION_TYPE");
    const bool waylandSession = !facts.waylandDisplay.empty() || facts.sessionType == "wayland";
    // The probe comes last because it loads a library and reads a directory; false can therefore
    // also mean it was not tried.
    facts.waylandDecorations = facts.askedDriver.empty() && waylandSession && libdecorCanDecorate();
    return facts;
}

std::string preferredVideoDrivers(const SessionFacts& facts)
{
    if (!facts.askedDriver.empty())
        return {};
    const bool waylandSession = !facts.waylandDisplay.empty() || facts.sessionType == "wayland";
    return waylandSession && facts.waylandDecorations ? "wayland,x11" : "";
}

std::string noDisplayReason(const SessionFacts& facts)
{
    if (!facts.askedDriver.empty())
        return translateFilled(N_("no display for %s"), { "SDL_VIDEODRIVER=" + facts.askedDriver });
    std::string where;
    if (!facts.xDisplay.empty())
        where = "DISPLAY=" + facts.xDisplay;
    // The inner parentheses make a std::string first, as two character pointers cannot be added.
    // Both set gives "DISPLAY=:0, WAYLAND_DISPLAY=wayland-0".
    if (!facts.waylandDisplay.empty())
        where += (where.empty() ? "" : ", ") + ("WAYLAND_DISPLAY=" + facts.waylandDisplay);
    return where.empty() ? std::string(translate("no display")) : translateFilled(N_("no display answers at %s"), { where });
}

} // namespace platform

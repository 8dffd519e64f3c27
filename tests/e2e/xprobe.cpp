// SPDX-License-Identifier: MIT
// Starts a program and watches its window from outside, as a player's eye
// would: when the window is mapped, and when given pixels of it first show
// given colours. Every time is in milliseconds from just before the program
// was started. The program keeps running when the probe ends.
//
// Usage: xprobe [options] <window name> -- <program> [arguments]
//        xprobe [options] --window ID     (watches a window that is up)
//   --stage NAME:X,Y:COLOUR   a stage seen when the pixel at the picture's
//                             (X, Y) shows COLOUR: RRGGBB (within 8 per
//                             channel) or "green"; stages are waited for in
//                             the order given. X and Y are in the 640 by 480
//                             picture, mapped as the game fits it into the
//                             window (a whole factor when it fills 85% of the
//                             height, else the exact fit; centred).
//   --at MS COMMAND           runs COMMAND (through /bin/sh) MS after the start
//   --every MS COMMAND        runs COMMAND every MS milliseconds from MS
//                             after the start until the last stage is seen
//   --timeout S               gives up after S seconds (default 30)
// Prints "pid P", "window T ID WxH" and "NAME T" lines; "timeout NAME" when a
// stage was not seen in time (exit 1).

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Stage {
    std::string name;
    int x = 0;
    int y = 0;
    std::string family;             // "green" or "orange"; empty: rgb
    unsigned long rgb = 0;
};

struct Timed {
    long ms;
    std::string command;
    bool done = false;
    long every = 0;                  // > 0: runs again this many ms later
};

bool parseStage(const char* text, Stage& stage)
{
    const char* colon = std::strchr(text, ':');
    if (!colon)
        return false;
    stage.name.assign(text, colon);
    char colour[32] = {};
    if (std::sscanf(colon + 1, "%d,%d:%31s", &stage.x, &stage.y, colour) != 3)
        return false;
    if (std::strcmp(colour, "green") == 0 || std::strcmp(colour, "orange") == 0) {
        stage.family = colour;
        return true;
    }
    char* end = nullptr;
    stage.rgb = std::strtoul(colour, &end, 16);
    return *end == '\0' && std::strlen(colour) == 6;
}

bool matches(const Stage& stage, unsigned long pixel)
{
    const int r = static_cast<int>((pixel >> 16) & 0xFF);
    const int g = static_cast<int>((pixel >> 8) & 0xFF);
    const int b = static_cast<int>(pixel & 0xFF);
    if (stage.family == "green")
        return g > r + 30 && g > b + 10;
    if (stage.family == "orange")
        return r > 150 && r > g + 20 && g > b + 30;
    auto near = [](int a, unsigned long want) { return std::abs(a - static_cast<int>(want & 0xFF)) <= 8; };
    return near(r, stage.rgb >> 16) && near(g, stage.rgb >> 8) && near(b, stage.rgb);
}

std::string windowName(Display* display, Window window)
{
    char* name = nullptr;
    std::string result;
    if (XFetchName(display, window, &name) && name)
        result = name;
    if (name)
        XFree(name);
    return result;
}

// The viewable top-level window of that name (the runs have no window
// manager, so top-level windows are the root's children), or 0.
Window findWindow(Display* display, const std::string& wanted)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable
            && windowName(display, children[i]) == wanted)
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

} // namespace

int main(int argc, char** argv)
{
    std::vector<Stage> stages;
    std::vector<Timed> timed;
    double timeoutSeconds = 30;
    Window given = 0;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string option = argv[i];
        if (option == "--stage" && i + 1 < argc) {
            Stage stage;
            if (!parseStage(argv[++i], stage)) {
                std::fprintf(stderr, "xprobe: bad stage %s\n", argv[i]);
                return 2;
            }
            stages.push_back(stage);
        } else if (option == "--at" && i + 2 < argc) {
            timed.push_back({ std::atol(argv[i + 1]), argv[i + 2] });
            i += 2;
        } else if (option == "--every" && i + 2 < argc) {
            const long every = std::max(1L, std::atol(argv[i + 1]));
            timed.push_back({ every, argv[i + 2], false, every });
            i += 2;
        } else if (option == "--window" && i + 1 < argc) {
            given = std::strtoul(argv[++i], nullptr, 0);
        } else if (option == "--timeout" && i + 1 < argc) {
            timeoutSeconds = std::atof(argv[++i]);
        } else {
            break;
        }
    }
    if (!given && (i + 2 >= argc || std::strcmp(argv[i + 1], "--") != 0)) {
        std::fprintf(stderr, "usage: xprobe [--stage NAME:X,Y:COLOUR]... [--at MS COMMAND]... [--every MS COMMAND]... [--timeout S] "
                             "{<window name> -- <program> [arguments] | --window ID}\n");
        return 2;
    }
    const std::string name = given ? "" : argv[i];

    // The program first, so that it inherits nothing of the probe's own
    // connection to the X server.
    std::fflush(stdout);
    const Clock::time_point began = Clock::now();
    pid_t pid = 0;
    if (!given) {
        pid = fork();
        if (pid == 0) {
            execvp(argv[i + 2], argv + i + 2);
            std::perror("xprobe: exec");
            _exit(127);
        }
        std::printf("pid %d\n", static_cast<int>(pid));
        std::fflush(stdout);
    }

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xprobe: cannot open the display\n");
        return 2;
    }
    fcntl(ConnectionNumber(display), F_SETFD, FD_CLOEXEC);
    // The window may go at any moment; a failed request is just "not yet".
    XSetErrorHandler(ignoreErrors);
    auto elapsed = [&] { return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began).count(); };

    Window window = given;
    int width = 0;
    int height = 0;
    size_t next = 0;
    int status = 0;
    while (next < stages.size() || !window) {
        const long now = elapsed();
        for (Timed& t : timed) {
            if (!t.done && now >= t.ms) {
                t.done = t.every == 0;
                t.ms += t.every;
                if (fork() == 0) {
                    execl("/bin/sh", "sh", "-c", t.command.c_str(), static_cast<char*>(nullptr));
                    _exit(127);
                }
            }
        }
        while (waitpid(-1, &status, WNOHANG) > 0) { }
        if (pid && kill(pid, 0) != 0) {
            std::printf("ended %ld\n", now);
            return 1;
        }
        if (now > static_cast<long>(timeoutSeconds * 1000)) {
            std::printf("timeout %s\n", !window ? "window" : stages[next].name.c_str());
            return 1;
        }
        if (!window) {
            window = findWindow(display, name);
            if (window) {
                XWindowAttributes attributes;
                XGetWindowAttributes(display, window, &attributes);
                width = attributes.width;
                height = attributes.height;
                std::printf("window %ld 0x%lx %dx%d\n", now, window, width, height);
                std::fflush(stdout);
            }
        } else {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, window, &attributes)) {
                width = attributes.width;
                height = attributes.height;
            }
            // The game's fit: the largest whole factor when it fills at
            // least 85% of the height, else the exact fit; centred.
            const double fit = std::min(width / 640.0, height / 480.0);
            const double whole = std::floor(fit);
            const double scale = whole >= 1 && 480 * whole >= 0.85 * height ? whole : fit;
            const Stage& stage = stages[next];
            const int x = static_cast<int>((width - 640 * scale) / 2 + (stage.x + 0.5) * scale);
            const int y = static_cast<int>((height - 480 * scale) / 2 + (stage.y + 0.5) * scale);
            if (XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap)) {
                const unsigned long pixel = XGetPixel(image, 0, 0);
                XDestroyImage(image);
                if (matches(stage, pixel)) {
                    std::printf("%s %ld\n", stage.name.c_str(), now);
                    std::fflush(stdout);
                    ++next;
                    continue;
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    XCloseDisplay(display);
    return 0;
}

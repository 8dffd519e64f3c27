// SPDX-License-Identifier: MIT
#include "platform/window/sdl_backend.h"

#include "platform/system/locale.h"

#include "platform/window/box_process.h"
#include "platform/window/keys.h"
#include "platform/window/library_state.h"
#include "platform/window/native_display.h"
#include "platform/window/sdl_handles.h"
#include "platform/window/sdl_gamepad.h"
#include "platform/window/sdl_keys.h"
#include "platform/window/software_present.h"
#include "platform/window/video_driver.h"
#include "platform/window/wayland_watch.h"
#include "platform/window/window_surface.h"
#include "platform/window/x11_present.h"
#include "platform/window/x11_wait.h"


#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

namespace {

using sdl::CursorPtr;
using sdl::RendererPtr;
using sdl::TexturePtr;
using sdl::WindowPtr;

uint32_t buttonBit(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return input::leftButton;
    case SDL_BUTTON_RIGHT:
        return input::rightButton;
    case SDL_BUTTON_MIDDLE:
        return input::middleButton;
    default:
        return 0;
    }
}

bool buttonOf(Uint8 button, NativeEvent::Button& out)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        out = NativeEvent::Button::left;
        return true;
    case SDL_BUTTON_RIGHT:
        out = NativeEvent::Button::right;
        return true;
    case SDL_BUTTON_MIDDLE:
        out = NativeEvent::Button::middle;
        return true;
    default:
        return false;
    }
}

DisplayMode modeFrom(const SDL_DisplayMode& m)
{
    return { m.w, m.h, static_cast<int>(SDL_BITSPERPIXEL(m.format)), m.refresh_rate, false, false };
}

// How pictures reach the screen, chosen once for the run.
enum class Way {
    undecided,
    software,
    gpu
};

Way wayAsked()
{
    const char* asked = std::getenv("BRIX_PRESENT");
    if (asked && (std::strcmp(asked, "software") == 0 || std::strcmp(asked, "surface") == 0))
        return Way::software;
    if (asked && std::strcmp(asked, "gpu") == 0)
        return Way::gpu;
    return Way::undecided;
}

// BRIX_PRESENT=surface: in software through SDL's window surface even where
// the X server could share our memory (to compare the two).
bool sharedMemoryRefused()
{
    const char* asked = std::getenv("BRIX_PRESENT");
    return asked && std::strcmp(asked, "surface") == 0;
}

bool isCloseRequest(const SDL_Event& event)
{
    return event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
}

// A close already asked for, waiting in the queue.
bool closePending()
{
    SDL_PumpEvents();
    std::vector<SDL_Event> waiting(1024);
    const int count = SDL_PeepEvents(waiting.data(), static_cast<int>(waiting.size()), SDL_PEEKEVENT, SDL_QUIT,
        SDL_WINDOWEVENT);
    return std::any_of(waiting.begin(), waiting.begin() + std::max(count, 0), isCloseRequest);
}

int noteClose(void* flag, SDL_Event* event)
{
    if (isCloseRequest(*event))
        static_cast<std::atomic<bool>*>(flag)->store(true);
    return 1;
}

// Whether an accelerated renderer is a real GPU and not a GL driver that
// rasterises on the processor (which costs more than our own scaler).
bool isRealGpu(SDL_Renderer* renderer)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strcmp(info.name, "software") == 0)
        return false;
    if (std::strncmp(info.name, "opengl", 6) != 0)
        return true;
    using GetString = const unsigned char* (*)(unsigned);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
    if (!name)
        return false;
    std::string lower(reinterpret_cast<const char*>(name));
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* software : { "llvmpipe", "softpipe", "swrast", "software rasterizer" }) {
        if (lower.find(software) != std::string::npos)
            return false;
    }
    return true;
}

SDL_Rect sdlRect(const Rect& r) { return { r.left, r.top, r.width(), r.height() }; }

// Whether a window has more pixels than points: SDL knows a Wayland output's
// scale from the start, before the window is shown.
bool scalesPoints(SDL_Window* window)
{
    int points = 0, ignored = 0, pixels = 0;
    SDL_GetWindowSize(window, &points, &ignored);
    SDL_GetWindowSizeInPixels(window, &pixels, &ignored);
    return points > 0 && pixels > points;
}

class SdlBackend final : public WindowBackend {
public:
    ~SdlBackend() override
    {
        if (lost())
            abandonDisplay();
    }

    SdlBackend()
        : video_(SDL_INIT_VIDEO)
    {
        if (!video_.ok())
            return;
        wakeEvent_ = SDL_RegisterEvents(1);
        // The window surface must be the display's own framebuffer (shared
        // memory with the X server), not a texture that SDL draws with a GL
        // renderer behind our back. Wayland has no such framebuffer in SDL:
        // there the window surface is SDL's texture one.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::strcmp(driver, "wayland") != 0)
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        way_ = softwareOnly() ? Way::software : wayAsked();
    }

    bool ok() const { return video_.ok() && wakeEvent_ != static_cast<Uint32>(-1); }

    bool createWindow(WindowId id, const std::string& title, const Rect& client, bool framed) override
    {
        Native native;
        if (!makeNative(native, title, client, framed))
            return false;
        // The first window decides the way for the run: the GPU only when it
        // is asked for, or when there is one and it is real, or when the
        // desktop scales its points (a scaled Wayland output): SDL's window
        // surface there counts in points, and only a renderer reaches the
        // screen's own pixels. That surface is a GL texture itself, so the
        // renderer costs no driver the surface would not load.
        const bool scaled = scalesPoints(native.window.get());
        if (way_ == Way::gpu || (way_ == Way::undecided && (scaled || mightHaveGpu(native.window.get())))) {
            const bool gpu
                = makeRenderer(native) && (way_ == Way::gpu || scaled || isRealGpu(native.renderer.get()));
            if (!gpu && native.renderer) {
                // The renderer made the window a GL one; start again without it.
                native = Native {};
                if (!makeNative(native, title, client, framed))
                    return false;
            }
            if (!gpu && way_ == Way::gpu)
                std::fprintf(stderr, "BRIX_PRESENT=gpu: no accelerated renderer here (%s); presenting in software\n",
                    SDL_GetError());
            way_ = gpu ? Way::gpu : Way::software;
        }
        if (way_ == Way::undecided)
            way_ = Way::software;
        bySdl_[SDL_GetWindowID(native.window.get())] = id;
        if (x11Wait_.attach(native.window.get()) && way_ == Way::software && !sharedMemoryRefused()) {
            auto shm = std::make_unique<sdl::X11Present>();
            if (shm->attach(native.window.get()))
                native.shm = std::move(shm);
        }
        wayland_.attach(native.window.get());
        windows_[static_cast<uint32_t>(id)] = std::move(native);
        return true;
    }

    // For tests and benchmarks: which way this backend presents.
    bool presentsWithGpu() const { return way_ == Way::gpu; }

    void destroyWindow(WindowId id) override
    {
        auto it = windows_.find(static_cast<uint32_t>(id));
        if (it == windows_.end())
            return;
        bySdl_.erase(SDL_GetWindowID(it->second.window.get()));
        if (lost()) {
            if (it->second.shm)
                it->second.shm->abandon();
            (void)it->second.texture.release();
            (void)it->second.renderer.release();
            (void)it->second.window.release();
        }
        windows_.erase(it);
    }

    void setTitle(WindowId id, const std::string& title) override
    {
        if (Native* n = native(id))
            SDL_SetWindowTitle(n->window.get(), title.c_str());
    }

    void setIcon(WindowId id, const uint32_t* argb, int width, int height) override
    {
        Native* n = native(id);
        if (!n)
            return;
        if (auto surface = sdl::borrowArgb(argb, width, height))
            SDL_SetWindowIcon(n->window.get(), surface.get());
    }

    void show(WindowId id, NativeShow how) override
    {
        Native* n = native(id);
        if (!n)
            return;
        SDL_Window* w = n->window.get();
        switch (how) {
        case NativeShow::hide:
            SDL_HideWindow(w);
            break;
        case NativeShow::show:
            SDL_ShowWindow(w);
            break;
        case NativeShow::minimize:
            SDL_MinimizeWindow(w);
            break;
        case NativeShow::restore:
            SDL_ShowWindow(w);
            SDL_RestoreWindow(w);
            break;
        }
    }

    void move(WindowId id, int x, int y) override
    {
        if (Native* n = native(id))
            SDL_SetWindowPosition(n->window.get(), x, y);
    }

    void setTopmost(WindowId id, bool topmost) override
    {
        if (Native* n = native(id))
            SDL_SetWindowAlwaysOnTop(n->window.get(), topmost ? SDL_TRUE : SDL_FALSE);
    }

    Insets frameExtents(WindowId id) const override
    {
        const auto it = windows_.find(static_cast<uint32_t>(id));
        Insets insets;
        if (it != windows_.end()
            && SDL_GetWindowBordersSize(it->second.window.get(), &insets.top, &insets.left, &insets.bottom, &insets.right) != 0)
            insets = {};
        return insets;
    }

    void outputSize(WindowId id, int& width, int& height) const override
    {
        width = height = 0;
        const Native* n = native(id);
        if (!n)
            return;
        if (n->renderer)
            SDL_GetRendererOutputSize(n->renderer.get(), &width, &height);
        else if (n->shm)
            SDL_GetWindowSizeInPixels(n->window.get(), &width, &height);
        else if (SDL_Surface* screen = SDL_GetWindowSurface(n->window.get()))
            width = screen->w, height = screen->h;
    }

    double pixelsPerPoint(WindowId id) const override
    {
        const Native* n = native(id);
        if (!n)
            return 1;
        int points = 0, ignored = 0, pixels = 0;
        SDL_GetWindowSize(n->window.get(), &points, &ignored);
        outputSize(id, pixels, ignored);
        return points > 0 && pixels > 0 ? static_cast<double>(pixels) / points : 1.0;
    }

    void resizeClient(WindowId id, int width, int height) override
    {
        Native* n = native(id);
        if (!n || n->coveringScreen || (SDL_GetWindowFlags(n->window.get()) & SDL_WINDOW_FULLSCREEN))
            return;
        const double ratio = pixelsPerPoint(id);
        SDL_SetWindowSize(n->window.get(), static_cast<int>(width / ratio + 0.5), static_cast<int>(height / ratio + 0.5));
    }

    bool setDesktopFullscreen(WindowId id, bool on) override
    {
        Native* n = native(id);
        if (!n)
            return false;
        SDL_Window* w = n->window.get();
        if (fullscreenByPage(on))
            return true;
        if (on && !n->coveringScreen && withoutWindowManager(w)) {
            // No one to ask: cover the screen ourselves, which the X server
            // does at once when no window manager stands between.
            SDL_Rect screen;
            if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(w), 0), &screen) != 0)
                return false;
            SDL_GetWindowPosition(w, &n->windowed.x, &n->windowed.y);
            SDL_GetWindowSize(w, &n->windowed.w, &n->windowed.h);
            n->coveringScreen = true;
            SDL_SetWindowBordered(w, SDL_FALSE);
            SDL_SetWindowPosition(w, screen.x, screen.y);
            SDL_SetWindowSize(w, screen.w, screen.h);
            return true;
        }
        if (!on && n->coveringScreen) {
            n->coveringScreen = false;
            SDL_SetWindowSize(w, n->windowed.w, n->windowed.h);
            SDL_SetWindowPosition(w, n->windowed.x, n->windowed.y);
            SDL_SetWindowBordered(w, SDL_TRUE);
            return true;
        }
        return SDL_SetWindowFullscreen(w, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
    }

    PresentStats present(WindowId id, WindowSurface& surface, const Presentation& how) override
    {
        Native* n = native(id);
        if (!n)
            return {};
        return n->renderer ? presentWithGpu(*n, surface, how) : presentInSoftware(*n, surface, how);
    }

    void pumpEvents(std::vector<NativeEvent>& sink) override
    {
        // The wake-up flag is cleared when its event comes by; a post made
        // before that is in the queue the caller reads next, one made after
        // pushes a new wake-up.
        // One pump of the display per call: SDL_PollEvent would ask the X
        // server again for every event it hands out. On X11 SDL is pumped
        // only when there is something to read.
        const uint32_t now = SDL_GetTicks();
        if (!x11Wait_.attached() || x11Wait_.takePumpNeed(gamepads_.count() > 0)) {
            std::vector<SDL_Event>& batch = batch_;
            batch.clear();
            SDL_PumpEvents();
            SDL_Event events[64];
            int got;
            while ((got = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0)
                batch.insert(batch.end(), events, events + got);
            for (size_t i = 0; i < batch.size(); ++i)
                if (!gamepads_.handle(batch[i], now, sink))
                    translate(batch, i, sink);
        }
        gamepads_.repeat(now, sink);
        // On Wayland the quit for a lost display is SDL's own, in this batch
        // or the next; on X11 it is ours. Closed as a session's end would
        // close it, once.
        if (wayland_.check())
            lostReported_ = true;
        if (x11Wait_.displayLost() && !lostReported_) {
            lostReported_ = true;
            NativeEvent quit;
            quit.kind = NativeEvent::Kind::quitRequest;
            sink.push_back(quit);
        }
    }

    bool displayLost() const override { return lost(); }
    bool windowDestroyed() const override { return x11Wait_.windowGone(); }

    void waitEvents(int timeoutMs) override
    {
        // A held gamepad direction repeats without an event of its own.
        const int repeat = gamepads_.msToNextRepeat(SDL_GetTicks());
        if (repeat >= 0 && (timeoutMs < 0 || repeat < timeoutMs))
            timeoutMs = repeat;
        if (x11Wait_.attached())
            x11Wait_.wait(timeoutMs, gamepads_.count() > 0);
        else if (waitByPage(timeoutMs, gamepads_.count() > 0))
            return;
        else if (timeoutMs < 0)
            SDL_WaitEvent(nullptr);
        else
            SDL_WaitEventTimeout(nullptr, timeoutMs);
    }

    void wake() override
    {
        if (x11Wait_.wake())
            return;
        if (wakeQueued_.exchange(true))
            return;
        SDL_Event event {};
        event.type = wakeEvent_;
        if (SDL_PushEvent(&event) < 0)
            wakeQueued_ = false;
        else
            wakeWaitByPage();
    }

    void captureMouse(bool on) override { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); }

    bool cursorPosition(int& x, int& y) const override
    {
        SDL_GetGlobalMouseState(&x, &y);
        return true;
    }

    NativeCursor* systemCursor(SystemCursor which) override
    {
        const SDL_SystemCursor id = which == SystemCursor::hand ? SDL_SYSTEM_CURSOR_HAND : SDL_SYSTEM_CURSOR_ARROW;
        cursors_.emplace_back(SDL_CreateSystemCursor(id));
        return reinterpret_cast<NativeCursor*>(cursors_.back().get());
    }

    NativeCursor* createCursor(const uint32_t* argb, int width, int height, int hotX, int hotY) override
    {
        auto surface = sdl::borrowArgb(argb, width, height);
        if (!surface)
            return nullptr;
        CursorPtr cursor(SDL_CreateColorCursor(surface.get(), hotX, hotY));
        if (!cursor)
            return nullptr;
        cursors_.push_back(std::move(cursor));
        return reinterpret_cast<NativeCursor*>(cursors_.back().get());
    }

    void setCursor(NativeCursor* cursor) override
    {
        if (cursor == current_)
            return;
        current_ = cursor;
        SDL_SetCursor(reinterpret_cast<SDL_Cursor*>(cursor));
    }

    uint32_t doubleClickTime() const override
    {
        // Desktops that set one tell SDL through this hint; 500 ms otherwise.
        if (const char* hint = SDL_GetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME)) {
            const long ms = std::strtol(hint, nullptr, 10);
            if (ms > 0 && ms < 5000)
                return static_cast<uint32_t>(ms);
        }
        return 500;
    }

    std::vector<DisplayMode> displayModes() override
    {
        std::vector<DisplayMode> modes;
        const int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode m;
            if (SDL_GetDisplayMode(0, i, &m) == 0)
                modes.push_back(modeFrom(m));
        }
        return modes;
    }

    DisplayMode desktopMode() override
    {
        SDL_DisplayMode m;
        return SDL_GetDesktopDisplayMode(0, &m) == 0 ? modeFrom(m) : DisplayMode {};
    }

    Rect workArea() override
    {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(0, &r) != 0 && SDL_GetDisplayBounds(0, &r) != 0)
            return {};
        return { r.x, r.y, r.x + r.w, r.y + r.h };
    }

    bool testDisplayMode(const DisplayMode& mode) override
    {
        SDL_DisplayMode found;
        return findMode(mode, found);
    }

    bool enterFullscreen(WindowId id, const DisplayMode& mode) override
    {
        Native* n = native(id);
        SDL_DisplayMode found;
        if (!n || !findMode(mode, found))
            return false;
        SDL_Window* w = n->window.get();
        if (SDL_SetWindowDisplayMode(w, &found) != 0 || SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN) != 0) {
            SDL_SetWindowFullscreen(w, 0);
            return false;
        }
        return true;
    }

    void leaveFullscreen(WindowId id) override
    {
        if (Native* n = native(id))
            SDL_SetWindowFullscreen(n->window.get(), 0);
    }

    MessageBoxResult messageBox(WindowId owner, const std::string& text, const std::string& caption,
        MessageBoxButtons buttons, MessageBoxIcon icon, int scale) override
    {
        Native* n = native(owner);
        const char* driver = SDL_GetCurrentVideoDriver();
        const BoxRequest request { caption, text, buttons, icon, n ? nativeWindowOf(n->window.get()) : 0,
            driver ? driver : "", scale };
        // Our windows' events go on being read while the box is up: a close
        // ends the box, and stays queued to close the program as any close
        // does; so does a loss of the display (the box may outlive it when
        // only our window was destroyed).
        std::atomic<bool> closeAsked { closePending() };
        SDL_AddEventWatch(noteClose, &closeAsked);
        const BoxAnswer answer = showBoxInProcess(request, [this, &closeAsked] {
            SDL_PumpEvents();
            return closeAsked.load() || lost();
        });
        SDL_DelEventWatch(noteClose, &closeAsked);
        if (answer.kind == BoxAnswer::Kind::notShown)
            return MessageBoxResult::failed; // the window system tells the terminal
        const int pressed = answer.button;

        // The box took the keyboard from our window. The focus losses that
        // caused are waiting in the queue now; they went to our own program.
        SDL_PumpEvents();
        SDL_Event waiting[64];
        const int count = SDL_PeepEvents(waiting, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
        for (int k = 0; k < count; ++k) {
            if (waiting[k].window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                ++lossesToOurBox_;
        }
        return pressed == 1 ? MessageBoxResult::yes : pressed == 2 ? MessageBoxResult::no
                                                                   : MessageBoxResult::ok;
    }

private:
    struct Native {
        WindowPtr window;
        int pictureWidth = 0;                   // the window's surface: its size when made, before any scaling
        int pictureHeight = 0;
        bool coveringScreen = false;            // full screen made by hand, for want of a window manager
        SDL_Rect windowed {};                   // where it was before
        // The GPU way.
        RendererPtr renderer;
        TexturePtr texture;
        bool lostTexture = false;
        ScaleFilter textureFilter = ScaleFilter::sharp;
        // The software way.
        SoftwarePresenter presenter;
        SDL_Surface* screen = nullptr;          // the window surface last written
        int screenWidth = 0;
        int screenHeight = 0;
        bool direct = true;                     // the window surface has the game's pixel layout
        std::vector<uint32_t> converted;        // otherwise the picture is made here first
        std::vector<Rect> written;
        std::vector<SDL_Rect> sent;
        bool exposed = false;                   // the screen lost what it showed: all of it goes again
        // In software through shared memory of our own, where the X server
        // can; SDL's window surface (`screen`) otherwise. Gone before the window.
        std::unique_ptr<sdl::X11Present> shm;
    };

    bool makeNative(Native& native, const std::string& title, const Rect& client, bool framed)
    {
        const Uint32 flags = nativeWindowFlags(framed);
        native.window.reset(
            SDL_CreateWindow(title.c_str(), client.left, client.top, client.width(), client.height(), flags));
        native.pictureWidth = client.width();
        native.pictureHeight = client.height();
        return native.window != nullptr;
    }

    bool makeRenderer(Native& native)
    {
        native.renderer.reset(SDL_CreateRenderer(native.window.get(), -1, SDL_RENDERER_ACCELERATED));
        if (!native.renderer || !makeTexture(native)) {
            native.texture.reset();
            native.renderer.reset();
            return false;
        }
        // A new texture holds whatever its memory held: the first present
        // sends the whole staging copy.
        native.lostTexture = true;
        keepGlDriversLoaded();
        return true;
    }

    PresentStats presentInSoftware(Native& n, WindowSurface& surface, const Presentation& how)
    {
        if (n.shm) {
            int width = 0, height = 0;
            SDL_GetWindowSizeInPixels(n.window.get(), &width, &height);
            const Placement& place = how.placement;
            if (width == place.outWidth && height == place.outHeight && n.shm->scalesOnServer(place)) {
                PresentStats stats = n.shm->presentScaled(surface, how, n.exposed);
                if (stats.presents) {
                    n.exposed = false;
                    return stats;
                }
            }
            bool fresh = false;
            const Surface out = n.shm->frame(width, height, fresh);
            if (out.isValid()) {
                n.written.clear();
                PresentStats stats = n.presenter.present(surface, how, out, fresh, n.written);
                // As with SDL's surface: a present that changed nothing
                // sends the whole picture.
                n.shm->send(n.written, n.written.empty() || n.exposed);
                n.exposed = false;
                stats.presents = 1;
                return stats;
            }
            // No memory to share at this size: SDL's way from here on.
            n.shm.reset();
            n.presenter.forget();
            n.screen = nullptr;
        }
        SDL_Surface* screen = SDL_GetWindowSurface(n.window.get());
        if (!screen)
            return {};
        const bool fresh = screen != n.screen || screen->w != n.screenWidth || screen->h != n.screenHeight;
        if (fresh) {
            n.screen = screen;
            n.screenWidth = screen->w;
            n.screenHeight = screen->h;
            // The window surface's layout is looked at once per surface: the
            // usual 32-bit one takes our pixels as they are.
            const Uint32 format = screen->format->format;
            n.direct = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
            if (!n.direct)
                n.converted.assign(static_cast<size_t>(screen->w) * screen->h, 0);
            else
                n.converted = {};
        }
        if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) != 0)
            return {};
        const Surface out = n.direct ? Surface { static_cast<uint32_t*>(screen->pixels), screen->w, screen->h, screen->pitch / 4 }
                                     : Surface { n.converted.data(), screen->w, screen->h, screen->w };
        n.written.clear();
        PresentStats stats = n.presenter.present(surface, how, out, fresh, n.written);
        if (presentOwnWay(n.window.get(), out, n.written, n.exposed)) {
            if (SDL_MUSTLOCK(screen))
                SDL_UnlockSurface(screen);
            n.exposed = false;
            stats.presents = 1;
            return stats;
        }
        if (!n.direct) {
            // The slow way, for a screen of another layout: each written
            // rectangle, and only those, is converted.
            const int bytesPerPixel = screen->format->BytesPerPixel;
            for (const Rect& r : n.written) {
                SDL_ConvertPixels(r.width(), r.height(), SDL_PIXELFORMAT_ARGB8888, out.row(r.top) + r.left, out.stride * 4,
                    screen->format->format,
                    static_cast<uint8_t*>(screen->pixels) + static_cast<ptrdiff_t>(r.top) * screen->pitch + r.left * bytesPerPixel,
                    screen->pitch);
            }
        }
        if (SDL_MUSTLOCK(screen))
            SDL_UnlockSurface(screen);
        if (n.written.empty() || n.exposed) {
            // The screen lost what it showed (and then the changed rectangles
            // alone would leave the rest of it lost).
            SDL_UpdateWindowSurface(n.window.get());
        } else {
            n.sent.clear();
            for (const Rect& r : n.written)
                n.sent.push_back(sdlRect(r));
            SDL_UpdateWindowSurfaceRects(n.window.get(), n.sent.data(), static_cast<int>(n.sent.size()));
        }
        n.exposed = false;
        stats.presents = 1;
        return stats;
    }

    PresentStats presentWithGpu(Native& n, WindowSurface& surface, const Presentation& how)
    {
        PresentStats stats;
        SDL_Texture* texture = n.texture.get();
        const auto upload = [&](const Rect& r, const Surface& staging) {
            const SDL_Rect area = sdlRect(r);
            SDL_UpdateTexture(texture, &area, staging.row(r.top) + r.left, staging.stride * 4);
            ++stats.uploads;
        };
        if (n.lostTexture) {
            n.lostTexture = false;
            surface.withStaging([&](const Surface& staging) {
                upload({ 0, 0, staging.width, staging.height }, staging);
                stats.bytes += static_cast<uint64_t>(staging.width) * staging.height * 4;
            });
        }
        stats.bytes += surface.takeChanges(upload);
        const Placement& place = how.placement;
        if (place.filter != n.textureFilter) {
            n.textureFilter = place.filter;
            SDL_SetTextureScaleMode(texture, place.filter == ScaleFilter::sharp ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        }
        SDL_Renderer* renderer = n.renderer.get();
        SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(how.letterbox >> 16), static_cast<Uint8>(how.letterbox >> 8),
            static_cast<Uint8>(how.letterbox), 255);
        SDL_RenderClear(renderer);
        const SDL_Rect picture = sdlRect(place.picture);
        SDL_RenderCopy(renderer, texture, nullptr, &picture);
        SDL_RenderPresent(renderer);
        stats.presents = 1;
        return stats;
    }

    // None once the display went away: SDL would wait for ever on it (a
    // hidden window's unmap is awaited), so every call on a window is then
    // a call on no window.
    Native* native(WindowId id)
    {
        const auto it = windows_.find(static_cast<uint32_t>(id));
        return it == windows_.end() || lost() ? nullptr : &it->second;
    }

    const Native* native(WindowId id) const
    {
        const auto it = windows_.find(static_cast<uint32_t>(id));
        return it == windows_.end() || lost() ? nullptr : &it->second;
    }

    bool lost() const { return x11Wait_.displayLost() || wayland_.lost(); }

    // What SDL holds of a dead display goes with the process, untouched.
    void abandonDisplay()
    {
        for (auto& [id, n] : windows_) {
            if (n.shm)
                n.shm->abandon();
            (void)n.texture.release();
            (void)n.renderer.release();
            (void)n.window.release();
        }
        for (CursorPtr& cursor : cursors_)
            (void)cursor.release();
        video_.abandon();
    }

    // Mouse positions come in screen units; our windows count in pixels.
    void toPixels(WindowId id, int x, int y, int& outX, int& outY) const
    {
        const double ratio = pixelsPerPoint(id);
        outX = ratio == 1.0 ? x : static_cast<int>(x * ratio);
        outY = ratio == 1.0 ? y : static_cast<int>(y * ratio);
    }

    WindowId idOf(Uint32 sdlWindow) const
    {
        const auto it = bySdl_.find(sdlWindow);
        return it == bySdl_.end() ? WindowId::none : it->second;
    }

    bool makeTexture(Native& native)
    {
        native.texture.reset(SDL_CreateTexture(native.renderer.get(), SDL_PIXELFORMAT_RGB888,
            SDL_TEXTUREACCESS_STREAMING, native.pictureWidth, native.pictureHeight));
        if (!native.texture)
            return false;
        SDL_SetTextureBlendMode(native.texture.get(), SDL_BLENDMODE_NONE);
        return true;
    }

    bool findMode(const DisplayMode& mode, SDL_DisplayMode& found) const
    {
        const int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode m;
            if (SDL_GetDisplayMode(0, i, &m) != 0)
                continue;
            const DisplayMode ours = modeFrom(m);
            if (ours.width == mode.width && ours.height == mode.height && ours.bitsPerPixel == mode.bitsPerPixel
                && (mode.refreshRate == 0 || ours.refreshRate == mode.refreshRate)) {
                found = m;
                return true;
            }
        }
        return false;
    }

    // Focus moving between two windows of ours shows up as a loss directly
    // followed by a gain; a loss to a message box of ours was counted when
    // the box closed.
    bool lossIsToUs(const std::vector<SDL_Event>& batch, size_t i)
    {
        if (lossesToOurBox_ > 0) {
            --lossesToOurBox_;
            return true;
        }
        for (size_t j = i + 1; j < batch.size(); ++j) {
            const SDL_Event& e = batch[j];
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                return idOf(e.window.windowID) != WindowId::none && e.window.windowID != batch[i].window.windowID;
        }
        return false;
    }

    void translate(std::vector<SDL_Event>& batch, size_t& i, std::vector<NativeEvent>& sink)
    {
        const SDL_Event& e = batch[i];
        NativeEvent out;
        switch (e.type) {
        case SDL_QUIT:
            out.kind = NativeEvent::Kind::quitRequest;
            sink.push_back(out);
            return;
        case SDL_WINDOWEVENT:
            translateWindowEvent(batch, i, sink);
            return;
        case SDL_MOUSEMOTION:
            out.kind = NativeEvent::Kind::mouseMove;
            out.window = idOf(e.motion.windowID);
            toPixels(out.window, e.motion.x, e.motion.y, out.x, out.y);
            out.input = buttons_ | sdl::inputBitsFor(SDL_GetModState());
            sink.push_back(out);
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (!buttonOf(e.button.button, out.button))
                return;
            if (down)
                buttons_ |= buttonBit(e.button.button);
            else
                buttons_ &= ~buttonBit(e.button.button);
            out.kind = down ? NativeEvent::Kind::buttonDown : NativeEvent::Kind::buttonUp;
            out.window = idOf(e.button.windowID);
            toPixels(out.window, e.button.x, e.button.y, out.x, out.y);
            out.input = buttons_ | sdl::inputBitsFor(SDL_GetModState());
            sink.push_back(out);
            return;
        }
        case SDL_TEXTINPUT: {
            if (std::exchange(textOfKeyPending_, false))
                return;
            // Text with no key before it: a character the layout types with
            // no key code of ours (a key remapped for it, an input method).
            // It comes as a press and release of the packet key.
            out.kind = NativeEvent::Kind::keyDown;
            out.virtualKey = vk::packet;
            out.window = idOf(e.text.windowID);
            out.text = e.text.text;
            out.input = buttons_ | sdl::inputBitsFor(SDL_GetModState());
            out.keyData = 1;
            sink.push_back(out);
            out.kind = NativeEvent::Kind::keyUp;
            out.text.clear();
            out.keyData = 1 | keydata::wasDown | keydata::released;
            sink.push_back(out);
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keysym& key = e.key.keysym;
            out.virtualKey = sdl::virtualKeyFor(key.sym, key.scancode);
            if (out.virtualKey == 0)
                return;
            const bool down = e.type == SDL_KEYDOWN;
            out.kind = down ? NativeEvent::Kind::keyDown : NativeEvent::Kind::keyUp;
            out.window = idOf(e.key.windowID);
            out.keyData = 1 | (static_cast<uint32_t>(key.scancode & 0xFF) << keydata::scanCodeShift)
                | (sdl::isExtendedKey(key.scancode) ? keydata::extended : 0) | ((key.mod & KMOD_ALT) ? keydata::altDown : 0)
                | (down ? (e.key.repeat ? keydata::wasDown : 0) : keydata::wasDown | keydata::released);
            out.input = buttons_ | sdl::inputBitsFor(key.mod);
            if (down) {
                // The layout's characters for this press come as text input
                // right behind the key.
                if (i + 1 < batch.size() && batch[i + 1].type == SDL_TEXTINPUT) {
                    out.text = batch[i + 1].text.text;
                    ++i;
                }
                const bool plain = key.sym >= 0 && key.sym < 256 && key.sym != SDLK_DELETE;
                out.layoutChar = plain ? key.sym : 0;
                // Where a key's text may come in a later batch, that text
                // is this key's, already typed through its character.
                textOfKeyPending_ = out.text.empty() && plain && key.sym >= 32 && key.sym != 127
                    && !(key.mod & (KMOD_CTRL | KMOD_ALT)) && keyTextMayComeLater();
            }
            sink.push_back(out);
            return;
        }
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            for (auto& [id, native] : windows_) {
                if (!native.renderer)
                    continue;
                if (e.type == SDL_RENDER_DEVICE_RESET)
                    makeTexture(native);
                native.lostTexture = true;
                out.kind = NativeEvent::Kind::exposed;
                out.window = static_cast<WindowId>(id);
                sink.push_back(out);
            }
            return;
        default:
            if (e.type == wakeEvent_)
                wakeQueued_ = false;
            return;
        }
    }

    void translateWindowEvent(std::vector<SDL_Event>& batch, size_t i, std::vector<NativeEvent>& sink)
    {
        const SDL_WindowEvent& e = batch[i].window;
        NativeEvent out;
        out.window = idOf(e.windowID);
        if (out.window == WindowId::none)
            return;
        switch (e.event) {
        case SDL_WINDOWEVENT_EXPOSED:
            out.kind = NativeEvent::Kind::exposed;
            if (Native* n = native(out.window))
                n->exposed = true;
            break;
        case SDL_WINDOWEVENT_MOVED:
            out.kind = NativeEvent::Kind::moved;
            out.x = e.data1;
            out.y = e.data2;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            out.kind = NativeEvent::Kind::minimized;
            break;
        case SDL_WINDOWEVENT_RESTORED:
            out.kind = NativeEvent::Kind::restored;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out.kind = NativeEvent::Kind::resized;
            outputSize(out.window, out.x, out.y);
            // SDL makes a new, blank window surface after a size change, and
            // it may come back at the old one's address and size (a change
            // and back, a full-screen switch seen twice): only the whole
            // picture then fills it.
            if (Native* n = native(out.window)) {
                n->screen = nullptr;
                n->exposed = true;
            }
            break;
        case SDL_WINDOWEVENT_MAXIMIZED: {
            // A request to maximise is handed on (the program decides what it
            // means) and the window manager's maximising undone; some window
            // managers call a full-screen window maximised too.
            Native* n = native(out.window);
            if (n && (n->coveringScreen || (SDL_GetWindowFlags(n->window.get()) & SDL_WINDOW_FULLSCREEN)))
                return;
            if (n)
                SDL_RestoreWindow(n->window.get());
            out.kind = NativeEvent::Kind::maximizeRequest;
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.kind = NativeEvent::Kind::activated;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            out.kind = NativeEvent::Kind::deactivated;
            out.otherIsOurs = lossIsToUs(batch, i);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            out.kind = NativeEvent::Kind::closeRequest;
            break;
        default:
            return;
        }
        sink.push_back(out);
    }

    sdl::Subsystem video_;                      // first in, last out
    sdl::Gamepads gamepads_;                    // after video: its events come through the video queue
    sdl::X11Wait x11Wait_;                      // after video: gone before SDL's display is
    sdl::WaylandWatch wayland_;
    bool lostReported_ = false;
    std::vector<SDL_Event> batch_;              // of the last pump, kept for its storage
    Uint32 wakeEvent_ = static_cast<Uint32>(-1);
    Way way_ = Way::undecided;
    std::atomic<bool> wakeQueued_ { false };
    std::map<uint32_t, Native> windows_;
    std::unordered_map<Uint32, WindowId> bySdl_;
    std::vector<CursorPtr> cursors_;
    NativeCursor* current_ = nullptr;
    uint32_t buttons_ = 0;
    int lossesToOurBox_ = 0;
    bool textOfKeyPending_ = false;          // a key typed without its text, which may follow alone
};

// SDL falls back to its windowless drivers when no display answers; a game
// that nobody can see would then run for ever. Only a run that asks for one
// by name (the tests, a benchmark) gets it.
bool isWindowlessDriverUnasked(const char* driver)
{
    if (!driver || (SDL_strcasecmp(driver, "offscreen") != 0 && SDL_strcasecmp(driver, "dummy") != 0))
        return false;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const std::string list = asked ? asked : "";
    size_t begin = 0;
    while (begin <= list.size()) {
        size_t end = std::min(list.find(',', begin), list.size());
        if (SDL_strcasecmp(list.substr(begin, end - begin).c_str(), driver) == 0)
            return false;
        begin = end + 1;
    }
    return true;
}

} // namespace

bool presentsWithGpu(const WindowBackend& sdlBackend)
{
    return static_cast<const SdlBackend&>(sdlBackend).presentsWithGpu();
}

std::unique_ptr<WindowBackend> createSdlBackend(std::string* error)
{
    // Our loop decides what a closed window means, and what happens when the
    // program loses the keyboard in full screen.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (nothingToOpen()) {
        if (error)
            *error = translate("no display");
        return nullptr;
    }
    const SessionFacts session = sessionFacts();
    if (const std::string drivers = preferredVideoDrivers(session); !drivers.empty())
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    auto backend = std::make_unique<SdlBackend>();
    if (!backend->ok()) {
        if (error)
            *error = noDisplayReason(session);
        return nullptr;
    }
    if (isWindowlessDriverUnasked(SDL_GetCurrentVideoDriver())) {
        if (error)
            *error = translate("no display");
        return nullptr;
    }
    return backend;
}

} // namespace platform

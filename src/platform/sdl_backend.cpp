// SPDX-License-Identifier: MIT
#include "platform/sdl_backend.h"

#include "platform/keys.h"
#include "platform/sdl_handles.h"
#include "platform/sdl_keys.h"
#include "platform/window_surface.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

using sdl::CursorPtr;
using sdl::RendererPtr;
using sdl::TexturePtr;
using sdl::WindowPtr;

// Runs the program's windows on SDL2, turning backend calls into SDL calls and SDL events into
// NativeEvents. Each window is a Native record found by its WindowId, while a second map leads
// from SDL's window number back to that id for incoming events. Pictures go from a WindowSurface's
// staging copy into a texture and then to the screen in present. Events are polled into a batch
// and translated one by one, with held buttons and focus losses remembered between batches.
// createSdlBackend sets the hints, starts the video and turns down a windowless driver nobody
// asked for.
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

// False for a button other than these three lets translate drop the event before the held-button
// mask changes.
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

// The depth comes from the pixel format, not from the bytes a pixel occupies: XRGB8888 takes four
// bytes but counts as 24 bits. findMode compares this same number, so requested modes must use it
// too.
DisplayMode modeFrom(const SDL_DisplayMode& m)
{
    return { m.w, m.h, static_cast<int>(SDL_BITSPERPIXEL(m.format)), m.refresh_rate, false, false };
}

class SdlBackend final : public WindowBackend {
public:
    // The wake-up event needs a type of its own, registered once the video is up. SDL answers with
    // the all-ones value when it has none left, which is also the field's starting value, so ok()
    // catches both failures.
    SdlBackend()
        : video_(SDL_INIT_VIDEO)
    {
        if (video_.ok())
            wakeEvent_ = SDL_RegisterEvents(1);
    }

    bool ok() const { return video_.ok() && wakeEvent_ != static_cast<Uint32>(-1); }

    // Everything is built in a local Native and entered in the two maps only when complete. An
    // early return therefore leaves no half-made window behind; the handles release what was
    // created. The window starts hidden and appears through show.
    bool createWindow(WindowId id, const std::string& title, const Rect& client, bool framed) override
    {
        const Uint32 flags = SDL_WINDOW_HIDDEN | (framed ? 0 : SDL_WINDOW_BORDERLESS);
        Native native;
        native.window.reset(
            SDL_CreateWindow(title.c_str(), client.left, client.top, client.width(), client.height(), flags));
        if (!native.window)
            return false;
        // Machines without a usable graphics driver still get a window through the software
        // renderer.
        native.renderer.reset(SDL_CreateRenderer(native.window.get(), -1, SDL_RENDERER_ACCELERATED));
        if (!native.renderer)
            native.renderer.reset(SDL_CreateRenderer(native.window.get(), -1, SDL_RENDERER_SOFTWARE));
        if (!native.renderer)
            return false;
        native.width = client.width();
        native.height = client.height();
        // A display that does not give us exactly our size (a tiling window
        // manager, an emulated mode) shows the picture scaled, with bars.
        SDL_RenderSetLogicalSize(native.renderer.get(), native.width, native.height);
        if (!makeTexture(native))
            return false;
        // A new texture holds whatever its memory held: the first present
        // sends the whole staging copy.
        native.lostTexture = true;
        bySdl_[SDL_GetWindowID(native.window.get())] = id;
        windows_[static_cast<uint32_t>(id)] = std::move(native);
        return true;
    }

    // The SDL number must be read while the window still exists, so the reverse entry goes first.
    // Events for it that are still queued then resolve to WindowId::none.
    void destroyWindow(WindowId id) override
    {
        auto it = windows_.find(static_cast<uint32_t>(id));
        if (it == windows_.end())
            return;
        bySdl_.erase(SDL_GetWindowID(it->second.window.get()));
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
            // Restoring undoes minimising but does not reveal a hidden window, so it is shown
            // first.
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

    // Gives all zeros for an unknown window or when the window system cannot tell the border
    // sizes.
    Insets frameExtents(WindowId id) const override
    {
        const auto it = windows_.find(static_cast<uint32_t>(id));
        Insets insets;
        if (it != windows_.end()
            && SDL_GetWindowBordersSize(it->second.window.get(), &insets.top, &insets.left, &insets.bottom, &insets.right) != 0)
            insets = {};
        return insets;
    }

    // Brings the texture up to date from the staging copy, then draws it. An unknown window yields
    // empty stats. The drawing happens even when no pixels changed.
    PresentStats present(WindowId id, WindowSurface& surface) override
    {
        PresentStats stats;
        Native* n = native(id);
        if (!n)
            return stats;
        SDL_Texture* texture = n->texture.get();
        // The source pointer is moved to the rectangle's first pixel, while the pitch stays that
        // of the whole staging row. Stride counts pixels and SDL wants bytes, so a stride of 640
        // becomes 2560.
        const auto upload = [&](const Rect& r, const Surface& staging) {
            const SDL_Rect area { r.left, r.top, r.width(), r.height() };
            SDL_UpdateTexture(texture, &area, staging.row(r.top) + r.left, staging.stride * 4);
            ++stats.uploads;
        };
        if (n->lostTexture) {
            n->lostTexture = false;
            surface.withStaging([&](const Surface& staging) {
                // The smaller of the two sizes keeps the copy inside both the texture and the
                // staging memory.
                upload({ 0, 0, std::min(n->width, staging.width), std::min(n->height, staging.height) }, staging);
                stats.bytes += static_cast<uint64_t>(staging.width) * staging.height * 4;
            });
        }
        stats.bytes += surface.takeChanges(upload);
        SDL_Renderer* renderer = n->renderer.get();
        // SDL does not keep the back buffer's contents after a present, so each frame is drawn
        // whole. The clear also blackens the bars beside a scaled picture.
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        stats.presents = 1;
        return stats;
    }

    void pumpEvents(std::vector<NativeEvent>& sink) override
    {
        // The wake-up flag is cleared when its event comes by; a post made
        // before that is in the queue the caller reads next, one made after
        // pushes a new wake-up.
        std::vector<SDL_Event> batch;
        SDL_Event event;
        while (SDL_PollEvent(&event))
            batch.push_back(event);
        // Translation starts once the queue has been drained, because a key looks ahead for its
        // text and a focus loss for the matching gain. translate may advance i past an event it
        // has used up.
        for (size_t i = 0; i < batch.size(); ++i)
            translate(batch, i, sink);
    }

    // Passing null leaves the event in the queue for pumpEvents to read. A negative timeout waits
    // without limit.
    void waitEvents(int timeoutMs) override
    {
        if (timeoutMs < 0)
            SDL_WaitEvent(nullptr);
        else
            SDL_WaitEventTimeout(nullptr, timeoutMs);
    }

    void wake() override
    {
        // Of several calls before the wake-up is handled, just the first pushes an event; the
        // exchange decides which one that is, even between threads.
        if (wakeQueued_.exchange(true))
            return;
        SDL_Event event {};
        event.type = wakeEvent_;
        // With no event on its way nothing would clear the flag, and later calls would all return
        // early.
        if (SDL_PushEvent(&event) < 0)
            wakeQueued_ = false;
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
        // The handle is stored for the backend's lifetime, so the returned pointer stays valid.
        // Growth of the vector moves handles, not the SDL cursors they own. If SDL cannot make the
        // cursor, the caller gets null.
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
        // Skips the SDL call when the same cursor is set again, as can happen on every mouse move.
        if (cursor == current_)
            return;
        current_ = cursor;
        SDL_SetCursor(reinterpret_cast<SDL_Cursor*>(cursor));
    }

    uint32_t doubleClickTime() const override
    {
        // Desktops that set one tell SDL through this hint; 500 ms otherwise.
        if (const char* hint = SDL_GetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME)) {
            // Text that is not a number parses as 0 and falls through to the default. "300" gives
            // 300, while "abc" and "5000" both give 500.
            const long ms = std::strtol(hint, nullptr, 10);
            if (ms > 0 && ms < 5000)
                return static_cast<uint32_t>(ms);
        }
        return 500;
    }

    std::vector<DisplayMode> displayModes() override
    {
        std::vector<DisplayMode> modes;
        // An error is reported as a negative count, so the loop does not run and the list comes
        // back empty.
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
        // The full display bounds are asked for only if the usable ones fail, and the result is
        // empty if both do. SDL gives a size where Rect takes edges: x 0, y 30, w 1920, h 1050
        // becomes 0, 30, 1920, 1080.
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
        // The mode is chosen before the switch, because SDL uses the window's stored display mode
        // on going full screen. If either step fails the window is put back to windowed, so false
        // means no change of state is left half done.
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
        MessageBoxButtons buttons, MessageBoxIcon icon) override
    {
        const SDL_MessageBoxButtonData ok[] = {
            { SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK" },
        };
        const SDL_MessageBoxButtonData yesNo[] = {
            { SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes" },
            { SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "No" },
        };
        Uint32 flags = 0;
        switch (icon) {
        case MessageBoxIcon::none:
        case MessageBoxIcon::information:
            flags = SDL_MESSAGEBOX_INFORMATION;
            break;
        case MessageBoxIcon::warning:
            flags = SDL_MESSAGEBOX_WARNING;
            break;
        case MessageBoxIcon::error:
            flags = SDL_MESSAGEBOX_ERROR;
            break;
        }
        const bool isOk = buttons == MessageBoxButtons::ok;
        Native* n = native(owner);
        const SDL_MessageBoxData data { flags, n ? n->window.get() : nullptr, caption.c_str(), text.c_str(),
            isOk ? 1 : 2, isOk ? ok : yesNo, nullptr };
        // Stays -1 if the box is closed without a button; that comes out as ok, just as id 0 does.
        int pressed = -1;
        const int result = SDL_ShowMessageBox(&data, &pressed);
        if (result != 0) {
            // No way to show it: the player at least finds it in the terminal.
            std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
            return MessageBoxResult::failed;
        }
        // The box took the keyboard from our window. The focus losses that
        // caused are waiting in the queue now; they went to our own program.
        SDL_PumpEvents();
        SDL_Event waiting[64];
        // Peeking leaves the events queued, so the next pumpEvents still translates them. Here
        // they are merely counted, and lossIsToUs takes one off the count for each loss it then
        // sees.
        const int count = SDL_PeepEvents(waiting, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
        for (int k = 0; k < count; ++k) {
            if (waiting[k].window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                ++lossesToOurBox_;
        }
        return pressed == 1 ? MessageBoxResult::yes : pressed == 2 ? MessageBoxResult::no : MessageBoxResult::ok;
    }

private:
    // Member order matters: destruction runs backwards, so the texture goes before its renderer
    // and the renderer before its window. SDL frees a renderer's textures along with it, and the
    // reverse order would free the texture twice.
    struct Native {
        WindowPtr window;
        RendererPtr renderer;
        TexturePtr texture;
        int width = 0;
        int height = 0;
        bool lostTexture = false;
    };

    // The pointer leads into a std::map, whose entries do not move when others are added or
    // removed. It holds until destroyWindow erases this id.
    Native* native(WindowId id)
    {
        const auto it = windows_.find(static_cast<uint32_t>(id));
        return it == windows_.end() ? nullptr : &it->second;
    }

    // Gives none for a number not in the map, such as that of a destroyed window or of an event
    // that belongs to no window.
    WindowId idOf(Uint32 sdlWindow) const
    {
        const auto it = bySdl_.find(sdlWindow);
        return it == bySdl_.end() ? WindowId::none : it->second;
    }

    bool makeTexture(Native& native)
    {
        native.texture.reset(SDL_CreateTexture(native.renderer.get(), SDL_PIXELFORMAT_ARGB8888,
            SDL_TEXTUREACCESS_STREAMING, native.width, native.height));
        if (!native.texture)
            return false;
        // The picture replaces what is beneath it. With blending on, pixels whose alpha byte is 0
        // would vanish into the black background.
        SDL_SetTextureBlendMode(native.texture.get(), SDL_BLENDMODE_NONE);
        return true;
    }

    // Size and depth must match exactly, while a refresh rate of 0 accepts whichever matching mode
    // SDL lists first. `found` is written only on success and is SDL's own record, so it can be
    // handed straight back to SDL.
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
            out.x = e.motion.x;
            out.y = e.motion.y;
            // The modifiers are those held at translation time; key events use the ones stored in
            // the event instead.
            out.input = buttons_ | sdl::inputBitsFor(SDL_GetModState());
            sink.push_back(out);
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (!buttonOf(e.button.button, out.button))
                return;
            // The mask changes before it is reported, so a press includes its own button and a
            // release no longer does. Pressing right while left is held reports both; releasing
            // left then reports right alone.
            if (down)
                buttons_ |= buttonBit(e.button.button);
            else
                buttons_ &= ~buttonBit(e.button.button);
            out.kind = down ? NativeEvent::Kind::buttonDown : NativeEvent::Kind::buttonUp;
            out.window = idOf(e.button.windowID);
            out.x = e.button.x;
            out.y = e.button.y;
            out.input = buttons_ | sdl::inputBitsFor(SDL_GetModState());
            sink.push_back(out);
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keysym& key = e.key.keysym;
            out.virtualKey = sdl::virtualKeyFor(key.sym, key.scancode);
            // Keys without a virtual-key code produce no event.
            if (out.virtualKey == 0)
                return;
            const bool down = e.type == SDL_KEYDOWN;
            out.kind = down ? NativeEvent::Kind::keyDown : NativeEvent::Kind::keyUp;
            out.window = idOf(e.key.windowID);
            // Packs the low eight bits of SDL's scancode with the state flags. A first press has
            // neither wasDown nor released, an auto-repeat has wasDown, and a release has both.
            out.keyData = 1 | (static_cast<uint32_t>(key.scancode & 0xFF) << keydata::scanCodeShift)
                | (sdl::isExtendedKey(key.scancode) ? keydata::extended : 0) | ((key.mod & KMOD_ALT) ? keydata::altDown : 0)
                | (down ? (e.key.repeat ? keydata::wasDown : 0) : keydata::wasDown | keydata::released);
            out.input = buttons_ | sdl::inputBitsFor(key.mod);
            if (down) {
                // The layout's characters for this press come as text input
                // right behind the key.
                if (i + 1 < batch.size() && batch[i + 1].type == SDL_TEXTINPUT) {
                    out.text = batch[i + 1].text.text;
                    // The text now travels with the key, so the caller's loop has to step past its
                    // event.
                    ++i;
                }
                // SDL's key codes for keys without a character, such as F1 or the arrows, lie far
                // above 255, so they give 0. Delete has the code 127 and must be excluded by name.
                // The A key gives 97, whether or not Shift is held.
                const bool plain = key.sym >= 0 && key.sym < 256 && key.sym != SDLK_DELETE;
                out.layoutChar = plain ? key.sym : 0;
            }
            sink.push_back(out);
            return;
        }
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // A target reset keeps the textures but loses their contents; a device reset makes the
            // textures themselves useless, so they are created again. Either way every window is
            // marked for a full upload and reported as exposed, so that the caller presents it
            // again.
            for (auto& [id, native] : windows_) {
                if (e.type == SDL_RENDER_DEVICE_RESET)
                    makeTexture(native);
                native.lostTexture = true;
                out.kind = NativeEvent::Kind::exposed;
                out.window = static_cast<WindowId>(id);
                sink.push_back(out);
            }
            return;
        default:
            // The type is assigned at run time and cannot be a case label. A wake-up yields no
            // NativeEvent; its work was to end the wait.
            if (e.type == wakeEvent_)
                wakeQueued_ = false;
            return;
        }
    }

    // Takes i by value, since a window event never uses up the one behind it. Events for windows
    // that are not in the map are dropped.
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
        case SDL_WINDOWEVENT_MAXIMIZED:
            // Our windows keep their size; a request to maximise is handed on
            // and the window manager's maximising undone.
            if (Native* n = native(out.window))
                SDL_RestoreWindow(n->window.get());
            out.kind = NativeEvent::Kind::maximizeRequest;
            break;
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
    Uint32 wakeEvent_ = static_cast<Uint32>(-1);
    // Set by wake and cleared when translate meets the event, which keeps at most one wake-up in
    // the queue.
    std::atomic<bool> wakeQueued_ { false };
    std::map<uint32_t, Native> windows_;
    // Must gain and lose entries together with windows_, or events would reach the wrong window or
    // none.
    std::unordered_map<Uint32, WindowId> bySdl_;
    std::vector<CursorPtr> cursors_;
    NativeCursor* current_ = nullptr;
    // Mouse buttons now held, built up from the press and release events.
    uint32_t buttons_ = 0;
    int lossesToOurBox_ = 0;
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
    // Walks the comma-separated list. "x11,dummy" is compared as "x11", then "dummy". A missing
    // comma gives npos, which min cuts to the list's length, so the last item is read too. An
    // unset variable leaves one empty item, which matches neither driver.
    while (begin <= list.size()) {
        size_t end = std::min(list.find(',', begin), list.size());
        if (SDL_strcasecmp(list.substr(begin, end - begin).c_str(), driver) == 0)
            return false;
        begin = end + 1;
    }
    return true;
}

} // namespace

std::unique_ptr<WindowBackend> createSdlBackend(std::string* error)
{
    // Our loop decides what a closed window means, and what happens when the
    // program loses the keyboard in full screen.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // SDL reads several of these hints as the video starts or a texture is made, so they are set
    // before the backend exists.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The click that gives a window the focus also arrives as a mouse press.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Scaled pictures keep hard pixel edges.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    auto backend = std::make_unique<SdlBackend>();
    if (!backend->ok()) {
        // The message is copied before the backend is destroyed on return, as shutting SDL down
        // could change it.
        if (error)
            *error = SDL_GetError();
        return nullptr;
    }
    // The driver's name is known only once the video runs. Returning null destroys the backend and
    // so closes the video again.
    if (isWindowlessDriverUnasked(SDL_GetCurrentVideoDriver())) {
        if (error)
            *error = "no display";
        return nullptr;
    }
    return backend;
}

} // namespace platform

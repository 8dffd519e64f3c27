// SPDX-License-Identifier: MIT
#include "platform/window/headless_backend.h"

#include "platform/window/window_surface.h"

#include <algorithm>
#include <chrono>

namespace platform {

namespace {

// Keeps a map of window records in place of real windows and answers backend calls by changing or
// reading them. The input controls first update one shared set of button and modifier bits, then
// queue an event that carries a copy of the set; pumpEvents hands the queue over in order. Client
// rectangles are in points and output sizes in pixels, with scale_ converting between them.
// setOutput makes a window's screen image anew when its size changes, and present draws into that
// image. The mutex guards the wake flag alone, so everything else belongs to one thread.
uint32_t buttonBit(NativeEvent::Button button)
{
    switch (button) {
    case NativeEvent::Button::left:
        return input::leftButton;
    case NativeEvent::Button::right:
        return input::rightButton;
    case NativeEvent::Button::middle:
        return input::middleButton;
    }
    return 0;
}

// The left, right and plain codes of a modifier share one bit, so releasing either shift clears
// shift even if the other was pressed too. Caps lock gives 0 here because it toggles, which
// pressKey handles itself.
uint32_t modifierBit(int virtualKey)
{
    switch (virtualKey) {
    case vk::shift:
    case vk::leftShift:
    case vk::rightShift:
        return input::shift;
    case vk::control:
    case vk::leftControl:
    case vk::rightControl:
        return input::control;
    case vk::alt:
    case vk::leftAlt:
    case vk::rightAlt:
        return input::alt;
    default:
        return 0;
    }
}

} // namespace

HeadlessBackend::HeadlessBackend() = default;

void HeadlessBackend::inject(const NativeEvent& event)
{
    pending_.push_back(event);
}

void HeadlessBackend::moveMouse(WindowId window, int x, int y)
{
    NativeEvent e;
    e.kind = NativeEvent::Kind::mouseMove;
    e.window = window;
    e.x = x;
    e.y = y;
    e.input = input_;
    // The event keeps client pixels while the cursor is kept in screen points: with scale 2 and a
    // client area starting at 100, x = 50 puts the cursor at 125. For an unknown window the event
    // is still queued but the cursor stays put.
    if (const NativeWindow* w = this->window(window)) {
        cursorX_ = w->client.left + static_cast<int>(x / scale_);
        cursorY_ = w->client.top + static_cast<int>(y / scale_);
    }
    inject(e);
}

void HeadlessBackend::pressButton(WindowId window, int x, int y, NativeEvent::Button button)
{
    // The bit is set before the event is built, so a button-down event already counts its own
    // button as held; releaseButton likewise clears it first.
    input_ |= buttonBit(button);
    injectButton(NativeEvent::Kind::buttonDown, window, x, y, button);
}

void HeadlessBackend::releaseButton(WindowId window, int x, int y, NativeEvent::Button button)
{
    input_ &= ~buttonBit(button);
    injectButton(NativeEvent::Kind::buttonUp, window, x, y, button);
}

void HeadlessBackend::injectButton(NativeEvent::Kind kind, WindowId window, int x, int y, NativeEvent::Button button)
{
    NativeEvent e;
    e.kind = kind;
    e.window = window;
    e.x = x;
    e.y = y;
    e.button = button;
    e.input = input_;
    inject(e);
}

void HeadlessBackend::pressKey(WindowId window, int virtualKey, const std::string& text, int layoutChar)
{
    input_ |= modifierBit(virtualKey);
    // Each press flips caps lock and a release leaves it alone, so two presses bring back the
    // first state.
    if (virtualKey == vk::capsLock)
        input_ ^= input::capsLock;
    NativeEvent e;
    e.kind = NativeEvent::Kind::keyDown;
    e.window = window;
    e.virtualKey = virtualKey;
    e.keyData = 1;
    e.text = text;
    e.layoutChar = layoutChar;
    e.input = input_;
    inject(e);
}

void HeadlessBackend::releaseKey(WindowId window, int virtualKey)
{
    input_ &= ~modifierBit(virtualKey);
    NativeEvent e;
    e.kind = NativeEvent::Kind::keyUp;
    e.window = window;
    e.virtualKey = virtualKey;
    e.keyData = 1 | keydata::wasDown | keydata::released;
    e.input = input_;
    inject(e);
}

void HeadlessBackend::setModifiers(uint32_t inputBits)
{
    const uint32_t modifiers = input::shift | input::control | input::alt | input::capsLock | input::numLock;
    // Replaces the modifier and lock bits only; mouse buttons held through pressButton stay held.
    // No event is queued, so the change shows in the next injected one.
    input_ = (input_ & ~modifiers) | (inputBits & modifiers);
}

void HeadlessBackend::setFailingModes(std::vector<DisplayMode> testFails, std::vector<DisplayMode> switchFails)
{
    // A mode in the first list is refused by testDisplayMode, and so by enterFullscreen too. A
    // mode in the second list passes the test and fails only at the switch itself.
    testFails_ = std::move(testFails);
    switchFails_ = std::move(switchFails);
}

void HeadlessBackend::setDesktop(const DisplayMode& mode, const Rect& workArea)
{
    desktop_ = mode;
    workArea_ = workArea;
}

const HeadlessBackend::NativeWindow* HeadlessBackend::window(WindowId id) const
{
    const auto it = windows_.find(static_cast<uint32_t>(id));
    // The pointer leads into a map node, so it stays valid while other windows come and go, until
    // this window is destroyed.
    return it == windows_.end() ? nullptr : &it->second;
}

uint32_t HeadlessBackend::screenPixel(WindowId id, int x, int y) const
{
    const NativeWindow* w = window(id);
    if (!w || x < 0 || y < 0 || x >= w->outputWidth || y >= w->outputHeight)
        return 0;
    // Rows are packed with no padding. The cast comes before the multiplication so that a large
    // image's index is not computed in int.
    return w->screen[static_cast<size_t>(y) * w->outputWidth + x];
}

void HeadlessBackend::setOutput(NativeWindow& w, int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    // An unchanged size keeps the image and what was presented into it. A new size starts from
    // zeroed pixels and marks the image fresh, which tells the next present that nothing shown
    // before is left.
    if (width == w.outputWidth && height == w.outputHeight && !w.screen.empty())
        return;
    w.outputWidth = width;
    w.outputHeight = height;
    w.screen.assign(static_cast<size_t>(width) * height, 0);
    w.screenFresh = true;
}

void HeadlessBackend::injectMoved(WindowId id, const NativeWindow& w)
{
    NativeEvent e;
    e.kind = NativeEvent::Kind::moved;
    e.window = id;
    e.x = w.client.left;
    e.y = w.client.top;
    inject(e);
}

void HeadlessBackend::resizeByUser(WindowId id, int width, int height)
{
    auto it = windows_.find(static_cast<uint32_t>(id));
    if (it == windows_.end())
        return;
    NativeWindow& w = it->second;
    setOutput(w, width, height);
    // The new size comes in pixels and is cut down to whole points: 300 pixels at scale 1.5 make a
    // client area 200 points wide. The queued event carries the pixels.
    w.client = { w.client.left, w.client.top, w.client.left + static_cast<int>(width / scale_),
        w.client.top + static_cast<int>(height / scale_) };
    NativeEvent e;
    e.kind = NativeEvent::Kind::resized;
    e.window = id;
    e.x = width;
    e.y = height;
    inject(e);
}

bool HeadlessBackend::createWindow(WindowId id, const std::string& title, const Rect& client, bool framed)
{
    if (createFails_)
        return false;
    NativeWindow w;
    w.title = title;
    w.client = client;
    w.framed = framed;
    // The client rectangle comes in points, so 200 points at scale 1.5 need an image 300 pixels
    // wide.
    setOutput(w, static_cast<int>(client.width() * scale_), static_cast<int>(client.height() * scale_));
    windows_[static_cast<uint32_t>(id)] = std::move(w);
    return true;
}

void HeadlessBackend::destroyWindow(WindowId id)
{
    windows_.erase(static_cast<uint32_t>(id));
}

void HeadlessBackend::setTitle(WindowId id, const std::string& title)
{
    if (auto it = windows_.find(static_cast<uint32_t>(id)); it != windows_.end())
        it->second.title = title;
}

void HeadlessBackend::setIcon(WindowId id, const uint32_t* argb, int width, int height)
{
    if (auto it = windows_.find(static_cast<uint32_t>(id)); it != windows_.end()) {
        // Copies the pixels, so the caller's buffer need not outlive the call; it must hold width
        // times height values.
        it->second.icon.assign(argb, argb + static_cast<size_t>(width) * height);
        it->second.iconWidth = width;
    }
}

void HeadlessBackend::show(WindowId id, NativeShow how)
{
    auto it = windows_.find(static_cast<uint32_t>(id));
    if (it == windows_.end())
        return;
    NativeWindow& w = it->second;
    // Hiding and plain showing leave the minimized flag as it was, so a window hidden while
    // minimized is still minimized when shown. Only restore clears it.
    switch (how) {
    case NativeShow::hide:
        w.shown = false;
        break;
    case NativeShow::show:
        w.shown = true;
        break;
    case NativeShow::minimize:
        w.shown = true;
        w.minimized = true;
        break;
    case NativeShow::restore:
        w.shown = true;
        w.minimized = false;
        break;
    }
}

void HeadlessBackend::move(WindowId id, int x, int y)
{
    if (auto it = windows_.find(static_cast<uint32_t>(id)); it != windows_.end()) {
        Rect& r = it->second.client;
        // The braces are evaluated in full before the assignment, so width and height are still
        // those of the old rectangle. No moved event is queued, unlike a change of desktop full
        // screen.
        r = { x, y, x + r.width(), y + r.height() };
    }
}

void HeadlessBackend::setTopmost(WindowId id, bool topmost)
{
    if (auto it = windows_.find(static_cast<uint32_t>(id)); it != windows_.end())
        it->second.topmost = topmost;
}

Insets HeadlessBackend::frameExtents(WindowId id) const
{
    const NativeWindow* w = window(id);
    // A window in either kind of full screen has no frame around it, so it reports empty insets
    // even if it was created framed, as does an unknown id.
    return w && w->framed && !w->fullscreen && !w->desktopFullscreen ? extents_ : Insets {};
}

void HeadlessBackend::outputSize(WindowId id, int& width, int& height) const
{
    const NativeWindow* w = window(id);
    width = w ? w->outputWidth : 0;
    height = w ? w->outputHeight : 0;
}

double HeadlessBackend::pixelsPerPoint(WindowId) const
{
    return scale_;
}

void HeadlessBackend::resizeClient(WindowId id, int width, int height)
{
    auto it = windows_.find(static_cast<uint32_t>(id));
    // A full-screen window keeps its size. Otherwise this does what resizeByUser does, but queues
    // no resized event, since the program itself asked.
    if (it == windows_.end() || it->second.desktopFullscreen || it->second.fullscreen)
        return;
    NativeWindow& w = it->second;
    setOutput(w, width, height);
    w.client = { w.client.left, w.client.top, w.client.left + static_cast<int>(width / scale_),
        w.client.top + static_cast<int>(height / scale_) };
}

bool HeadlessBackend::setDesktopFullscreen(WindowId id, bool on)
{
    auto it = windows_.find(static_cast<uint32_t>(id));
    if (it == windows_.end())
        return false;
    NativeWindow& w = it->second;
    // Must come before windowedClient is saved: a second request to turn it on would otherwise
    // overwrite the windowed position with the full-screen one. It also means a repeated request
    // succeeds even when the test makes entering fail.
    if (on == w.desktopFullscreen)
        return true;
    if (on && desktopFullscreenFails_)
        return false;
    w.desktopFullscreen = on;
    if (on) {
        w.windowedClient = w.client;
        // The desktop mode is in pixels and the client area in points, so a 1024 pixel wide
        // desktop at scale 2 gives a client area 512 points wide with a 1024 pixel image.
        w.client = { 0, 0, static_cast<int>(desktop_.width / scale_), static_cast<int>(desktop_.height / scale_) };
        setOutput(w, desktop_.width, desktop_.height);
    } else {
        w.client = w.windowedClient;
        setOutput(w, static_cast<int>(w.client.width() * scale_), static_cast<int>(w.client.height() * scale_));
    }
    injectMoved(id, w);
    return true;
}

PresentStats HeadlessBackend::present(WindowId id, WindowSurface& surface, const Presentation& how)
{
    auto it = windows_.find(static_cast<uint32_t>(id));
    if (it == windows_.end())
        return {};
    NativeWindow& w = it->second;
    w.written.clear();
    const Surface out { w.screen.data(), w.outputWidth, w.outputHeight, w.outputWidth };
    const PresentStats stats = w.presenter.present(surface, how, out, w.screenFresh, w.written);
    // The fresh mark is dropped only once something was really presented; a pass that shows
    // nothing leaves it for the next one.
    if (stats.presents)
        w.screenFresh = false;
    stats_ += stats;
    return stats;
}

void HeadlessBackend::pumpEvents(std::vector<NativeEvent>& sink)
{
    {
        std::lock_guard lock(wakeMutex_);
        // Cleared before the events are handed over, so a wake that comes during or after the pump
        // is kept and ends the next wait at once.
        woken_ = false;
    }
    for (NativeEvent& e : pending_)
        sink.push_back(std::move(e));
    pending_.clear();
}

void HeadlessBackend::waitEvents(int timeoutMs)
{
    // Injected events wait in a plain vector without a lock, so injecting and waiting belong on
    // the same thread; another thread ends a wait through wake.
    if (!pending_.empty())
        return;
    std::unique_lock lock(wakeMutex_);
    // A negative timeout waits until woken. The flag is tested before sleeping, so an earlier wake
    // is not lost, and it stays set until pumpEvents clears it.
    if (timeoutMs < 0)
        wakeCondition_.wait(lock, [this] { return woken_; });
    else
        wakeCondition_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return woken_; });
}

void HeadlessBackend::wake()
{
    {
        // Setting the flag under the mutex keeps the wake from slipping between a waiter's test of
        // the flag and its sleep.
        std::lock_guard lock(wakeMutex_);
        woken_ = true;
    }
    wakeCondition_.notify_all();
}

bool HeadlessBackend::cursorPosition(int& x, int& y) const
{
    x = cursorX_;
    y = cursorY_;
    return true;
}

NativeCursor* HeadlessBackend::systemCursor(SystemCursor which)
{
    // Distinct non-null tokens that are never dereferenced.
    static char tokens[2];
    return reinterpret_cast<NativeCursor*>(&tokens[which == SystemCursor::arrow ? 0 : 1]);
}

NativeCursor* HeadlessBackend::createCursor(const uint32_t* argb, int width, int height, int, int)
{
    cursors_.emplace_back(argb, argb + static_cast<size_t>(width) * height);
    // The handle is the address of the stored pixels. When the outer vector grows, the inner
    // vectors are moved and keep their buffers, so handles given out earlier stay valid. The hot
    // spot is not kept.
    return reinterpret_cast<NativeCursor*>(cursors_.back().data());
}

bool HeadlessBackend::testDisplayMode(const DisplayMode& mode)
{
    // A mode must be listed to pass, so until setDisplayModes is called every mode is refused.
    return std::find(modes_.begin(), modes_.end(), mode) != modes_.end()
        && std::find(testFails_.begin(), testFails_.end(), mode) == testFails_.end();
}

bool HeadlessBackend::enterFullscreen(WindowId id, const DisplayMode& mode)
{
    auto it = windows_.find(static_cast<uint32_t>(id));
    if (it == windows_.end() || !testDisplayMode(mode)
        || std::find(switchFails_.begin(), switchFails_.end(), mode) != switchFails_.end())
        return false;
    // Only the record changes: the client area and the screen image keep their size, unlike in
    // setDesktopFullscreen.
    it->second.fullscreen = true;
    it->second.fullscreenMode = mode;
    return true;
}

void HeadlessBackend::leaveFullscreen(WindowId id)
{
    if (auto it = windows_.find(static_cast<uint32_t>(id)); it != windows_.end())
        it->second.fullscreen = false;
}

MessageBoxResult HeadlessBackend::messageBox(WindowId, const std::string& text, const std::string& caption,
    MessageBoxButtons buttons, MessageBoxIcon icon, int scale)
{
    // The box is recorded and answered at once, without waiting. A box with only an OK button
    // cannot give the test's other answers, so it returns ok unless the answer is set to failed.
    boxes_.push_back({ text, caption, buttons, icon, scale });
    if (buttons == MessageBoxButtons::ok)
        return answer_ == MessageBoxResult::failed ? answer_ : MessageBoxResult::ok;
    return answer_;
}

} // namespace platform

// SPDX-License-Identifier: MIT
#include "shell/Component.h"

#include "graphics/GraphicsW.h"
#include "shell/Cursor.h"
#include "shell/Event.h"
#include "shell/LoopActivity.h"
#include "shell/WindowDC.h"

#include <cassert>
#include <utility>

namespace brix {

using platform::Message;
using platform::WindowId;
using platform::WindowSystem;

namespace {

// The window last asked to take the focus: requestFocus() writes it before the window system has
// acted, and the destroy message clears it. Atomic, because requestFocus() may run on another
// thread.
std::atomic<WindowId> focusWindowId { WindowId::none };
std::atomic<uint32_t> doubleClickMs { 500 };

} // namespace

// Process-wide state

WindowSystem& Component::windowSystem()
{
    WindowSystem* system = WindowSystem::current();
    assert(system && "the window system is made before any component");
    return *system;
}

bool Component::registerWindowClass(WindowSystem& system)
{
    return system.registerClass(windowClassName, &Component::route);
}

void Component::unregisterWindowClass(WindowSystem& system)
{
    system.unregisterClass(windowClassName);
}

WindowId Component::focusWindow()
{
    return focusWindowId.load();
}

uint32_t Component::doubleClickTime()
{
    return doubleClickMs.load();
}

void Component::setDoubleClickTime(uint32_t ms)
{
    doubleClickMs = ms;
}

// Life

Component::Component()
    : background_(Color::black())
    , foreground_(Color::white())
{
}

Component::~Component()
{
    // The handle is taken and cleared in one step. The window system is then asked for directly,
    // not through windowSystem(), whose assert would not allow for one that is already gone.
    const WindowId window = windowHandle_.exchange(WindowId::none);
    WindowSystem* system = WindowSystem::current();
    if (window == WindowId::none || !system)
        return;
    // The slot is emptied first, so that messages set off by destroyWindow() go to the default
    // procedure in route() and not to an object being destroyed. The lambda holds no pointer to
    // this component for the same reason.
    system->setUserData(window, nullptr);
    system->onWindowThread([system, window] { system->destroyWindow(window); });
}

// The routing procedure of "GHWND": the component in the window's user-data
// slot handles everything; until the non-client creation message puts it
// there, the default procedure does.
int64_t Component::route(WindowSystem& system, WindowId window, Message message, const platform::MessageData& data)
{
    if (auto* component = static_cast<Component*>(system.userData(window)))
        return component->windowProc(message, data);
    if (message == Message::nonClientCreate) {
        // The param is the pointer that create() passed. From here the window owns a reference,
        // which windowDetached() gives back, and later messages take the branch above. This first
        // one still goes on to the default procedure.
        if (auto* component = static_cast<Component*>(std::get<platform::CreateInfo>(data).param)) {
            component->windowHandle_ = window;
            component->addRef();
            system.setUserData(window, component);
        }
    }
    return system.defaultWindowProc(window, message, data);
}

int64_t Component::defaultProc(Message message, const platform::MessageData& data)
{
    return windowSystem().defaultWindowProc(windowHandle(), message, data);
}

// The message table

int64_t Component::windowProc(Message message, const platform::MessageData& data)
{
    // The last message releases the window's reference; keep this object
    // until the handling is over.
    const lang::Ref<Component> protect(this);
    // Whatever a message does may give a resting game something to do.
    struct Noted {
        // In a destructor, so that it runs on every return below, after the handling is done and
        // before protect lets go.
        ~Noted() { noteLoopActivity(); }
    } noted;
    switch (message) {
    case Message::create:
        windowCreated(std::get<platform::CreateInfo>(data));
        break;
    case Message::destroy: {
        // Only the recorded window clears the record: if window 7 is destroyed while 9 is
        // recorded, the exchange fails and 9 stays.
        WindowId expected = windowHandle();
        focusWindowId.compare_exchange_strong(expected, WindowId::none);
        return 0;
    }
    case Message::nonClientDestroy:
        // Returns without defaultProc(), which would now pass on WindowId::none as the window.
        windowDetached();
        return 0;
    case Message::move:
        windowMoved(std::get<platform::WindowPosition>(data));
        return 0;
    case Message::size:
        windowSized(std::get<platform::SizeChange>(data));
        return 0;
    case Message::windowPosChanged:
        moved();
        break;
    case Message::close:
        return 0; // a frame decides; nothing else closes
    case Message::paint:
        paintWindow();
        return 0;
    case Message::eraseBackground:
        if (const platform::DrawTarget* target = std::get<const platform::DrawTarget*>(data))
            eraseBackground(*target);
        // Reports the background as erased even when there was no target; update() fills it at
        // paint time.
        return 1;
    case Message::setCursor:
        if (showCursor(std::get<platform::CursorQuery>(data)))
            return 1;
        break;
    case Message::keyDown:
        handleKeyDown(std::get<platform::KeyPress>(data));
        break;
    case Message::keyUp:
        handleKeyUp(std::get<platform::KeyPress>(data));
        break;
    case Message::mouseMove:
    case Message::leftButtonDown:
    case Message::leftButtonUp:
    case Message::rightButtonDown:
    case Message::rightButtonUp:
        handleMouse(message, std::get<platform::MousePoint>(data));
        return 0;
    case Message::captureChanged:
        handleCaptureChanged();
        return 0;
    default:
        if (handleOwnMessage(message))
            return 0;
        break;
    }
    return defaultProc(message, data);
}

void Component::windowCreated(const platform::CreateInfo& info)
{
    bounds_.set(info.rect.left, info.rect.top, info.rect.width(), info.rect.height());
    size_.width = info.rect.width();
    size_.height = info.rect.height();
}

void Component::windowDetached()
{
    windowSystem().setUserData(windowHandle(), nullptr);
    windowHandle_ = WindowId::none;
    release(); // the window's reference; the handler's own still holds one
}

void Component::windowMoved(const platform::WindowPosition& position)
{
    bounds_.x = position.x;
    bounds_.y = position.y;
}

void Component::windowSized(const platform::SizeChange& change)
{
    // A minimized window keeps its last real size: one of 640 by 480 still reports that. layout()
    // runs in either case.
    if (change.kind != platform::SizeKind::minimized) {
        size_.width = bounds_.width = change.width;
        size_.height = bounds_.height = change.height;
    }
    layout();
}

bool Component::showCursor(const platform::CursorQuery& query)
{
    Cursor* cursor = currentCursor();
    // Over the border, or with no cursor set, false leaves the choice to the default procedure.
    if (!cursor || query.hitCode != platform::hit::client)
        return false;
    windowSystem().setCursor(cursor->handle());
    return true;
}

bool Component::handleOwnMessage(Message message)
{
    // The window thread's half of requestFocus(): what another thread posted there ends here.
    if (message == WM_REQUEST_FOCUS) {
        windowSystem().setFocus(windowHandle());
        return true;
    }
    if (message == WM_REQUEST_DESTROY) {
        windowSystem().destroyWindow(windowHandle());
        return true;
    }
    return false;
}

// Painting

void Component::paintWindow()
{
    auto dc = lang::make<CPaintDC>(windowSystem(), windowHandle());
    auto g = lang::make<GraphicsW>(dc);
    update(*g);
    g->dispose();
}

void Component::eraseBackground(const platform::DrawTarget& target)
{
    const auto dc = WindowDC::deviceContextFor(target);
    auto g = lang::make<GraphicsW>(lang::make<CTempDC>(*dc));
    paintBackground(*g);
    g->dispose();
}

void Component::paint(Graphics&) { }

void Component::paintBackground(Graphics&) { }

void Component::update(Graphics& g)
{
    // The fill starts at 0, 0 because drawing is relative to the window itself, while bounds_.x
    // and bounds_.y place it in its parent. It comes before paint(), which would otherwise be
    // covered.
    g.setColor(background_);
    g.fillRect(0, 0, bounds_.width, bounds_.height);
    paint(g);
}

void Component::repaint()
{
    const WindowId window = windowHandle();
    if (window != WindowId::none)
        windowSystem().invalidate(window, nullptr, true);
}

lang::Ref<GraphicsW> Component::getGraphics()
{
    return lang::make<GraphicsW>(lang::make<WindowDC>(windowSystem().drawTarget(windowHandle())));
}

// Mouse

bool Component::mouseDown(Event&, int, int) { return false; }
bool Component::mouseUp(Event&, int, int) { return false; }
bool Component::mouseMove(Event&, int, int) { return false; }
bool Component::mouseDrag(Event&, int, int) { return false; }

void Component::handleMouse(Message message, const platform::MousePoint& point)
{
    const uint32_t held = windowSystem().inputState();
    switch (message) {
    case Message::mouseMove:
        handleMouseMove(point.x, point.y, held);
        return;
    case Message::leftButtonDown:
    case Message::rightButtonDown:
        handleButtonDown(message == Message::leftButtonDown, point.x, point.y, held);
        return;
    case Message::leftButtonUp:
    case Message::rightButtonUp:
        handleButtonUp(message == Message::leftButtonUp, point.x, point.y);
        return;
    default:
        return;
    }
}

void Component::handleMouseMove(int x, int y, uint32_t held)
{
    const bool left = (held & platform::input::leftButton) != 0;
    const bool right = (held & platform::input::rightButton) != 0;
    auto event = lang::make<Event>(left || right ? Event::MOUSE_DRAG : Event::MOUSE_MOVE, this);
    // The right button is reported as CTRL_MASK, here and for presses and releases. With both
    // buttons held the left one wins and the drag carries no mask.
    if (!left && right)
        event->modifiers = Event::CTRL_MASK;
    event->x = x;
    event->y = y;
    event->when = Event::now();
    if (event->id == Event::MOUSE_DRAG)
        mouseDrag(*event, x, y);
    else
        mouseMove(*event, x, y);
}

void Component::handleButtonDown(bool left, int x, int y, uint32_t held)
{
    auto event = lang::make<Event>(Event::MOUSE_DOWN, this);
    event->x = x;
    event->y = y;
    event->when = Event::now();
    // For the left button the mask means that Ctrl itself is held, so Ctrl with a left press and a
    // plain right press carry the same modifiers. Shift is looked at for the left button only.
    if (left) {
        if (held & platform::input::control)
            event->modifiers |= Event::CTRL_MASK;
        if (held & platform::input::shift)
            event->modifiers |= Event::SHIFT_MASK;
    } else {
        event->modifiers = Event::CTRL_MASK;
    }
    // Unsigned: the tick count wraps, and the difference stays right.
    if (event->when - lastMouseDownTime_ < doubleClickTime())
        ++clickCount_;
    else
        clickCount_ = 1;
    // Each press is measured against the one before it, whichever button that was. With the limit
    // at 500 and a long pause before the first, presses at 1000, 1400 and 1800 ms count 1, 2 and
    // 3; one at 2300 comes exactly 500 later, which is not less, and counts 1 again.
    event->clickCount = clickCount_;
    lastMouseDownTime_ = event->when;
    // The release of this new press must be reported, even if an earlier press lost the capture
    // and its button-up never came.
    pressLost_ = false;
    // With the capture, moves and the release arrive here even when the mouse has left the window.
    windowSystem().setCapture(windowHandle());
    mouseCaptured_ = true;
    mouseDown(*event, x, y);
}

void Component::handleButtonUp(bool left, int x, int y)
{
    // When a press loses the capture, handleCaptureChanged() sends its MOUSE_UP and leaves
    // mouseCaptured_ false and pressLost_ true. The real button-up is then dropped here, and
    // exchange() resets the flag so that only this one is.
    if (!mouseCaptured_ && std::exchange(pressLost_, false))
        return; // that press already ended when the capture was lost
    // Read before mouseUp(), whose handler may destroy the window or move the capture; below, the
    // capture is released only if this window still has it.
    const WindowId window = windowHandle();
    auto event = lang::make<Event>(Event::MOUSE_UP, this);
    event->x = x;
    event->y = y;
    event->when = Event::now();
    if (!left)
        event->modifiers = Event::CTRL_MASK;
    // Cleared before releaseCapture(), so that handleCaptureChanged() does not send a second
    // MOUSE_UP.
    mouseCaptured_ = false;
    mouseUp(*event, x, y);
    WindowSystem& system = windowSystem();
    if (system.capture() == window)
        system.releaseCapture();
}

void Component::handleCaptureChanged()
{
    if (!mouseCaptured_)
        return; // our own release after a button-up
    // The button is still down somewhere we no longer hear of: end the press
    // where the mouse is now, in our client coordinates like every other event.
    WindowSystem& system = windowSystem();
    int x = 0, y = 0;
    system.cursorPosition(x, y);
    system.screenToClient(windowHandle(), x, y);
    auto event = lang::make<Event>(Event::MOUSE_UP, this);
    event->x = x;
    event->y = y;
    event->when = Event::now();
    mouseCaptured_ = false;
    pressLost_ = true;
    mouseUp(*event, x, y);
}

// Keys

bool Component::keyDown(Event&, int) { return false; }
bool Component::keyUp(Event&, int) { return false; }

void Component::handleKeyDown(const platform::KeyPress& key)
{
    WindowSystem& system = windowSystem();
    const int virtualKey = key.virtualKey;
    const uint32_t data = key.keyData;
    auto event = lang::make<Event>(Event::KEY_PRESS, this);
    platform::KeyboardState state = system.keyboardState();
    // Shift goes with the key too, so that Shift+Tab can go backwards.
    if (state.isDown(platform::vk::shift))
        event->modifiers |= Event::SHIFT_MASK;
    // Special keys skip the translation, and with it CTRL_MASK and the typed text.
    if (const int32_t special = Event::specialKeyFor(virtualKey)) {
        event->key = special;
    } else {
        // Ctrl combinations translate to the plain character, with the
        // modifier kept aside.
        if (state.isDown(platform::vk::control)) {
            event->modifiers |= Event::CTRL_MASK;
            // With Ctrl down, C would translate to the control character 3. With Ctrl lifted in
            // this local copy of the state it gives 'c', 99, and the mask alone tells of Ctrl.
            state.setDown(platform::vk::control, false);
            state.setDown(platform::vk::leftControl, false);
            state.setDown(platform::vk::rightControl, false);
        }
        uint8_t chars[2] = {};
        const int count = system.translateKey(virtualKey, data, state, chars);
        event->typed = system.typedText(virtualKey, state);
        // Two characters are packed with the first in the low byte: 0x41 and 0x42 give 0x4241. For
        // any other count the virtual key code stands in.
        if (count == 1)
            event->key = chars[0];
        else if (count == 2)
            event->key = chars[0] | (chars[1] << 8);
        else
            event->key = virtualKey;
    }
    event->when = Event::now();
    // For key events x and y carry the key's codes, not a mouse position.
    event->x = virtualKey;
    event->y = static_cast<int32_t>(data);
    // The focused component first, then up the parent chain until one takes it.
    for (Component* c = this; c; c = c->getParent()) {
        // The key is read from the event again at each step, so a handler that changes it and
        // returns false changes what its parents get.
        if (c->keyDown(*event, event->key))
            break;
    }
}

void Component::handleKeyUp(const platform::KeyPress& key)
{
    const int virtualKey = key.virtualKey;
    auto event = lang::make<Event>(Event::KEY_RELEASE, this);
    event->when = Event::now();
    const int32_t special = Event::specialKeyFor(virtualKey);
    // Nothing is translated here, so the two events of one key can differ: A without Shift goes
    // down as 97, 'a', and comes up as its virtual key code 65. Only this component is told, not
    // its parents.
    event->key = special ? special : virtualKey;
    keyUp(*event, event->key);
}

// Focus, cursor, visibility, geometry

void Component::requestFocus()
{
    const WindowId window = windowHandle();
    if (window == WindowId::none)
        return;
    focusWindowId = window;
    WindowSystem& system = windowSystem();
    // Another thread asks the window thread, in turn with its input.
    if (system.isWindowThread())
        system.setFocus(window);
    else
        system.postMessage(window, WM_REQUEST_FOCUS);
}

Cursor* Component::currentCursor() const
{
    std::lock_guard lock(cursorMutex_);
    return cursor_.get();
}

void Component::setCursor(Cursor* cursor)
{
    assert(cursor);
    if (!cursor)
        return;
    {
        std::lock_guard lock(cursorMutex_);
        cursor_ = lang::Ref(cursor);
    }
    const WindowId window = windowHandle();
    if (window == WindowId::none)
        return;
    WindowSystem& system = windowSystem();
    // A made-up query over the client area, so that showCursor() sets the new cursor now instead
    // of at the next real query.
    const platform::CursorQuery query { window, platform::hit::client, Message::mouseMove };
    system.onWindowThread([&system, window, query] { system.sendMessage(window, Message::setCursor, query); });
}

void Component::setVisible(bool visible)
{
    const WindowId window = windowHandle();
    if (window != WindowId::none)
        windowSystem().showWindow(window, visible ? platform::ShowCommand::show : platform::ShowCommand::hide);
}

bool Component::isVisible() const
{
    const WindowId window = windowHandle();
    return window != WindowId::none && windowSystem().isVisible(window);
}

void Component::setSize(int width, int height)
{
    const WindowId window = windowHandle();
    if (window == WindowId::none)
        return;
    WindowSystem& system = windowSystem();
    system.onWindowThread([&system, window, width, height] {
        // With noMove the two zeros are ignored and the position stays. size_ and bounds_ are not
        // written here; they follow when the size message reaches windowSized().
        system.setWindowPos(window, 0, 0, width, height, platform::pos::noMove | platform::pos::noZOrder);
    });
}

lang::Ref<lang::Dimension> Component::getSizeCopy()
{
    const lang::Dimension& size = getSize();
    return lang::make<lang::Dimension>(size.width, size.height);
}

bool Component::contains(int x, int y) const
{
    // Takes the parent's coordinates and leaves out the right and bottom edges: x 10 with width
    // 100 covers 10 to 109, not 110. A width or height of 0 contains nothing.
    return bounds_.x <= x && x < bounds_.x + bounds_.width && bounds_.y <= y && y < bounds_.y + bounds_.height;
}

lang::Ref<lang::Point> Component::getMousePosition()
{
    WindowSystem& system = windowSystem();
    int x = 0, y = 0;
    system.cursorPosition(x, y);
    system.screenToClient(windowHandle(), x, y);
    return lang::make<lang::Point>(x, y);
}

bool Component::isMouseInside()
{
    const auto p = getMousePosition();
    // Measured from the window's own corner, unlike contains(); left of or above it the position
    // is negative.
    return p->x >= 0 && p->x < size_.width && p->y >= 0 && p->y < size_.height;
}

bool Component::create(Component* parent, const lang::Rectangle& rect)
{
    if (!parent)
        return false;
    setBackground(parent->getBackground());
    parent_ = parent;
    // The window system wants edges, not sizes: 300 by 200 at 10, 20 becomes 10, 20, 310, 220. The
    // pointer in param reaches route(), which stores the new handle, and by that handle the
    // success is judged below.
    windowSystem().createWindow({ .className = windowClassName,
        .title = "",
        .style = platform::style::child,
        .rect = { rect.x, rect.y, rect.x + rect.width, rect.y + rect.height },
        .parent = parent->windowHandle(),
        .controlId = -1,
        .param = this });
    return windowHandle() != WindowId::none;
}

WindowId Component::getWindowHandle() const
{
    // Asks up the parent chain and does not give this component's own window, which is
    // windowHandle().
    return parent_ ? parent_->getWindowHandle() : WindowId::none;
}

} // namespace brix

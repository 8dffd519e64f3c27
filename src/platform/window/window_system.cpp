// SPDX-License-Identifier: MIT
#include "platform/window/window_system.h"

#include "platform/system/clock.h"
#include "platform/window/window_surface.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

namespace platform {

namespace {

// Compare-exchange on both ends keeps this pointing at one instance: the constructor fills it only
// while it is null, and the destructor clears it only if it still names the instance that is
// going.
std::atomic<WindowSystem*> currentSystem { nullptr };

} // namespace

// DrawTarget

Surface DrawTarget::pixels() const
{
    // A target without a surface is a valid empty value: it gives a default Surface, and both
    // changed overloads do nothing.
    return surface ? surface->pixels() : Surface {};
}

void DrawTarget::changed(const Rect& surfaceRect) const
{
    if (surface)
        surface->changed(surfaceRect);
}

void DrawTarget::changed(const RegionData& surfaceRegion) const
{
    if (surface)
        surface->changed(surfaceRegion);
}

// Construction

WindowSystem::WindowSystem(std::unique_ptr<WindowBackend> backend)
    : backend_(std::move(backend))
    , windowThread_(std::this_thread::get_id())
{
    assert(backend_);
    // compare_exchange_strong needs an lvalue for the expected value and writes the found one back
    // on a mismatch. A second WindowSystem made while the first lives therefore leaves
    // currentSystem alone.
    WindowSystem* none = nullptr;
    currentSystem.compare_exchange_strong(none, this);
}

WindowSystem::~WindowSystem()
{
    // The list is copied so that mutex_ is free again before destroyTree, which locks it itself
    // and sends messages. The mutex is not recursive, so holding it here would deadlock.
    std::vector<WindowId> tops;
    {
        std::lock_guard lock(mutex_);
        tops = tree_.topLevels();
    }
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        destroyTree(*it);
    WindowSystem* self = this;
    currentSystem.compare_exchange_strong(self, nullptr);
}

WindowSystem* WindowSystem::current()
{
    return currentSystem.load();
}

// Classes

bool WindowSystem::registerClass(std::string_view name, WindowProc proc)
{
    std::lock_guard lock(mutex_);
    // emplace leaves an existing entry as it was and reports false, so a second registration never
    // swaps the procedure of a name in use. A null procedure is refused before the map is touched.
    return proc && classes_.emplace(std::string(name), proc).second;
}

bool WindowSystem::unregisterClass(std::string_view name)
{
    std::lock_guard lock(mutex_);
    const auto it = classes_.find(std::string(name));
    if (it == classes_.end())
        return false;
    // The lookup, this check and the erase share one lock, so no window of the class can be
    // inserted between them by createWindow.
    if (tree_.usesClass(name))
        return false;
    classes_.erase(it);
    return true;
}

bool WindowSystem::isClassRegistered(std::string_view name) const
{
    std::lock_guard lock(mutex_);
    return classes_.contains(std::string(name));
}

bool WindowSystem::checkWindowThread(const char* call) const
{
    if (isWindowThread())
        return true;
#if defined(NDEBUG)
    // One flag serves every caller: after the first refusal is printed, later ones are silent even
    // when they name another call. exchange makes sure only one thread sees false.
    static std::atomic<bool> told { false };
    if (!told.exchange(true))
        std::fprintf(stderr, "WindowSystem::%s called off the window thread: refused\n", call);
    return false;
#else
    std::fprintf(stderr, "WindowSystem::%s called off the window thread\n", call);
    std::abort();
#endif
}

// Windows

WindowId WindowSystem::createWindow(const WindowSpec& spec)
{
    if (!checkWindowThread("createWindow"))
        return WindowId::none;
    const bool isChild = (spec.style & style::child) != 0;
    WindowId id;
    std::shared_ptr<WindowSurface> surface;
    {
        std::lock_guard lock(mutex_);
        const auto cls = classes_.find(std::string(spec.className));
        if (cls == classes_.end())
            return WindowId::none;
        Window* parent = tree_.find(spec.parent);
        // A dying parent takes no new child. destroyTree sets dying and copies the child list
        // under one lock, so a child added after that would be missed and outlive its parent.
        if (isChild && (!parent || parent->dying))
            return WindowId::none;
        id = tree_.newId();
        auto window = std::make_unique<Window>();
        window->id = id;
        window->proc = cls->second;
        window->className = cls->first;
        // The visible bit is held back from the stored style and acted on at the end through
        // showWindow, so the window is still hidden while it handles its creation messages.
        window->style = spec.style & ~style::visible;
        window->topmost = spec.topmost;
        // Negative sizes become empty, with the corner kept: left 10 and width -5 give left 10,
        // right 10.
        window->rect = { spec.rect.left, spec.rect.top, spec.rect.left + std::max(spec.rect.width(), 0),
            spec.rect.top + std::max(spec.rect.height(), 0) };
        window->title = spec.title;
        if (isChild) {
            // Only a child records its parent. A parent named for a top-level window is dropped
            // here, and CreateInfo below reports none for it as well.
            window->parent = spec.parent;
        } else {
            surface = std::make_shared<WindowSurface>(window->rect.width(), window->rect.height());
            // The callback captures this, and a DrawTarget can keep the surface alive after the
            // window has gone. It has to be cleared on each path that erases the window, as the
            // failure branch below and destroyTree do.
            surface->setPresentRequest([this] { requestPresent(); });
            window->surface = surface;
        }
        tree_.insert(std::move(window));
    }
    if (!isChild) {
        if (!backend_->createWindow(id, std::string(spec.title), spec.rect, (spec.style & style::caption) != 0)) {
            std::lock_guard lock(mutex_);
            surface->setPresentRequest(nullptr);
            tree_.erase(id);
            return WindowId::none;
        }
        if (spec.topmost)
            backend_->setTopmost(id, true);
        refreshOutput(id);
        MinMaxInfo limits;
        sendMessage(id, Message::getMinMaxInfo, &limits);
    }
    CreateInfo info { spec.param, isChild ? spec.parent : WindowId::none, spec.rect, spec.style, spec.controlId };
    // The two messages refuse in different ways: nonClientCreate with 0, create with -1. After a
    // refused nonClientCreate the create message is not sent, yet destroyTree still sends the
    // destroy messages.
    if (sendMessage(id, Message::nonClientCreate, info) == 0 || sendMessage(id, Message::create, info) == -1) {
        destroyTree(id);
        return WindowId::none;
    }
    // A handler may have destroyed the window during creation while still returning success, so
    // the id is tested before more messages go to it. The final return tests it again for the
    // size, move and show messages.
    if (!isWindow(id))
        return WindowId::none;
    sendMessage(id, Message::size, SizeChange { SizeKind::restored, spec.rect.width(), spec.rect.height() });
    sendMessage(id, Message::move, WindowPosition { spec.rect.left, spec.rect.top });
    if (spec.style & style::visible)
        showWindow(id, ShowCommand::show);
    return isWindow(id) ? id : WindowId::none;
}

bool WindowSystem::destroyWindow(WindowId window)
{
    if (!checkWindowThread("destroyWindow"))
        return false;
    {
        std::lock_guard lock(mutex_);
        const Window* w = tree_.find(window);
        // A window already being destroyed counts as gone here, so a second call from one of its
        // own destroy handlers returns false and does not start over.
        if (!w || w->dying)
            return false;
    }
    destroyTree(window);
    return true;
}

// Tears down a window and everything below it. The order matters: dying is set first to stop
// re-entry, capture is given up, destroy reaches the parent before its children, and
// nonClientDestroy comes after the children are gone. The record stays in the tree until then so
// that handlers can still look the window up; the native window goes last. mutex_ must not be held
// by the caller.
void WindowSystem::destroyTree(WindowId id)
{
    bool topLevel = false;
    bool wasShown = false;
    std::vector<WindowId> children;
    {
        std::lock_guard lock(mutex_);
        Window* w = tree_.find(id);
        if (!w || w->dying)
            return;
        w->dying = true;
        topLevel = w->isTopLevel();
        wasShown = w->shown;
        // isShownChain and originOf are asked while the window still counts as shown; only then is
        // the flag cleared and the uncovered area exposed. The offset turns parent coordinates
        // into surface ones: with rect.left 10, width 30 and an origin x of 110, the shift is 100
        // and the area spans 110 to 140.
        if (!topLevel && tree_.isShownChain(*w)) {
            int x, y;
            tree_.originOf(*w, x, y);
            w->shown = false;
            if (Window* top = tree_.topOf(w))
                tree_.expose(*top, offsetRect(w->rect, x - w->rect.left, y - w->rect.top));
        }
        // A copy, because each child removes itself from the tree and handlers may destroy
        // siblings meanwhile. An id that has already gone is skipped by the test at the top of
        // destroyTree.
        children = w->children;
    }
    // Capture held by a descendant is released here too, while the parent links that isDescendant
    // climbs are still intact. releaseCapture runs unlocked because losing capture sends messages.
    if (capture_ != WindowId::none && (capture_ == id || isDescendant(id, capture_)))
        releaseCapture();
    if (topLevel && wasShown)
        backend_->show(id, NativeShow::hide);
    sendMessage(id, Message::destroy);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        destroyTree(*it);
    // Focus routing and timers are dropped before the last message, and after the children have
    // gone.
    router_.forget(id);
    queue_.killTimersOf(id);
    sendMessage(id, Message::nonClientDestroy);
    {
        std::lock_guard lock(mutex_);
        // The window is looked up afresh: the earlier pointer was only good under the lock, which
        // has been released since for the handlers.
        if (Window* w = tree_.find(id); w && w->surface)
            w->surface->setPresentRequest(nullptr);
        display_.forget(id);
        tree_.erase(id);
    }
    if (topLevel)
        backend_->destroyWindow(id);
}

bool WindowSystem::isWindow(WindowId window) const
{
    // A dying window still counts until destroyTree erases it, so this answers true inside its own
    // destroy handlers.
    std::lock_guard lock(mutex_);
    return tree_.find(window) != nullptr;
}

WindowId WindowSystem::parentOf(WindowId window) const
{
    std::lock_guard lock(mutex_);
    const Window* w = tree_.find(window);
    return w ? w->parent : WindowId::none;
}

WindowId WindowSystem::topLevelOf(WindowId window) const
{
    std::lock_guard lock(mutex_);
    const Window* top = tree_.topOf(tree_.find(window));
    return top ? top->id : WindowId::none;
}

bool WindowSystem::isDescendant(WindowId ancestor, WindowId window) const
{
    std::lock_guard lock(mutex_);
    const Window* w = tree_.find(window);
    // The climb starts at the parent, so a window is not its own descendant. For top-level A
    // holding B holding C, asking about A and C compares B, then A, and succeeds; an unknown
    // window gives false.
    while (w && !w->isTopLevel()) {
        if (w->parent == ancestor)
            return true;
        w = tree_.find(w->parent);
    }
    return false;
}

void* WindowSystem::userData(WindowId window) const
{
    std::lock_guard lock(mutex_);
    const Window* w = tree_.find(window);
    return w ? w->userData : nullptr;
}

void WindowSystem::setUserData(WindowId window, void* data)
{
    std::lock_guard lock(mutex_);
    if (Window* w = tree_.find(window))
        w->userData = data;
}

bool WindowSystem::setTitle(WindowId window, std::string_view title)
{
    {
        std::lock_guard lock(mutex_);
        Window* w = tree_.find(window);
        if (!w)
            return false;
        w->title = title;
        // A child has no native window, so storing the title is all there is to do. For a
        // top-level window the lock ends with this block, since onWindowThread may run the task at
        // once. The task owns a string copy because the caller's view may not last until it runs.
        if (!w->isTopLevel())
            return true;
    }
    // The native title follows on the window thread; the stored one is what
    // later readers get at once.
    onWindowThread([this, window, native = std::string(title)] { backend_->setTitle(window, native); });
    return true;
}

bool WindowSystem::setIcon(WindowId window, const uint32_t* argb, int width, int height)
{
    {
        std::lock_guard lock(mutex_);
        const Window* w = tree_.find(window);
        if (!w || !w->isTopLevel() || !argb || width <= 0 || height <= 0)
            return false;
    }
    backend_->setIcon(window, argb, width, height);
    return true;
}

bool WindowSystem::showWindow(WindowId window, ShowCommand command)
{
    if (!isWindowThread()) {
        // Off the window thread, true means only that the window existed when asked. The task
        // repeats the lookup later, and its own result is dropped.
        if (!isWindow(window))
            return false;
        runOnWindowThread([this, window, command] { showWindow(window, command); });
        return true;
    }
    bool topLevel = false;
    bool changed = false;
    WindowPos pos;
    {
        std::lock_guard lock(mutex_);
        Window* w = tree_.find(window);
        if (!w || w->dying)
            return false;
        topLevel = w->isTopLevel();
        changed = applyShowLocked(*w, command, pos);
    }
    // The native call is made even when the record did not change, while the message goes out only
    // for a real change. Both wait until mutex_ is released.
    if (topLevel)
        showNative(window, command);
    if (changed)
        sendMessage(window, Message::windowPosChanged, pos);
    return true;
}

// Updates the record for a show command with mutex_ held and fills pos for the windowPosChanged
// message that showWindow sends afterwards. Minimising and restoring set sized although the rect
// stays the same, so that positionChangedDefault sends a size message.
bool WindowSystem::applyShowLocked(Window& w, ShowCommand command, WindowPos& pos)
{
    const bool topLevel = w.isTopLevel();
    bool changed = false;
    pos = { w.rect.left, w.rect.top, w.rect.width(), w.rect.height(), false, false };
    switch (command) {
    case ShowCommand::hide:
        if (w.shown) {
            // A child visible on screen leaves a hole to repaint. Its origin is read before shown
            // is cleared, as in destroyTree. A child under a hidden ancestor skips this and only
            // has the flag cleared below.
            if (!topLevel && tree_.isShownChain(w)) {
                int x, y;
                tree_.originOf(w, x, y);
                w.shown = false;
                if (Window* top = tree_.topOf(&w))
                    tree_.expose(*top, { x, y, x + w.rect.width(), y + w.rect.height() });
            }
            w.shown = false;
            tree_.clearUpdates(w);
            changed = true;
        }
        break;
    case ShowCommand::minimize:
        if (topLevel && !w.minimized) {
            w.minimized = true;
            pos.sized = true;
            changed = true;
        }
        // Minimising also marks the window as shown. A child cannot be minimised, so for it the
        // command acts as a plain show.
        [[fallthrough]];
    case ShowCommand::show:
    case ShowCommand::maximize:
    case ShowCommand::restore:
        if (command == ShowCommand::restore && w.minimized) {
            w.minimized = false;
            pos.sized = true;
            changed = true;
        }
        if (!w.shown) {
            w.shown = true;
            changed = true;
        }
        // Repeating a show on a visible window invalidates nothing. Minimising a shown window sets
        // changed but leaves painting out; the later restore clears minimized first, so it passes
        // this test and invalidates the whole window.
        if (changed && !w.minimized)
            tree_.invalidateWhole(w);
        break;
    }
    return changed;
}

void WindowSystem::showNative(WindowId window, ShowCommand command)
{
    switch (command) {
    case ShowCommand::hide:
        backend_->show(window, NativeShow::hide);
        break;
    case ShowCommand::minimize:
        backend_->show(window, NativeShow::minimize);
        break;
    case ShowCommand::restore:
        backend_->show(window, NativeShow::restore);
        break;
    case ShowCommand::show:
    // There is no native maximise here: both commands ask the backend for a plain show.
    case ShowCommand::maximize:
        backend_->show(window, NativeShow::show);
        break;
    }
    if (command != ShowCommand::hide) {
        // What the surface holds is shown at once, painted or not.
        std::lock_guard lock(mutex_);
        display_.expose(window);
    }
    requestPresent();
}

bool WindowSystem::isVisible(WindowId window) const
{
    std::lock_guard lock(mutex_);
    const Window* w = tree_.find(window);
    return w && tree_.isShownChain(*w);
}

bool WindowSystem::isMinimized(WindowId window) const
{
    std::lock_guard lock(mutex_);
    const Window* top = tree_.topOf(tree_.find(window));
    return top && top->minimized;
}

bool WindowSystem::setWindowPos(WindowId window, int x, int y, int width, int height, uint32_t flags)
{
    if (!checkWindowThread("setWindowPos"))
        return false;
    WindowPos pos;
    bool topLevel = false;
    {
        std::lock_guard lock(mutex_);
        Window* w = tree_.find(window);
        if (!w || w->dying)
            return false;
        topLevel = w->isTopLevel();
        // next collects the wanted rect while w->rect keeps the old one, because both the moved
        // and sized flags and the exposed area need the two side by side. pos::noMove still finds
        // the namespace despite the local variable pos, as a name before :: is looked up among
        // namespaces and types only.
        Rect next = w->rect;
        if (!(flags & pos::noMove))
            next = offsetRect(next, x - next.left, y - next.top);
        // A top-level window keeps the size of its backing surface.
        if (!(flags & pos::noSize) && !topLevel)
            next = { next.left, next.top, next.left + std::max(width, 0), next.top + std::max(height, 0) };
        pos = { next.left, next.top, next.width(), next.height(), next.left != w->rect.left || next.top != w->rect.top,
            next.width() != w->rect.width() || next.height() != w->rect.height() };
        if (!topLevel && !(flags & pos::noZOrder)) {
            // The parent is used without a null test: destroyTree destroys the children before it
            // erases their parent, so a live child has one. The child becomes the last of its
            // siblings, even if its rect does not change.
            Window* parent = tree_.find(w->parent);
            std::erase(parent->children, window);
            parent->children.push_back(window);
        }
        if (!topLevel && (pos.moved || pos.sized) && tree_.isShownChain(*w)) {
            int ox, oy;
            // The origin is read again after the rect changes, giving the old and new areas on the
            // surface. A child 20 wide moving right by 5 from x 100 exposes 100 to 120 and 105 to
            // 125, covering both what it left and what it now covers.
            tree_.originOf(*w, ox, oy);
            const Rect before { ox, oy, ox + w->rect.width(), oy + w->rect.height() };
            w->rect = next;
            tree_.originOf(*w, ox, oy);
            const Rect after { ox, oy, ox + w->rect.width(), oy + w->rect.height() };
            if (Window* top = tree_.topOf(w)) {
                tree_.expose(*top, before);
                tree_.expose(*top, after);
            }
        } else {
            w->rect = next;
        }
        // Without either flag the topmost state is left as it was; with both, topmost wins, here
        // and in the backend call below.
        if (topLevel && (flags & (pos::topmost | pos::notTopmost)))
            w->topmost = (flags & pos::topmost) != 0;
    }
    if (topLevel) {
        if (pos.moved)
            backend_->move(window, pos.x, pos.y);
        if (flags & (pos::topmost | pos::notTopmost))
            backend_->setTopmost(window, (flags & pos::topmost) != 0);
    }
    if (pos.moved || pos.sized)
        sendMessage(window, Message::windowPosChanged, pos);
    return true;
}


Rect WindowSystem::windowRect(WindowId window) const
{
    return read(window, Rect {}, [](const Window& w) { return w.rect; });
}

Rect WindowSystem::clientRect(WindowId window) const
{
    return read(window, Rect {}, [](const Window& w) { return Rect { 0, 0, w.rect.width(), w.rect.height() }; });
}

Insets WindowSystem::frameExtents(WindowId window) const
{
    return isWindow(window) ? backend_->frameExtents(window) : Insets {};
}

int64_t WindowSystem::setCursorDefault(WindowId window, const CursorQuery& query)
{
    // The parent is asked first, and its default handling asks its own parent in turn, so the
    // question climbs to the top-level window. A nonzero answer on the way stops it. Only the
    // top-level window sets the arrow, and only over its client area; it still answers 0.
    const WindowId parent = parentOf(window);
    if (parent != WindowId::none && sendMessage(parent, Message::setCursor, query) != 0)
        return 1;
    if (query.hitCode == hit::client && parent == WindowId::none)
        setCursor(systemCursor(SystemCursor::arrow));
    return 0;
}

// Turns windowPosChanged into the separate move and size messages. A window procedure that handles
// windowPosChanged without passing it on to defaultWindowProc does not get them from here.
void WindowSystem::positionChangedDefault(WindowId window, const WindowPos& pos)
{
    if (pos.moved)
        sendMessage(window, Message::move, WindowPosition { pos.x, pos.y });
    if (pos.sized) {
        // isMinimized answers for the whole top-level window, so the parent test keeps a child
        // from being told it was minimised. A minimised top-level window hears size 0 by 0 while
        // its stored rect keeps the real size.
        const bool minimized = isMinimized(window) && parentOf(window) == WindowId::none;
        sendMessage(window, Message::size,
            minimized ? SizeChange { SizeKind::minimized, 0, 0 } : SizeChange { SizeKind::restored, pos.width, pos.height });
    }
}

void WindowSystem::sysCommandDefault(WindowId window, SysCommand command)
{
    switch (command) {
    case SysCommand::maximize:
        showWindow(window, ShowCommand::maximize);
        break;
    case SysCommand::minimize:
        showWindow(window, ShowCommand::minimize);
        break;
    case SysCommand::restore:
        showWindow(window, ShowCommand::restore);
        break;
    case SysCommand::close:
        // Posted, not sent, so the close is handled from the message loop after the current
        // handler has returned.
        postMessage(window, Message::close);
        break;
    }
}

int64_t WindowSystem::defaultWindowProc(WindowId window, Message message, const MessageData& data)
{
    switch (message) {
    case Message::nonClientCreate:
        // createWindow reads 0 from nonClientCreate as a refusal, so the default has to be
        // nonzero. The create message can fall to the default 0 because only -1 refuses there.
        return 1;
    case Message::paint: {
        PaintInfo info;
        beginPaint(window, info);
        endPaint(window, info);
        return 0;
    }
    case Message::close:
        destroyWindow(window);
        return 0;
    case Message::setCursor:
        return setCursorDefault(window, std::get<CursorQuery>(data));
    case Message::windowPosChanged:
        positionChangedDefault(window, std::get<WindowPos>(data));
        return 0;
    case Message::activate:
        // Focus already on this window or on a control inside it is left where it is, so
        // activation does not pull it away from a child. A minimised window takes no focus.
        if (std::get<Activation>(data).active && !isMinimized(window) && router_.focus() != window
            && !isDescendant(window, router_.focus()))
            setFocus(window);
        return 0;
    case Message::sysCommand:
        sysCommandDefault(window, std::get<SysCommand>(data));
        return 0;
    default:
        return 0;
    }
}

} // namespace platform

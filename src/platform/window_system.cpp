// SPDX-License-Identifier: MIT
#include "platform/window_system.h"

#include "platform/clock.h"
#include "platform/window_surface.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>
#include <thread>
#include <utility>

namespace platform {

namespace {

// Keeps a tree of windows in which a top-level window has a native window and a WindowSurface, and
// a child is a rectangle clipped into its top-level's surface. Native events enter through
// processNative() and become queued records or messages sent at once; nextMessage() then offers
// the queue, a quit, paints and timers, in that order. Changes to a surface lead through
// requestPresent() to presentPending(), which hands the picture to the backend. mutex_ guards the
// window tree, the queue and the tasks; it is let go before a window procedure runs, because
// procedures call back into these methods.
std::atomic<WindowSystem*> currentSystem { nullptr };

Rect offsetRect(const Rect& r, int dx, int dy) { return { r.left + dx, r.top + dy, r.right + dx, r.bottom + dy }; }

// The messages whose input bits nextMessage() copies into input_, so keyboardState() answers for
// the last input message taken, not for this instant.
bool isInputMessage(Message m)
{
    switch (m) {
    case Message::keyDown:
    case Message::keyUp:
    case Message::mouseMove:
    case Message::leftButtonDown:
    case Message::leftButtonUp:
    case Message::rightButtonDown:
    case Message::rightButtonUp:
        return true;
    default:
        return false;
    }
}

// Alt and the lock keys have no bit in the mouse message and are dropped here.
uint32_t mouseKeysFor(uint32_t bits)
{
    uint32_t keys = 0;
    if (bits & input::leftButton)
        keys |= mousekeys::leftButton;
    if (bits & input::rightButton)
        keys |= mousekeys::rightButton;
    if (bits & input::middleButton)
        keys |= mousekeys::middleButton;
    if (bits & input::shift)
        keys |= mousekeys::shift;
    if (bits & input::control)
        keys |= mousekeys::control;
    return keys;
}

// The first one or two characters of UTF-8 text that Latin-1 can hold; a
// character beyond it ends the run.
int latin1From(const std::string& text, uint8_t out[2])
{
    int count = 0;
    for (size_t i = 0; i < text.size() && count < 2;) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out[count++] = c;
            i += 1;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
            // A two-byte sequence carries five bits, then six: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
            // C4 80 would give 0x100, which no longer fits a byte.
            const uint32_t code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            if (code > 0xFF)
                break;
            out[count++] = static_cast<uint8_t>(code);
            i += 2;
        } else {
            // A longer sequence, a stray continuation byte or a sequence cut off at the end stops
            // here; the characters already stored still count.
            break;
        }
    }
    return count;
}

// Rounds down where C++ division rounds towards zero: -3 by 2 gives -((3 + 1) / 2) = -2, so points
// left of or above the origin do not collapse onto 0. b must be positive.
int floorDiv(long long a, long long b) { return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b)); }

// The surface point under an output pixel. Beyond the picture (a bar, or
// outside the window while the mouse is captured) the point is held just
// past the picture's edge on that side, so a captured drag carries on and a
// release there is a release outside; a 1 to 1 picture keeps the distance.
void outputToSurface(const Placement& p, int ox, int oy, int& sx, int& sy)
{
    if (p.toSource(ox, oy, sx, sy))
        return;
    const Rect& pic = p.picture;
    // With no picture there is no edge to hold to, and the clamp below would get an upper bound
    // under its lower one.
    if (pic.isEmpty()) {
        sx = sy = -1;
        return;
    }
    // At 1 to 1 the offset is the distance itself: a picture starting at 100 and a pointer at 90
    // give -10.
    if (p.filter == ScaleFilter::sharp && p.integerScale == 1) {
        sx = ox - pic.left;
        sy = oy - pic.top;
        return;
    }
    // The clamped point gives each axis its value at the nearest picture pixel. The axis that
    // really lies outside is then overwritten, so a pointer left of the picture gets -1 across but
    // keeps its row.
    if (!p.toSource(std::clamp(ox, pic.left, pic.right - 1), std::clamp(oy, pic.top, pic.bottom - 1), sx, sy))
        sx = sy = 0;
    if (ox < pic.left)
        sx = -1;
    else if (ox >= pic.right)
        sx = p.srcWidth;
    if (oy < pic.top)
        sy = -1;
    else if (oy >= pic.bottom)
        sy = p.srcHeight;
}

// The output pixel where a surface point is shown (its top-left pixel).
void surfaceToOutput(const Placement& p, int sx, int sy, int& ox, int& oy)
{
    // Without a source size there is nothing to scale by (and a division by zero below), so the
    // point passes through unchanged.
    if (p.srcWidth <= 0 || p.srcHeight <= 0) {
        ox = sx;
        oy = sy;
        return;
    }
    // For a source 320 wide shown 640 wide from 80, column 10 lands at 80 + 10 * 640 / 320 = 100.
    // The product is taken in long long so it cannot overflow int.
    ox = p.picture.left + floorDiv(static_cast<long long>(sx) * p.picture.width(), p.srcWidth);
    oy = p.picture.top + floorDiv(static_cast<long long>(sy) * p.picture.height(), p.srcHeight);
}

} // namespace

// A node of the window tree, owned by windows_. Nodes refer to one another by id and not by
// pointer, so a link to a destroyed window is found as null by find() instead of dangling.
struct WindowSystem::Window {
    WindowId id = WindowId::none;
    WindowProc proc = nullptr;
    std::string className;
    WindowId parent = WindowId::none;
    std::vector<WindowId> children;            // bottom to top
    uint32_t style = 0;
    bool topmost = false;
    Rect rect;                                 // client area in the parent (screen for a top-level)
    // The window's own flag; it is on screen only when every ancestor is shown too, see
    // isShownChain(). A minimized window may still be shown.
    bool shown = false;
    bool minimized = false;
    // Set at the start of destroyTree(). The window can still be found and still gets messages,
    // but takes no new children and is not destroyed a second time.
    bool dying = false;
    void* userData = nullptr;
    std::string title;
    // What still has to be painted; while it is not empty, nextMessage() can offer a paint message
    // for the window.
    RegionData update;                         // client coordinates
    // Makes the next beginPaint() send eraseBackground.
    bool erase = false;
    // Shared, so a DrawTarget or a present under way keeps the pixels alive when the window goes.
    std::shared_ptr<WindowSurface> surface;    // top-level windows only
    // Top-level windows: the native client area and the picture in it.
    int outputWidth = 0;
    int outputHeight = 0;
    // The output size and the placement are in native pixels, while rect is in screen points; this
    // ratio converts between the two.
    double pixelsPerPoint = 1;
    Placement placement;
    uint32_t letterbox = 0xFF000000;

    bool isTopLevel() const { return parent == WindowId::none; }
};

// DrawTarget

Surface DrawTarget::pixels() const
{
    // A target without a surface, as drawTarget() returns for an unknown window, yields an empty
    // Surface.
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
    WindowSystem* none = nullptr;
    // The first system becomes the current one, and a second made while it lives does not replace
    // it. The exchange needs a variable for the expected value, as it writes to it on failure.
    currentSystem.compare_exchange_strong(none, this);
}

WindowSystem::~WindowSystem()
{
    std::vector<WindowId> tops;
    {
        // Copied, because destroyTree() takes the mutex itself and removes entries from
        // topLevels_.
        std::lock_guard lock(mutex_);
        tops = topLevels_;
    }
    // Newest first. This has to run on the window thread: elsewhere sendMessage() does nothing,
    // and the procedures would miss their destroy messages.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        destroyTree(*it);
    WindowSystem* self = this;
    // Clears the pointer only if it names this system.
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
    // emplace() does not overwrite, so a name registered twice keeps its first procedure and the
    // second call returns false.
    return proc && classes_.emplace(std::string(name), proc).second;
}

bool WindowSystem::unregisterClass(std::string_view name)
{
    std::lock_guard lock(mutex_);
    const auto it = classes_.find(std::string(name));
    if (it == classes_.end())
        return false;
    // A class cannot go while a window made from it is still in the map, one being destroyed
    // included.
    for (const auto& [id, window] : windows_) {
        if (window->className == name)
            return false;
    }
    classes_.erase(it);
    return true;
}

bool WindowSystem::isClassRegistered(std::string_view name) const
{
    std::lock_guard lock(mutex_);
    return classes_.contains(std::string(name));
}

// Lookups (mutex_ held)

WindowSystem::Window* WindowSystem::find(WindowId window) const
{
    // The pointer may be used only while mutex_ is held, since destroyTree() erases entries.
    // Adding windows does not move it, because the map holds each window by unique_ptr.
    const auto it = windows_.find(static_cast<uint32_t>(window));
    return it == windows_.end() ? nullptr : it->second.get();
}

// Null in gives null out, so the result of find() can be passed straight in.
WindowSystem::Window* WindowSystem::topOf(Window* window) const
{
    while (window && !window->isTopLevel())
        window = find(window->parent);
    return window;
}

// A child flagged as shown inside a hidden parent counts as not shown.
bool WindowSystem::isShownChain(const Window& window) const
{
    for (const Window* w = &window; w; w = w->isTopLevel() ? nullptr : find(w->parent)) {
        if (!w->shown)
            return false;
    }
    return true;
}

// Gives the window's top-left corner in its top-level's surface: a child at (10, 20) in a panel at
// (100, 50) is at (110, 70). The top-level's own rect is left out, as it is a place on the screen.
void WindowSystem::originOf(const Window& window, int& x, int& y) const
{
    x = 0;
    y = 0;
    for (const Window* w = &window; w && !w->isTopLevel(); w = find(w->parent)) {
        x += w->rect.left;
        y += w->rect.top;
    }
}

// The part of a window that can be seen, in surface coordinates: its rectangle, less what
// ancestors cut off, what higher siblings cover and what its own children cover. Minimizing does
// not empty it.
RegionData WindowSystem::visibleRegion(const Window& window) const
{
    if (!isShownChain(window))
        return {};
    Window* top = topOf(const_cast<Window*>(&window));
    if (!top || !top->surface)
        return {};
    int x, y;
    originOf(window, x, y);
    RegionData region(Rect { x, y, x + window.rect.width(), y + window.rect.height() }.intersected(top->surface->bounds()));
    // Ancestors clip, and so do the siblings above each window of the chain.
    const Window* w = &window;
    int wx = x, wy = y;
    while (!w->isTopLevel() && !region.isEmpty()) {
        const Window* parent = find(w->parent);
        // Stepping back by the window's own offset gives the parent's origin, the base for the
        // parent's rectangle and for those of its children.
        const int px = wx - w->rect.left;
        const int py = wy - w->rect.top;
        region.intersect(Rect { px, py, px + parent->rect.width(), py + parent->rect.height() });
        const auto self = std::find(parent->children.begin(), parent->children.end(), w->id);
        // Children are listed bottom to top, so only those after this one cover it: of A, B, C,
        // just C is cut out of B.
        for (auto it = self == parent->children.end() ? self : self + 1; it != parent->children.end(); ++it) {
            const Window* sibling = find(*it);
            if (sibling && sibling->shown)
                region.subtract(offsetRect(sibling->rect, px, py));
        }
        w = parent;
        wx = px;
        wy = py;
    }
    // A window never paints over its own children.
    for (WindowId id : window.children) {
        const Window* child = find(id);
        if (child && child->shown)
            region.subtract(offsetRect(child->rect, x, y));
    }
    return region;
}

// Takes an area in surface coordinates and adds the window's visible share of it to its update
// region, which is in client coordinates.
void WindowSystem::invalidateLocked(Window& window, const RegionData& surfaceArea, bool erase)
{
    // A hidden or fully covered window ends up with an empty area and collects no update; it is
    // invalidated when it is shown or uncovered.
    RegionData area = visibleRegion(window);
    area.intersect(surfaceArea);
    if (area.isEmpty())
        return;
    int x, y;
    originOf(window, x, y);
    area.offset(-x, -y);
    for (const Rect& r : area.rects())
        window.update.unite(r);
    // Once asked for, an erase stays due until the next paint, even if a later call does not ask
    // for it.
    window.erase = window.erase || erase;
}

// Offers the area to every window of the subtree. visibleRegion() leaves out children and higher
// siblings, so each pixel falls to the one window that shows there. The background is erased as
// well.
void WindowSystem::invalidateSubtreeLocked(Window& root, const RegionData& area)
{
    std::vector<Window*> stack { &root };
    while (!stack.empty()) {
        Window* w = stack.back();
        stack.pop_back();
        invalidateLocked(*w, area, true);
        for (WindowId id : w->children) {
            if (Window* child = find(id))
                stack.push_back(child);
        }
    }
}

// Call this after the rectangle or the shown flag has changed: the windows to repaint are worked
// out from the layout as it is now.
void WindowSystem::exposeLocked(Window& top, const Rect& surfaceRect)
{
    invalidateSubtreeLocked(top, RegionData(surfaceRect));
}

// The whole surface serves as the area, since each window takes only its visible part of it.
void WindowSystem::invalidateTreeLocked(Window& window)
{
    Window* top = topOf(&window);
    if (!top || !top->surface)
        return;
    invalidateSubtreeLocked(window, RegionData(top->surface->bounds()));
}

// For a tree being hidden, which owes no paint; showing it again invalidates it afresh.
void WindowSystem::clearUpdateTreeLocked(Window& window)
{
    window.update.clear();
    window.erase = false;
    for (WindowId id : window.children) {
        if (Window* child = find(id))
            clearUpdateTreeLocked(*child);
    }
}

WindowId WindowSystem::hitTestLocked(Window& top, int x, int y) const
{
    // Points over a bar end here, because outputToSurface() holds them just outside the surface.
    if (!top.surface || !top.surface->bounds().contains(x, y))
        return WindowId::none;
    const Window* w = &top;
    int ox = 0, oy = 0;
    for (;;) {
        const Window* hit = nullptr;
        // From the top down, so where siblings overlap the upper one gets the point. The search
        // then goes on inside that child and does not come back to its siblings.
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
            const Window* child = find(*it);
            if (child && child->shown && offsetRect(child->rect, ox, oy).contains(x, y)) {
                hit = child;
                break;
            }
        }
        if (!hit)
            return w->id;
        ox += hit->rect.left;
        oy += hit->rect.top;
        w = hit;
    }
}

// Windows

WindowId WindowSystem::createWindow(const WindowSpec& spec)
{
    // The order matters: the window enters the map first, then gets its native window and
    // placement, and only then are messages sent, since backend events and the procedure look it
    // up by id.
    if (!isWindowThread())
        return WindowId::none;
    const bool isChild = (spec.style & style::child) != 0;
    WindowId id;
    std::shared_ptr<WindowSurface> surface;
    {
        std::lock_guard lock(mutex_);
        const auto cls = classes_.find(std::string(spec.className));
        if (cls == classes_.end())
            return WindowId::none;
        Window* parent = find(spec.parent);
        // A parent being destroyed has already had its list of children copied, so a child added
        // now would be left behind.
        if (isChild && (!parent || parent->dying))
            return WindowId::none;
        // Ids count up and are not handed out again on destruction, so an old id does not come to
        // name a new window.
        id = static_cast<WindowId>(nextId_++);
        auto window = std::make_unique<Window>();
        window->id = id;
        window->proc = cls->second;
        window->className = cls->first;
        // Visibility lives in `shown`, which showWindow() sets at the end of creation; the style
        // keeps no second copy of it.
        window->style = spec.style & ~style::visible;
        window->topmost = spec.topmost;
        // A negative width or height becomes 0.
        window->rect = { spec.rect.left, spec.rect.top, spec.rect.left + std::max(spec.rect.width(), 0),
            spec.rect.top + std::max(spec.rect.height(), 0) };
        window->title = spec.title;
        if (isChild) {
            window->parent = spec.parent;
            // The end of the list is the top, so a new child lies above its siblings.
            parent->children.push_back(id);
        } else {
            surface = std::make_shared<WindowSurface>(window->rect.width(), window->rect.height());
            // The callback holds a plain `this`, so it has to be cleared before the window is
            // given up, as destroyTree() and the failure path below do.
            surface->setPresentRequest([this] { requestPresent(); });
            window->surface = surface;
            topLevels_.push_back(id);
        }
        windows_.emplace(static_cast<uint32_t>(id), std::move(window));
    }
    if (!isChild) {
        if (!backend_->createWindow(id, std::string(spec.title), spec.rect, (spec.style & style::caption) != 0)) {
            std::lock_guard lock(mutex_);
            // No message has gone out yet, so undoing the entries is enough and the procedure
            // hears nothing of the attempt.
            surface->setPresentRequest(nullptr);
            std::erase(topLevels_, id);
            windows_.erase(static_cast<uint32_t>(id));
            return WindowId::none;
        }
        if (spec.topmost)
            backend_->setTopmost(id, true);
        // The placement has to be there before the first message, since a procedure may already
        // convert coordinates or draw.
        refreshOutput(id);
        MinMaxInfo limits;
        sendMessage(id, Message::getMinMaxInfo, &limits);
    }
    CreateInfo info { spec.param, isChild ? spec.parent : WindowId::none, spec.rect, spec.style, spec.controlId };
    // The two answers mean different things: nonClientCreate refuses with 0, create only with -1.
    // defaultWindowProc() answers 1 and 0, so a procedure that leaves both to it lets the window
    // through. A refusal still brings the destroy messages.
    if (sendMessage(id, Message::nonClientCreate, info) == 0 || sendMessage(id, Message::create, info) == -1) {
        destroyTree(id);
        return WindowId::none;
    }
    // The procedure may have destroyed its own window while handling the messages above.
    if (!isWindow(id))
        return WindowId::none;
    sendMessage(id, Message::size, SizeChange { SizeKind::restored, spec.rect.width(), spec.rect.height() });
    sendMessage(id, Message::move, WindowPosition { spec.rect.left, spec.rect.top });
    if (spec.style & style::visible)
        showWindow(id, ShowCommand::show);
    // The size, move and show messages give the procedure further chances to destroy the window,
    // hence the second look.
    return isWindow(id) ? id : WindowId::none;
}

bool WindowSystem::destroyWindow(WindowId window)
{
    if (!isWindowThread())
        return false;
    {
        std::lock_guard lock(mutex_);
        const Window* w = find(window);
        // Fails for a window already being destroyed, so a procedure may call this from its
        // destroy handler without starting over.
        if (!w || w->dying)
            return false;
    }
    destroyTree(window);
    return true;
}

// Destroys a window and everything below it. `destroy` reaches a parent before its children,
// `nonClientDestroy` after them, and the entry stays in the map through both, so procedures can
// still read their user data.
void WindowSystem::destroyTree(WindowId id)
{
    bool topLevel = false;
    bool wasShown = false;
    std::vector<WindowId> children;
    {
        std::lock_guard lock(mutex_);
        Window* w = find(id);
        if (!w || w->dying)
            return;
        w->dying = true;
        topLevel = w->isTopLevel();
        wasShown = w->shown;
        // A child leaves a hole that others must paint; a top-level window has nothing beneath it
        // in its surface and is hidden by the backend instead.
        if (!topLevel && isShownChain(*w)) {
            int x, y;
            originOf(*w, x, y);
            // Cleared before the expose, or the window would still cover the very area it leaves.
            w->shown = false;
            if (Window* top = topOf(w))
                exposeLocked(*top, offsetRect(w->rect, x - w->rect.left, y - w->rect.top));
        }
        // A copy, since each child's own destruction takes it out of the parent's list.
        children = w->children;
    }
    // Done while the holder can still be found, so that it gets its captureChanged before it is
    // destroyed.
    if (capture_ != WindowId::none && (capture_ == id || isDescendant(id, capture_)))
        releaseCapture();
    if (topLevel && wasShown)
        backend_->show(id, NativeShow::hide);
    sendMessage(id, Message::destroy);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        destroyTree(*it);
    if (focus_ == id)
        focus_ = WindowId::none;
    if (active_ == id)
        active_ = WindowId::none;
    // timers_ is separate from the window entry; a timer left in it would keep coming due for a
    // window that is gone.
    std::erase_if(timers_, [id](const Timer& t) { return t.window == id; });
    sendMessage(id, Message::nonClientDestroy);
    {
        // Looked up again: the procedures ran without the lock, so the earlier pointer cannot be
        // relied on.
        std::lock_guard lock(mutex_);
        Window* w = find(id);
        if (Window* parent = w ? find(w->parent) : nullptr)
            std::erase(parent->children, id);
        // The surface may outlive the window in a DrawTarget; without its callback, late drawing
        // no longer calls into this system.
        if (w && w->surface)
            w->surface->setPresentRequest(nullptr);
        std::erase(topLevels_, id);
        std::erase(exposed_, id);
        // Messages still queued for this id are thrown away by nextMessage() when it reaches them.
        windows_.erase(static_cast<uint32_t>(id));
    }
    if (topLevel)
        backend_->destroyWindow(id);
}

bool WindowSystem::isWindow(WindowId window) const
{
    // Also true for a window being destroyed, until destroyTree() erases it.
    std::lock_guard lock(mutex_);
    return find(window) != nullptr;
}

WindowId WindowSystem::parentOf(WindowId window) const
{
    std::lock_guard lock(mutex_);
    const Window* w = find(window);
    return w ? w->parent : WindowId::none;
}

WindowId WindowSystem::topLevelOf(WindowId window) const
{
    std::lock_guard lock(mutex_);
    const Window* top = topOf(find(window));
    return top ? top->id : WindowId::none;
}

// Looks at the parents only, so a window is not its own descendant.
bool WindowSystem::isDescendant(WindowId ancestor, WindowId window) const
{
    std::lock_guard lock(mutex_);
    const Window* w = find(window);
    while (w && !w->isTopLevel()) {
        if (w->parent == ancestor)
            return true;
        w = find(w->parent);
    }
    return false;
}

void* WindowSystem::userData(WindowId window) const
{
    std::lock_guard lock(mutex_);
    const Window* w = find(window);
    return w ? w->userData : nullptr;
}

void WindowSystem::setUserData(WindowId window, void* data)
{
    std::lock_guard lock(mutex_);
    if (Window* w = find(window))
        w->userData = data;
}

bool WindowSystem::setTitle(WindowId window, std::string_view title)
{
    {
        std::lock_guard lock(mutex_);
        Window* w = find(window);
        if (!w)
            return false;
        w->title = title;
        // A child has no native title; its text is just stored.
        if (!w->isTopLevel())
            return true;
    }
    if (isWindowThread())
        backend_->setTitle(window, std::string(title));
    return true;
}

bool WindowSystem::setIcon(WindowId window, const uint32_t* argb, int width, int height)
{
    {
        std::lock_guard lock(mutex_);
        const Window* w = find(window);
        if (!w || !w->isTopLevel() || !argb || width <= 0 || height <= 0)
            return false;
    }
    backend_->setIcon(window, argb, width, height);
    return true;
}

bool WindowSystem::showWindow(WindowId window, ShowCommand command)
{
    // From another thread the work is queued, and true means only that the window existed, not
    // that it is shown yet.
    if (!isWindowThread()) {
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
        Window* w = find(window);
        if (!w || w->dying)
            return false;
        topLevel = w->isTopLevel();
        pos = { w->rect.left, w->rect.top, w->rect.width(), w->rect.height(), false, false };
        switch (command) {
        case ShowCommand::hide:
            if (w->shown) {
                if (!topLevel && isShownChain(*w)) {
                    int x, y;
                    originOf(*w, x, y);
                    // Hidden before the expose, so the windows beneath count as visible there.
                    w->shown = false;
                    if (Window* top = topOf(w))
                        exposeLocked(*top, { x, y, x + w->rect.width(), y + w->rect.height() });
                }
                w->shown = false;
                // Without this the tree would keep update regions from before it was hidden.
                clearUpdateTreeLocked(*w);
                changed = true;
            }
            break;
        case ShowCommand::minimize:
            if (topLevel && !w->minimized) {
                // Set before the backend is told, so a minimized event coming back finds nothing
                // new in windowMinimized() and no second message is sent.
                w->minimized = true;
                pos.sized = true;
                changed = true;
            }
            // A minimized window counts as shown too, so it goes on through the common part. The
            // restore test there does not match this command.
            [[fallthrough]];
        case ShowCommand::show:
        case ShowCommand::maximize:
        case ShowCommand::restore:
            if (command == ShowCommand::restore && w->minimized) {
                w->minimized = false;
                pos.sized = true;
                changed = true;
            }
            if (!w->shown) {
                w->shown = true;
                changed = true;
            }
            // Nothing is painted while minimized; the tree is invalidated on the way back, here or
            // in windowMinimized().
            if (changed && !w->minimized)
                invalidateTreeLocked(*w);
            break;
        }
    }
    if (topLevel) {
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
        // Maximize shows the window as it is: its surface keeps the size it was created with.
        case ShowCommand::maximize:
            backend_->show(window, NativeShow::show);
            break;
        }
        if (command != ShowCommand::hide) {
            // What the surface holds is shown at once, painted or not.
            std::lock_guard lock(mutex_);
            exposed_.push_back(window);
        }
        requestPresent();
    }
    // Showing a window that is already shown sends no message, though a top-level one is still
    // presented again.
    if (changed)
        sendMessage(window, Message::windowPosChanged, pos);
    return true;
}

bool WindowSystem::isVisible(WindowId window) const
{
    std::lock_guard lock(mutex_);
    const Window* w = find(window);
    return w && isShownChain(*w);
}

bool WindowSystem::isMinimized(WindowId window) const
{
    std::lock_guard lock(mutex_);
    // Minimizing belongs to the top-level window, so a child gives the answer of the window it
    // sits in.
    const Window* top = topOf(find(window));
    return top && top->minimized;
}

bool WindowSystem::setWindowPos(WindowId window, int x, int y, int width, int height, uint32_t flags)
{
    if (!isWindowThread())
        return false;
    WindowPos pos;
    bool topLevel = false;
    {
        std::lock_guard lock(mutex_);
        Window* w = find(window);
        if (!w || w->dying)
            return false;
        topLevel = w->isTopLevel();
        Rect next = w->rect;
        if (!(flags & pos::noMove))
            next = offsetRect(next, x - next.left, y - next.top);
        // A top-level window keeps the size of its backing surface.
        if (!(flags & pos::noSize) && !topLevel)
            next = { next.left, next.top, next.left + std::max(width, 0), next.top + std::max(height, 0) };
        // Both flags come from comparing rectangles, not from what was asked, so a call that
        // changes nothing sends no message.
        pos = { next.left, next.top, next.width(), next.height(), next.left != w->rect.left || next.top != w->rect.top,
            next.width() != w->rect.width() || next.height() != w->rect.height() };
        if (!topLevel && !(flags & pos::noZOrder)) {
            Window* parent = find(w->parent);
            // Taking the child out and adding it at the end puts it above all its siblings.
            std::erase(parent->children, window);
            parent->children.push_back(window);
        }
        if (!topLevel && (pos.moved || pos.sized) && isShownChain(*w)) {
            int ox, oy;
            originOf(*w, ox, oy);
            const Rect before { ox, oy, ox + w->rect.width(), oy + w->rect.height() };
            // The new rectangle has to be in place before either expose. A child 50 wide moved
            // from 0 to 20 exposes 0 to 50 and 20 to 70; where they overlap, the update regions
            // unite and it is painted once.
            w->rect = next;
            originOf(*w, ox, oy);
            const Rect after { ox, oy, ox + w->rect.width(), oy + w->rect.height() };
            if (Window* top = topOf(w)) {
                exposeLocked(*top, before);
                exposeLocked(*top, after);
            }
        } else {
            w->rect = next;
        }
        if (topLevel && (flags & (pos::topmost | pos::notTopmost)))
            w->topmost = (flags & pos::topmost) != 0;
    }
    if (topLevel) {
        // rect already holds the new position, so a moved event reporting the same one is dropped
        // by windowMoved().
        if (pos.moved)
            backend_->move(window, pos.x, pos.y);
        if (flags & (pos::topmost | pos::notTopmost))
            backend_->setTopmost(window, (flags & pos::topmost) != 0);
    }
    if (pos.moved || pos.sized)
        sendMessage(window, Message::windowPosChanged, pos);
    return true;
}

// Runs `get` on the window with mutex_ held and returns its result, or `fallback` when the id is
// unknown. `get` should just read fields and not call back into the system.
template <class T, class Get>
T WindowSystem::read(WindowId window, T fallback, Get get) const
{
    std::lock_guard lock(mutex_);
    const Window* w = find(window);
    return w ? get(*w) : fallback;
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

bool WindowSystem::screenOffset(WindowId window, int& dx, int& dy) const
{
    std::lock_guard lock(mutex_);
    const Window* w = find(window);
    Window* top = topOf(const_cast<Window*>(w));
    if (!w || !top)
        return false;
    // A plain sum of rectangles: unlike clientToScreen(), it leaves out the scaling of the picture
    // and the pixel ratio.
    originOf(*w, dx, dy);
    dx += top->rect.left;
    dy += top->rect.top;
    return true;
}

bool WindowSystem::clientToScreen(WindowId window, int& x, int& y) const
{
    std::lock_guard lock(mutex_);
    const Window* w = find(window);
    const Window* top = topOf(const_cast<Window*>(w));
    if (!w || !top)
        return false;
    // Client to surface, to output pixel, to screen point. Client 10 in a child at 20 is surface
    // 30; doubled in a picture starting at 40 it is pixel 100; at 2 pixels a point that is 50, and
    // in a window at 100 the screen position is 150.
    int dx, dy;
    originOf(*w, dx, dy);
    int ox, oy;
    surfaceToOutput(top->placement, x + dx, y + dy, ox, oy);
    x = top->rect.left + static_cast<int>(std::floor(ox / top->pixelsPerPoint));
    y = top->rect.top + static_cast<int>(std::floor(oy / top->pixelsPerPoint));
    return true;
}

bool WindowSystem::screenToClient(WindowId window, int& x, int& y) const
{
    std::lock_guard lock(mutex_);
    const Window* w = find(window);
    const Window* top = topOf(const_cast<Window*>(w));
    if (!w || !top)
        return false;
    // The steps of clientToScreen() in reverse. floor() keeps points left of or above the window
    // negative, where a cast alone would pull -0.5 to 0, inside it. Past the picture the result is
    // held at its edge, so the way back need not give the same point.
    const int ox = static_cast<int>(std::floor((x - top->rect.left) * top->pixelsPerPoint));
    const int oy = static_cast<int>(std::floor((y - top->rect.top) * top->pixelsPerPoint));
    int sx, sy;
    outputToSurface(top->placement, ox, oy, sx, sy);
    int dx, dy;
    originOf(*w, dx, dy);
    x = sx - dx;
    y = sy - dy;
    return true;
}

// Scaled presentation

void WindowSystem::refreshOutput(WindowId window)
{
    // The backend is asked before the lock is taken, and the window is looked up only afterwards.
    int width = 0, height = 0;
    backend_->outputSize(window, width, height);
    const double ratio = backend_->pixelsPerPoint(window);
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        Window* w = find(window);
        if (!w || !w->isTopLevel() || !w->surface)
            return;
        w->outputWidth = width;
        w->outputHeight = height;
        // Coordinates are divided by this ratio, so a value that is not positive is replaced by 1.
        w->pixelsPerPoint = ratio > 0 ? ratio : 1;
        const Placement next = fitPicture(w->surface->width(), w->surface->height(), width, height);
        if (!samePlacement(next, w->placement)) {
            w->placement = next;
            // Nothing in the surface changed, but the picture now lies elsewhere in the window;
            // the mark makes presentPending() send it all the same.
            exposed_.push_back(window);
            changed = true;
        }
    }
    if (changed)
        requestPresent();
}

bool WindowSystem::setOutputSize(WindowId window, int width, int height)
{
    // topLevelOf() names another window for a child, so a child is refused here.
    if (!isWindowThread() || width <= 0 || height <= 0 || topLevelOf(window) != window)
        return false;
    backend_->resizeClient(window, width, height);
    // The new placement holds when this returns, without waiting for a resized event.
    refreshOutput(window);
    return true;
}

void WindowSystem::outputSize(WindowId window, int& width, int& height) const
{
    const auto size = read(window, std::pair { 0, 0 }, [](const Window& w) { return std::pair { w.outputWidth, w.outputHeight }; });
    width = size.first;
    height = size.second;
}

Placement WindowSystem::placement(WindowId window) const
{
    return read(window, Placement {}, [](const Window& w) { return w.placement; });
}

double WindowSystem::pixelsPerPoint(WindowId window) const
{
    return read(window, 1.0, [](const Window& w) { return w.pixelsPerPoint; });
}

bool WindowSystem::setLetterboxColour(WindowId window, uint32_t argb)
{
    {
        std::lock_guard lock(mutex_);
        Window* w = find(window);
        if (!w || !w->isTopLevel())
            return false;
        // The bars are opaque whatever alpha is passed. It is set before the comparison, so
        // colours differing only in alpha count as the same.
        argb |= 0xFF000000u;
        if (w->letterbox == argb)
            return true;
        w->letterbox = argb;
        exposed_.push_back(window);
    }
    requestPresent();
    return true;
}

bool WindowSystem::setDesktopFullscreen(WindowId window, bool on)
{
    if (!isWindowThread() || topLevelOf(window) != window)
        return false;
    const bool done = backend_->setDesktopFullscreen(window, on);
    refreshOutput(window);
    return done;
}

// Painting

bool WindowSystem::invalidate(WindowId window, const Rect* rect, bool erase)
{
    {
        std::lock_guard lock(mutex_);
        Window* w = find(window);
        if (!w)
            return false;
        int x, y;
        originOf(*w, x, y);
        const Rect client { 0, 0, w->rect.width(), w->rect.height() };
        // No rectangle means the whole client area; one that lies wholly outside it succeeds
        // without doing anything.
        const Rect area = rect ? rect->intersected(client) : client;
        if (area.isEmpty())
            return true;
        invalidateLocked(*w, RegionData(offsetRect(area, x, y)), erase);
    }
    // The window thread may be asleep in waitEvents(); on that thread itself the next
    // nextMessage() finds the update region anyway.
    if (!isWindowThread())
        backend_->wake();
    return true;
}

bool WindowSystem::validate(WindowId window)
{
    std::lock_guard lock(mutex_);
    Window* w = find(window);
    if (!w)
        return false;
    // With the region empty, nextMessage() stops offering a paint for this window.
    w->update.clear();
    w->erase = false;
    return true;
}

bool WindowSystem::hasUpdate(WindowId window) const
{
    std::lock_guard lock(mutex_);
    const Window* w = find(window);
    return w && !w->update.isEmpty();
}

bool WindowSystem::beginPaint(WindowId window, PaintInfo& info)
{
    bool erase = false;
    {
        std::lock_guard lock(mutex_);
        Window* w = find(window);
        if (!w)
            return false;
        Window* top = topOf(w);
        int x, y;
        originOf(*w, x, y);
        // The region is taken before any drawing, so an invalidation made during the paint starts
        // a new one and brings another paint message.
        info.region = std::move(w->update);
        w->update.clear();
        erase = w->erase;
        w->erase = false;
        info.bounds = info.region.bounds();
        info.target = {};
        if (top && top->surface) {
            // Cut by the visible region once more, because windows may have moved, appeared or
            // gone since the area was invalidated.
            RegionData clip = info.region;
            clip.offset(x, y);
            clip.intersect(visibleRegion(*w));
            info.target = { top->surface, x, y, std::move(clip) };
        }
    }
    info.erased = false;
    // Sent without the lock, as the procedure draws and may call back. `erased` tells the caller
    // whether the procedure answered that it did the background.
    if (erase && info.target && !info.target.clip.isEmpty())
        info.erased = sendMessage(window, Message::eraseBackground, &std::as_const(info.target)) != 0;
    return true;
}

void WindowSystem::endPaint(WindowId, const PaintInfo&)
{
    // Drawing reported its own changes; nothing is held between the two.
}

DrawTarget WindowSystem::drawTarget(WindowId window) const
{
    // For drawing outside a paint: the clip is all that is visible, not just the update region. It
    // is a snapshot, which later moves of windows do not change.
    std::lock_guard lock(mutex_);
    Window* w = find(window);
    Window* top = topOf(w);
    if (!w || !top || !top->surface)
        return {};
    int x, y;
    originOf(*w, x, y);
    return { top->surface, x, y, visibleRegion(*w) };
}

// Messages

void WindowSystem::enqueue(const MessageRecord& record)
{
    enqueue(record, KeyText {});
}

void WindowSystem::enqueue(const MessageRecord& record, const KeyText& keyText)
{
    // Nobody is woken: the calls come from native event handling in processNative(), and
    // peekMessage() looks at the queue right after it.
    std::lock_guard lock(mutex_);
    queue_.push_back({ record, keyText });
}

bool WindowSystem::postMessage(WindowId window, Message message, MessageData data)
{
    {
        std::lock_guard lock(mutex_);
        // A message for no window is accepted. getMessage() hands it out, and dispatchMessage()
        // then ignores it.
        if (window != WindowId::none && !find(window))
            return false;
        queue_.push_back({ { window, message, std::move(data), tickCount(), 0 }, {} });
    }
    backend_->wake();
    return true;
}

void WindowSystem::postQuitMessage(int exitCode)
{
    {
        std::lock_guard lock(mutex_);
        // A flag and not a queue entry, so everything queued, even after this call, is handed out
        // before the quit.
        quitPending_ = true;
        quitCode_ = exitCode;
    }
    backend_->wake();
}

void WindowSystem::runOnWindowThread(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    backend_->wake();
}

void WindowSystem::onWindowThread(std::function<void()> task)
{
    // On the window thread the task runs at once, ahead of any tasks still waiting; from elsewhere
    // it waits its turn.
    if (isWindowThread())
        task();
    else
        runOnWindowThread(std::move(task));
}

void WindowSystem::requestPresent()
{
    // Only the first request since the last present wakes the window thread, so many drawing calls
    // cost one wake-up.
    if (!presentRequested_.exchange(true))
        backend_->wake();
}

void WindowSystem::presentPending()
{
    // What a present needs, copied under the lock, so the backend works without it and the shared
    // pointer keeps the surface alive meanwhile.
    struct Target {
        WindowId id;
        std::shared_ptr<WindowSurface> surface;
        Presentation how;
    };
    std::vector<Target> targets;
    {
        std::lock_guard lock(mutex_);
        for (WindowId id : topLevels_) {
            const Window* w = find(id);
            if (!w || !w->shown || !w->surface)
                continue;
            const bool exposed = std::find(exposed_.begin(), exposed_.end(), id) != exposed_.end();
            // An exposed window is presented even if its surface has no changes, since it is the
            // screen that lost the picture.
            if (exposed || w->surface->hasChanges())
                targets.push_back({ id, w->surface, { w->placement, w->letterbox } });
        }
        // Marks of hidden windows go too; showWindow() sets a new one when such a window comes
        // back.
        exposed_.clear();
    }
    PresentStats sum;
    for (Target& t : targets)
        sum += backend_->present(t.id, *t.surface, t.how);
    std::lock_guard lock(mutex_);
    stats_ += sum;
}

void WindowSystem::processNative()
{
    // Events are collected first and handled afterwards, so window procedures do not run inside
    // the backend's pump.
    std::vector<NativeEvent> events;
    backend_->pumpEvents(events);
    for (const NativeEvent& event : events)
        handleNative(event);
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(mutex_);
        // Swapped out so the tasks run without the lock; one that a task adds waits for the next
        // round.
        tasks.swap(tasks_);
    }
    for (auto& task : tasks)
        task();
    // Cleared before presenting, so a request made meanwhile brings another present. It comes last
    // in order to show what the events and tasks above changed.
    if (presentRequested_.exchange(false))
        presentPending();
}

// Looks for a message in fixed order: queue, quit, paint, timer. Painting therefore waits until
// the queue is empty, and timers wait until nothing needs painting.
bool WindowSystem::nextMessage(MessageRecord& out, bool remove)
{
    std::lock_guard lock(mutex_);
    while (!queue_.empty()) {
        Queued& front = queue_.front();
        const WindowId target = front.record.window;
        // The window was destroyed after the message was queued.
        if (target != WindowId::none && !find(target)) {
            queue_.pop_front();
            continue;
        }
        out = front.record;
        if (remove) {
            // Only a message really taken moves the input state on; a look without removal leaves
            // keyboardState() as it was.
            if (isInputMessage(out.message))
                input_ = out.input;
            if (out.message == Message::keyDown || out.message == Message::keyUp) {
                // Kept for translateKey(), which is asked about this key later. A posted key
                // message has to carry a KeyPress, or std::get throws here.
                currentKey_ = std::get<KeyPress>(out.data).virtualKey;
                currentKeyText_ = front.keyText;
            }
            queue_.pop_front();
        }
        return true;
    }
    if (quitPending_) {
        out = { WindowId::none, Message::quit, QuitCode { quitCode_ }, tickCount(), 0 };
        if (remove)
            quitPending_ = false;
        return true;
    }
    for (WindowId id : topLevels_) {
        Window* top = find(id);
        if (!top || !top->shown || top->minimized)
            continue;
        // A paint is not removed, whatever `remove` says: it is offered again until beginPaint()
        // or validate() clears the region. A procedure that does neither keeps the timers from
        // their turn.
        if (Window* w = findPaintLocked(*top)) {
            out = { w->id, Message::paint, {}, tickCount(), 0 };
            return true;
        }
    }
    const auto now = std::chrono::steady_clock::now();
    for (Timer& timer : timers_) {
        if (timer.due <= now) {
            out = { timer.window, Message::timer, TimerTick { timer.id }, tickCount(), 0 };
            // The next tick counts from now, not from when this one was due: with a period of 100,
            // a tick due at 1000 but taken at 1250 is next due at 1350, and the missed ones are
            // not made up.
            if (remove)
                timer.due = now + std::chrono::milliseconds(timer.period);
            return true;
        }
    }
    return false;
}

WindowSystem::Window* WindowSystem::findPaintLocked(Window& window) const
{
    if (!window.shown)
        return nullptr;
    // A window comes before its children, so they draw after the background they lie on.
    if (!window.update.isEmpty())
        return &window;
    for (WindowId id : window.children) {
        if (Window* child = find(id)) {
            if (Window* w = findPaintLocked(*child))
                return w;
        }
    }
    return nullptr;
}

int WindowSystem::msUntilNextTimer() const
{
    // Negative means there is no timer to wake up for.
    if (timers_.empty())
        return -1;
    const auto now = std::chrono::steady_clock::now();
    auto soonest = timers_.front().due;
    for (const Timer& t : timers_)
        soonest = std::min(soonest, t.due);
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(soonest - now).count();
    // The cast cuts off fractions, so 1 is added: with 4.7 ms left the wait is 5 and does not end
    // just short of the timer. An overdue timer gives at least 0, and the cap of a minute keeps
    // the value within int.
    return static_cast<int>(std::clamp<long long>(wait + 1, 0, 60000));
}

bool WindowSystem::peekMessage(MessageRecord& out, bool remove)
{
    if (!isWindowThread())
        return false;
    processNative();
    return nextMessage(out, remove);
}

bool WindowSystem::getMessage(MessageRecord& out)
{
    // Returns false only for a quit, which ends the usual message loop. It must run on the window
    // thread, as elsewhere peekMessage() gives nothing and the loop could not end.
    for (;;) {
        if (peekMessage(out, true))
            return out.message != Message::quit;
        backend_->waitEvents(msUntilNextTimer());
    }
}

void WindowSystem::waitMessage()
{
    // The message is left where it is, for the getMessage() or peekMessage() that follows.
    MessageRecord ignored;
    if (!peekMessage(ignored, false))
        backend_->waitEvents(msUntilNextTimer());
}

int64_t WindowSystem::dispatchMessage(const MessageRecord& record)
{
    if (record.message == Message::quit || record.window == WindowId::none)
        return 0;
    return sendMessage(record.window, record.message, record.data);
}

int64_t WindowSystem::sendMessage(WindowId window, Message message, const MessageData& data)
{
    // From another thread nothing is called and the answer is 0; postMessage() is the way in from
    // there.
    if (!isWindowThread())
        return 0;
    // The procedure is copied under the lock and called without it, so it may create, destroy or
    // send. Nothing of the window is touched afterwards, so it may even destroy itself.
    WindowProc proc = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (const Window* w = find(window))
            proc = w->proc;
    }
    return proc ? proc(*this, window, message, data) : 0;
}

bool WindowSystem::setTimer(WindowId window, uint32_t id, uint32_t periodMs)
{
    if (!isWindowThread() || !isWindow(window))
        return false;
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(periodMs);
    for (Timer& t : timers_) {
        // Setting the same id again restarts that timer with the new period instead of adding a
        // second one.
        if (t.window == window && t.id == id) {
            t.period = periodMs;
            t.due = due;
            return true;
        }
    }
    timers_.push_back({ window, id, periodMs, due });
    return true;
}

bool WindowSystem::killTimer(WindowId window, uint32_t id)
{
    return std::erase_if(timers_, [&](const Timer& t) { return t.window == window && t.id == id; }) > 0;
}

int64_t WindowSystem::setCursorDefault(WindowId window, const CursorQuery& query)
{
    const WindowId parent = parentOf(window);
    // The parent is asked first and a non-zero answer ends the matter. Where every procedure
    // leaves this to the default, the question climbs to the top-level window, which sets the
    // arrow.
    if (parent != WindowId::none && sendMessage(parent, Message::setCursor, query) != 0)
        return 1;
    if (query.hitCode == hit::client && parent == WindowId::none)
        setCursor(systemCursor(SystemCursor::arrow));
    return 0;
}

void WindowSystem::positionChangedDefault(WindowId window, const WindowPos& pos)
{
    // Move and size messages come from here, so a procedure that handles windowPosChanged without
    // passing it on does not get them for later changes.
    if (pos.moved)
        sendMessage(window, Message::move, WindowPosition { pos.x, pos.y });
    if (pos.sized) {
        // isMinimized() also answers true for children of a minimized window; the parent test
        // keeps the 0 by 0 size for the top-level window itself.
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
        // Posted and not sent, so the window is not destroyed in the middle of handling this
        // command.
        postMessage(window, Message::close);
        break;
    }
}

int64_t WindowSystem::defaultWindowProc(WindowId window, Message message, const MessageData& data)
{
    switch (message) {
    case Message::nonClientCreate:
        // createWindow() takes 0 as a refusal.
        return 1;
    case Message::paint: {
        // Beginning the paint takes the update region and erases the background, so a procedure
        // that draws nothing is not asked over and over.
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
        // Focus moves here unless it is already on this window or something inside it, so a
        // focused child keeps it when the window is activated again.
        if (std::get<Activation>(data).active && !isMinimized(window) && focus_ != window && !isDescendant(window, focus_))
            setFocus(window);
        return 0;
    case Message::sysCommand:
        sysCommandDefault(window, std::get<SysCommand>(data));
        return 0;
    default:
        return 0;
    }
}

// Native events

WindowId WindowSystem::keyTarget(WindowId top) const
{
    std::lock_guard lock(mutex_);
    const Window* focused = find(focus_);
    // Focus decides only within the window the key came to. After it come that window itself, the
    // active one, and last the top-level window created most recently.
    if (focused && (top == WindowId::none || topOf(const_cast<Window*>(focused))->id == top))
        return focus_;
    if (find(top))
        return top;
    if (find(active_))
        return active_;
    return topLevels_.empty() ? WindowId::none : topLevels_.back();
}

void WindowSystem::sendMouseMessage(Window& top, const NativeEvent& event)
{
    // mutex_ is held.
    WindowId target = WindowId::none;
    int x, y;
    outputToSurface(top.placement, event.x, event.y, x, y);
    // A capture whose window is gone counts as none, and the event goes by position again.
    const bool captured = capture_ != WindowId::none && find(capture_);
    if (captured) {
        target = capture_;
        Window* holder = find(capture_);
        Window* holderTop = topOf(holder);
        int ox, oy;
        originOf(*holder, ox, oy);
        // The event came to a different top-level window than the holder's. The gap between the
        // two is added: 5 in a window at 300 becomes 205 for a holder in a window at 100.
        if (holderTop != &top) {
            x += top.rect.left - holderTop->rect.left;
            y += top.rect.top - holderTop->rect.top;
        }
        x -= ox;
        y -= oy;
    } else {
        // Without capture, a point over a bar or outside the picture hits nothing and the event is
        // dropped.
        target = hitTestLocked(top, x, y);
        if (target == WindowId::none)
            return;
        int ox, oy;
        originOf(*find(target), ox, oy);
        x -= ox;
        y -= oy;
    }
    Message message = Message::none;
    switch (event.kind) {
    case NativeEvent::Kind::mouseMove:
        message = Message::mouseMove;
        break;
    case NativeEvent::Kind::buttonDown:
        // The middle button has no message of its own; it shows only in the key bits of other
        // mouse messages.
        message = event.button == NativeEvent::Button::left ? Message::leftButtonDown
            : event.button == NativeEvent::Button::right    ? Message::rightButtonDown
                                                            : Message::none;
        break;
    case NativeEvent::Kind::buttonUp:
        message = event.button == NativeEvent::Button::left ? Message::leftButtonUp
            : event.button == NativeEvent::Button::right    ? Message::rightButtonUp
                                                            : Message::none;
        break;
    default:
        break;
    }
    const uint32_t now = tickCount();
    // Queued ahead of the move, so the cursor fits the window before it handles the position.
    // During a capture it is left out, and the holder's cursor stays.
    if (message == Message::mouseMove && !captured)
        queue_.push_back({ { target, Message::setCursor, CursorQuery { target, hit::client, Message::mouseMove }, now, event.input }, {} });
    // With a capture the coordinates may be negative or beyond the client area.
    if (message != Message::none)
        queue_.push_back({ { target, message, MousePoint { x, y, mouseKeysFor(event.input) }, now, event.input }, {} });
}

void WindowSystem::loseCapture()
{
    // Unlike releaseCapture(), this queues captureChanged instead of sending it, which keeps it in
    // line with the activate message queued after it.
    const WindowId holder = std::exchange(capture_, WindowId::none);
    backend_->captureMouse(false);
    std::lock_guard lock(mutex_);
    queue_.push_back({ { holder, Message::captureChanged, CaptureChange {}, tickCount(), input_ }, {} });
}

void WindowSystem::handleNative(const NativeEvent& event)
{
    using Kind = NativeEvent::Kind;
    // Input, close and activation are queued for the message loop, while moves and minimizing
    // update the window and tell its procedure at once.
    switch (event.kind) {
    case Kind::mouseMove:
    case Kind::buttonDown:
    case Kind::buttonUp:
        routeMouse(event);
        break;
    case Kind::keyDown:
    case Kind::keyUp:
        routeKey(event);
        break;
    case Kind::activated:
    case Kind::deactivated:
        windowActivated(event.window, event.kind == Kind::activated, event.otherIsOurs);
        break;
    case Kind::moved:
        windowMoved(event.window, event.x, event.y);
        break;
    case Kind::minimized:
    case Kind::restored:
        windowMinimized(event.window, event.kind == Kind::minimized);
        break;
    case Kind::resized:
        refreshOutput(event.window);
        break;
    case Kind::maximizeRequest:
        if (isWindow(event.window))
            enqueue({ event.window, Message::sysCommand, SysCommand::maximize, tickCount(), input_ });
        break;
    case Kind::closeRequest:
        if (isWindow(event.window))
            enqueue({ event.window, Message::close, {}, tickCount(), input_ });
        break;
    case Kind::exposed:
        windowExposed(event.window);
        break;
    case Kind::quitRequest:
        // Each window is asked to close, and its procedure may decline; no quit message is made
        // here.
        closeAllTopLevels();
        break;
    }
}

void WindowSystem::routeMouse(const NativeEvent& event)
{
    std::lock_guard lock(mutex_);
    Window* top = find(event.window);
    // For an event without a known window, the active one is used, or else the top-level window
    // created last.
    if (!top && !topLevels_.empty())
        top = find(active_) ? find(active_) : find(topLevels_.back());
    if (top && top->isTopLevel())
        sendMouseMessage(*top, event);
}

void WindowSystem::routeKey(const NativeEvent& event)
{
    const WindowId target = keyTarget(event.window);
    if (target == WindowId::none)
        return;
    const bool down = event.kind == NativeEvent::Kind::keyDown;
    KeyText text;
    // A key release carries no text, and taking it from the queue also clears the text kept from
    // the press.
    if (down) {
        text.count = latin1From(event.text, text.chars);
        text.layoutChar = event.layoutChar;
        // The modifiers held as the text was made; translateKey() uses the text only if it is
        // asked about the same ones.
        text.input = event.input;
    }
    enqueue({ target, down ? Message::keyDown : Message::keyUp, KeyPress { event.virtualKey, event.keyData }, tickCount(),
                event.input },
        text);
}

void WindowSystem::windowActivated(WindowId window, bool active, bool otherIsOurs)
{
    if (!isWindow(window))
        return;
    if (active) {
        active_ = window;
    } else {
        // A window that loses activation cannot keep the mouse. This comes first, so the holder's
        // captureChanged is queued ahead of the activate message.
        if (capture_ != WindowId::none && topLevelOf(capture_) == window)
            loseCapture();
        // If another window has become active already, a late deactivation of this one must not
        // clear it.
        if (active_ == window)
            active_ = WindowId::none;
    }
    enqueue({ window, Message::activate, Activation { active, otherIsOurs }, tickCount(), input_ });
}

void WindowSystem::windowMoved(WindowId window, int x, int y)
{
    WindowPos pos;
    {
        std::lock_guard lock(mutex_);
        Window* w = find(window);
        // A report of the position already stored, such as the echo of setWindowPos(), ends here
        // without a message.
        if (!w || !w->isTopLevel() || (w->rect.left == x && w->rect.top == y))
            return;
        w->rect = offsetRect(w->rect, x - w->rect.left, y - w->rect.top);
        pos = { w->rect.left, w->rect.top, w->rect.width(), w->rect.height(), true, false };
    }
    sendMessage(window, Message::windowPosChanged, pos);
}

void WindowSystem::windowMinimized(WindowId window, bool minimize)
{
    WindowPos pos;
    {
        std::lock_guard lock(mutex_);
        Window* w = find(window);
        // Nothing to do when showWindow() made the change and has sent the message itself.
        if (!w || !w->isTopLevel() || w->minimized == minimize)
            return;
        w->minimized = minimize;
        if (!minimize)
            invalidateTreeLocked(*w);
        // Marked as sized, though the rectangle is the same, so that the default handling sends a
        // size message of the minimized or restored kind.
        pos = { w->rect.left, w->rect.top, w->rect.width(), w->rect.height(), false, true };
    }
    if (!minimize)
        requestPresent();
    sendMessage(window, Message::windowPosChanged, pos);
}

void WindowSystem::windowExposed(WindowId window)
{
    std::lock_guard lock(mutex_);
    if (find(window))
        exposed_.push_back(window);
    // Set directly, without a wake-up: processNative() checks the flag once the events are
    // handled, in the same call.
    presentRequested_ = true;
}

void WindowSystem::closeAllTopLevels()
{
    const uint32_t now = tickCount();
    std::lock_guard lock(mutex_);
    for (WindowId id : topLevels_)
        queue_.push_back({ { id, Message::close, {}, now, input_ }, {} });
}

// Keyboard and mouse

bool WindowSystem::setFocus(WindowId window)
{
    if (!isWindowThread() || (window != WindowId::none && !isWindow(window)))
        return false;
    // No message is sent; focus only decides where keyTarget() sends the keys. Passing none clears
    // it.
    focus_ = window;
    return true;
}

WindowId WindowSystem::focus() const
{
    return focus_;
}

WindowId WindowSystem::setCapture(WindowId window)
{
    if (!isWindowThread() || !isWindow(window))
        return WindowId::none;
    // Stored before the message goes out, so the old holder already sees the new one in capture().
    const WindowId previous = std::exchange(capture_, window);
    backend_->captureMouse(true);
    // Capturing again for the same window sends nothing.
    if (previous != WindowId::none && previous != window)
        sendMessage(previous, Message::captureChanged, CaptureChange { window });
    return previous;
}

bool WindowSystem::releaseCapture()
{
    if (!isWindowThread())
        return false;
    // Cleared before the message, so a handler that releases again finds no holder and returns
    // instead of sending once more.
    const WindowId previous = std::exchange(capture_, WindowId::none);
    if (previous == WindowId::none)
        return true;
    backend_->captureMouse(false);
    sendMessage(previous, Message::captureChanged, CaptureChange {});
    return true;
}

WindowId WindowSystem::capture() const
{
    return capture_;
}

bool WindowSystem::cursorPosition(int& x, int& y) const
{
    return backend_->cursorPosition(x, y);
}

bool WindowSystem::isKeyDown(int virtualKey) const
{
    return keyboardState().isDown(virtualKey);
}

KeyboardState WindowSystem::keyboardState() const
{
    KeyboardState state;
    // The input bits do not tell left from right, so a held modifier sets both the general key and
    // the left one. Keys other than these are not filled in.
    const auto set = [&](uint32_t bit, std::initializer_list<int> keys) {
        for (int key : keys)
            state.setDown(key, (input_ & bit) != 0);
    };
    set(input::shift, { vk::shift, vk::leftShift });
    set(input::control, { vk::control, vk::leftControl });
    set(input::alt, { vk::alt, vk::leftAlt });
    set(input::leftButton, { vk::leftButton });
    set(input::rightButton, { vk::rightButton });
    set(input::middleButton, { vk::middleButton });
    // The low bit says the lock is switched on, which is separate from the key being held down.
    if (input_ & input::capsLock)
        state.keys[vk::capsLock] |= 0x01;
    if (input_ & input::numLock)
        state.keys[vk::numLock] |= 0x01;
    return state;
}

int WindowSystem::translateKey(int virtualKey, uint32_t, const KeyboardState& state, uint8_t out[2]) const
{
    const bool control = state.isDown(vk::control);
    const bool alt = state.isDown(vk::alt);
    const bool shift = state.isDown(vk::shift);
    const bool caps = state.isToggled(vk::capsLock);
    // Control together with alt is left out, as that is how many layouts type further characters
    // (AltGr).
    if (control && !alt) {
        // Control characters, as a terminal would make them.
        if (virtualKey >= 'A' && virtualKey <= 'Z') {
            // Letters count from 1: 'C' gives 67 - 65 + 1 = 3.
            out[0] = static_cast<uint8_t>(virtualKey - 'A' + 1);
            return 1;
        }
        switch (virtualKey) {
        case vk::backspace:
            out[0] = 127;
            return 1;
        case vk::enter:
            out[0] = '\n';
            return 1;
        case vk::escape:
            out[0] = 27;
            return 1;
        default:
            return 0;
        }
    }
    const KeyText none;
    // The stored text belongs to the key message taken last; a question about any other key gets
    // none of it.
    const KeyText& text = currentKey_ == virtualKey ? currentKeyText_ : none;
    const uint32_t relevant = input::shift | input::capsLock | input::control | input::alt;
    // Text made under other modifiers than those asked about would be the wrong character; in that
    // case it is worked out from layoutChar below.
    const uint32_t asked = (shift ? input::shift : 0) | (caps ? input::capsLock : 0) | (alt ? input::alt : 0);
    if (text.count > 0 && (text.input & relevant) == asked) {
        out[0] = text.chars[0];
        out[1] = text.chars[1];
        return text.count;
    }
    int c = text.layoutChar;
    if (c >= 'A' && c <= 'Z')
        c += 'a' - 'A';
    if (c >= 'a' && c <= 'z') {
        // Shift and caps lock cancel each other: either one gives 'A' (97 - 32 = 65), both
        // together give 'a'.
        out[0] = static_cast<uint8_t>(shift != caps ? c - ('a' - 'A') : c);
        return 1;
    }
    const bool control_key = c == vk::backspace || c == vk::tab || c == vk::enter || c == vk::escape;
    // Apart from the four control keys, only printable Latin-1 passes; 127 to 159 are control
    // codes and give no character.
    if (control_key || (c >= 32 && c < 127) || (c >= 160 && c <= 255)) {
        out[0] = static_cast<uint8_t>(c);
        return 1;
    }
    return 0;
}

uint32_t WindowSystem::doubleClickTime() const
{
    return backend_->doubleClickTime();
}

NativeCursor* WindowSystem::systemCursor(SystemCursor which)
{
    // Each system cursor is fetched from the backend once and then reused; a null answer is not
    // kept, so the next call asks again.
    auto& slot = systemCursors_[which];
    if (!slot)
        slot = backend_->systemCursor(which);
    return slot;
}

NativeCursor* WindowSystem::createCursor(const uint32_t* argb, int width, int height, int hotX, int hotY)
{
    if (!argb || width <= 0 || height <= 0)
        return nullptr;
    return backend_->createCursor(argb, width, height, hotX, hotY);
}

void WindowSystem::setCursor(NativeCursor* cursor)
{
    // A null cursor leaves the current one in place.
    if (isWindowThread() && cursor)
        backend_->setCursor(cursor);
}

// The display

std::vector<DisplayMode> WindowSystem::displayModes() const
{
    return backend_->displayModes();
}

DisplayMode WindowSystem::desktopMode() const
{
    return backend_->desktopMode();
}

Rect WindowSystem::workArea() const
{
    return backend_->workArea();
}

bool WindowSystem::testDisplayMode(const DisplayMode& mode) const
{
    return backend_->testDisplayMode(mode);
}

bool WindowSystem::enterFullscreen(WindowId window, const DisplayMode& mode)
{
    if (!isWindowThread() || topLevelOf(window) != window)
        return false;
    return backend_->enterFullscreen(window, mode);
}

void WindowSystem::leaveFullscreen(WindowId window)
{
    if (isWindowThread() && topLevelOf(window) == window)
        backend_->leaveFullscreen(window);
}

PresentStats WindowSystem::presentStats() const
{
    // presentPending() adds to the totals under the same lock, so the copy is consistent.
    std::lock_guard lock(mutex_);
    return stats_;
}

} // namespace platform

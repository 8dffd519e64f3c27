// SPDX-License-Identifier: MIT
#include "platform/window/window_tree.h"

#include "platform/window/window_surface.h"
#include "platform/window/window_system.h"

#include <algorithm>

namespace platform {

// Keeps windows by id, with parents and children linked by id too, works out where each lies and
// shows on its top-level surface, and gathers what must be repainted. Damage arrives in surface
// coordinates, is cut to the window's visible region and is stored in the window's own client
// coordinates. The search for the next window to paint looks for such stored damage, and beginning
// a paint takes it out and turns it into a clip for drawing. The WindowSystem functions at the end
// hold mutex_ while they use the tree.
WindowTree::Window& WindowTree::insert(std::unique_ptr<Window> window)
{
    // Stays valid after the move below: ownership passes to the map, but the Window itself keeps
    // its place on the heap.
    Window& w = *window;
    if (w.isTopLevel())
        topLevels_.push_back(w.id);
    else
        find(w.parent)->children.push_back(w.id);
    windows_.emplace(static_cast<uint32_t>(w.id), std::move(window));
    return w;
}

// Only the window itself goes. Its children stay in the map with a parent id that no longer
// resolves, so topOf gives null for them.
void WindowTree::erase(WindowId id)
{
    Window* w = find(id);
    if (Window* parent = w ? find(w->parent) : nullptr)
        std::erase(parent->children, id);
    std::erase(topLevels_, id);
    windows_.erase(static_cast<uint32_t>(id));
}

WindowTree::Window* WindowTree::find(WindowId window) const
{
    const auto it = windows_.find(static_cast<uint32_t>(window));
    return it == windows_.end() ? nullptr : it->second.get();
}

WindowTree::Window* WindowTree::topOf(Window* window) const
{
    while (window && !window->isTopLevel())
        window = find(window->parent);
    return window;
}

bool WindowTree::usesClass(std::string_view className) const
{
    return std::any_of(windows_.begin(), windows_.end(), [&](const auto& entry) { return entry.second->className == className; });
}

bool WindowTree::isDescendant(WindowId ancestor, WindowId window) const
{
    const Window* w = find(window);
    while (w && !w->isTopLevel()) {
        if (w->parent == ancestor)
            return true;
        w = find(w->parent);
    }
    return false;
}

bool WindowTree::isShownChain(const Window& window) const
{
    for (const Window* w = &window; w; w = w->isTopLevel() ? nullptr : find(w->parent)) {
        if (!w->shown)
            return false;
    }
    return true;
}

void WindowTree::originOf(const Window& window, int& x, int& y) const
{
    x = 0;
    y = 0;
    // The top-level's own rect is left out because it is in screen coordinates. A child at (10,
    // 20) inside a child at (100, 50) gets (110, 70).
    for (const Window* w = &window; w && !w->isTopLevel(); w = find(w->parent)) {
        x += w->rect.left;
        y += w->rect.top;
    }
}

// Starts from the client area cut to the surface, then climbs to the top-level, clipping by each
// parent and subtracting what is stacked above.
RegionData WindowTree::visibleRegion(const Window& window) const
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
        // Cannot be null here: topOf has already followed this same chain up to a top-level
        // window.
        const Window* parent = find(w->parent);
        // Undoes one step of originOf: a window at surface x 110 with rect.left 10 has its
        // parent's origin at 100.
        const int px = wx - w->rect.left;
        const int py = wy - w->rect.top;
        region.intersect(Rect { px, py, px + parent->rect.width(), py + parent->rect.height() });
        // Children run bottom to top, so the ones after this entry cover it.
        const auto self = std::find(parent->children.begin(), parent->children.end(), w->id);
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

// Goes down one level at a time, so a child's part outside its parent is never hit.
WindowId WindowTree::hitTest(Window& top, int x, int y) const
{
    if (!top.surface || !top.surface->bounds().contains(x, y))
        return WindowId::none;
    const Window* w = &top;
    int ox = 0, oy = 0;
    for (;;) {
        const Window* hit = nullptr;
        // From the back, since the last child is topmost and the first match must win.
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

void WindowTree::invalidate(Window& window, const RegionData& surfaceArea, bool erase)
{
    RegionData area = visibleRegion(window);
    area.intersect(surfaceArea);
    // The erase flag stays untouched as well when nothing visible is hit.
    if (area.isEmpty())
        return;
    int x, y;
    originOf(window, x, y);
    // From surface to client: with the origin at (110, 70), a corner at (115, 80) is stored as (5,
    // 10).
    area.offset(-x, -y);
    for (const Rect& r : area.rects())
        window.update.unite(r);
    // Once set it lasts until painted, validated or cleared; a later call without erase does not
    // cancel it.
    window.erase = window.erase || erase;
}

void WindowTree::invalidateSubtree(Window& root, const RegionData& surfaceArea)
{
    std::vector<Window*> stack { &root };
    while (!stack.empty()) {
        Window* w = stack.back();
        stack.pop_back();
        // Each window keeps only its own visible share; a hidden one gets nothing, as its visible
        // region is empty.
        invalidate(*w, surfaceArea, true);
        for (WindowId id : w->children) {
            if (Window* child = find(id))
                stack.push_back(child);
        }
    }
}

void WindowTree::invalidateWhole(Window& window)
{
    Window* top = topOf(&window);
    if (!top || !top->surface)
        return;
    invalidateSubtree(window, RegionData(top->surface->bounds()));
}

void WindowTree::expose(Window& top, const Rect& surfaceRect)
{
    invalidateSubtree(top, RegionData(surfaceRect));
}

void WindowTree::clearUpdates(Window& window)
{
    window.update.clear();
    window.erase = false;
    for (WindowId id : window.children) {
        if (Window* child = find(id))
            clearUpdates(*child);
    }
}

WindowTree::Window* WindowTree::nextToPaint() const
{
    for (WindowId id : topLevels_) {
        Window* top = find(id);
        // A window skipped here keeps its update for when it is shown or restored.
        if (!top || !top->shown || top->minimized)
            continue;
        if (Window* w = findPaint(*top))
            return w;
    }
    return nullptr;
}

// Depth first, the window before its children; a hidden window rules out its whole subtree.
WindowTree::Window* WindowTree::findPaint(Window& window) const
{
    if (!window.shown)
        return nullptr;
    if (!window.update.isEmpty())
        return &window;
    for (WindowId id : window.children) {
        if (Window* child = find(id)) {
            if (Window* w = findPaint(*child))
                return w;
        }
    }
    return nullptr;
}

// The window system's painting, over the tree

bool WindowSystem::invalidate(WindowId window, const Rect* rect, bool erase)
{
    {
        std::lock_guard lock(mutex_);
        Window* w = tree_.find(window);
        if (!w)
            return false;
        int x, y;
        tree_.originOf(*w, x, y);
        const Rect client { 0, 0, w->rect.width(), w->rect.height() };
        const Rect area = rect ? rect->intersected(client) : client;
        if (area.isEmpty())
            return true;
        tree_.invalidate(*w, RegionData(offsetRect(area, x, y)), erase);
    }
    // Done after the lock is released, so the woken thread can take mutex_ at once.
    if (!isWindowThread())
        backend_->wake();
    return true;
}

bool WindowSystem::validate(WindowId window)
{
    std::lock_guard lock(mutex_);
    Window* w = tree_.find(window);
    if (!w)
        return false;
    // Children keep their own updates.
    w->update.clear();
    w->erase = false;
    return true;
}

bool WindowSystem::hasUpdate(WindowId window) const
{
    std::lock_guard lock(mutex_);
    const Window* w = tree_.find(window);
    return w && !w->update.isEmpty();
}

bool WindowSystem::beginPaint(WindowId window, PaintInfo& info)
{
    bool erase = false;
    {
        std::lock_guard lock(mutex_);
        Window* w = tree_.find(window);
        if (!w)
            return false;
        Window* top = tree_.topOf(w);
        int x, y;
        tree_.originOf(*w, x, y);
        info.region = std::move(w->update);
        // A moved-from region is not certain to be empty, and a leftover would make the window be
        // painted again.
        w->update.clear();
        erase = w->erase;
        w->erase = false;
        info.bounds = info.region.bounds();
        info.target = {};
        if (top && top->surface) {
            // The update was cut to what showed when it was recorded; windows may have moved or
            // been covered since, so the clip is cut again. The region in info stays in client
            // coordinates.
            RegionData clip = info.region;
            clip.offset(x, y);
            clip.intersect(tree_.visibleRegion(*w));
            info.target = { top->surface, x, y, std::move(clip) };
        }
    }
    info.erased = false;
    // Sent without the lock, since a handler may call functions here that take mutex_. The flag is
    // already cleared, so erased tells the caller whether the handler did the work.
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
    std::lock_guard lock(mutex_);
    Window* w = tree_.find(window);
    // Runs before the null check on w because topOf accepts null.
    Window* top = tree_.topOf(w);
    if (!w || !top || !top->surface)
        return {};
    int x, y;
    tree_.originOf(*w, x, y);
    // The clip is all that shows of the window, not just its pending update.
    return { top->surface, x, y, tree_.visibleRegion(*w) };
}


} // namespace platform

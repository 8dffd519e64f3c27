// SPDX-License-Identifier: MIT
#pragma once

// The windows of a window system: who is whose child, their stacking, where
// each lies on its top-level window's surface, what part of it shows, and
// what it still needs painted. It has no lock of its own: the window system
// holds its lock around every call, and hands out no pointer beyond it.

#include "platform/drawing/region.h"
#include "platform/window/scaler.h"
#include "platform/window/window_backend.h"
#include "platform/window/window_messages.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class WindowSurface;

inline Rect offsetRect(const Rect& r, int dx, int dy) { return { r.left + dx, r.top + dy, r.right + dx, r.bottom + dy }; }

class WindowTree {
public:
    struct Window {
        WindowId id = WindowId::none;
        WindowProc proc = nullptr;
        std::string className;
        WindowId parent = WindowId::none;
        std::vector<WindowId> children;            // bottom to top
        uint32_t style = 0;
        bool topmost = false;
        Rect rect;                                 // client area in the parent (screen for a top-level)
        bool shown = false;
        bool minimized = false;
        bool dying = false;
        void* userData = nullptr;
        std::string title;
        RegionData update;                         // client coordinates
        bool erase = false;
        std::shared_ptr<WindowSurface> surface;    // top-level windows only
        // Top-level windows: the native client area and the picture in it.
        int outputWidth = 0;
        int outputHeight = 0;
        double pixelsPerPoint = 1;
        Placement placement;
        uint32_t letterbox = 0xFF000000;

        bool isTopLevel() const { return parent == WindowId::none; }
    };

    WindowId newId() { return static_cast<WindowId>(nextId_++); }
    Window& insert(std::unique_ptr<Window> window);          // on top of its siblings; its parent must exist
    void erase(WindowId window);                             // from its parent, the top-level list and the tree

    Window* find(WindowId window) const;
    Window* topOf(Window* window) const;                     // null for null
    const std::vector<WindowId>& topLevels() const { return topLevels_; }   // bottom to top
    bool usesClass(std::string_view className) const;
    bool isDescendant(WindowId ancestor, WindowId window) const;   // strictly below ancestor

    bool isShownChain(const Window& window) const;           // shown, and so are its ancestors
    void originOf(const Window& window, int& x, int& y) const;   // client origin on the top-level surface
    RegionData visibleRegion(const Window& window) const;    // surface coordinates
    WindowId hitTest(Window& top, int x, int y) const;       // surface coordinates; none off the surface

    // What needs painting.
    void invalidate(Window& window, const RegionData& surfaceArea, bool erase);
    void invalidateSubtree(Window& root, const RegionData& surfaceArea);   // the window and all below it, erase included
    void invalidateWhole(Window& window);                    // and all below it
    void expose(Window& top, const Rect& surfaceRect);       // everything under the rectangle
    void clearUpdates(Window& window);                       // and all below it
    Window* nextToPaint() const;                             // the first shown window with something to paint

private:
    Window* findPaint(Window& window) const;

    std::unordered_map<uint32_t, std::unique_ptr<Window>> windows_;
    std::vector<WindowId> topLevels_;                        // bottom to top
    uint32_t nextId_ = 1;
};

} // namespace platform

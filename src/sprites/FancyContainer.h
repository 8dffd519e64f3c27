// SPDX-License-Identifier: MIT
#pragma once

// A sprite that holds other sprites: a group with its own coordinate space
// (children are placed relative to the container's top-left corner), an
// optional background colour, and one place to show, hide, tint, update and
// paint a whole panel. The canvas sees it as one sprite.
//
// Hiding the container hides its children with it (they are only painted
// through it); their own visible flags stay as they are. A child that sticks
// out is cut to the container's area, in painting and in the dirty area.
//
// The child list and the inner dirty area are read and changed under the
// list's monitor: by the render thread in update and paint, by the game and
// input threads in add, removeAll and the dialogs' handlers.

#include "runtime/Vector.h"
#include "sprites/Sprite.h"

#include <unordered_set>

namespace brix {

class Color;

class FancyContainer : public Sprite {
    LANG_CLASS(FancyContainer, Sprite)

    FancyContainer();                                             // 1 x 1
    FancyContainer(int width, int height);                        // no background, no children, all marked changed

    // p: x, y, width, height
    bool init(std::span<Image* const> images, std::span<const int32_t> numbers) override;
    void paint(Graphics& g) override;                             // background, then the children under the clip
    bool update(int tick, lang::Rectangle& out, lang::Region& region) override; // own and children's changes
    bool step(int tick, lang::Rectangle& out) override;           // update with a region thrown away
    bool isAtRest() const override;                               // its own and every child's, hidden or not
    void setColorScales(int alpha, int red, int green, int blue) override; // passed to every child; the container's own effects stay

    // Children (painted in list order)
    void add(Sprite* child);                                      // moves it to the end when already there; a new child costs no search
    void removeAll();
    int getChildCount() const { return children_.size(); }
    Sprite* getChild(int index) const { return children_.elementAs<Sprite>(index); }
    const lang::Vector& children() const { return children_; }    // hold its monitor while walking it

    // Changed area (container coordinates)
    void markChanged(const lang::Rectangle& r);
    void markAllChanged();
    lang::Rectangle getInnerDirty() const;
    void dropImage();                                             // releases an image, if any, and marks all changed

    void setBackground(const Color& color);
    void suspendChildren();
    void resumeChildren();

    // Paints the children that meet the region (container coordinates); with
    // no region, those that overlap the inner dirty area. The caller holds
    // the children's monitor.
    virtual void paintChildren(Graphics& g, const lang::Region* region);

protected:
    uint32_t background_ = 0;
    bool hasBackground_ = false;
    lang::Vector children_ { 10 };
    // The same sprites as children_, to tell a child that is already there
    // without searching the list: a board of many cells adds thousands.
    std::unordered_set<const Sprite*> members_;
    lang::Rectangle innerDirty_;

private:
    // Kept from tick to tick so that stepping and painting reuse their storage.
    lang::Region stepScratch_;
    lang::Region paintClip_;
};

} // namespace brix

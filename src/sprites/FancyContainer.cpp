// SPDX-License-Identifier: MIT
#include "sprites/FancyContainer.h"

#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

namespace brix {

FancyContainer::FancyContainer()
    : FancyContainer(1, 1)
{
}

FancyContainer::FancyContainer(int width, int height)
{
    width_ = width;
    height_ = height;
    innerDirty_.set(0, 0, width, height);
}

// The numbers are read by position as x, y, width and height, and a missing one counts as 0: a
// list of only two places the container and leaves it with no area. The images are ignored.
bool FancyContainer::init(std::span<Image* const>, std::span<const int32_t> p)
{
    auto number = [&](size_t i) { return i < p.size() ? p[i] : 0; };
    width_ = number(2);
    height_ = number(3);
    setLocation(number(0), number(1));
    return true;
}

void FancyContainer::add(Sprite* child)
{
    if (!child || !child->isInstanceOf("Sprite"))
        return;
    lang::Synchronized guard(children_);
    // Hold a reference across the removal, which may drop the list's last one.
    lang::Ref<Sprite> keep(child);
    // The insert fails only for a child already held, so the list is searched just in that case.
    // Adding A again to A, B, C gives B, C, A, and A is then painted last, on top.
    if (!members_.insert(child).second)
        children_.removeElement(child);
    children_.addElement(child);
    if (child->isVisible())
        markChanged(child->getBounds());
}

void FancyContainer::removeAll()
{
    lang::Synchronized guard(children_);
    invalidate();
    children_.removeAllElements();
    // The set holds bare addresses, so it must be emptied together with the list, or a later
    // sprite at a reused address would pass for one already there.
    members_.clear();
    markAllChanged();
}

void FancyContainer::markChanged(const lang::Rectangle& r)
{
    lang::Synchronized guard(children_);
    // The area grows until the next paint, and the whole of it is passed on, not just r. With the
    // container at (100, 50), an inner area at (10, 20) is reported at (110, 70).
    mergeDirty(innerDirty_, r);
    lang::Rectangle onCanvas(innerDirty_);
    onCanvas.translate(x_, y_);
    addDirty(onCanvas);
}

lang::Rectangle FancyContainer::getInnerDirty() const
{
    lang::Synchronized guard(children_);
    return innerDirty_;
}

void FancyContainer::markAllChanged()
{
    lang::Synchronized guard(children_);
    innerDirty_.set(0, 0, width_, height_);
    invalidate();
}

void FancyContainer::dropImage()
{
    image_ = nullptr;
    markAllChanged();
}

void FancyContainer::setBackground(const Color& color)
{
    hasBackground_ = true;
    background_ = color.value;
    invalidate();
}

void FancyContainer::setColorScales(int alpha, int red, int green, int blue)
{
    lang::Synchronized guard(children_);
    for (int i = 0; i < children_.size(); ++i)
        children_.elementAs<Sprite>(i)->setColorScales(alpha, red, green, blue);
}

void FancyContainer::suspendChildren()
{
    lang::Synchronized guard(children_);
    for (int i = 0; i < children_.size(); ++i)
        children_.elementAs<Sprite>(i)->suspend();
}

void FancyContainer::resumeChildren()
{
    lang::Synchronized guard(children_);
    for (int i = 0; i < children_.size(); ++i)
        children_.elementAs<Sprite>(i)->resume();
}

bool FancyContainer::update(int tick, lang::Rectangle& out, lang::Region& region)
{
    // The call names Sprite's own step because the virtual one is overridden here to call update,
    // which would recurse without end.
    const bool changed = Sprite::step(tick, out);
    if (changed)
        region.addRect(out);
    bool childChanged = false;
    {
        lang::Synchronized guard(children_);
        const lang::Rectangle area(0, 0, width_, height_);
        for (int i = 0; i < children_.size(); ++i) {
            lang::Rectangle scratch;
            if (!children_.elementAs<Sprite>(i)->step(tick, scratch))
                continue;
            childChanged = true;
            // A child's change is cut to the container: at width 200, a change from x 190 that is
            // 30 wide keeps 10.
            scratch.intersect(area);
            if (scratch.width <= 0)
                continue;
            // This is recorded even while the container is not shown, as its children go on
            // stepping; only the report to the canvas is held back.
            mergeDirty(innerDirty_, scratch);
            scratch.translate(x_, y_);
            if (shownNow_)
                region.addRect(scratch);
        }
        if (childChanged && shownNow_) {
            lang::Rectangle onCanvas(innerDirty_);
            onCanvas.translate(x_, y_);
            mergeDirty(out, onCanvas);
            return true;
        }
    }
    return changed;
}

bool FancyContainer::isAtRest() const
{
    if (!Sprite::isAtRest())
        return false;
    lang::Synchronized guard(children_);
    for (int i = 0; i < children_.size(); ++i)
        if (!children_.elementAs<Sprite>(i)->isAtRest())
            return false;
    return true;
}

bool FancyContainer::step(int tick, lang::Rectangle& out)
{
    // update only adds to the region, so the rectangles of the previous tick must go first.
    stepScratch_.clear();
    return update(tick, out, stepScratch_);
}

void FancyContainer::paint(Graphics& g)
{
    // Leaving here keeps the inner dirty area as it is, since only a completed paint resets it.
    if (!shownNow_)
        return;
    lang::Ref<Graphics> inner = g.create();
    // The clip comes before the translation because x_ and y_ are in the parent's coordinates; the
    // other way round the position would count twice.
    inner->clipRect(x_, y_, width_, height_);
    inner->translate(x_, y_);
    // The clip is in surface coordinates; the children want ours. The whole
    // translation counts, so that containers inside containers line up.
    lang::Region* clip = &paintClip_;
    inner->copyClip(*clip);
    int tx = 0;
    int ty = 0;
    inner->getTranslation(tx, ty);
    // For a container at (20, 30) inside one at (100, 50) the translation is (120, 80), so a
    // repaint area at (125, 85) becomes (5, 5) here.
    clip->offset(-tx, -ty);
    if (hasBackground_) {
        // Fills follow the clip rectangle only, not the repaint region, while
        // only the children inside the region are painted again: fill just the
        // region, or the children outside it would be wiped.
        inner->setColor(Color(static_cast<int32_t>(background_ & 0x00FFFFFFu)));
        const platform::Rect area { 0, 0, width_, height_ };
        if (clip->getHandle()) {
            for (const platform::Rect& r : clip->rects()) {
                const platform::Rect part = r.intersected(area);
                if (!part.isEmpty())
                    inner->fillRect(part.left, part.top, part.width(), part.height());
            }
        } else {
            inner->fillRect(0, 0, width_, height_);
        }
    }
    {
        lang::Synchronized guard(children_);
        paintChildren(*inner, clip);
        // The reset shares the monitor with the painting, so a change marked by another thread
        // falls either before both or after both and is not wiped unpainted. It comes last because
        // paintChildren may read this area.
        innerDirty_.set(0, 0, 0, 0);
    }
    inner->dispose();
}

void FancyContainer::paintChildren(Graphics& g, const lang::Region* region)
{
    for (int i = 0; i < children_.size(); ++i) {
        Sprite* child = children_.elementAs<Sprite>(i);
        const lang::Rectangle& bounds = child->getBounds();
        // Both tests use the child's bounds as they stand, so the region must already be in
        // container coordinates.
        const bool meets = region ? region->intersects(bounds) : innerDirty_.toRect().overlaps(bounds.toRect());
        if (meets)
            child->paint(g);
    }
}

} // namespace brix

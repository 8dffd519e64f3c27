// SPDX-License-Identifier: MIT
#include "sprites/InstructDialog.h"

#include "graphics/Image.h"
#include "sprites/ButtonSprite.h"

namespace brix {

// Builds a paged picture dialog from shared lists of images and layout numbers, then turns pages
// and lights buttons in answer to the mouse. The constructor reads both lists in a fixed order
// through the caller's two indexes, all pages first and then the buttons. page_ tells which page
// is shown; turnTo changes it together with the visible picture and the enabled state of the two
// page buttons. The mouse handlers first subtract the dialog's position, because the children are
// placed in dialog coordinates.
InstructDialog::InstructDialog(std::span<Image* const> images, int& imageIndex, int pageCount,
    std::span<const int32_t> layout, int& layoutIndex)
{
    // The index moves on even when there is no image to return, so a gap in the list does not
    // shift the parts that follow.
    auto nextImage = [&]() -> Image* {
        Image* image = imageIndex >= 0 && static_cast<size_t>(imageIndex) < images.size() ? images[imageIndex] : nullptr;
        ++imageIndex;
        return image;
    };
    auto nextNumber = [&]() {
        const int number = layoutIndex >= 0 && static_cast<size_t>(layoutIndex) < layout.size() ? layout[layoutIndex] : 0;
        ++layoutIndex;
        return number;
    };

    // The first page sets the size of the dialog.
    if (imageIndex >= 0 && static_cast<size_t>(imageIndex) < images.size() && images[imageIndex]) {
        width_ = images[imageIndex]->getWidth();
        height_ = images[imageIndex]->getHeight();
    }
    markAllChanged();

    pageCount_ = pageCount > 0 ? pageCount : 0;
    for (int i = 0; i < pageCount_; ++i) {
        auto page = lang::make<Sprite>();
        page->setImage(nextImage());
        page->setVisible(false);
        add(page.get());
        pages_.push_back(page);
    }
    if (!pages_.empty())
        pages_[0]->setVisible(true);

    if (pageCount_ > 1) {
        auto makeButton = [&]() {
            Image* image = nextImage();
            // Each number is read in a statement of its own: the reads advance layoutIndex, and
            // C++ does not fix the order in which call arguments are evaluated.
            const int columns = nextNumber();
            const int rows = nextNumber();
            const int frame2 = nextNumber();
            const int frame1 = nextNumber();
            const int frame0 = nextNumber();
            auto button = lang::make<ButtonSprite>(image, columns, rows, frame2, frame1, frame0);
            const int x = nextNumber();
            const int y = nextNumber();
            button->setLocation(x, y);
            add(button.get());
            return button;
        };
        close_ = makeButton();
        close_->setState(1);
        next_ = makeButton();
        next_->setEnabled(true);
        previous_ = makeButton();
        previous_->setEnabled(false);
    }
}

Sprite* InstructDialog::getPageSprite(int page) const
{
    return page >= 0 && static_cast<size_t>(page) < pages_.size() ? pages_[static_cast<size_t>(page)].get() : nullptr;
}

void InstructDialog::setVisible(bool visible)
{
    if (visible) {
        // Pictures flushed while the dialog was away are decoded again.
        dropImage();
        resumeChildren();
    }
    FancyContainer::setVisible(visible);
}

// Needs both page buttons, which exist only with more than one page; mouseUp gets here only
// through one of them. With 3 pages, page 0 leaves just next enabled, page 1 both, page 2 just
// previous.
void InstructDialog::turnTo(int page)
{
    if (Sprite* current = getPageSprite(page_))
        current->setVisible(false);
    page_ = page;
    if (Sprite* shown = getPageSprite(page_))
        shown->setVisible(true);
    previous_->setEnabled(page_ > 0);
    next_->setEnabled(page_ + 1 < pageCount_);
}

int InstructDialog::mouseUp(int x, int y)
{
    const int u = x - x_;
    const int v = y - y_;
    if (previous_ && previous_->getState() != 0 && previous_->contains(u, v) && page_ > 0) {
        turnTo(page_ - 1);
        return handled;
    }
    if (next_ && next_->getState() != 0 && next_->contains(u, v) && page_ + 1 < pageCount_) {
        turnTo(page_ + 1);
        return handled;
    }
    if (close_ && !close_->contains(u, v))
        return handled;
    setVisible(false);
    return closed;
}

bool InstructDialog::mouseMove(int x, int y)
{
    const int u = x - x_;
    const int v = y - y_;
    bool any = false;
    // The loop does not stop at a hit, so a button the pointer has just left goes back to state 1.
    // Disabled buttons are skipped, as setting their state would enable them.
    for (ButtonSprite* button : { close_.get(), next_.get(), previous_.get() }) {
        if (!button || button->getState() == 0)
            continue;
        const bool inside = button->contains(u, v);
        button->setState(inside ? 2 : 1);
        any = any || inside;
    }
    return any;
}

} // namespace brix

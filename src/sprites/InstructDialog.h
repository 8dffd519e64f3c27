// SPDX-License-Identifier: MIT
#pragma once

// The paged instructions: one picture per page and, with more than one page,
// close, next and previous buttons. Only the close button closes a dialog
// with buttons; a one-page dialog has none, and any click closes it.

#include "sprites/FancyContainer.h"

#include <vector>

namespace brix {

class ButtonSprite;

class InstructDialog : public FancyContainer {
    LANG_CLASS(InstructDialog, FancyContainer)

    // What mouseUp did.
    static constexpr int handled = 1;                             // a page turn, or a click that changed nothing
    static constexpr int closed = 4;                              // the dialog hid itself

    // The pageCount images from images[imageIndex] on are the pages; the
    // first gives the dialog its size. With more than one page, three buttons follow
    // (close, next, previous), each one image and seven layout numbers:
    // columns, rows, frames of states 2, 1 and 0, then x, y in dialog
    // coordinates. Both indexes are advanced past what was used; missing
    // images or numbers leave pages empty and numbers 0.
    InstructDialog(std::span<Image* const> images, int& imageIndex, int pageCount, std::span<const int32_t> layout,
        int& layoutIndex);

    void setVisible(bool visible) override;                       // on showing, everything is repainted and decoded again

    // Mouse handlers; (x, y) in canvas coordinates.
    int mouseUp(int x, int y);                                    // handled or closed
    bool mouseMove(int x, int y);                                 // lights the button under the point; true when there is one

    int getPageCount() const { return pageCount_; }
    int getPage() const { return page_; }
    Sprite* getPageSprite(int page) const;
    ButtonSprite* getCloseButton() const { return close_.get(); }
    ButtonSprite* getNextButton() const { return next_.get(); }
    ButtonSprite* getPreviousButton() const { return previous_.get(); }

private:
    void turnTo(int page);

    std::vector<lang::Ref<Sprite>> pages_;
    int pageCount_ = 0;
    int page_ = 0;
    lang::Ref<ButtonSprite> close_;
    lang::Ref<ButtonSprite> next_;
    lang::Ref<ButtonSprite> previous_;
};

} // namespace brix

// SPDX-License-Identifier: MIT
#include "SpriteFixtures.h"

#include "graphics/Color.h"
#include "graphics/FancyHelper.h"
#include "sprites/ButtonSprite.h"
#include "sprites/FancyContainer.h"
#include "sprites/InstructDialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace brix;
using brix::test::Canvas;
using lang::Rectangle;

namespace {

// Exercises a container that steps and paints child sprites in its own coordinates, and a paged
// dialog with buttons. The container tests mostly add children, update once to use up the first
// changes, paint on a small canvas, then change a child and look at what the next update reports.
// Update collects the children's changes into an inner dirty area in the container's coordinates
// and reports them outwards shifted by its place; paint uses that inner area up. The dialog tests
// share a fixture that builds images and layout numbers, then send it mouse points in outer
// coordinates.
lang::Ref<Sprite> childOf(int x, int y, int width, int height, uint32_t colour)
{
    auto child = lang::make<Sprite>();
    // The reference returned by makeFilled ends with this statement, so the image lives on only if
    // the sprite keeps a reference of its own.
    child->setImage(test::makeFilled(width, height, colour).get());
    child->setLocation(x, y);
    return child;
}

// Steps the container the way the canvas does and returns the area and region.
struct Update {
    bool changed;
    Rectangle area;
    lang::Region region;
};

Update updateOnce(FancyContainer& container, int tick = 0)
{
    // A new Update for each call starts with an empty area and region, so nothing from an earlier
    // step can slip into a result.
    Update u;
    u.changed = container.update(tick, u.area, u.region);
    return u;
}

} // namespace

TEST(FancyContainerTest, ChildrenLiveInTheContainersCoordinates)
{
    FancyContainer container(50, 40);
    container.setLocation(100, 50);
    auto child = childOf(10, 10, 20, 20, 0xFFFF0000);
    container.add(child.get());
    updateOnce(container);

    Canvas canvas(200, 120);
    container.paint(*canvas.g);
    // Child place plus container place: (10 + 100, 10 + 50) = (110, 60). The child's last pixel is
    // (129, 79), and 20 * 20 gives the 400 opaque pixels.
    EXPECT_EQ(canvas.at(110, 60), 0xFFFF0000u);
    EXPECT_EQ(canvas.at(129, 79), 0xFFFF0000u);
    EXPECT_EQ(canvas.at(130, 80), 0u);
    EXPECT_EQ(canvas.countOpaque(), 400);

    child->moveBy(1, 0);
    const Update u = updateOnce(container, 1);
    EXPECT_TRUE(u.changed);
    // The old place covers x 110 to 129 and the new one 111 to 130, together 21 wide. The inner
    // dirty area checked below is the same rectangle without the container's offset.
    EXPECT_EQ(u.area, Rectangle(110, 60, 21, 20));
    EXPECT_TRUE(u.region.intersects(Rectangle(130, 60, 1, 1)));
    EXPECT_FALSE(u.region.intersects(Rectangle(100, 50, 5, 5)));
    EXPECT_EQ(container.getInnerDirty(), Rectangle(10, 10, 21, 20));
}

TEST(FancyContainerTest, StickingOutIsCutInPaintAndDirtyArea)
{
    FancyContainer container(30, 30);
    container.setLocation(10, 10);
    auto child = childOf(20, 20, 20, 20, 0xFF00FF00);
    container.add(child.get());
    updateOnce(container);

    Canvas canvas(80, 80);
    container.paint(*canvas.g);
    // The child starts at 20 in a container 30 wide, so only 10 x 10 of its 20 x 20 pixels fall
    // inside.
    EXPECT_EQ(canvas.countOpaque(), 100);
    EXPECT_EQ(canvas.at(39, 39), 0xFF00FF00u);
    EXPECT_EQ(canvas.at(40, 40), 0u);

    child->setVisible(false);
    const Update u = updateOnce(container, 1);
    // Hiding a child dirties the place it leaves, cut to the container in the same way as
    // painting. Otherwise 20 x 20 pixels would be reported.
    EXPECT_EQ(u.area, Rectangle(30, 30, 10, 10));
}

TEST(FancyContainerTest, ChildChangesAreNotReportedWhileHidden)
{
    FancyContainer container(30, 30);
    auto child = childOf(0, 0, 5, 5, 0xFF00FF00);
    container.add(child.get());
    container.setVisible(false);
    // Hiding is a change of its own. This update uses it up, so the next one can only report the
    // child's move.
    updateOnce(container);

    child->moveBy(2, 2);
    const Update u = updateOnce(container, 1);
    EXPECT_FALSE(u.changed);
    Canvas canvas(40, 40);
    container.paint(*canvas.g);
    EXPECT_EQ(canvas.countOpaque(), 0);
    EXPECT_TRUE(child->isVisible()); // the child's own flag stays
}

TEST(FancyContainerTest, AddMovesAKnownChildToTheTop)
{
    FancyContainer container(10, 10);
    auto below = childOf(0, 0, 4, 4, 0xFF0000FF);
    auto above = childOf(0, 0, 4, 4, 0xFFFF0000);
    container.add(below.get());
    container.add(above.get());
    // Adding a known child again moves it to the end of the list instead of listing it twice.
    // Later children paint over earlier ones, and as both lie on the same spot, pixel (0, 0) tells
    // which came last.
    container.add(below.get());
    EXPECT_EQ(container.getChildCount(), 2);
    EXPECT_EQ(container.getChild(1), below.get());
    updateOnce(container);
    Canvas canvas(10, 10);
    container.paint(*canvas.g);
    EXPECT_EQ(canvas.at(0, 0), 0xFF0000FFu);

    container.add(nullptr);
    EXPECT_EQ(container.getChildCount(), 2);
    container.removeAll();
    EXPECT_EQ(container.getChildCount(), 0);
    // Emptying the list dirties the whole container, not just the 4 x 4 pixels the children
    // covered.
    EXPECT_EQ(container.getInnerDirty(), Rectangle(0, 0, 10, 10));
}

TEST(FancyContainerTest, BackgroundAndPaintingOnlyWhatChanged)
{
    FancyContainer container(6, 6);
    container.setLocation(2, 2);
    container.setBackground(Color(0x102030));
    auto left = childOf(0, 0, 2, 2, 0xFFFF0000);
    auto right = childOf(4, 4, 2, 2, 0xFF00FF00);
    container.add(left.get());
    container.add(right.get());
    updateOnce(container);

    Canvas canvas(10, 10);
    container.paint(*canvas.g);
    EXPECT_EQ(canvas.at(2, 2), 0xFFFF0000u);
    // Canvas (4, 4) is (2, 2) in the container, the gap between the two children, so the
    // background shows. It was given without alpha bits and is painted opaque.
    EXPECT_EQ(canvas.at(4, 4), 0xFF102030u);
    EXPECT_EQ(canvas.at(7, 7), 0xFF00FF00u);
    EXPECT_EQ(canvas.at(1, 1), 0u);
    EXPECT_EQ(container.getInnerDirty(), Rectangle(0, 0, 0, 0));

    // Without a region only the children meeting the inner dirty area paint.
    right->setTag(1);
    updateOnce(container, 1);
    canvas.clear();
    // paintChildren walks the child list, so the list's lock is taken before the call and held to
    // the end of the test.
    lang::Synchronized guard(container.children());
    container.paintChildren(*canvas.g, nullptr);
    EXPECT_EQ(canvas.at(0, 0), 0u);
    // paintChildren draws in the container's own coordinates, so the right child is at (4, 4) here
    // and not at (6, 6), where paint would put it.
    EXPECT_EQ(canvas.at(4, 4), 0xFF00FF00u);
}

TEST(FancyContainerTest, ColorScalesGoToEveryChild)
{
    FancyContainer container(10, 10);
    lang::Ref<Sprite> children[] = { childOf(0, 0, 1, 1, 0), childOf(1, 0, 1, 1, 0), childOf(2, 0, 1, 1, 0) };
    for (auto& child : children)
        container.add(child.get());
    // The values are passed on to the children at once. The container keeps none for itself, which
    // is why it still has no helper below.
    container.setColorScales(64, 100, 110, 120);
    for (auto& child : children) {
        ASSERT_NE(child->getFancyHelper(), nullptr);
        EXPECT_EQ(child->getFancyHelper()->alphaScale, 64);
        EXPECT_EQ(child->getFancyHelper()->blueScale, 120);
    }
    EXPECT_EQ(container.getFancyHelper(), nullptr);
}

TEST(FancyContainerTest, ContainersNest)
{
    FancyContainer outer(100, 100);
    outer.setLocation(10, 10);
    auto inner = lang::make<FancyContainer>(20, 20);
    inner->setLocation(30, 30);
    auto child = childOf(5, 5, 3, 3, 0xFFFFFFFF);
    inner->add(child.get());
    outer.add(inner.get());
    updateOnce(outer);

    Canvas canvas(120, 120);
    outer.paint(*canvas.g);
    // The offsets of all levels add up: 10 + 30 + 5 = 45.
    EXPECT_EQ(canvas.at(45, 45), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.countOpaque(), 9);

    child->moveBy(1, 0);
    const Update u = updateOnce(outer, 1);
    // The dirty area climbs through both containers: the 3 x 3 child moved by one column gives 4 x
    // 3, shifted twice on its way out.
    EXPECT_EQ(u.area, Rectangle(45, 45, 4, 3));
}

TEST(FancyContainerTest, ChildListChangesWhileTheRendererWalksIt)
{
    // The input thread fills and empties a panel while the render thread
    // steps and paints it; the list and the inner dirty area stay whole.
    FancyContainer container(40, 40);
    lang::Ref<Sprite> children[] = { childOf(0, 0, 8, 8, 0xFFFF0000), childOf(10, 0, 8, 8, 0xFF00FF00),
        childOf(20, 0, 8, 8, 0xFF0000FF) };
    // Written by one thread and read by the other, so it has to be atomic; a plain bool would be a
    // data race.
    std::atomic<bool> done { false };
    std::thread input([&] {
        for (int i = 0; i < 3000; ++i) {
            container.add(children[i % 3].get());
            // As 7 and 3 share no factor, the list is emptied after a different child in turn: i =
            // 6, 13 and 20 have just added children 0, 1 and 2.
            if (i % 7 == 6)
                container.removeAll();
        }
        done = true;
    });
    Canvas canvas(40, 40);
    int tick = 0;
    while (!done) {
        updateOnce(container, tick++);
        container.paint(*canvas.g);
    }
    // The thread uses locals of this test by reference, so it must have ended before they go.
    // Destroying a thread that is not joined would also end the whole program.
    input.join();
    // The last emptying is at i = 2995, and four additions follow. A child listed twice would make
    // the count 4.
    EXPECT_LE(container.getChildCount(), 3);
}

TEST(FancyContainerTest, InitTakesPlaceAndSize)
{
    FancyContainer container;
    EXPECT_EQ(container.getWidth(), 1);
    const int32_t numbers[] = { 7, 8, 90, 60 };
    // The numbers are x, y, width and height. No images are needed, so the list may be empty.
    ASSERT_TRUE(container.init({}, numbers));
    EXPECT_EQ(container.getBounds(), Rectangle(7, 8, 90, 60));
}

namespace {

// A dialog of three 40 x 30 pages with 10 x 10 buttons: close at (30, 0),
// next at (30, 20), previous at (0, 20); each button sheet has three frames.
struct DialogFixture {
    explicit DialogFixture(int pages)
    {
        // Page images must come before the button sheets, as the dialog takes its images in that
        // order. Each page gets its own colour value: 1, 2, 3 and so on.
        for (int i = 0; i < pages; ++i)
            images.push_back(test::makeFilled(40, 30, 0xFF000000u | static_cast<uint32_t>(i + 1)));
        for (int i = 0; i < 3; ++i)
            images.push_back(test::makeSheet(3, 1, 10, 10));
        for (auto& image : images)
            pointers.push_back(image.get());
        // Each button takes seven numbers: columns, rows, the frames for states 2, 1 and 0, then x
        // and y. The first and the last number of the list belong to no button.
        layout = { 99, 3, 1, 2, 1, 0, 30, 0, 3, 1, 2, 1, 0, 30, 20, 3, 1, 2, 1, 0, 0, 20, 77 };
        int imageIndex = 0;
        // Both indexes are moved on by the constructor as it reads. Starting at 1 shows that it
        // reads from the given index and not from the front; the start is taken off again for
        // numbersUsed.
        int layoutIndex = 1;
        dialog = lang::make<InstructDialog>(pointers, imageIndex, pages, layout, layoutIndex);
        imagesUsed = imageIndex;
        numbersUsed = layoutIndex - 1;
        dialog->setLocation(100, 100);
        dialog->setVisible(true);
    }

    // Members are destroyed in reverse order, so the dialog goes before the images it was built
    // from.
    std::vector<lang::Ref<Image>> images;
    std::vector<Image*> pointers;
    std::vector<int32_t> layout;
    lang::Ref<InstructDialog> dialog;
    int imagesUsed = 0;
    int numbersUsed = 0;
};

std::vector<bool> pagesShown(const InstructDialog& dialog)
{
    std::vector<bool> shown;
    for (int i = 0; i < dialog.getPageCount(); ++i)
        shown.push_back(dialog.getPageSprite(i)->isVisible());
    return shown;
}

} // namespace

TEST(InstructDialogTest, PagesAndButtonsComeFromImagesAndLayout)
{
    DialogFixture f(3);
    // Three pages and three button sheets make 6 images, and three buttons of seven numbers make
    // 21. The dialog takes its size from the 40 x 30 pages, as the layout holds none.
    EXPECT_EQ(f.imagesUsed, 6);
    EXPECT_EQ(f.numbersUsed, 21);
    EXPECT_EQ(f.dialog->getWidth(), 40);
    EXPECT_EQ(f.dialog->getHeight(), 30);
    EXPECT_EQ(pagesShown(*f.dialog), (std::vector<bool> { true, false, false }));
    EXPECT_EQ(f.dialog->getCloseButton()->getState(), 1);
    EXPECT_EQ(f.dialog->getNextButton()->getState(), 1);
    EXPECT_EQ(f.dialog->getPreviousButton()->getState(), 0);
    EXPECT_EQ(f.dialog->getNextButton()->getX(), 30);
    EXPECT_EQ(f.dialog->getNextButton()->getY(), 20);
}

TEST(InstructDialogTest, NextAndPreviousTurnPages)
{
    DialogFixture f(3);
    InstructDialog& dialog = *f.dialog;
    // Each point is the middle of a 10 x 10 button: dialog place + button place + 5, so next is at
    // (100 + 30 + 5, 100 + 20 + 5).
    const int nextX = 135, nextY = 125, previousX = 105, previousY = 125;

    EXPECT_EQ(dialog.mouseUp(previousX, previousY), InstructDialog::handled); // disabled: nothing
    EXPECT_EQ(dialog.getPage(), 0);
    EXPECT_EQ(dialog.mouseUp(nextX, nextY), InstructDialog::handled);
    EXPECT_EQ(dialog.mouseUp(nextX, nextY), InstructDialog::handled);
    EXPECT_EQ(dialog.getPage(), 2);
    EXPECT_EQ(pagesShown(dialog), (std::vector<bool> { false, false, true }));
    // On the last page next goes to state 0, just as previous does on the first. The click after
    // it is still answered with handled but turns no page.
    EXPECT_EQ(dialog.getNextButton()->getState(), 0);
    EXPECT_EQ(dialog.mouseUp(nextX, nextY), InstructDialog::handled); // disabled now
    EXPECT_EQ(dialog.getPage(), 2);

    EXPECT_EQ(dialog.mouseUp(previousX, previousY), InstructDialog::handled);
    EXPECT_EQ(dialog.getPage(), 1);
    EXPECT_EQ(pagesShown(dialog), (std::vector<bool> { false, true, false }));
    EXPECT_EQ(dialog.getNextButton()->getState(), 1);
    EXPECT_EQ(dialog.getPreviousButton()->getState(), 1);
}

TEST(InstructDialogTest, OnlyTheCloseButtonCloses)
{
    DialogFixture f(2);
    InstructDialog& dialog = *f.dialog;
    // Point (110, 105) is (10, 5) in the dialog, where no button lies. Such a click is taken but
    // does not close a dialog of several pages.
    EXPECT_EQ(dialog.mouseUp(110, 105), InstructDialog::handled); // on the page
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.mouseUp(135, 105), InstructDialog::closed);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(InstructDialogTest, OnePageHasNoButtonsAndAnyClickCloses)
{
    DialogFixture f(1);
    EXPECT_EQ(f.imagesUsed, 1);
    EXPECT_EQ(f.numbersUsed, 0);
    // With one page the button sheets and layout numbers are left unread and no button exists, so
    // code that asks for the close button must expect null.
    EXPECT_EQ(f.dialog->getCloseButton(), nullptr);
    // The point lies outside the dialog at (100, 100), and yet it closes.
    EXPECT_EQ(f.dialog->mouseUp(0, 0), InstructDialog::closed);
    EXPECT_FALSE(f.dialog->isVisible());
}

TEST(InstructDialogTest, MouseMoveLightsTheButtonUnderThePoint)
{
    DialogFixture f(3);
    InstructDialog& dialog = *f.dialog;
    EXPECT_TRUE(dialog.mouseMove(135, 125));
    EXPECT_EQ(dialog.getNextButton()->getState(), 2);
    EXPECT_EQ(dialog.getCloseButton()->getState(), 1);
    EXPECT_EQ(dialog.getPreviousButton()->getState(), 0); // disabled buttons stay off
    // The answer is true only over a button that can be pressed, so the disabled previous button
    // gives false. The same move puts next back from state 2 to 1.
    EXPECT_FALSE(dialog.mouseMove(105, 125));
    EXPECT_EQ(dialog.getNextButton()->getState(), 1);
    EXPECT_EQ(dialog.getPreviousButton()->getState(), 0);
}

TEST(InstructDialogTest, ShowingDecodesFlushedPagesAndRepaintsAll)
{
    DialogFixture f(2);
    InstructDialog& dialog = *f.dialog;
    dialog.setVisible(false);
    // Suspending the children of the hidden dialog unloads the page images.
    dialog.suspendChildren();
    EXPECT_FALSE(f.images[0]->isLoaded());
    Rectangle out;
    // This step uses up the change made by hiding, so what is reported later comes from showing
    // the dialog again.
    dialog.step(0, out);
    dialog.setVisible(true);
    EXPECT_EQ(dialog.getInnerDirty(), Rectangle(0, 0, 40, 30));
    out.set(0, 0, 0, 0);
    dialog.step(1, out);
    // The full 40 x 30 area is reported at the dialog's place, although no child has moved.
    EXPECT_EQ(out, Rectangle(100, 100, 40, 30));
}

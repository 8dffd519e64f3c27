// SPDX-License-Identifier: MIT
// The contract between this program and the data the build makes: the
// screen walk of the real description ends exactly where its image list and
// layout numbers end, and every picture the screen shows has loaded.

#include "RealData.h"
#include "TempSettings.h"

#include "app/AssetLoader.h"
#include "build/BuildSettings.h"
#include "game/BrixfallCanvas.h"
#include "resources/ResourceFile.h"
#include "sprites/NumberSprite.h"
#include "sprites/SpriteArray.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace brix;

namespace {

using test::dataDirectory;

class RealDataTest : public ::testing::Test {
protected:
    // A skip or a fatal failure in SetUp keeps the test body from running, so the body can rely on
    // the data file being current.
    void SetUp() override
    {
        if (!data_.open())
            GTEST_SKIP() << "no data file at " << data_.path();
    }

    // Declared first and so destroyed last: the previous resource file comes back only after the
    // settings are gone.
    test::RealDataFile data_;
    test::TempSettings settings_;
};

} // namespace

TEST_F(RealDataTest, TheScreenWalkUsesTheWholeDescription)
{
    auto canvas = lang::make<BrixfallCanvas>();
    canvas->init(dataDirectory, settings_.user(), "+datfile");
    ASSERT_TRUE(canvas->isReady());
    ASSERT_TRUE(canvas->board());

    // Stays false throughout, so the load is never told to stop early.
    const std::atomic<bool> cancelled { false };
    const std::vector<lang::Ref<Image>> images
        = loadImages(canvas->getImageNames(), dataDirectory, settings_.user(), build::packScramble, cancelled);
    // Borrowed pointers: images must outlive the sources and the screen built from them. An image
    // that is null keeps its place as a null pointer, because leaving it out would shift the index
    // of each one after it.
    std::vector<Image*> pointers;
    for (size_t i = 0; i < images.size(); ++i) {
        pointers.push_back(images[i].get());
        if (images[i]) {
            EXPECT_TRUE(images[i]->isLoaded()) << "image " << i << " " << images[i]->getName().view();
        }
    }

    ScreenSources sources;
    sources.images = pointers;
    sources.layout = canvas->getLayoutNumbers();
    sources.texts = &canvas->getTexts();
    sources.user = settings_.user();
    sources.geometry = canvas->board()->geometry();
    const Screen screen = ScreenBuilder::build(sources);
    // Equality catches a walk that stops short as well as one that runs past the end; a single
    // picture added to the description but not used by the builder makes the counts differ by one.
    EXPECT_EQ(screen.imagesUsed, static_cast<int>(images.size()));
    EXPECT_EQ(screen.numbersUsed, static_cast<int>(canvas->getLayoutNumbers().size()));

    // The keyboard's pictures are all there.
    EXPECT_TRUE(screen.board.cursor && screen.board.cursor->getImage());
    EXPECT_EQ(screen.board.dangerGlows.size(), static_cast<size_t>(canvas->board()->columns()));
    EXPECT_TRUE(screen.board.stripDangerImage);

    auto list = lang::make<SpriteArray>(entry::count);
    // The list is filled by entry number, so the index in the loop below is the one the entry
    // constants name.
    screen.fileInto(*list);
    for (int i = 0; i < entry::count; ++i) {
        Sprite* sprite = list->at(i);
        // Empty entries and these three kinds are passed over; any other sprite must have an
        // image.
        if (!sprite || sprite->isInstanceOf("FancyContainer") || sprite->isInstanceOf("OutlineSprite")
            || sprite->isInstanceOf("TextSprite"))
            continue;
        ASSERT_TRUE(sprite->getImage()) << "entry " << i;
        // The time-up banner and the bonus intro need an image object too, but it may still be
        // unloaded at this point.
        EXPECT_TRUE(sprite->getImage()->isLoaded() || i == entry::timeUpBanner || i == entry::bonusIntro) << "entry " << i;
    }
    EXPECT_EQ(screen.instructionsDialog->getPageCount(), 5);
    EXPECT_GE(screen.popups.size(), 1u);
    EXPECT_TRUE(screen.scoresDialog);
    EXPECT_TRUE(screen.optionsDialog);

    // A board clear's points stay off its banner all their life, where they
    // can be read; other popups still rise.
    {
        LevelDisplay levels;
        levels.setSprites(screen.levelSprites());
        levels.showClearBonus(130000);
        const Sprite& banner = *screen.clearBanner;
        NumberSprite* shown = nullptr;
        // The popup is found by its visibility, as showClearBonus does not hand it back here; if
        // several were visible, the last would be taken.
        for (const auto& popup : screen.popups)
            if (popup->isVisible())
                shown = popup.get();
        ASSERT_TRUE(shown);
        const lang::Rectangle bannerBounds(banner.getX(), banner.getY(), banner.getWidth(), banner.getHeight());
        lang::Rectangle changed;
        lang::Region region;
        // Steps the popup through its whole life and checks after each update, since it could
        // start clear of the banner and move onto it later. The area is zero as soon as either
        // side is, so touching edges pass: 12 wide by 0 high gives 0.
        for (int tick = 0; tick < LevelDisplay::popupTicks; ++tick) {
            shown->update(tick, changed, region);
            lang::Rectangle overlap(shown->getX(), shown->getY(), shown->getWidth(), shown->getHeight());
            overlap.intersect(bannerBounds);
            EXPECT_EQ(overlap.width * overlap.height, 0) << "tick " << tick << " at " << shown->getX() << "," << shown->getY();
        }
    }

    // The board container and the dialogs fit the 640 by 480 window.
    const lang::Rectangle window(0, 0, 640, 480);
    // The casts give the list one element type, which the differing sprite classes would not let
    // the compiler deduce.
    for (Sprite* sprite : { static_cast<Sprite*>(screen.board.container.get()), static_cast<Sprite*>(screen.scoresDialog.get()),
             static_cast<Sprite*>(screen.optionsDialog.get()), static_cast<Sprite*>(screen.instructionsDialog.get()) }) {
        EXPECT_GE(sprite->getX(), 0);
        EXPECT_GE(sprite->getY(), 0);
        // The far edge may lie on the window's own: a sprite at x 600 may be up to 40 wide.
        EXPECT_LE(sprite->getX() + sprite->getWidth(), window.width);
        EXPECT_LE(sprite->getY() + sprite->getHeight(), window.height);
    }
}

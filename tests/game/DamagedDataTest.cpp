// SPDX-License-Identifier: MIT
// What the game makes of damaged data: the real data file with a damaged
// description either plays on or ends with a message, and never hangs in
// the building of its screen.

#include "DamagedData.h"
#include "RealData.h"
#include "ScreenData.h"
#include "TempSettings.h"

#include "app/AssetLoader.h"
#include "build/BuildSettings.h"
#include "game/BrixfallCanvas.h"
#include "shell/AudioClip.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>

using namespace brix;

namespace {

// Stands in for the windowed canvas in both tests: messages are collected in a list instead of
// shown, and the picture to paint into is made on request, so a test can call init, buildScreen,
// tick and paintSprites itself and then look at the result.
class PaintingCanvas : public BrixfallCanvas {
public:
    void makeOffscreen() { offscreen_ = lang::make<Image>(640, 480, true, true); }
    std::vector<std::string> messages;

protected:
    // The text is copied into a std::string, so the list stays valid after the caller's string is
    // gone.
    void showMessage(const lang::String& text) override { messages.emplace_back(text.view()); }
};

// One default-constructed clip for each sound name the canvas lists, so buildScreen gets a list of
// matching length without any sound being loaded. The canvas must have read its description first.
std::vector<lang::Ref<AudioClip>> silentClips(const GameCanvas& canvas)
{
    std::vector<lang::Ref<AudioClip>> clips;
    for (int i = 0; i < canvas.getSoundNames().length(); ++i)
        clips.push_back(lang::make<AudioClip>());
    return clips;
}

// Keeps the order of the images: entry i of the vector becomes entry i of the array.
lang::Ref<ImageArray> arrayOf(const std::vector<lang::Ref<Image>>& images)
{
    auto array = lang::make<ImageArray>(static_cast<int>(images.size()));
    for (size_t i = 0; i < images.size(); ++i)
        array->set(static_cast<int>(i), images[i].get());
    return array;
}

class DamagedDataTest : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so a missing data file shows as
    // skipped, not failed.
    void SetUp() override
    {
        if (!std::filesystem::exists(test::realDataFile()))
            GTEST_SKIP() << "no data file at " << test::realDataFile();
    }

    test::TempSettings settings_;
};

} // namespace

TEST_F(DamagedDataTest, TheReviewedLayoutsPlayOnOrEndWithTheBoardMessage)
{
    test::RealDataFile real;
    ASSERT_TRUE(real.open());
    const std::filesystem::path dir = settings_.home();
    for (const test::LayoutDamage& damage : test::reviewedDamages()) {
        SCOPED_TRACE(damage.name);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // init reads it. Each damage overwrites the same file.
        std::ofstream(dir / "damaged.dat", std::ios::binary | std::ios::trunc) << test::damagedDescription(damage);
        auto canvas = lang::make<PaintingCanvas>();
        canvas->init(lang::String(dir.c_str()), settings_.user(), "damaged.dat");
        if (!damage.playable) {
            EXPECT_FALSE(canvas->isReady());
            // Comparing the whole list also fails on a second message, not just on a wrong one.
            EXPECT_EQ(canvas->messages, std::vector<std::string> { BrixfallCanvas::noBoardMessage });
            continue;
        }
        ASSERT_TRUE(canvas->isReady());
        EXPECT_TRUE(canvas->messages.empty());
        // Stays false, so the loading is never told to stop early.
        const std::atomic<bool> cancelled { false };
        const auto images = loadImages(canvas->getImageNames(), test::realDataDirectory().c_str(), settings_.user(),
            build::packScramble, cancelled);
        canvas->buildScreen(*arrayOf(images), silentClips(*canvas));
        ASSERT_TRUE(canvas->isLoaded());
        // The count is cut to the pages the pack holds, and the rest of the
        // walk keeps its images.
        EXPECT_EQ(canvas->screen().instructionsDialog->getPageCount(), 5);
        // Images and numbers are used up in order, so a cut page count that failed to step over
        // its surplus would leave these totals off and give later sprites the wrong entries.
        EXPECT_EQ(canvas->screen().imagesUsed, static_cast<int>(images.size()));
        EXPECT_EQ(canvas->screen().numbersUsed, static_cast<int>(canvas->getLayoutNumbers().size()));
        canvas->makeOffscreen();
        // The second round ticks and paints from the state the first one left.
        for (int i = 0; i < 2; ++i) {
            canvas->tick();
            canvas->paintSprites();
        }
        canvas->dispose();
    }
}

TEST_F(DamagedDataTest, ABuildGivesUpWhenTheCanvasStopsAndHoldsNoLockMeanwhile)
{
    // The stop comes from another thread while the sprites are being made;
    // it takes the canvas monitor, which the build must not be holding.
    class StoppedWhileBuilding final : public PaintingCanvas {
    public:
        bool buildCancelled() const override
        {
            // Only the first call starts a stop; the flag is set beforehand, so later calls go
            // straight to the base class.
            if (!stopTried) {
                stopTried = true;
                auto self = const_cast<StoppedWhileBuilding*>(this);
                auto stopped = std::async(std::launch::async, [self] { self->stop(); });
                // Ready means stop() came back within ten seconds while the build was still inside
                // this call. Had the build held the monitor, the other thread would still be
                // waiting for it.
                stopReturned = stopped.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
            }
            return PaintingCanvas::buildCancelled();
        }
        mutable bool stopTried = false;
        mutable bool stopReturned = false;
    };

    const test::ScreenData data;
    std::ofstream(settings_.home() / "flow.dat", std::ios::binary) << data.descriptionText();
    auto canvas = lang::make<StoppedWhileBuilding>();
    canvas->init(lang::String(settings_.home().c_str()), settings_.user(), "flow.dat");
    ASSERT_TRUE(canvas->isReady());
    canvas->buildScreen(*arrayOf(data.images), silentClips(*canvas));
    // Checked first, because without a call to buildCancelled the results below would say nothing
    // about stopping.
    ASSERT_TRUE(canvas->stopTried);
    EXPECT_TRUE(canvas->stopReturned);
    EXPECT_FALSE(canvas->isLoaded());
    EXPECT_FALSE(canvas->screen().board.container) << "nothing of the given-up build is shown";
}

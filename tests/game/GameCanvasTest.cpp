// SPDX-License-Identifier: MIT
// The canvas framework on the headless window system: painting only what
// changed, the event queue and its threads, sound switching, and the data
// description.

#include "TempSettings.h"

#include "game/BrixfallCanvas.h"
#include "game/GameCanvas.h"
#include "graphics/GraphicsW.h"
#include "platform/window/headless_backend.h"
#include "platform/window/window_system.h"
#include "shell/AudioClip.h"
#include "shell/Event.h"
#include "shell/Frame.h"
#include "shell/StaticSetup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

using namespace brix;

namespace {

// The canvas has to be created at this size: offscreenPixel uses canvasWidth as the row stride,
// and a full invalidate is expected to give a dirty rectangle of 120 by 80.
constexpr int canvasWidth = 120;
constexpr int canvasHeight = 80;

// One flat colour per image lets a test tell from a single off-screen pixel which sprite was
// painted there.
lang::Ref<Image> solid(int width, int height, uint32_t argb)
{
    auto image = lang::make<Image>(width, height, true, false);
    std::fill(image->getPixels(), image->getPixels() + width * height, argb);
    return image;
}

// A sprite that counts how often it is painted.
class CountingSprite final : public Sprite {
public:
    void paint(Graphics& g) override
    {
        // Counted before the base class paints, so the number tells how often the canvas asked,
        // whatever the sprite draws.
        ++paints;
        Sprite::paint(g);
    }
    int paints = 0;
};

// A clip that notes what it was asked to do.
class NotingClip final : public AudioClip {
public:
    void play() override { ++plays; }
    void loop() override { ++loops; }
    void stop() override { ++stops; }
    int plays = 0;
    int loops = 0;
    int stops = 0;
};

class TestCanvas final : public GameCanvas {
public:
    void dispatchEvent() override
    {
        // The count rises only for a dispatch with a current event. It is atomic because a test
        // polls it from its own thread while the canvas works.
        if (currentEvent())
            dispatched.fetch_add(1);
    }
    // Keeps the text in place of showing it, so a test can read which error was reported and how
    // many there were.
    void showMessage(const lang::String& text) override { messages.emplace_back(text.view()); }
    void setClips(std::vector<lang::Ref<AudioClip>> clips) { clips_ = std::move(clips); }
    // Grows the list first when the slot is not there yet: index 1 in a list of length 1 sets the
    // length to 2. A null sprite empties the slot.
    void addSprite(int index, Sprite* sprite)
    {
        if (sprites_->length() <= index)
            sprites_->setLength(index + 1);
        sprites_->set(index, sprite);
    }
    std::atomic<int> dispatched { 0 };
    std::vector<std::string> messages;
};

class GameCanvasTest : public ::testing::Test {
protected:
    GameCanvasTest()
    {
        auto backend = std::make_unique<platform::HeadlessBackend>();
        // Taken before the backend is moved into the window system, because the tests read the
        // message boxes through it later.
        headless_ = backend.get();
        backend->setDesktop({ 1280, 1024, 32 }, { 0, 0, 1280, 1000 });
        system_ = std::make_unique<platform::WindowSystem>(std::move(backend));
        statics_ = std::make_unique<StaticSetup>(*system_, std::vector<ClassEntry> {});
        frame_ = lang::make<Frame>();
        EXPECT_TRUE(frame_->create(nullptr, lang::Rectangle(0, 0, 640, 480)));
        canvas_ = lang::make<TestCanvas>();
        EXPECT_TRUE(canvas_->create(frame_.get(), lang::Rectangle(10, 20, canvasWidth, canvasHeight)));
        canvas_->setVisible(true);
        frame_->setVisible(true);
    }
    // Takes things down in the reverse order of their making. The canvas is disposed while its
    // frame and the window system still exist, and statics_ goes before the system it was built
    // on.
    ~GameCanvasTest() override
    {
        canvas_->dispose();
        canvas_ = nullptr;
        frame_ = nullptr;
        statics_.reset();
        system_.reset();
    }

    // What a first paint message does: the window context and the off-screen image.
    void firstPaint()
    {
        // The tests read offscreen() after this, so firstPaint has to come before the first
        // offscreenPixel call.
        lang::Ref<GraphicsW> g = canvas_->getGraphics();
        canvas_->update(*g);
        g->dispose();
    }
    // Pixels lie row by row, so (10, 10) is element 10 * 120 + 10 = 1210. Nothing checks the
    // range; callers must stay inside the canvas.
    uint32_t offscreenPixel(int x, int y) const { return canvas_->offscreen()->getPixels()[y * canvasWidth + x]; }
    void tickAndRender()
    {
        // Holds the canvas's lock over both calls, so no other thread that locks the canvas gets
        // in between the tick and its render.
        lang::Synchronized guard(*canvas_);
        canvas_->tick();
        canvas_->render();
    }

    // Not owned here; usable until system_ is reset.
    platform::HeadlessBackend* headless_ = nullptr;
    std::unique_ptr<platform::WindowSystem> system_;
    std::unique_ptr<StaticSetup> statics_;
    lang::Ref<Frame> frame_;
    lang::Ref<TestCanvas> canvas_;
};

} // namespace

TEST_F(GameCanvasTest, OnlyWhatChangedIsPaintedAgain)
{
    firstPaint();
    ASSERT_TRUE(canvas_->offscreen());
    auto still = lang::make<CountingSprite>();
    still->setImage(solid(20, 20, 0xFF0000FFu).get());
    still->setLocation(5, 5);
    auto mover = lang::make<CountingSprite>();
    mover->setImage(solid(10, 10, 0xFF00FF00u).get());
    mover->setLocation(60, 40);
    canvas_->addSprite(0, still.get());
    canvas_->addSprite(1, mover.get());

    // A null rectangle stands for the whole canvas.
    canvas_->invalidate(nullptr);
    EXPECT_EQ(canvas_->dirtyRect(), lang::Rectangle(0, 0, canvasWidth, canvasHeight));
    tickAndRender();
    EXPECT_EQ(still->paints, 1);
    EXPECT_EQ(mover->paints, 1);
    // The still sprite covers 5 to 24 both ways, so (10, 10) lies in it; the mover covers 60 to 69
    // across and 40 to 49 down, so (65, 45) lies in that.
    EXPECT_EQ(offscreenPixel(10, 10), 0xFF0000FFu);
    EXPECT_EQ(offscreenPixel(65, 45), 0xFF00FF00u);

    // Nothing changes: nothing is painted.
    for (int i = 0; i < 3; ++i)
        tickAndRender();
    EXPECT_FALSE(canvas_->isDirty());
    EXPECT_EQ(still->paints, 1);
    EXPECT_EQ(mover->paints, 1);

    // One sprite moves: it is painted, the other is not.
    mover->setLocation(80, 50);
    // Neither the mover's old place nor its new one, 80 to 89 across and 50 to 59 down, touches
    // the still sprite. An overlap would make the unchanged count of the still sprite a wrong
    // expectation.
    tickAndRender();
    EXPECT_EQ(mover->paints, 2);
    EXPECT_EQ(still->paints, 1);
    EXPECT_EQ(offscreenPixel(85, 55), 0xFF00FF00u);

    // The whole canvas again.
    canvas_->invalidate(nullptr);
    tickAndRender();
    EXPECT_EQ(still->paints, 2);
    EXPECT_EQ(mover->paints, 3);

    // An empty rectangle is no change.
    const lang::Rectangle empty(5, 5, 0, 10);
    // The width of 0 makes it empty although the height is 10. The canvas was clean after the
    // render above, so any dirt seen next would come from this call.
    canvas_->invalidate(&empty);
    EXPECT_FALSE(canvas_->isDirty());
    // Both slots are emptied before the local sprites go, since the fixture's canvas outlives
    // them.
    canvas_->addSprite(0, nullptr);
    canvas_->addSprite(1, nullptr);
}

// The game thread paints while others invalidate (the window thread's paint
// messages, a sprite's owner): every change is painted, and a race on the
// canvas's state would show under ThreadSanitizer.
TEST_F(GameCanvasTest, InvalidatingFromAnotherThreadWhilePaintingLosesNothing)
{
    firstPaint();
    auto sprite = lang::make<CountingSprite>();
    sprite->setImage(solid(10, 10, 0xFF00FF00u).get());
    sprite->setLocation(60, 40);
    canvas_->addSprite(0, sprite.get());
    std::atomic<bool> done { false };
    // The lambda captures locals by reference, so the thread must be joined before the test
    // returns.
    std::thread other([&] {
        // Exactly the sprite's own rectangle, so painting this area has to paint the sprite.
        const lang::Rectangle area(60, 40, 10, 10);
        for (int i = 0; i < 2000; ++i)
            canvas_->invalidate(&area);
        // Set after the last invalidate, so the painting loop cannot end while changes are still
        // to come.
        done = true;
    });
    while (!done)
        canvas_->render();
    other.join();
    // The last invalidate can land between the loop's final render and its look at done. This
    // render picks up that change; without it the canvas could rightly still be dirty.
    canvas_->render();
    EXPECT_FALSE(canvas_->isDirty()) << "the last change is painted";
    // Invalidations that arrive between two renders can merge, so 2000 of them give no exact
    // number of paints to expect.
    EXPECT_GT(sprite->paints, 0);
    canvas_->addSprite(0, nullptr);
}

TEST_F(GameCanvasTest, MouseEventsAreQueuedOnlyWhileRunning)
{
    auto event = lang::make<Event>(Event::MOUSE_DOWN, canvas_.get());
    EXPECT_FALSE(canvas_->mouseDown(*event, 1, 1)) << "not before start";

    canvas_->start();
    EXPECT_TRUE(canvas_->isStarted());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(canvas_->mouseMove(*event, 1, 1));
    // The wait has a limit, so an event that is lost fails the count below and does not hang the
    // test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (canvas_->dispatched.load() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(canvas_->dispatched.load(), 3);

    canvas_->stop();
    // A second stop must do no harm.
    canvas_->stop();
    EXPECT_TRUE(canvas_->isStopped());
    EXPECT_TRUE(canvas_->mouseUp(*event, 1, 1)) << "taken, and dropped";
    // mouseUp still returned true after the stop, so the empty queue and the unchanged count are
    // what show that the event went nowhere.
    EXPECT_EQ(canvas_->eventQueue().size(), 0);
    EXPECT_EQ(canvas_->dispatched.load(), 3);
}

TEST_F(GameCanvasTest, SoundOffStopsEveryClipAndSilencesPlays)
{
    std::vector<lang::Ref<AudioClip>> clips;
    // Plain pointers to the same clips, kept to read the counters; the references in clips keep
    // them alive.
    std::vector<NotingClip*> noting;
    for (int i = 0; i < 3; ++i) {
        auto clip = lang::make<NotingClip>();
        noting.push_back(clip.get());
        clips.push_back(clip);
    }
    canvas_->setClips(clips);
    canvas_->playSound(Sound { 0 });
    canvas_->loopSound(Sound { 1 });
    EXPECT_EQ(noting[0]->plays, 1);
    EXPECT_EQ(noting[1]->loops, 1);

    auto key = lang::make<Event>(Event::KEY_PRESS, canvas_.get());
    EXPECT_FALSE(canvas_->keyDown(*key, 's')) << "not before start";
    canvas_->start();
    // The capital letter switches the sound as the small one does further down.
    EXPECT_TRUE(canvas_->keyDown(*key, 'S'));
    EXPECT_FALSE(canvas_->isSoundOn());
    // Clip 2 was not started at all and is still stopped once: switching off goes through the
    // whole list and does not ask what is playing.
    for (NotingClip* clip : noting)
        EXPECT_EQ(clip->stops, 1);
    canvas_->playSound(Sound { 0 });
    canvas_->loopSound(Sound { 1 });
    canvas_->playSound(Sound { 7 });     // no such clip
    EXPECT_EQ(noting[0]->plays, 1);
    EXPECT_EQ(noting[1]->loops, 1);
    // The switch gave clip 2 its first stop, so this one makes two.
    canvas_->stopSound(Sound { 2 });
    EXPECT_EQ(noting[2]->stops, 2) << "stopping works whatever the switch says";

    EXPECT_TRUE(canvas_->keyDown(*key, 's'));
    EXPECT_TRUE(canvas_->isSoundOn());
    EXPECT_FALSE(canvas_->keyDown(*key, 'x'));
    canvas_->stop();
}

TEST_F(GameCanvasTest, TheDescriptionGivesFourListsAndAFailureABox)
{
    test::TempSettings settings;
    {
        // The inner scope closes the file, so the text is written out before the canvas reads it.
        // Binary mode keeps the line ends as they are given.
        std::ofstream file(settings.home() / "desc.dat", std::ios::binary);
        // Each list starts with its count: 2 images, 1 sound, 4 numbers, 2 texts. The numbers 1,
        // -2, 3.9 and word are read as 1, -2, 3 and 0, so a fraction is cut off and not rounded.
        file << "; comment line\r\n2 \"+a\" \"*b.png\" ; images\r\n1 \"+s.wav\"\r\n"
             << "4 1 -2 3.9 word ; a word where a number belongs counts 0\r\n2 \"x y\" \"\"\r\n";
    }
    canvas_->init(lang::String(settings.home().c_str()), settings.user(), "desc.dat");
    canvas_->loadDescription(lang::String(settings.home().c_str()));
    ASSERT_EQ(canvas_->getImageNames().length(), 2);
    EXPECT_EQ(*canvas_->getImageNames().at(1), "*b.png");
    ASSERT_EQ(canvas_->getSoundNames().length(), 1);
    EXPECT_EQ(canvas_->getLayoutNumbers(), (std::vector<int32_t> { 1, -2, 3, 0 }));
    ASSERT_EQ(canvas_->getTexts().length(), 2);
    // The quotes hold the space inside one text.
    EXPECT_EQ(*canvas_->getTexts().at(0), "x y");
    EXPECT_TRUE(canvas_->messages.empty());

    // A count far beyond the text stops with the text.
    {
        std::ofstream file(settings.home() / "desc.dat", std::ios::binary);
        file << "2000000000 \"+a\"";
    }
    canvas_->loadDescription(lang::String(settings.home().c_str()));
    // One name is left, not three: loading replaces the earlier lists and does not add to them.
    // The lists after the cut are empty.
    EXPECT_EQ(canvas_->getImageNames().length(), 1);
    EXPECT_TRUE(canvas_->getLayoutNumbers().empty());

    canvas_->init(lang::String(settings.home().c_str()), settings.user(), "missing.dat");
    canvas_->loadDescription(lang::String(settings.home().c_str()));
    // Must hold before messages[0] is read. The two loads before this one reported nothing, so the
    // one message belongs to the missing file.
    ASSERT_EQ(canvas_->messages.size(), 1u);
    EXPECT_NE(canvas_->messages[0].find("Error Opening"), std::string::npos) << canvas_->messages[0];
    EXPECT_EQ(canvas_->getImageNames().length(), 0);
}

TEST_F(GameCanvasTest, TheGameReadsBrixfallDatWhenNoNameIsGiven)
{
    test::TempSettings settings;
    // The unnamed stream closes at the end of this statement, before init reads the file. The text
    // holds no images, no sounds, nine numbers starting with 14, and no texts; that 14 is the row
    // count checked below.
    std::ofstream(settings.home() / "Brixfall.dat", std::ios::binary) << "0 0 9 14 10 32 40 433 0 0 0 0 0";
    auto game = lang::make<BrixfallCanvas>();
    game->init(lang::String(settings.home().c_str()), settings.user(), "");
    EXPECT_EQ(game->descriptionName(), "Brixfall.dat");
    EXPECT_TRUE(game->isReady());
    ASSERT_TRUE(game->board());
    EXPECT_EQ(game->board()->rows(), 14);
    EXPECT_EQ(game->sprites().length(), entry::count);
    EXPECT_EQ(game->tickPeriod(), BrixfallCanvas::gameTickPeriod);

    EXPECT_TRUE(headless_->messageBoxes().empty());

    // Without a layout that makes a board the game is not ready, and says why.
    for (const char* layout : { "0 0 0 0", "0 0 9 14 10 32 40 433 0 0" }) {
        SCOPED_TRACE(layout);
        std::ofstream(settings.home() / "Brixfall.dat", std::ios::binary) << layout;
        auto empty = lang::make<BrixfallCanvas>();
        // The boxes of earlier passes stay in the list, so each pass compares with the number
        // before its own init. The second layout promises nine numbers and gives seven: 14, 10,
        // 32, 40, 433, 0, 0.
        const size_t boxes = headless_->messageBoxes().size();
        empty->init(lang::String(settings.home().c_str()), settings.user(), "");
        EXPECT_FALSE(empty->isReady());
        EXPECT_FALSE(empty->board());
        ASSERT_EQ(headless_->messageBoxes().size(), boxes + 1);
        EXPECT_EQ(headless_->messageBoxes().back().caption, "Brixfall");
        EXPECT_EQ(headless_->messageBoxes().back().text, BrixfallCanvas::noBoardMessage);
    }
}

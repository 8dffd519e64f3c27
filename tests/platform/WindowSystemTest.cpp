// SPDX-License-Identifier: MIT
#include "platform/window/headless_backend.h"
#include "platform/window/window_surface.h"
#include "platform/window/window_system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// Runs a real window system on a headless backend and checks what its window procedures, screen
// and threads see. Tests push input through the backend or call the system, then turn the loop by
// pumping or peeking. Each call of the shared window procedure is stored as one of these records
// in the fixture's log, which the tests filter by message or by window. Many tests clear the log
// after setup, so that creation and show messages don't count. The last tests cover merging of
// upload rectangles and message box text.
struct Seen {
    WindowId window;
    Message message;
    MessageData data;
};

// Window procedures are plain functions; they report to the fixture in charge.
std::vector<Seen>* seen = nullptr;

// Logs before the default handling runs, so a message that handling sends in turn lands after the
// one that caused it. The pointer is null outside a fixture's lifetime, and then nothing is
// recorded.
int64_t recordingProc(WindowSystem& system, WindowId window, Message message, const MessageData& data)
{
    if (seen)
        seen->push_back({ window, message, data });
    return system.defaultWindowProc(window, message, data);
}

class WindowSystemTest : public ::testing::Test {
protected:
    // The raw backend pointer has to be taken before the move, because the system owns the backend
    // from then on. It stays usable only while the system lives.
    WindowSystemTest()
    {
        auto backend = std::make_unique<HeadlessBackend>();
        headless = backend.get();
        system = std::make_unique<WindowSystem>(std::move(backend));
        system->registerClass("test", recordingProc);
        seen = &log;
    }
    // The system goes first, while the pointer still leads to a live log, so messages sent during
    // teardown have somewhere to go. Clearing the pointer afterwards keeps it from dangling once
    // the fixture is gone.
    ~WindowSystemTest() override
    {
        system.reset();
        seen = nullptr;
    }

    // The default rectangle is 640 by 480 and starts away from the screen's origin, so screen and
    // window coordinates can't be mistaken for each other unnoticed. The window isn't shown here;
    // tests that need painting show it themselves.
    WindowId makeTop(Rect r = { 100, 50, 740, 530 })
    {
        return system->createWindow({ .className = "test", .style = style::popup | style::caption, .rect = r });
    }
    // The rectangle is relative to the parent. The child is shown at once, but the parent is left
    // as it was.
    WindowId makeChild(WindowId parent, Rect r)
    {
        const WindowId child = system->createWindow({ .className = "test", .style = style::child, .rect = r, .parent = parent });
        system->showWindow(child, ShowCommand::show);
        return child;
    }
    // Dispatches everything waiting, paint messages included.
    void pump()
    {
        MessageRecord m;
        // The limit of 1000 turns a message that keeps coming back, such as a paint that is never
        // validated, into a failed check instead of a hang. Quit is taken from the queue but not
        // dispatched.
        for (int guard = 0; guard < 1000 && system->peekMessage(m, true); ++guard) {
            if (m.message != Message::quit)
                system->dispatchMessage(m);
        }
    }
    // The copies keep the order of the log, so back() is the latest one. Check that the result
    // isn't empty before indexing it.
    std::vector<Seen> only(Message message) const
    {
        std::vector<Seen> out;
        for (const Seen& s : log) {
            if (s.message == message)
                out.push_back(s);
        }
        return out;
    }
    std::vector<Message> messagesOf(WindowId window) const
    {
        std::vector<Message> out;
        for (const Seen& s : log) {
            if (s.window == window)
                out.push_back(s.message);
        }
        return out;
    }

    // Declared before the system, so it is also destroyed after it.
    std::vector<Seen> log;
    // Not owned: it points into the system below and dangles once that is reset.
    HeadlessBackend* headless = nullptr;
    std::unique_ptr<WindowSystem> system;
};

TEST_F(WindowSystemTest, CreationAndDestructionSendTheirMessagesInOrder)
{
    const WindowId top = makeTop();
    const WindowId child = makeChild(top, { 0, 0, 10, 10 });
    // The child already exists here, yet the parent's list holds only its own five messages:
    // creating a child sends the parent nothing.
    EXPECT_EQ(messagesOf(top),
        (std::vector { Message::getMinMaxInfo, Message::nonClientCreate, Message::create, Message::size, Message::move }));
    const auto create = std::find_if(log.begin(), log.end(), [&](const Seen& s) { return s.window == child && s.message == Message::create; });
    ASSERT_NE(create, log.end());
    // The creation data must hold the parent's id, not just any window.
    EXPECT_EQ(std::get<CreateInfo>(create->data).parent, top);

    log.clear();
    EXPECT_TRUE(system->destroyWindow(top));
    std::vector<std::pair<WindowId, Message>> order;
    // Other messages may come in between; only the two destruction messages are compared, across
    // both windows.
    for (const Seen& s : log) {
        if (s.message == Message::destroy || s.message == Message::nonClientDestroy)
            order.emplace_back(s.window, s.message);
    }
    // The parent hears destroy while its child still exists, then the child goes completely, and
    // only then does the parent get its last message. A parent can therefore still reach its
    // children in destroy, but not in nonClientDestroy.
    EXPECT_EQ(order, (std::vector<std::pair<WindowId, Message>> { { top, Message::destroy }, { child, Message::destroy }, { child, Message::nonClientDestroy }, { top, Message::nonClientDestroy } }));
    EXPECT_FALSE(system->isWindow(child));
    EXPECT_EQ(headless->window(top), nullptr);
}

TEST_F(WindowSystemTest, CreationFailsWithoutAClassOrANativeWindow)
{
    EXPECT_EQ(system->createWindow({ .className = "nothing", .rect = { 0, 0, 10, 10 } }), WindowId::none);
    headless->setCreateFails(true);
    EXPECT_EQ(makeTop(), WindowId::none);
    // Neither failure reached the window procedure, not even with the first creation message, so a
    // procedure never has to clean up after a window that didn't come to be.
    EXPECT_TRUE(log.empty());
}

TEST_F(WindowSystemTest, MouseGoesToTheWindowUnderItOrToTheCaptureHolder)
{
    const WindowId top = makeTop();
    const WindowId child = makeChild(top, { 100, 100, 300, 300 });
    system->showWindow(top, ShowCommand::show);
    pump();
    log.clear();

    // Positions are given in the top-level window's coordinates. The child starts at (100, 100),
    // so a press at (150, 120) reaches it as (50, 20), while (10, 10) lies outside it and goes to
    // the parent.
    headless->pressButton(top, 150, 120, NativeEvent::Button::left);
    headless->moveMouse(top, 10, 10);
    pump();
    auto downs = only(Message::leftButtonDown);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].window, child);
    EXPECT_EQ(std::get<MousePoint>(downs[0].data).x, 50);
    EXPECT_EQ(std::get<MousePoint>(downs[0].data).y, 20);
    EXPECT_EQ(only(Message::mouseMove).back().window, top);

    // Held by the child, the mouse reports to it wherever it goes.
    log.clear();
    system->setCapture(child);
    headless->moveMouse(top, 10, 10);
    pump();
    auto moves = only(Message::mouseMove);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].window, child);
    // Captured positions stay relative to the holder and may be negative: 10 - 100 = -90. Code
    // that handles a drag must not assume a point inside its window.
    EXPECT_EQ(std::get<MousePoint>(moves[0].data).x, -90);
    EXPECT_TRUE(only(Message::setCursor).empty()); // no cursor talk while captured
    EXPECT_TRUE(headless->mouseCaptured());

    // Releasing tells the holder.
    log.clear();
    system->releaseCapture();
    // No pump comes before this check: captureChanged is sent during the release itself, not
    // queued.
    ASSERT_EQ(only(Message::captureChanged).size(), 1u);
    EXPECT_EQ(only(Message::captureChanged)[0].window, child);
    EXPECT_FALSE(headless->mouseCaptured());
}

TEST_F(WindowSystemTest, LosingTheKeyboardTakesTheCaptureAway)
{
    const WindowId top = makeTop();
    const WindowId child = makeChild(top, { 0, 0, 50, 50 });
    system->showWindow(top, ShowCommand::show);
    system->setCapture(child);
    log.clear();
    NativeEvent lost;
    // The event names the top-level window although its child holds the capture. The child must
    // still be told of its loss, and the window gets a single activate message with active false.
    lost.kind = NativeEvent::Kind::deactivated;
    lost.window = top;
    headless->inject(lost);
    pump();
    EXPECT_EQ(system->capture(), WindowId::none);
    ASSERT_EQ(only(Message::captureChanged).size(), 1u);
    EXPECT_EQ(only(Message::captureChanged)[0].window, child);
    ASSERT_EQ(only(Message::activate).size(), 1u);
    EXPECT_FALSE(std::get<Activation>(only(Message::activate)[0].data).active);
}

TEST_F(WindowSystemTest, KeysGoToTheFocusWindowElseToTheTopLevelWindow)
{
    const WindowId top = makeTop();
    const WindowId child = makeChild(top, { 0, 0, 50, 50 });
    // No window has the focus yet, so the key goes to the top-level window that the backend named.
    headless->pressKey(top, 'A', "a", 'a');
    pump();
    EXPECT_EQ(only(Message::keyDown).back().window, top);
    ASSERT_TRUE(system->setFocus(child));
    headless->pressKey(top, 'A', "a", 'a');
    headless->releaseKey(top, 'A');
    pump();
    EXPECT_EQ(only(Message::keyDown).back().window, child);
    EXPECT_EQ(only(Message::keyUp).back().window, child);
    system->destroyWindow(child);
    // Destroying the focus window leaves no focus at all; it doesn't pass to the parent.
    EXPECT_EQ(system->focus(), WindowId::none);
}

TEST_F(WindowSystemTest, TranslatesKeysWithTheLayoutsTextAndTheGivenState)
{
    const WindowId top = makeTop();
    // The text is UTF-8 and the result one Latin-1 byte: C3 A9 is U+00E9 and becomes E9, while D0
    // B0 is U+0430, too large for a byte, so the layout character 'a' is used. With Ctrl down 'a'
    // gives 1; with Ctrl cleared, Shift or Caps Lock decides the letter's case.
    struct Case {
        const char* what;
        int key;
        std::string text;
        int layoutChar;
        uint32_t typedWith;      // modifiers when it was typed
        bool clearControl;       // the caller asks as if Ctrl were up
        std::string expected;
    } cases[] = {
        { "plain letter", 'A', "a", 'a', 0, false, "a" },
        { "shifted letter", 'A', "A", 'a', input::shift, false, "A" },
        { "layout symbol", '2', "\"", '2', input::shift, false, "\"" },
        { "Latin-1 text", 'E', "\xC3\xA9", 'e', 0, false, "\xE9" },
        { "text beyond Latin-1 falls back to the key", 'A', "\xD0\xB0", 'a', 0, false, "a" },
        { "Ctrl gives a control character", 'A', "", 'a', input::control, false, "\x01" },
        { "Ctrl cleared gives the letter", 'A', "", 'a', input::control, true, "a" },
        { "Ctrl cleared with Shift", 'A', "", 'a', input::control | input::shift, true, "A" },
        { "Caps Lock", 'Q', "", 'q', input::control | input::capsLock, true, "Q" },
        { "Escape", vk::escape, "", 27, 0, false, "\x1B" },
        { "Return", vk::enter, "", 13, 0, false, "\r" },
        { "Backspace", vk::backspace, "", 8, 0, false, "\b" },
        { "Shift alone gives nothing", vk::shift, "", 0, input::shift, false, "" },
        { "F5 gives nothing", vk::f1 + 4, "", 0, 0, false, "" },
    };
    for (const Case& c : cases) {
        headless->setModifiers(c.typedWith);
        headless->pressKey(top, c.key, c.text, c.layoutChar);
        MessageRecord m;
        // Skips whatever was queued ahead of the key. The record is new for each case, so an empty
        // queue fails the next check instead of passing on the previous case's key.
        while (system->peekMessage(m, true) && m.message != Message::keyDown) { }
        ASSERT_EQ(m.message, Message::keyDown) << c.what;
        KeyboardState state = system->keyboardState();
        // Changes only the local state handed to the translation. The key was still typed with
        // Ctrl down, which is why these rows carry no text and the letter has to come from the
        // layout character.
        if (c.clearControl)
            state.setDown(vk::control, false);
        uint8_t chars[2] = {};
        // The returned count gives the length of the text, zero for keys such as Shift or F5, so
        // the buffer needs no terminator.
        const int n = system->translateKey(c.key, std::get<KeyPress>(m.data).keyData, state, chars);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(chars), static_cast<size_t>(n)), c.expected) << c.what;
    }
}

TEST_F(WindowSystemTest, PaintCarriesTheInvalidatedRegionAndErasesFirstWhenAsked)
{
    const WindowId top = makeTop();
    const WindowId child = makeChild(top, { 0, 0, 100, 100 });
    system->showWindow(top, ShowCommand::show);
    pump();
    log.clear();

    // The part under the child is not the top-level window's to paint.
    const Rect area { 50, 50, 150, 150 };
    system->invalidate(top, &area, true);
    MessageRecord m;
    ASSERT_TRUE(system->peekMessage(m, true));
    EXPECT_EQ(m.message, Message::paint);
    PaintInfo info;
    // The paint message was taken but not dispatched, so this call stands in for the window
    // procedure's. By the time it and endPaint are done, the background has been erased once and
    // the region is valid.
    ASSERT_TRUE(system->beginPaint(top, info));
    system->endPaint(top, info);
    // The area is 100 by 100 and the child, ending at (100, 100), covers its first 50 by 50
    // pixels: 10000 - 2500 = 7500. The point (60, 60) falls under the child.
    EXPECT_EQ(info.region.area(), 100 * 100 - 50 * 50);
    EXPECT_FALSE(info.region.contains(60, 60));
    EXPECT_TRUE(info.target.clip.contains(120, 120));
    EXPECT_EQ(only(Message::eraseBackground).size(), 1u);
    EXPECT_FALSE(system->peekMessage(m, false)); // validated

    // Without erasing, only paint; the child's clip is its own area.
    log.clear();
    system->invalidate(child, nullptr, false);
    pump();
    EXPECT_EQ(only(Message::paint).size(), 1u);
    EXPECT_TRUE(only(Message::eraseBackground).empty());
    const DrawTarget target = system->drawTarget(child);
    // The clip is in the child's own coordinates, starting at zero.
    EXPECT_EQ(target.clip.bounds(), (Rect { 0, 0, 100, 100 }));
}

TEST_F(WindowSystemTest, HidingAChildExposesWhatWasUnderIt)
{
    const WindowId top = makeTop();
    const WindowId child = makeChild(top, { 10, 10, 60, 60 });
    system->showWindow(top, ShowCommand::show);
    pump();
    EXPECT_FALSE(system->hasUpdate(top));
    system->showWindow(child, ShowCommand::hide);
    ASSERT_TRUE(system->hasUpdate(top));
    PaintInfo info;
    system->beginPaint(top, info);
    // The update is just the child's old rectangle in the parent's coordinates, not the whole
    // window.
    EXPECT_EQ(info.bounds, (Rect { 10, 10, 60, 60 }));
}

TEST_F(WindowSystemTest, PresentingSendsOnlyTheChangedRectangles)
{
    const WindowId top = makeTop();
    system->showWindow(top, ShowCommand::show);
    pump();
    const PresentStats before = system->presentStats();

    // Draw red everywhere but report only a 32 by 32 square.
    const DrawTarget target = system->drawTarget(top);
    const Surface pixels = target.pixels();
    ASSERT_EQ(pixels.width, 640);
    // Filling the whole surface is what gives the later checks their meaning: a pixel left at zero
    // on screen was drawn but not reported, so it wasn't sent.
    for (int y = 0; y < pixels.height; ++y)
        std::fill(pixels.row(y), pixels.row(y) + pixels.width, 0xFFFF0000u);
    target.changed(Rect { 200, 100, 232, 132 });
    pump();

    const PresentStats after = system->presentStats();
    // Four bytes a pixel make 32 * 32 * 4 = 4096 bytes, in one upload. Right and bottom edges are
    // exclusive, so (231, 131) is the last pixel sent and x = 232 is already outside.
    EXPECT_EQ(after.bytes - before.bytes, 32u * 32u * 4u);
    EXPECT_EQ(after.uploads - before.uploads, 1u);
    EXPECT_EQ(headless->screenPixel(top, 200, 100), 0xFFFF0000u);
    EXPECT_EQ(headless->screenPixel(top, 231, 131), 0xFFFF0000u);
    EXPECT_EQ(headless->screenPixel(top, 232, 131), 0u);
    EXPECT_EQ(headless->screenPixel(top, 199, 100), 0u);
}

TEST_F(WindowSystemTest, DrawingFromAnotherThreadReachesTheScreen)
{
    const WindowId top = makeTop();
    system->showWindow(top, ShowCommand::show);
    pump();
    // The target is fetched on the window thread, when the capture is evaluated, and only then
    // moves to the painter. The painter writes pixels and reports the change; the upload waits for
    // the loop.
    std::thread painter([target = system->drawTarget(top)] {
        const Surface pixels = target.pixels();
        for (int y = 0; y < 8; ++y)
            std::fill(pixels.row(y), pixels.row(y) + 8, 0xFF00FF00u);
        target.changed(Rect { 0, 0, 8, 8 });
    });
    // The join comes before the pump, so the change has been reported by the time the loop looks
    // for it.
    painter.join();
    pump();
    EXPECT_EQ(headless->screenPixel(top, 7, 7), 0xFF00FF00u);
}

TEST_F(WindowSystemTest, WorkForTheWindowThreadRunsAtOnceThereAndInOrderFromElsewhere)
{
    std::vector<std::string> ran;
    const auto runner = [&](std::string name) {
        // The name is captured by value because queued work runs after the runner call, and its
        // argument, are gone. The list is captured by reference and needs no lock, since work runs
        // on the window thread alone.
        return [this, &ran, name] { ran.push_back(name + (system->isWindowThread() ? "" : " on another thread")); };
    };
    system->onWindowThread(runner("here"));
    EXPECT_EQ(ran, (std::vector<std::string> { "here" }));
    std::thread([&] {
        system->onWindowThread(runner("first"));
        system->onWindowThread(runner("second"));
    }).join();
    EXPECT_EQ(ran.size(), 1u); // nothing runs on the other thread, nor before the loop turns
    MessageRecord m;
    // Looking without removing is enough to run the queued work; no message has to be waiting.
    system->peekMessage(m, false);
    EXPECT_EQ(ran, (std::vector<std::string> { "here", "first", "second" }));
}

TEST_F(WindowSystemTest, PostedMessagesWakeTheLoopAndQuitEndsIt)
{
    const WindowId top = makeTop();
    std::thread poster([&] {
        system->postMessage(top, userMessage(100));
        system->postQuitMessage(3);
    });
    MessageRecord m;
    std::vector<Message> got;
    // Quit ends the loop by a false return, but the record is still filled in, so the exit code
    // can be read from it afterwards. The posted message must come out before quit.
    while (system->getMessage(m))
        got.push_back(m.message);
    poster.join();
    EXPECT_EQ(got, (std::vector { userMessage(100) }));
    EXPECT_EQ(m.message, Message::quit);
    EXPECT_EQ(std::get<QuitCode>(m.data).exitCode, 3);
    // Posting to an id that names no window reports failure instead of queueing the message.
    EXPECT_FALSE(system->postMessage(static_cast<WindowId>(999), Message::user));
}

TEST_F(WindowSystemTest, TimersPostTimerMessagesUntilKilled)
{
    const WindowId top = makeTop();
    ASSERT_TRUE(system->setTimer(top, 1, 5));
    MessageRecord m;
    int ticks = 0;
    // One timer has to give three ticks, so it repeats without being set again. The loop waits in
    // getMessage and doesn't dispatch.
    while (ticks < 3 && system->getMessage(m)) {
        if (m.message == Message::timer && std::get<TimerTick>(m.data).id == 1)
            ++ticks;
    }
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(system->killTimer(top, 1));
    // The second call finds no such timer and says so.
    EXPECT_FALSE(system->killTimer(top, 1));
}

TEST_F(WindowSystemTest, ShowingAndTitlingFromAnotherThreadHappenOnTheWindowThread)
{
    const WindowId top = makeTop();
    std::thread([&] {
        system->showWindow(top, ShowCommand::show);
        system->setTitle(top, "Later");
    }).join();
    // The other thread has finished, but its calls are only queued: nothing changes until the
    // window thread turns its loop. Callers elsewhere can't rely on seeing the effect at once.
    EXPECT_FALSE(system->isVisible(top));
    pump();
    EXPECT_TRUE(system->isVisible(top));
    EXPECT_TRUE(headless->window(top)->shown);
    EXPECT_EQ(headless->window(top)->title, "Later");
}

// A call that only the window thread may make is a bug elsewhere: a debug
// build stops with the call's name, a release build refuses it and changes
// nothing.
TEST_F(WindowSystemTest, WindowThreadCallsFromAnotherThreadAreCaught)
{
    // This style runs the death test in a freshly started process instead of a bare fork, which
    // matters because the checked statement starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const WindowId top = makeTop();
    const WindowId child = makeChild(top, { 0, 0, 10, 10 });
    const Rect before = system->windowRect(child);
    struct Case {
        const char* call;
        std::function<bool()> refused; // makes the call; true when it was refused
    };
    // Each entry turns its call's own failure value into true: none for a window or capture, zero
    // for sendMessage, false for the others. The name must match the method exactly, as it is
    // looked for in the message.
    const std::vector<Case> cases = {
        { "createWindow", [&] { return makeTop() == WindowId::none; } },
        { "destroyWindow", [&] { return !system->destroyWindow(child); } },
        { "setWindowPos", [&] { return !system->setWindowPos(child, 5, 5, 20, 20, 0); } },
        { "setFocus", [&] { return !system->setFocus(child); } },
        { "setCapture", [&] { return system->setCapture(child) == WindowId::none; } },
        { "releaseCapture", [&] { return !system->releaseCapture(); } },
        { "sendMessage", [&] { return system->sendMessage(child, Message::close) == 0; } },
        { "peekMessage", [&] { MessageRecord m; return !system->peekMessage(m, false); } },
        { "setTimer", [&] { return !system->setTimer(child, 1, 10); } },
        { "setOutputSize", [&] { return !system->setOutputSize(top, 800, 600); } },
        { "setDesktopFullscreen", [&] { return !system->setDesktopFullscreen(top, true); } },
        { "enterFullscreen", [&] { return !system->enterFullscreen(top, system->desktopMode()); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        bool refused = false;
        // In a debug build the call runs in a child process that must die with this text, so the
        // flag here stays false. In a release build it runs in this process and sets the flag,
        // hence the check under NDEBUG.
        EXPECT_DEBUG_DEATH(std::thread([&] { refused = c.refused(); }).join(),
            std::string("WindowSystem::") + c.call + " called off the window thread");
#if defined(NDEBUG)
        EXPECT_TRUE(refused);
#endif
    }
    // The refused calls aimed to destroy, move, focus or capture this child; none may have left a
    // trace.
    EXPECT_TRUE(system->isWindow(child));
    EXPECT_EQ(system->windowRect(child), before);
    EXPECT_EQ(system->focus(), WindowId::none);
    EXPECT_EQ(system->capture(), WindowId::none);
}

TEST(MergeForUpload, KeepsUploadsCloseToTheChangedArea)
{
    // Pixels are the summed areas of the merged rectangles. The gap case sends 72 * 32 = 2304
    // pixels for 2048 changed ones, a small price for one upload; a single box around the far
    // corners would be 632 * 472 = 298304, so they stay two.
    struct Case {
        const char* what;
        std::vector<Rect> changed;
        size_t rects;
        long long pixels;
    } cases[] = {
        { "one square", { { 0, 0, 32, 32 } }, 1, 1024 },
        { "neighbours merge", { { 0, 0, 32, 32 }, { 32, 0, 64, 32 } }, 1, 2048 },
        { "a small gap is bridged", { { 0, 0, 32, 32 }, { 40, 0, 72, 32 } }, 1, 72 * 32 },
        { "far corners stay apart", { { 0, 0, 32, 32 }, { 600, 440, 632, 472 } }, 2, 2048 },
        { "a box swallows what it covers", { { 0, 0, 100, 100 }, { 10, 10, 20, 20 } }, 1, 10000 },
    };
    for (const Case& c : cases) {
        const auto merged = mergeForUpload(c.changed);
        long long pixels = 0;
        for (const Rect& r : merged)
            pixels += static_cast<long long>(r.width()) * r.height();
        EXPECT_EQ(merged.size(), c.rects) << c.what;
        EXPECT_EQ(pixels, c.pixels) << c.what;
        for (const Rect& want : c.changed) {
            // Cuts the merged rectangles out of each changed one. Anything left over would be a
            // changed area that never gets uploaded.
            RegionData left(want);
            for (const Rect& r : merged)
                left.subtract(r);
            EXPECT_TRUE(left.isEmpty()) << c.what;
        }
    }
}

// The boxes' texts, wrapped for a screen of any width, and the terminal: an
// error always once, another message only when no box could be shown.
TEST_F(WindowSystemTest, MessageBoxesWrapTheirTextAndReachTheTerminalOnce)
{
    const std::string path = "/home/someone/.local/share/brixfall/a-folder-with-a-long-name/TDBrixfall.dat";
    const std::string text = "Brixfall cannot start: its data file " + path
        + " was found but could not be read; it may be empty, cut short or damaged.\nSecond paragraph.";
    const std::string wrapped = WindowSystem::wrapMessage(text);
    std::string joined;
    size_t start = 0;
    // The end is capped at the text's size, so the last line is checked too although no newline
    // follows it; the next start then lies beyond the size and stops the loop.
    for (size_t end; start <= wrapped.size(); start = end + 1) {
        end = std::min(wrapped.find('\n', start), wrapped.size());
        const std::string line = wrapped.substr(start, end - start);
        EXPECT_LE(line.size(), WindowSystem::messageLineLength) << line;
        EXPECT_TRUE(line.empty() || (line.front() != ' ' && line.back() != ' ')) << '"' << line << '"';
        joined += line;
    }
    std::string squeezed = text;
    // Wrapping may swap spaces for line breaks, so both are dropped before comparing. The joined
    // lines have lost their breaks already and need only their spaces removed.
    std::erase_if(squeezed, [](char c) { return c == ' ' || c == '\n'; });
    std::erase_if(joined, [](char c) { return c == ' '; });
    EXPECT_EQ(joined, squeezed) << "no character lost or added";
    EXPECT_NE(wrapped.find("/home/someone/.local/share/brixfall/\n"), std::string::npos)
        << "the path breaks after a '/':\n"
        << wrapped;
    EXPECT_NE(wrapped.find("damaged.\nSecond paragraph."), std::string::npos) << "its own line breaks stay";
    EXPECT_EQ(WindowSystem::wrapMessage("short text"), "short text");

    struct Case {
        const char* what;
        MessageBoxIcon icon;
        MessageBoxResult answer;
        // How many copies of the text the terminal must get. For an error the answer makes no
        // difference; for a warning only a failed box prints it.
        int printed;
    } cases[] = {
        { "an error shown", MessageBoxIcon::error, MessageBoxResult::ok, 1 },
        { "an error with no box", MessageBoxIcon::error, MessageBoxResult::failed, 1 },
        { "a question shown", MessageBoxIcon::warning, MessageBoxResult::ok, 0 },
        { "a question with no box", MessageBoxIcon::warning, MessageBoxResult::failed, 1 },
    };
    for (const Case& c : cases) {
        headless->setMessageBoxAnswer(c.answer);
        testing::internal::CaptureStderr();
        system->messageBox(WindowId::none, text, "Brixfall", MessageBoxButtons::ok, c.icon);
        const std::string printed = testing::internal::GetCapturedStderr();
        int count = 0;
        // The phrase occurs once in the text, so counting it counts the copies printed.
        for (size_t at = printed.find("cannot start"); at != std::string::npos; at = printed.find("cannot start", at + 1))
            ++count;
        EXPECT_EQ(count, c.printed) << c.what << ": " << printed;
        // The text begins with the title already, so the terminal must not put it in front again.
        EXPECT_EQ(printed.find("Brixfall: Brixfall"), std::string::npos) << "the name once: " << printed;
        // The backend is handed the wrapped text even when it then reports that no box could be
        // shown.
        EXPECT_EQ(headless->messageBoxes().back().text, wrapped) << c.what;
    }
}

} // namespace

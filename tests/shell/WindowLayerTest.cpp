// SPDX-License-Identifier: MIT
// The window layer's classes on the headless window system: the routing and
// message table, the mouse and key rules, focus, full screen, the crash
// guard and the shutdown order.

#include "graphics/Graphics.h"
#include "platform/window/headless_backend.h"
#include "platform/window/window_surface.h"
#include "platform/window/window_system.h"
#include "shell/Cursor.h"
#include "shell/Event.h"
#include "shell/Frame.h"
#include "shell/FrameCanvas.h"
#include "shell/LoaderFrame.h"
#include "shell/StaticSetup.h"
#include "shell/User.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace brix;
using platform::NativeEvent;
using platform::WindowId;

namespace {

// Nothing sets this back between tests, so a test that depends on click counts sets or advances it
// before pressing.
uint32_t fakeNow = 1000;
uint32_t fakeClock() { return fakeNow; }

// Turns an event into the short text the logs compare, such as "down 20,10 m3 c1" for a mouse
// event or "press 97 m0" for a key.
std::string describe(const Event& e)
{
    // Indexed by the event id, so the order must follow the ids; the empty first name stands for
    // id 0.
    static const char* names[] = { "", "down", "move", "up", "drag", "press", "release" };
    std::string s = names[e.id];
    // Relies on both key ids being higher than all mouse ids. Key events show a key code where
    // mouse events show a position.
    if (e.id >= Event::KEY_PRESS)
        return s + " " + std::to_string(e.key) + " m" + std::to_string(e.modifiers);
    s += " " + std::to_string(e.x) + "," + std::to_string(e.y) + " m" + std::to_string(e.modifiers);
    if (e.id == Event::MOUSE_DOWN)
        s += " c" + std::to_string(e.clickCount);
    return s;
}

// A child that notes every event it is given.
class Recorder : public Component {
public:
    // The log is held by reference and the name by pointer, so both have to outlive the component.
    explicit Recorder(std::vector<std::string>& log, const char* name, bool takesKeys = true)
        : log_(log)
        , name_(name)
        , takesKeys_(takesKeys)
    {
    }
    // Returning true marks the event as handled.
    bool mouseDown(Event& e, int, int) override { return note(e); }
    bool mouseUp(Event& e, int, int) override { return note(e); }
    bool mouseMove(Event& e, int, int) override { return note(e); }
    bool mouseDrag(Event& e, int, int) override { return note(e); }
    // The event is noted before it is judged, so a refused key is still in the log. The false
    // result is what sends the press on to the parent.
    bool keyDown(Event& e, int) override { return note(e) && (takesKeys_ || e.key == 's'); }
    bool keyUp(Event& e, int) override { return note(e); }
    void paint(Graphics& g) override
    {
        // A small square of a colour that is no background here, so that a test can find the
        // child's corner on the screen.
        g.setColor(Color(0, 0, 255));
        g.fillRect(0, 0, 10, 10);
    }

private:
    bool note(const Event& e)
    {
        log_.push_back(std::string(name_) + " " + describe(e));
        return true;
    }
    std::vector<std::string>& log_;
    const char* name_;
    bool takesKeys_;
};

// Notes each call before passing it on to LoaderFrame, so the log shows the calls in the order
// they begin, ahead of whatever the base class sets off.
class RecordingFrame : public LoaderFrame {
public:
    explicit RecordingFrame(std::vector<std::string>& log)
        : log_(log)
    {
    }
    bool keyDown(Event& e, int key) override
    {
        log_.push_back("frame " + describe(e));
        return LoaderFrame::keyDown(e, key);
    }
    void windowActivated(bool active) override
    {
        log_.push_back(active ? "activated" : "deactivated");
        LoaderFrame::windowActivated(active);
    }
    void windowDestroyed() override
    {
        log_.push_back("windowDestroyed");
        LoaderFrame::windowDestroyed();
    }
    void exit() override
    {
        log_.push_back("exit");
        LoaderFrame::exit();
    }

private:
    // Notes the call and does not pass it on, unlike the overrides above.
    void shutDownAudio() override { log_.push_back("audio off"); }
    std::vector<std::string>& log_;
};

// Takes the canvas's place under the frame and notes what the frame asks of it, so the tests can
// check the order of shutdown and suspension.
class FakeCanvas : public Component, public FrameCanvas {
    LANG_CLASS_WITH(FakeCanvas, Component, FrameCanvas)
public:
    FakeCanvas(std::vector<std::string>& log, LoaderFrame& frame)
        : log_(log)
        , frame_(frame)
    {
    }
    Component& canvasComponent() override { return *this; }
    void requestExit() override
    {
        log_.push_back("requestExit");
        // Exits at once, within the request, so "exit" follows "requestExit" directly in the log.
        frame_.exit();
    }
    void stop() override { log_.push_back("stop"); }
    void dispose() override { log_.push_back("dispose"); }
    void suspend() override { log_.push_back("suspend"); }

private:
    std::vector<std::string>& log_;
    LoaderFrame& frame_;
};

class WindowLayerTest : public ::testing::Test {
protected:
    WindowLayerTest()
    {
        auto backend = std::make_unique<platform::HeadlessBackend>();
        // The pointer is taken before ownership moves into the window system, and is valid only as
        // long as that system lives.
        headless = backend.get();
        // The work area is 24 units shorter than the desktop, so centring in the one or the other
        // gives different positions.
        headless->setDesktop({ 1280, 1024, 32 }, { 0, 0, 1280, 1000 });
        headless->setDisplayModes({ { 640, 480, 32 }, { 800, 600, 32 }, { 1280, 1024, 32 } });
        system = std::make_unique<platform::WindowSystem>(std::move(backend));
        // Needs the window system, and makes the shared cursors and the window class that the
        // windows use.
        statics = std::make_unique<StaticSetup>(*system, std::vector<ClassEntry> {});
        // The old source is kept and put back at the end, since the tick source is shared by the
        // whole program.
        previousClock = Event::setTickSource(&fakeClock);
    }
    ~WindowLayerTest() override
    {
        // The components go first, then the static setup, then the window system beneath them all.
        // The settings folder goes last, and an error there is ignored so that the destructor
        // cannot throw.
        Event::setTickSource(previousClock);
        child = nullptr;
        frame = nullptr;
        statics.reset();
        system.reset();
        std::error_code ignored;
        if (!settingsHome.empty())
            std::filesystem::remove_all(settingsHome, ignored);
    }

    // A frame at the centre of the work area with a child at (20, 20).
    void makeWindows(bool childTakesKeys = true)
    {
        // May be called again once the old top window has been destroyed; it then replaces both
        // references.
        frame = lang::make<RecordingFrame>(log);
        // A failed assertion leaves this helper but not the test that called it.
        ASSERT_TRUE(frame->create(nullptr, lang::Rectangle(0, 0, 640, 480)));
        child = lang::make<Recorder>(log, "child", childTakesKeys);
        ASSERT_TRUE(child->create(frame.get(), lang::Rectangle(20, 20, 200, 100)));
        child->setVisible(true);
        frame->setVisible(true);
        // Handles what creation and the first showing have queued. The log is then emptied, so a
        // test sees just the events it causes itself.
        pump();
        log.clear();
    }
    // Asked of the frame each time, so it gives no window once that window is destroyed. There has
    // to be a frame.
    WindowId top() const { return frame->windowHandle(); }
    void pump()
    {
        platform::MessageRecord m;
        // The limit of 1000 keeps messages that go on causing new ones from hanging the test.
        for (int guard = 0; guard < 1000 && system->peekMessage(m, true); ++guard) {
            // The quit message belongs to no window; it is remembered and not dispatched.
            if (m.message != platform::Message::quit)
                system->dispatchMessage(m);
            else
                quitSeen = true;
        }
    }
    void press(int x, int y, NativeEvent::Button button = NativeEvent::Button::left)
    {
        // The position is in output pixels of the top window. At scale 1 a press at (50, 50)
        // reaches the child at (30, 30); at scale 2 the same place on the child needs (100, 100).
        headless->pressButton(top(), x, y, button);
        pump();
    }
    void release(int x, int y, NativeEvent::Button button = NativeEvent::Button::left)
    {
        headless->releaseButton(top(), x, y, button);
        pump();
    }
    void focusChange(bool active, bool otherIsOurs = false)
    {
        // Tells the top window that it has gained or lost activation. `otherIsOurs` says that the
        // other window belongs to this program too.
        NativeEvent e;
        e.kind = active ? NativeEvent::Kind::activated : NativeEvent::Kind::deactivated;
        e.window = top();
        e.otherIsOurs = otherIsOurs;
        headless->inject(e);
        pump();
    }
    lang::Ref<User> openSettings()
    {
        // The test's name is part of the folder's name, so two tests of one run do not share
        // settings.
        settingsHome = std::filesystem::temp_directory_path()
            / ("brix-window-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A test may call this several times, and each call has to start with nothing stored.
        std::filesystem::remove_all(settingsHome);
        auto user = lang::make<User>(settingsHome);
        user->open("TandrifelBrixfall");
        return user;
    }

    std::vector<std::string> log;
    platform::HeadlessBackend* headless = nullptr;
    std::unique_ptr<platform::WindowSystem> system;
    std::unique_ptr<StaticSetup> statics;
    Event::TickSource previousClock = nullptr;
    // These hold references of their own beside the ones the windows hold, so setting them to null
    // does not destroy a window.
    lang::Ref<RecordingFrame> frame;
    lang::Ref<Recorder> child;
    std::filesystem::path settingsHome;
    bool quitSeen = false;
};

TEST_F(WindowLayerTest, CreationFillsTheGeometryAndCentresTheFrame)
{
    makeWindows();
    // The position asked for was (0, 0), but the frame is centred in the work area: (1280 - 640) /
    // 2 = 320 and (1000 - 480) / 2 = 260.
    EXPECT_EQ(frame->getBounds(), lang::Rectangle(320, 260, 640, 480));
    EXPECT_EQ(frame->getSize().width, 640);
    EXPECT_EQ(child->getBounds(), lang::Rectangle(20, 20, 200, 100));
    // For a child, getWindowHandle gives the frame's window, while windowHandle gives its own.
    EXPECT_EQ(child->getWindowHandle(), top());
    // The child was given no background and shows its parent's.
    EXPECT_EQ(child->getBackground().value, frame->getBackground().value);
    // The point is in the parent's coordinates. The right edge is outside: 20 + 200 = 220 no
    // longer belongs to the child.
    EXPECT_TRUE(child->contains(20, 20));
    EXPECT_FALSE(child->contains(220, 20));
    // The window holds a reference to its component until its last message.
    EXPECT_EQ(child->refCount(), 2);
    system->destroyWindow(child->windowHandle());
    EXPECT_EQ(child->windowHandle(), WindowId::none);
    // The window has dropped its reference, and just the fixture's is left.
    EXPECT_EQ(child->refCount(), 1);
}

TEST_F(WindowLayerTest, ClickCountsUseTheUnsignedTickDifference)
{
    makeWindows();
    // A press within the limit of the previous one raises the count, and a later one starts again
    // at 1. From 1800 to 0xFFFFFFF0 the unsigned difference is huge, so the count restarts; taken
    // as signed it would be -1816 and look like a quick second click. From there to 0x50 it is
    // 0x60, or 96.
    struct Step {
        uint32_t at;
        NativeEvent::Button button;
        int expected;
    } steps[] = {
        { 1000, NativeEvent::Button::left, 1 },
        { 1100, NativeEvent::Button::left, 2 },
        { 1700, NativeEvent::Button::left, 1 },      // 600 ms after the last
        { 1800, NativeEvent::Button::right, 2 },     // both buttons share the count
        { 0xFFFFFFF0u, NativeEvent::Button::left, 1 },
        { 0x00000050u, NativeEvent::Button::left, 2 }, // across the wrap: 96 ms
    };
    for (const Step& s : steps) {
        // The clock has to be set before the press, because the count is worked out while the
        // press is handled.
        fakeNow = s.at;
        press(50, 50, s.button);
        release(50, 50, s.button);
        EXPECT_EQ(child->clickCount(), s.expected) << "at " << s.at;
    }
}

TEST_F(WindowLayerTest, MouseEventsCarryButtonsAndModifiers)
{
    makeWindows();
    // Shift and control together give the m3 of the first event. They are let go before the mouse
    // moves, and the drag shows m0: the modifiers are those of each event, not those of the press.
    headless->setModifiers(platform::input::shift | platform::input::control);
    press(40, 30);
    headless->setModifiers(0);
    headless->moveMouse(top(), 45, 35);
    pump();
    release(45, 35);
    // Moves the clock on so that the right button starts a count of its own; a quick press would
    // have been the second click.
    fakeNow += 1000;
    // No key is held, yet the expected events carry m1, the same bit that control gives. This is
    // how a handler can tell the right button from the left.
    press(60, 60, NativeEvent::Button::right);
    headless->moveMouse(top(), 61, 61);
    pump();
    release(61, 61, NativeEvent::Button::right);
    // With no button held the same movement is a move and not a drag.
    headless->moveMouse(top(), 70, 70);
    pump();
    EXPECT_EQ(log, (std::vector<std::string> { "child down 20,10 m3 c1", "child drag 25,15 m0", "child up 25,15 m0", "child down 40,40 m1 c1", "child drag 41,41 m1", "child up 41,41 m1", "child move 50,50 m0" }));
    // The last release has given the capture back; if it were kept, the child would go on
    // receiving the mouse outside its bounds.
    EXPECT_EQ(system->capture(), WindowId::none);
}

TEST_F(WindowLayerTest, LosingTheCaptureEndsThePressOnce)
{
    makeWindows();
    fakeNow = 5000;
    // A press on the child captures the mouse for it until the release.
    press(50, 50);
    EXPECT_TRUE(child->isMouseCaptured());
    headless->moveMouse(top(), 90, 70); // the cursor is at (90, 70) of the frame now
    pump();
    log.clear();
    focusChange(false);
    EXPECT_FALSE(child->isMouseCaptured());
    // The release is made up from where the cursor is now, (90, 70) less the child's (20, 20), and
    // not from where the press was. It comes before the frame hears that it is deactivated.
    EXPECT_EQ(log, (std::vector<std::string> { "child up 70,50 m0", "deactivated" }));
    // The release that belonged to that press makes no second release.
    log.clear();
    // The button really goes up only now, after the press has been ended for the child.
    release(50, 50);
    EXPECT_TRUE(log.empty());
    // The next press and release are whole again.
    fakeNow = 9000;
    press(50, 50);
    release(50, 50);
    // The count is 1, since four seconds have passed on the fake clock.
    EXPECT_EQ(log, (std::vector<std::string> { "child down 30,30 m0 c1", "child up 30,30 m0" }));
}

TEST_F(WindowLayerTest, KeysTranslateToCharactersAndSpecialCodes)
{
    makeWindows();
    // Keys are injected at the top window and go to whichever window has the focus, so the child
    // has to ask for it.
    child->requestFocus();
    // `text` is what the key typed and `layoutChar` the character the layout gives it. With
    // control held nothing is typed, so the character comes from the layout, and shift then makes
    // it upper case: 97 becomes 65.
    struct Case {
        int virtualKey;
        std::string text;
        int layoutChar;
        uint32_t modifiers;
        std::string expected;
    } cases[] = {
        { 'A', "a", 'a', 0, "child press 97 m0" },
        { 'A', "", 'a', platform::input::control, "child press 97 m1" },
        { 'A', "", 'a', platform::input::control | platform::input::shift, "child press 65 m3" },
        { platform::vk::left, "", 0, 0, "child press 1037 m0" },
        { platform::vk::f1 + 2, "", 0, 0, "child press 1114 m0" },
        { platform::vk::escape, "", 27, 0, "child press 27 m0" },
        { platform::vk::f1 + 4, "", 0, 0, "child press 116 m0" },
    };
    // Keys without a character give special codes, but not all in one range: f1 + 2 comes out as
    // 1114, while f1 + 4 comes out as 116. Escape has a character, 27, and gives that.
    for (const Case& c : cases) {
        log.clear();
        headless->setModifiers(c.modifiers);
        headless->pressKey(top(), c.virtualKey, c.text, c.layoutChar);
        pump();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0], c.expected);
    }
    log.clear();
    headless->setModifiers(0);
    headless->releaseKey(top(), platform::vk::left);
    pump();
    // The release of a special key carries the same code as its press, 1037.
    EXPECT_EQ(log, (std::vector<std::string> { "child release 1037 m0" }));
}

TEST_F(WindowLayerTest, KeyPressesClimbTheParentChainButReleasesDoNot)
{
    makeWindows(false); // the child takes only 's'
    child->requestFocus();
    headless->pressKey(top(), 'S', "s", 's');
    headless->pressKey(top(), 'Q', "q", 'q');
    headless->releaseKey(top(), 'Q');
    pump();
    // The child handles 's', so the frame never hears of it. It refuses 'q', which is then noted
    // twice, by the child and by the frame. The release gives 81, the key 'Q', where the press
    // gave the character 113; code that pairs the two has to allow for this.
    EXPECT_EQ(log, (std::vector<std::string> { "child press 115 m0", "child press 113 m0", "frame press 113 m0", "child release 81 m0" }));
}

TEST_F(WindowLayerTest, FocusIsRequestedFromAnyThreadAndRestoredOnActivation)
{
    makeWindows();
    std::thread([&] { child->requestFocus(); }).join();
    // The wish is recorded at once by the calling thread, while the real focus waits for the
    // window thread to handle its messages.
    EXPECT_EQ(Component::focusWindow(), child->windowHandle());
    EXPECT_NE(system->focus(), child->windowHandle()); // not until the window thread has done it
    pump();
    EXPECT_EQ(system->focus(), child->windowHandle());

    // Takes the focus away from the child without changing the recorded wish, which is what
    // activation then goes by.
    system->setFocus(top());
    focusChange(true);
    EXPECT_EQ(system->focus(), child->windowHandle());

    system->destroyWindow(child->windowHandle());
    // The record has to be cleared along with the window, or a later activation would try to focus
    // a window that is gone.
    EXPECT_EQ(Component::focusWindow(), WindowId::none);
}

TEST_F(WindowLayerTest, CursorsSetFromOtherThreadsAreAppliedByTheWindowThread)
{
    makeWindows();
    Cursor* hand = Cursor::button();
    ASSERT_NE(hand, nullptr);
    // Joined at once, so the cursor has been set on the child before the next check, and just the
    // window thread's part is still to come.
    std::thread([&] { child->setCursor(hand); }).join();
    EXPECT_NE(headless->currentCursor(), hand->handle());
    pump();
    EXPECT_EQ(headless->currentCursor(), hand->handle());
    // Over the child the window system asks again on every move, and gets it.
    system->setCursor(Cursor::arrow()->handle());
    headless->moveMouse(top(), 30, 30);
    pump();
    EXPECT_EQ(headless->currentCursor(), hand->handle());
    headless->moveMouse(top(), 400, 400);
    pump();
    // (400, 400) is outside the child, and the frame has no cursor of its own, so the arrow comes
    // back.
    EXPECT_EQ(headless->currentCursor(), Cursor::arrow()->handle());
}

TEST_F(WindowLayerTest, PaintingReachesTheScreenThroughOnlyTheChangedRectangles)
{
    makeWindows();
    // The child paints a blue 10 by 10 square over its black background;
    // around it the frame shows its own background.
    EXPECT_EQ(headless->screenPixel(top(), 20, 20), 0xFF0000FFu);
    // (30, 30) is the child's (10, 10), the first point past the square, which covers 0 to 9.
    EXPECT_EQ(headless->screenPixel(top(), 30, 30), 0xFF000000u);
    // The figures add up over the life of the window system, so one repaint is measured as a
    // difference.
    const platform::PresentStats before = system->presentStats();
    const platform::Rect corner { 0, 0, 32, 32 };
    system->invalidate(child->windowHandle(), &corner, true);
    pump();
    const platform::PresentStats after = system->presentStats();
    // 32 by 32 pixels of 4 bytes are 4096 bytes; sending the whole child would take 200 by 100 by
    // 4, or 80000.
    EXPECT_EQ(after.bytes - before.bytes, 32u * 32u * 4u);
}

TEST_F(WindowLayerTest, FullscreenCoversTheDesktopWithThePictureFittedAndEscapeGivesTheScaledWindow)
{
    // No 640 by 480 mode, as on any desktop of today: no box, no mode switch.
    headless->setDesktop({ 1920, 1080, 24 }, { 0, 0, 1920, 1080 });
    headless->setDisplayModes({ { 1920, 1080, 24 } });
    makeWindows(false);
    // The second argument forces the change; Escape and the options box go without it.
    frame->setFullscreen(true, false);
    pump();
    ASSERT_TRUE(frame->isDesktopFullscreen());
    EXPECT_TRUE(headless->messageBoxes().empty());
    // Two separate states: covering the desktop as it is, and full screen with a switched display
    // mode. Only the first may be set here.
    EXPECT_TRUE(headless->window(top())->desktopFullscreen);
    EXPECT_FALSE(headless->window(top())->fullscreen);
    EXPECT_TRUE(headless->window(top())->topmost);
    const platform::Placement fitted = system->placement(top());
    // The rectangle holds edges, not sizes. Twice 640 by 480 is 1280 by 960, which leaves 320 on
    // either side and 60 above and below.
    EXPECT_EQ(fitted.picture, (platform::Rect { 320, 60, 1600, 1020 })); // 2x fills 89% of the height: sharp
    EXPECT_EQ(fitted.filter, platform::ScaleFilter::sharp);
    EXPECT_EQ(frame->getSize().width, 640); // inside, the picture keeps its size

    // Escape, left by the child, reaches the frame: the window at its scale, centred.
    child->requestFocus();
    headless->pressKey(top(), platform::vk::escape, "", 27);
    pump();
    EXPECT_FALSE(frame->isFullscreen());
    EXPECT_FALSE(headless->window(top())->desktopFullscreen);
    EXPECT_FALSE(headless->window(top())->topmost);
    EXPECT_EQ(headless->window(top())->client, (platform::Rect { 320, 60, 1600, 1020 }));
    EXPECT_EQ(system->placement(top()).integerScale, 2);
    // The position is in screen units, but the size stays that of the unscaled picture, although
    // the window is twice as large.
    EXPECT_EQ(frame->getBounds(), lang::Rectangle(320, 60, 640, 480));
}

TEST_F(WindowLayerTest, WhereTheDesktopRefusesFullscreenTheModeSwitchPrefersTheRightMode)
{
    headless->setDesktopFullscreenFails(true);
    // All three have the right size, and the preferred depth comes last, so taking the first match
    // would fail the check below.
    headless->setDisplayModes({ { 640, 480, 24 }, { 640, 480, 16 }, { 640, 480, 32 } });
    makeWindows(false);
    frame->setFullscreen(true, false);
    ASSERT_TRUE(frame->isFullscreen());
    EXPECT_FALSE(frame->isDesktopFullscreen());
    EXPECT_EQ(headless->window(top())->fullscreenMode.bitsPerPixel, 32);
    EXPECT_TRUE(headless->window(top())->topmost);

    child->requestFocus();
    // Moved while in full screen; leaving it centres the window again and does not go back to this
    // place.
    frame->setLocation(5, 5);
    headless->pressKey(top(), platform::vk::escape, "", 27);
    pump();
    EXPECT_FALSE(frame->isFullscreen());
    EXPECT_FALSE(headless->window(top())->fullscreen);
    EXPECT_EQ(frame->getBounds(), lang::Rectangle(320, 260, 640, 480));
}

TEST_F(WindowLayerTest, WithoutASuitableModeTheFrameSaysSoAndStaysWindowed)
{
    headless->setDesktopFullscreenFails(true);
    // The first mode has the wrong size and the second too few bits. The third would do, but is
    // made to fail the test for it, so nothing is left.
    headless->setDisplayModes({ { 800, 600, 32 }, { 640, 480, 8 }, { 640, 480, 32 } });
    headless->setFailingModes({ { 640, 480, 32 } }, {});
    makeWindows();
    frame->setFullscreen(true, false);
    EXPECT_FALSE(frame->isFullscreen());
    ASSERT_EQ(headless->messageBoxes().size(), 1u);
    EXPECT_EQ(headless->messageBoxes()[0].text, "Unable to switch to Fullscreen mode.");
    EXPECT_EQ(headless->messageBoxes()[0].caption, "Error");

    // A mode that passes the test but fails the switch leaves it windowed, silently.
    headless->setFailingModes({}, { { 640, 480, 32 } });
    // The first list holds modes that fail the test and the second those that fail the switch
    // itself. This time the mode passes and then fails, which shows no box.
    frame->setFullscreen(true, false);
    EXPECT_FALSE(frame->isFullscreen());
    // The boxes are collected over the whole test, so this is still the one from above.
    EXPECT_EQ(headless->messageBoxes().size(), 1u);
}

TEST_F(WindowLayerTest, EveryWayInAndOutOfFullscreenUsesTheDesktopsOwn)
{
    headless->setDesktop({ 1920, 1080, 24 }, { 0, 0, 1920, 1080 });
    // This child would take every key, but it never asks for the focus, so Escape goes to the
    // frame directly.
    makeWindows();
    auto user = openSettings();
    frame->setUser(user);
    auto canvas = lang::make<FakeCanvas>(log, *frame);
    frame->setCanvas(canvas.get());
    const auto inject = [&](NativeEvent::Kind kind) {
        NativeEvent e;
        e.kind = kind;
        e.window = top();
        headless->inject(e);
        pump();
    };
    // Each step starts from the state the one before it left, going in and out of full screen by
    // turns. A step added or taken out changes what the following ones start from.
    struct Step {
        const char* what;
        std::function<void()> act;
        bool fullscreen;
    } steps[] = {
        { "the start-up decision (24 bits, nothing stored)", [&] { frame->applyStartupDisplay(); }, true },
        { "Escape", [&] { headless->pressKey(top(), platform::vk::escape, "", 27), pump(); }, false },
        { "the maximise command", [&] { inject(NativeEvent::Kind::maximizeRequest); }, true },
        { "switching to another program", [&] { focusChange(false); }, false },
        { "coming back", [&] { inject(NativeEvent::Kind::restored); }, true },
        { "the options box, off", [&] { frame->setFullscreen(false, false); }, false },
        { "the options box, on", [&] { frame->setFullscreen(true, false); }, true },
        { "exit", [&] { frame->exit(); }, false },
    };
    for (const Step& step : steps) {
        step.act();
        // The frame's own idea and the window's real state are checked separately, since either
        // could change without the other.
        EXPECT_EQ(frame->isFullscreen(), step.fullscreen) << step.what;
        EXPECT_EQ(headless->window(top())->desktopFullscreen, step.fullscreen) << step.what;
        int width = 0, height = 0;
        system->outputSize(top(), width, height);
        // In the window the 1920 by 1080 desktop allows scale 2, so the output is 1280 wide; in
        // full screen it covers all 1920, bars included.
        EXPECT_EQ(width, step.fullscreen ? 1920 : 1280) << step.what;
    }
    EXPECT_TRUE(headless->messageBoxes().empty());
    EXPECT_FALSE(headless->window(top())->fullscreen);
    // The start-up step stored 0, and the exit at the end has put back 1. The default of -1 would
    // show a value that is missing.
    EXPECT_EQ(user->getInt("NORMALEXIT", -1), 1);
}

TEST_F(WindowLayerTest, TheFirstWindowTakesTheLargestScaleThatFitsTheWorkArea)
{
    // The scale needs some room to spare, not a bare fit: at 2560 by 1440 three times the picture
    // is exactly 1440 high, and the scale stays at 2. With a height of 1000 and a title bar of 37,
    // twice the picture would leave 3 units, and the scale stays at 1.
    struct Case {
        platform::Rect work;          // in screen units
        platform::Insets decorations;
        double pixelsPerPoint;
        int scale;
        platform::Rect client;        // on the screen
    } cases[] = {
        { { 0, 0, 1280, 800 }, {}, 1, 1, { 320, 160, 960, 640 } },
        { { 0, 0, 1366, 768 }, { 1, 30, 1, 1 }, 1, 1, { 363, 144, 1003, 624 } },
        { { 0, 0, 1920, 1080 }, {}, 1, 2, { 320, 60, 1600, 1020 } },
        { { 0, 27, 1920, 1080 }, { 0, 37, 0, 0 }, 1, 2, { 320, 73, 1600, 1033 } },   // a top bar, a title bar
        { { 0, 0, 1920, 1000 }, { 0, 37, 0, 0 }, 1, 1, { 640, 260, 1280, 740 } },   // panels leave too little
        { { 0, 0, 2560, 1440 }, {}, 1, 2, { 640, 240, 1920, 1200 } },
        { { 0, 0, 3840, 2160 }, {}, 1, 4, { 640, 120, 3200, 2040 } },
        { { 0, 0, 1920, 1080 }, {}, 2, 4, { 320, 60, 1600, 1020 } },               // 4K at a desktop scale of 2
    };
    // The picture is what is centred, not the window with its decorations: in the second case (768
    // - 480) / 2 = 144, whatever the title bar takes.
    for (const Case& c : cases) {
        headless->setDesktop({ 1920, 1080, 32 }, c.work);
        headless->setFrameExtents(c.decorations);
        // Screen units and pixels differ here. At 2 pixels per unit, scale 4 gives 2560 by 1920
        // pixels but covers only 1280 by 960 units on the screen.
        headless->setDesktopScale(c.pixelsPerPoint);
        makeWindows();
        const std::string what = std::to_string(c.work.width()) + "x" + std::to_string(c.work.height()) + " at "
            + std::to_string(c.pixelsPerPoint);
        EXPECT_EQ(frame->windowScale(), c.scale) << what;
        int width = 0, height = 0;
        system->outputSize(top(), width, height);
        EXPECT_EQ(width, 640 * c.scale) << what;
        EXPECT_EQ(height, 480 * c.scale) << what;
        EXPECT_EQ(headless->window(top())->client, c.client) << what;
        EXPECT_EQ(frame->getSize().width, 640) << what;
        // The window holds a reference to its frame, so it has to be destroyed first; clearing the
        // two references alone would leave it open.
        system->destroyWindow(top());
        child = nullptr;
        frame = nullptr;
    }
}

TEST_F(WindowLayerTest, TheWindowScaleStepsWithControlKeysAndIsKept)
{
    headless->setDesktop({ 3840, 2160, 32 }, { 0, 0, 3840, 2160 });
    makeWindows(false);
    auto user = openSettings();
    frame->setUser(user);
    // Presses a key with Ctrl and gives back the scale worked out from the window's real output
    // width, so a step counts only if the window was resized. Ctrl is let go before the messages
    // are handled, so the press has to carry it along.
    const auto withControl = [&](int virtualKey, int layoutChar) {
        headless->setModifiers(platform::input::control);
        headless->pressKey(top(), virtualKey, "", layoutChar);
        headless->setModifiers(0);
        pump();
        int width = 0, height = 0;
        system->outputSize(top(), width, height);
        return width / 640;
    };
    EXPECT_EQ(frame->windowScale(), 4);
    EXPECT_EQ(withControl(platform::vk::minus, '-'), 3);
    // A step is stored at once and does not wait for the exit.
    EXPECT_EQ(user->getInt("WINDOWSCALE", -1), 3);
    EXPECT_EQ(withControl(platform::vk::subtract, 0), 2);   // the keypad's
    EXPECT_EQ(withControl(platform::vk::minus, '-'), 1);
    EXPECT_EQ(withControl(platform::vk::minus, '-'), 1);    // no smaller
    EXPECT_EQ(withControl(platform::vk::equals, '='), 2);
    EXPECT_EQ(withControl(platform::vk::add, 0), 3);
    EXPECT_EQ(user->getInt("WINDOWSCALE", -1), 3);
    EXPECT_EQ(withControl(platform::vk::equals, '='), 4);
    EXPECT_EQ(withControl(platform::vk::equals, '='), 4);   // no larger than fits
    EXPECT_EQ(withControl('0', '0'), 4);                     // automatic again
    // 0 stands for automatic, the largest scale that fits, and is stored in place of the 4 it
    // comes to here.
    EXPECT_EQ(user->getInt("WINDOWSCALE", -1), 0);
    EXPECT_EQ(withControl(platform::vk::equals, '='), 4);   // a step that changes nothing keeps it automatic
    EXPECT_EQ(user->getInt("WINDOWSCALE", -1), 0);
    // Without Ctrl the keys are the game's.
    headless->pressKey(top(), platform::vk::minus, "-", '-');
    pump();
    EXPECT_EQ(frame->windowScale(), 4);

    // The next start reads it; one too large for this desktop is held to what fits.
    for (const auto& [stored, expected] : { std::pair { 3, 3 }, std::pair { 9, 4 }, std::pair { 0, 4 } }) {
        user->setInt("WINDOWSCALE", stored);
        // The old window has to go before makeWindows replaces the frame, as on a real second
        // start.
        system->destroyWindow(top());
        makeWindows();
        frame->setUser(user);
        // No exit comes between these starts, so from the second round on the stored NORMALEXIT of
        // 0 counts as a crash. That only makes sure of a window, and a window is what is measured.
        frame->applyStartupDisplay();
        EXPECT_EQ(frame->windowScale(), expected) << stored;
        int width = 0, height = 0;
        system->outputSize(top(), width, height);
        EXPECT_EQ(width, 640 * expected) << stored;
        frame->setFullscreen(false, true);
    }
}

TEST_F(WindowLayerTest, MousePositionsAreMappedThroughTheScaleAndRefusedInTheBars)
{
    headless->setDesktop({ 1920, 1080, 24 }, { 0, 0, 1920, 1080 });
    makeWindows();
    // Smooth scaling fills the height: 1080 / 480 = 2.25. The picture is then 1440 wide, and a bar
    // of 240 is left on either side.
    system->setScalingMode(platform::ScalingMode::smooth); // SCALING=smooth: the full screen fit is not a whole factor
    ASSERT_EQ(frame->windowScale(), 2);
    fakeNow = 1000;
    press(100, 101); // the picture's (50, 50): the child's (30, 30)
    release(100, 101);
    frame->setFullscreen(true, false);
    pump();
    // The picture at 2.25 times, from x = 240: the child's (20, 20) is at (285, 45).
    fakeNow = 3000;
    press(100, 500);                     // the left bar: no press at all
    release(100, 500);
    // A refused press must not capture the mouse either, or the movements after it would become
    // drags.
    EXPECT_FALSE(child->isMouseCaptured());
    fakeNow = 5000;
    // (286 - 240) / 2.25 and 46 / 2.25 are both a little over 20, so the press is on the child's
    // first pixel.
    press(286, 46);
    headless->moveMouse(top(), 50, 46);  // dragged out into the bar: held at the picture's edge
    pump();
    release(50, 46);
    // In the bar x is held just outside the picture, at -1, which is -21 for the child. The child
    // sees the cursor leave on that side but not how far it went.
    EXPECT_EQ(log, (std::vector<std::string> { "child down 30,30 m0 c1", "child up 30,30 m0", "child down 0,0 m0 c1", "child drag -21,0 m0", "child up -21,0 m0" }));
    // The cursor's own position maps the same way.
    int x = 285, y = 45;
    system->screenToClient(child->windowHandle(), x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // The way back gives the same point because 20 times 2.25 is exactly 45; at other positions
    // rounding could lose the remainder.
    system->clientToScreen(child->windowHandle(), x, y);
    EXPECT_EQ(x, 285);
    EXPECT_EQ(y, 45);
}

// A box drawn in the game's look is as many times larger as the picture it
// stands over, in whole pixels: over a smooth fit, the fit's whole part.
TEST_F(WindowLayerTest, AMessageBoxTakesTheWholeMultipleOfItsOwnersPicture)
{
    makeWindows();
    // The smaller of the two ratios decides, and its fraction is dropped: for 1700 by 1300 these
    // are about 2.66 and 2.71, so the box is drawn at 2.
    const struct {
        const char* what;
        int width, height;
        int scale;
    } cases[] = {
        { "1x", 640, 480, 1 },
        { "2x", 1280, 960, 2 },
        { "3x with bars", 2000, 1500, 3 },
        { "a smooth fit of 1.25", 1000, 600, 1 },
        { "a smooth fit of 2.66", 1700, 1300, 2 },
    };
    for (const auto& c : cases) {
        // The sizes are those of the window's output, bars included.
        headless->resizeByUser(top(), c.width, c.height);
        pump();
        system->messageBox(top(), "Clear the high-score table?", "Brixfall", platform::MessageBoxButtons::yesNo,
            platform::MessageBoxIcon::warning);
        EXPECT_EQ(headless->messageBoxes().back().scale, c.scale) << c.what;
    }
    system->messageBox(platform::WindowId::none, "No window yet.", "Brixfall", platform::MessageBoxButtons::ok);
    EXPECT_EQ(headless->messageBoxes().back().scale, 1) << "no owner";
}

TEST_F(WindowLayerTest, AResizedWindowKeepsThePictureCentredBetweenBarsOfTheLetterboxColour)
{
    makeWindows();
    system->setLetterboxColour(top(), 0xFF102030);
    headless->resizeByUser(top(), 1000, 600);
    pump();
    const platform::Placement placed = system->placement(top());
    // The height limits the scale to 600 / 480 = 1.25, so the picture is 800 wide, with a bar of
    // 100 on either side.
    EXPECT_EQ(placed.picture, (platform::Rect { 100, 0, 900, 600 })); // 4:3, fitted, centred
    EXPECT_EQ(headless->screenPixel(top(), 50, 300), 0xFF102030u);
    EXPECT_EQ(headless->screenPixel(top(), 950, 300), 0xFF102030u);
    // (25, 25) of the frame is inside the child's square, which covers 20 to 29. Scaled by 1.25
    // and moved past the left bar it is (131, 31) in the output.
    EXPECT_EQ(headless->screenPixel(top(), 100 + 25 * 800 / 640, 25 * 600 / 480), 0xFF0000FFu); // the child's square
    EXPECT_EQ(frame->getSize().width, 640);
    EXPECT_EQ(frame->getSize().height, 480);
    // A new colour repaints the bars, and only them.
    const platform::PresentStats before = system->presentStats();
    system->setLetterboxColour(top(), 0xFF405060);
    pump();
    EXPECT_EQ(headless->screenPixel(top(), 50, 300), 0xFF405060u);
    // Both bars are sent whole, 100 by 600 pixels each, and nothing of the picture between them.
    EXPECT_EQ(system->presentStats().bytes - before.bytes, 2u * 100u * 600u * 4u);
    // A change sends what it touches on the screen, scaled, and no bar.
    const platform::PresentStats unchanged = system->presentStats();
    const platform::Rect corner { 0, 0, 32, 32 };
    system->invalidate(child->windowHandle(), &corner, true);
    pump();
    // The child's 0 to 32 is 20 to 52 in the frame. The area is asked of the placement itself, so
    // the expected size follows its rounding.
    const platform::Rect touched = placed.toOutput({ 20, 20, 52, 52 });
    EXPECT_EQ(system->presentStats().bytes - unchanged.bytes, static_cast<uint64_t>(touched.width()) * touched.height() * 4);
}

TEST_F(WindowLayerTest, AnOddDesktopDepthKeepsTheSwitchedModeOnEscape)
{
    headless->setDesktop({ 1280, 1024, 8 }, { 0, 0, 1280, 1024 });
    makeWindows();
    // With this desktop depth the frame does not go back to a window on an ordinary request, which
    // is what the Escape below is.
    EXPECT_FALSE(frame->restoresDisplayOnLeave());
    frame->setFullscreen(true, false);
    headless->pressKey(top(), platform::vk::escape, "", 27);
    pump();
    EXPECT_TRUE(frame->isFullscreen());
    frame->setFullscreen(false, true); // forced, as exit and deactivation do
    EXPECT_FALSE(frame->isFullscreen());
}

TEST_F(WindowLayerTest, SwitchingAwayInFullscreenMinimisesAndComingBackRestoresIt)
{
    makeWindows();
    auto canvas = lang::make<FakeCanvas>(log, *frame);
    frame->setCanvas(canvas.get());
    frame->setFullscreen(true, false);
    // Drops whatever going to full screen has logged, so the next checks see only the loss of
    // activation.
    log.clear();

    // Losing the keyboard to a window of our own changes nothing.
    focusChange(false, true);
    EXPECT_TRUE(frame->isFullscreen());
    EXPECT_TRUE(log.empty());

    focusChange(false);
    EXPECT_FALSE(frame->isFullscreen());
    // Switching away takes three steps: the frame leaves full screen, its window is minimised and
    // the canvas is suspended.
    EXPECT_TRUE(system->isMinimized(top()));
    // This flag is what later tells a restored window to go back to full screen. It is used once
    // and then cleared, so a window minimised from its ordinary state stays one.
    EXPECT_TRUE(frame->wasFullscreenBeforeMinimize());
    EXPECT_EQ(log, (std::vector<std::string> { "deactivated", "suspend" }));

    NativeEvent restored;
    restored.kind = NativeEvent::Kind::restored;
    restored.window = top();
    headless->inject(restored);
    pump();
    EXPECT_TRUE(frame->isFullscreen());
    EXPECT_FALSE(frame->wasFullscreenBeforeMinimize());
}

TEST_F(WindowLayerTest, TheMaximiseCommandSwitchesToFullscreen)
{
    makeWindows();
    NativeEvent maximise;
    maximise.kind = NativeEvent::Kind::maximizeRequest;
    maximise.window = top();
    headless->inject(maximise);
    pump();
    // The request is taken as a wish for full screen, whatever the window's size.
    EXPECT_TRUE(frame->isFullscreen());
}

TEST_F(WindowLayerTest, ClosingRunsTheShutdownInOrder)
{
    makeWindows();
    auto user = openSettings();
    frame->setUser(user);

    // Before there is a canvas a close request does nothing.
    NativeEvent close;
    close.kind = NativeEvent::Kind::closeRequest;
    close.window = top();
    headless->inject(close);
    pump();
    // A close request is passed to the canvas, and without one there is nobody to ask for the
    // exit.
    EXPECT_TRUE(system->isWindow(top()));
    EXPECT_TRUE(log.empty());

    auto canvas = lang::make<FakeCanvas>(log, *frame);
    frame->setCanvas(canvas.get());
    // Closing from full screen also checks that the exit goes back to a window first.
    frame->setFullscreen(true, false);
    headless->inject(close);
    pump();
    // The canvas is asked first and answers by calling exit. It is stopped before it is disposed
    // of, after the window has gone, and the audio ends last, when nothing is left to play a
    // sound.
    EXPECT_EQ(log, (std::vector<std::string> { "requestExit", "exit", "windowDestroyed", "stop", "dispose", "audio off" }));
    EXPECT_TRUE(quitSeen);
    EXPECT_TRUE(frame->isExiting());
    EXPECT_FALSE(frame->isFullscreen());
    EXPECT_EQ(frame->windowHandle(), WindowId::none);
    // The default of 7 is neither of the stored values, so it would show that nothing was written.
    EXPECT_EQ(user->getInt("NORMALEXIT", 7), 1);
}

TEST_F(WindowLayerTest, TheCrashGuardDecidesTheStartupDisplay)
{
    // Each start stores NORMALEXIT as 0, and an exit in good order makes it 1. A 0 found at the
    // next start therefore means that the last run broke off; the full-screen setting is then
    // cleared, in case it was the cause.
    struct Case {
        const char* what;
        int depth;
        int storedFullscreen;   // -1: none stored
        int storedNormalExit;   // -1: none stored
        bool fullscreen;
        int fullscreenAfter;    // -1: none stored
        int normalExitAfter;
        // Left empty there is no choice for the run, and the stored setting or the depth decides.
        std::optional<bool> chosenForTheRun = std::nullopt;
    } cases[] = {
        { "24 bits defaults to full screen", 24, -1, -1, true, -1, 0 },
        { "16 bits defaults to a window", 16, -1, -1, false, -1, 0 },
        { "32 bits defaults to a window", 32, -1, -1, false, -1, 0 },
        { "the setting is followed", 32, 1, 1, true, 1, 0 },
        { "8 bits always tries, setting unread", 8, 0, 1, true, 0, 0 },
        { "after a crash: windowed, setting cleared", 24, 1, 0, false, 0, 0 },
        // A choice for this run starts as asked and leaves the stored one.
        { "windowed for this run", 32, 1, 1, false, 1, 0, false },
        { "full screen for this run", 32, 0, 1, true, 0, 0, true },
        { "full screen after a crash: setting still cleared", 24, 1, 0, true, 0, 0, true },
    };
    for (const Case& c : cases) {
        headless->setDesktop({ 1280, 1024, c.depth }, { 0, 0, 1280, 1024 });
        makeWindows();
        auto user = openSettings();
        // -1 writes nothing, so the value is really missing and not stored as -1.
        if (c.storedFullscreen >= 0)
            user->setInt("FULLSCREEN", c.storedFullscreen);
        if (c.storedNormalExit >= 0)
            user->setInt("NORMALEXIT", c.storedNormalExit);
        // The settings and the choice for the run both have to be in place before the start-up
        // decision, which reads them.
        frame->setUser(user);
        frame->setStartupDisplayOverride(c.chosenForTheRun);
        frame->applyStartupDisplay();
        EXPECT_EQ(frame->isFullscreen(), c.fullscreen) << c.what;
        EXPECT_EQ(user->getInt("FULLSCREEN", -1), c.fullscreenAfter) << c.what;
        EXPECT_EQ(user->getInt("NORMALEXIT", -1), c.normalExitAfter) << c.what;
        // Forced, because in the 8-bit case an ordinary request to leave full screen would be
        // refused.
        frame->setFullscreen(false, true);
        system->destroyWindow(top());
        child = nullptr;
        frame = nullptr;
    }
}

TEST(StaticSetup, RunsItsStepsInOrderAndEndsThemInReverse)
{
    // Declared before the setup and outside its block, so that it is still there when the setup
    // undoes its steps and for the checks after that.
    platform::WindowSystem system(std::make_unique<platform::HeadlessBackend>());
    std::vector<std::string> order;
    {
        // The extra steps name the built-in step they follow and are listed as 6 before 1, so the
        // order they run in can come only from those numbers. "Second" has no factory but must
        // still be found by its name.
        StaticSetup setup(system,
            { { "First", [] { return lang::Ref<lang::Object>(lang::make<lang::Object>()); } }, { "Second", nullptr } },
            { { 6, [&] { order.push_back("after 6: window class? " + std::to_string(system.isClassRegistered("GHWND"))); },
                  [&] { order.push_back("end of after-6"); } },
                { 1, [&] { order.push_back("after 1: " + std::string(Class::forName("Second") ? "classes" : "none")); },
                    [&] { order.push_back("end of after-1: " + std::string(Class::forName("First") ? "classes" : "none")); } } });
        order.push_back("running: cursors " + std::string(Cursor::arrow() && Cursor::button() ? "made" : "missing")
            + ", window class " + std::to_string(system.isClassRegistered("GHWND")));
    }
    // The classes are there after step 1, and the window class not even after step 6. At the end
    // the steps are undone backwards: the one after 6 ends first, and the one after 1 still finds
    // the classes.
    EXPECT_EQ(order, (std::vector<std::string> { "after 1: classes", "after 6: window class? 0", "running: cursors made, window class 1", "end of after-6", "end of after-1: classes" }));
    // Nothing may be left behind, since another setup can follow in the same program, as it does
    // for each window test.
    EXPECT_FALSE(system.isClassRegistered("GHWND"));
    EXPECT_EQ(Cursor::arrow(), nullptr);
    EXPECT_FALSE(Class::hasRegistry());
}

} // namespace

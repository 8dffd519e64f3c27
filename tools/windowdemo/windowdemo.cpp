// SPDX-License-Identifier: MIT
// A small program on the window layer (not the game): a frame holding one
// child component that paints a coloured pattern and echoes every event it
// receives to standard output, one line per event. The black-box test drives
// it under a virtual X server; it is also a quick way to try the window layer
// by hand.
//
// Lines: "MOUSE_DOWN x=60 y=60 modifiers=0 clickCount=1", "MOUSE_UP ...",
// "MOUSE_MOVE x=.. y=..", "MOUSE_DRAG x=.. y=.. modifiers=..",
// "KEY_PRESS key=97 code=65 modifiers=0", "KEY_RELEASE key=65",
// "FRAME KEY_PRESS key=27" (a key the view left to its frame), "ACTIVATED 1",
// "CLOSING", "DESTROYED".

#include "graphics/Color.h"
#include "graphics/GraphicsI.h"
#include "graphics/GraphicsW.h"
#include "graphics/Image.h"
#include "platform/window/sdl_backend.h"
#include "platform/window/window_system.h"
#include "shell/Application.h"
#include "shell/Event.h"
#include "shell/Frame.h"
#include "shell/StaticSetup.h"

#include <cstdio>
#include <string>

namespace {

using brix::Color;
using brix::Event;

// Gives the word that opens an event's output line, shared by the view's handlers and the frame's
// keyDown. An id outside the six cases comes out as EVENT, so the line is still printed.
const char* kindName(int32_t id)
{
    switch (id) {
    case Event::MOUSE_DOWN: return "MOUSE_DOWN";
    case Event::MOUSE_UP: return "MOUSE_UP";
    case Event::MOUSE_MOVE: return "MOUSE_MOVE";
    case Event::MOUSE_DRAG: return "MOUSE_DRAG";
    case Event::KEY_PRESS: return "KEY_PRESS";
    case Event::KEY_RELEASE: return "KEY_RELEASE";
    default: return "EVENT";
    }
}

// The view: eight colour bars over a checkerboard, and a white mark where the
// last press was.
class PatternView final : public brix::Component {
public:
    static constexpr int width = 560;
    static constexpr int height = 400;

    // The pattern is built on the first paint and kept in pattern_; later paints only copy it and
    // put the mark on top, so the mark never becomes part of the stored image.
    void paint(brix::Graphics& g) override
    {
        if (!pattern_)
            pattern_ = makePattern();
        g.drawImage(pattern_.get(), 0, 0);
        // A negative markX_ means there has been no press yet.
        if (markX_ >= 0) {
            g.setColor(Color::white());
            g.fillRect(markX_ - markSize / 2, markY_ - markSize / 2, markSize, markSize);
        }
    }

    bool mouseDown(Event& e, int x, int y) override
    {
        std::printf("%s x=%d y=%d modifiers=%d clickCount=%d\n", kindName(e.id), x, y, e.modifiers, e.clickCount);
        moveMark(x, y);
        return true;
    }
    bool mouseUp(Event& e, int x, int y) override
    {
        std::printf("%s x=%d y=%d modifiers=%d\n", kindName(e.id), x, y, e.modifiers);
        return true;
    }
    bool mouseMove(Event& e, int x, int y) override
    {
        std::printf("%s x=%d y=%d\n", kindName(e.id), x, y);
        return true;
    }
    bool mouseDrag(Event& e, int x, int y) override
    {
        std::printf("%s x=%d y=%d modifiers=%d\n", kindName(e.id), x, y, e.modifiers);
        return true;
    }
    bool keyDown(Event& e, int key) override
    {
        // For a key press the code comes from e.x, while key is the handler's own argument.
        std::printf("%s key=%d code=%d modifiers=%d\n", kindName(e.id), key, e.x, e.modifiers);
        // Returning false passes the key on to DemoFrame::keyDown, so one Escape press prints two
        // lines, this one and then the FRAME one.
        return key != 27; // Escape is the frame's
    }
    bool keyUp(Event& e, int key) override
    {
        std::printf("%s key=%d\n", kindName(e.id), key);
        return true;
    }

private:
    static constexpr int markSize = 8;

    static lang::Ref<brix::Image> makePattern()
    {
        auto image = lang::make<brix::Image>(width, height, true, false);
        auto g = image->getGraphics();
        const Color bars[] = { Color(230, 57, 70), Color(244, 162, 97), Color(233, 196, 106), Color(42, 157, 143),
            Color(69, 123, 157), Color(29, 53, 87), Color(131, 56, 236), Color(241, 250, 238) };
        // 560 / 8 gives bars 70 wide with no remainder; a width not divisible by 8 would leave a
        // strip at the right edge unpainted.
        const int barWidth = width / 8;
        for (int i = 0; i < 8; ++i) {
            g->setColor(bars[i]);
            g->fillRect(i * barWidth, 0, barWidth, height / 2);
        }
        // Squares of 40 divide the lower half exactly into 14 columns and 5 rows. Rows count from
        // the top of the image, so the first has y / square = 5 and its leftmost square, (0 + 5) %
        // 2 = 1, is light.
        const int square = 40;
        for (int y = height / 2; y < height; y += square) {
            for (int x = 0; x < width; x += square) {
                const bool dark = ((x / square) + (y / square)) % 2 == 0;
                g->setColor(dark ? Color(38, 70, 83) : Color(168, 218, 220));
                g->fillRect(x, y, square, square);
            }
        }
        g->dispose();
        return image;
    }

    // Moves the mark and asks for a repaint of just the two small areas it leaves and enters.
    void moveMark(int x, int y)
    {
        // Taken before markX_ and markY_ change; otherwise the old position would be lost and the
        // old mark would stay on screen.
        const lang::Rectangle old(markX_ - markSize / 2, markY_ - markSize / 2, markSize, markSize);
        markX_ = x;
        markY_ = y;
        auto& system = windowSystem();
        // platform::Rect is filled with edges, not a size: a press at 60, 60 gives 56, 56, 64, 64.
        const platform::Rect before { old.x, old.y, old.x + old.width, old.y + old.height };
        const platform::Rect after { x - markSize / 2, y - markSize / 2, x + markSize / 2, y + markSize / 2 };
        system.invalidate(windowHandle(), &before, false);
        system.invalidate(windowHandle(), &after, false);
    }

    lang::Ref<brix::Image> pattern_;
    // Places the mark outside the view until the first press, so the first "before" area lies
    // outside it too.
    int markX_ = -100;
    int markY_ = -100;
};

class DemoFrame final : public brix::Frame {
public:
    // The base class creates the window first, because the title and the child view both depend on
    // it.
    bool create(brix::Component* parent, const lang::Rectangle& rect) override
    {
        if (!Frame::create(parent, rect))
            return false;
        auto& system = windowSystem();
        system.setTitle(windowHandle(), "Window demo");
        view_ = lang::make<PatternView>();
        // Centres the view using only the size of rect: 640 by 480 leaves a margin of 40 on each
        // side.
        const int x = (rect.width - PatternView::width) / 2;
        const int y = (rect.height - PatternView::height) / 2;
        if (!view_->create(this, lang::Rectangle(x, y, PatternView::width, PatternView::height)))
            return false;
        view_->setVisible(true);
        setVisible(true);
        // With the focus on the view, keys reach it first and the frame gets those it declines.
        view_->requestFocus();
        return true;
    }

    // Escape leaves fullscreen here but does not close the window; in windowed mode it is only
    // echoed.
    bool keyDown(Event& e, int key) override
    {
        std::printf("FRAME %s key=%d\n", kindName(e.id), key);
        if (key == 27 && isFullscreen())
            setFullscreen(false, false);
        return true;
    }
    void windowActivated(bool active) override { std::printf("ACTIVATED %d\n", active ? 1 : 0); }
    void windowClosing() override
    {
        std::printf("CLOSING\n");
        exit();
    }
    // Leaves fullscreen first, then posts the destroy request instead of destroying the window
    // inside the handler that called.
    void exit() override
    {
        if (isFullscreen())
            setFullscreen(false, true);
        windowSystem().postMessage(windowHandle(), brix::WM_REQUEST_DESTROY);
    }
    void windowDestroyed() override
    {
        std::printf("DESTROYED\n");
        // Drops the frame's reference to the view before the quit message, with status 0, is
        // posted.
        view_ = nullptr;
        windowSystem().postQuitMessage(0);
    }

private:
    lang::Ref<PatternView> view_;
};

} // namespace

int main()
{
    // Line buffering lets a reader on a pipe see each event as it happens; it has to be set before
    // anything is written to stdout.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string error;
    auto backend = platform::createSdlBackend(&error);
    if (!backend) {
        std::fprintf(stderr, "windowdemo: no display (%s)\n", error.c_str());
        return 1;
    }
    // Declared before statics and frame, so it is destroyed after both of them.
    platform::WindowSystem system(std::move(backend));
    brix::StaticSetup statics(system, {});
    auto frame = lang::make<DemoFrame>();
    frame->setBackground(Color(40, 44, 52));
    const int status = brix::runMainWindow(*frame, lang::Rectangle(0, 0, 640, 480));
    const platform::PresentStats presented = system.presentStats();
    // The totals go to stderr, which keeps stdout to event lines alone.
    std::fprintf(stderr, "windowdemo: presented %llu bytes in %llu rectangles over %llu frames\n",
        static_cast<unsigned long long>(presented.bytes), static_cast<unsigned long long>(presented.uploads),
        static_cast<unsigned long long>(presented.presents));
    return status;
}

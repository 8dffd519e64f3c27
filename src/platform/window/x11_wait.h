// SPDX-License-Identifier: MIT
#pragma once

// The window thread's wait on an X display, without SDL's own: SDL's wait
// is woken by another thread through the X server (an event it sends to
// itself), and every pump of SDL asks the X server again whether anything
// came, even when nothing did. This one waits in epoll on the X connection
// and an eventfd of its own, which wake() writes (watched for its edges,
// never read); SDL is pumped only when the connection has something to
// read (or Xlib or SDL holds events already), so a present requested by
// another thread costs the window thread one wait, not a round of the X
// server.
//
// Only on SDL's X11 driver; elsewhere the backend keeps SDL's wait. SDL
// reads game controllers only when it is pumped: while one is open the wait
// is cut to a few milliseconds and SDL is pumped after each, and a change
// in /dev/input (a pad plugged in) pumps SDL a while, until SDL has seen it.
// SDL's signal handlers (SIGINT, SIGTERM) are chained so that a signal also
// wakes the wait: SDL turns it into a quit event at the next pump. Private
// to the SDL backend; on the window thread only, but for wake().

#include <SDL.h>

#include <atomic>
#include <vector>

namespace platform::sdl {

class X11Wait {
public:
    X11Wait() = default;
    ~X11Wait();
    X11Wait(const X11Wait&) = delete;
    X11Wait& operator=(const X11Wait&) = delete;

    // Takes the display connection from SDL's first window; false (and
    // inactive for the run) when it is not an X11 one or Xlib is not there.
    // Each window after it is watched for its destruction by another client.
    bool attach(SDL_Window* window);
    bool attached() const { return display_ != nullptr; }

    static constexpr int padPollMs = 4;                  // the longest wait while a controller is open
    static constexpr int settlePollMs = 100;             // while a change in /dev/input settles
    static constexpr uint32_t settleMs = 3000;
    static constexpr uint32_t idlePumpMs = 10000;        // SDL is pumped at least this often (it keeps the screen saver off)

    // Waits for the connection, a wake() or timeoutMs (negative: none).
    void wait(int timeoutMs, bool padsOpen);
    // Whether SDL must be pumped now: something came on the connection
    // during the last wait or is buffered in Xlib or in SDL's queue, a
    // controller is open, a device change settles, or SDL has not been
    // pumped for a long while. Notes the pump.
    bool takePumpNeed(bool padsOpen);
    bool wake();                                         // any thread; false before attach (SDL's wake-up then)

    // The X server went away (killed, its connection cut): Xlib's exit is
    // turned into this flag, every Xlib call after it does nothing, and the
    // wait no longer watches the dead connection. The program then ends as
    // an orderly close would. Any thread.
    bool displayLost() const { return displayLost_.load(); }
    // The display counts as lost too when another client destroyed one of
    // our windows (the server lives on): this says which it was. Any thread.
    bool windowGone() const { return windowGone_.load(); }

private:
    bool buffered() const;
    bool settling(uint32_t now) const { return static_cast<int32_t>(settleUntil_ - now) > 0; }

    void* display_ = nullptr;                            // Xlib's Display
    int connection_ = -1;
    int epoll_ = -1;
    bool connectionDropped_ = false;
    unsigned long flushedBefore_ = 0;                    // Xlib's next request number at the last flush                     // from the epoll set, once the display was lost
    int devicesFd_ = -1;                                 // inotify on /dev/input, when there is one
    std::atomic<int> wakeFd_ { -1 };
    bool readable_ = true;                               // pump at first
    uint32_t settleUntil_ = 0;
    uint32_t lastPump_ = 0;
    std::atomic<bool> woken_ { false };
    std::atomic<bool> displayLost_ { false };
    std::atomic<bool> windowGone_ { false };
    std::vector<unsigned long> windows_;                 // X's ids of the windows attached

    friend void onDisplayLost(void*, void*);
    friend bool windowErrorTaken(X11Wait&, void*, int, unsigned long);
};

} // namespace platform::sdl

// SPDX-License-Identifier: MIT
#include "platform/window/x11_wait.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>

namespace platform::sdl {

namespace {

// The wait's eventfd as the signal handler sees it, and the handlers it
// chains to (SDL's).
std::atomic<int> signalWakeFd { -1 };
struct sigaction chained[2];
constexpr int chainedSignals[2] = { SIGINT, SIGTERM };

void onSignal(int signal)
{
    for (int i = 0; i < 2; ++i) {
        if (chainedSignals[i] != signal)
            continue;
        const struct sigaction& next = chained[i];
        if (next.sa_flags & SA_SIGINFO) {
            if (next.sa_sigaction)
                next.sa_sigaction(signal, nullptr, nullptr);
        } else if (next.sa_handler != SIG_DFL && next.sa_handler != SIG_IGN && next.sa_handler) {
            next.sa_handler(signal);
        }
    }
    const int saved = errno;
    const int fd = signalWakeFd.load();
    if (fd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
    }
    errno = saved;
}

// Chains onto the handlers SDL installed; a signal SDL leaves alone stays so.
void chainSignals(int wakeFd)
{
    signalWakeFd.store(wakeFd);
    for (int i = 0; i < 2; ++i) {
        struct sigaction current {};
        if (sigaction(chainedSignals[i], nullptr, &current) != 0)
            continue;
        const bool handled = (current.sa_flags & SA_SIGINFO) ? current.sa_sigaction != nullptr
                                                             : current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN;
        if (!handled || current.sa_handler == onSignal)
            continue;
        chained[i] = current;
        struct sigaction ours {};
        ours.sa_handler = onSignal;
        sigemptyset(&ours.sa_mask);
        ours.sa_flags = SA_RESTART;
        sigaction(chainedSignals[i], &ours, nullptr);
    }
}

void unchainSignals()
{
    signalWakeFd.store(-1);
    for (int i = 0; i < 2; ++i) {
        struct sigaction current {};
        if (sigaction(chainedSignals[i], nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO)
            && current.sa_handler == onSignal)
            sigaction(chainedSignals[i], &chained[i], nullptr);
    }
}

// Xlib's own report of a lost server ("X connection to :0 broken") is left
// out: the program says it in its own words as it ends.
int quietIoError(Display*) { return 0; }

// Xlib's error handler is the process's, not a display's: the wait that
// owns SDL's display, and the handler before ours (SDL's, which ends in
// Xlib's exit).
std::atomic<X11Wait*> errorWait { nullptr };
XErrorHandler chainedErrorHandler = nullptr;

} // namespace

// Another client destroyed one of our windows (without the close a window
// manager asks for): every request on it fails, SDL's included (its ungrab
// when it sees the window unmapped, its checks whether the window is still
// mapped). Those failures are let pass and the display counted as lost, so
// the program closes as it does when the server goes away. Any error after
// that is about the dead window too. Errors about anything else go to the
// handler before ours. Called in Xlib's handler: no Xlib call may be made.
bool windowErrorTaken(X11Wait& wait, void* display, int code, unsigned long resource)
{
    if (display != wait.display_)
        return false;
    if (wait.windowGone_.load())
        return true;
    if (code != BadWindow && code != BadDrawable)
        return false;
    if (std::find(wait.windows_.begin(), wait.windows_.end(), resource) == wait.windows_.end())
        return false;
    wait.windowGone_.store(true);
    wait.displayLost_.store(true);
    wait.wake();
    return true;
}

namespace {

int onXError(Display* display, XErrorEvent* error)
{
    X11Wait* wait = errorWait.load();
    if (wait && windowErrorTaken(*wait, display, error->error_code, error->resourceid))
        return 0;
    return chainedErrorHandler ? chainedErrorHandler(display, error) : 0;
}

} // namespace

// Instead of Xlib's exit(): the display is marked dead and the window
// thread woken, to close the program as the window manager's close would.
void onDisplayLost(void* display, void* data)
{
    (void)display;
    auto* wait = static_cast<X11Wait*>(data);
    wait->displayLost_.store(true);
    wait->wake();
}

X11Wait::~X11Wait()
{
    X11Wait* self = this;
    if (errorWait.compare_exchange_strong(self, nullptr)) {
        // Ours gives way to the one before it, unless another came after ours.
        if (const XErrorHandler current = XSetErrorHandler(chainedErrorHandler); current != onXError)
            XSetErrorHandler(current);
    }
    if (const int fd = wakeFd_.exchange(-1); fd >= 0) {
        unchainSignals();
        ::close(fd);
    }
    if (epoll_ >= 0)
        ::close(epoll_);
    if (devicesFd_ >= 0)
        ::close(devicesFd_);
}

bool X11Wait::attach(SDL_Window* window)
{
    if (!window)
        return display_ != nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    const bool x11 = SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display;
    if (display_) {
        if (x11 && info.info.x11.display == display_)
            windows_.push_back(info.info.x11.window);
        return true;
    }
    if (!x11)
        return false;
    const int connection = XConnectionNumber(info.info.x11.display);
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const int epoll = epoll_create1(EPOLL_CLOEXEC);
    // The eventfd's count only grows (by one a wake-up, at most one
    // outstanding): each write is an edge, and reading it back would be
    // one more call a present.
    epoll_event connectionEvent { EPOLLIN, { .u32 = 0 } };
    epoll_event wakeEvent { EPOLLIN | EPOLLET, { .u32 = 1 } };
    if (connection < 0 || wakeFd < 0 || epoll < 0 || epoll_ctl(epoll, EPOLL_CTL_ADD, connection, &connectionEvent) != 0
        || epoll_ctl(epoll, EPOLL_CTL_ADD, wakeFd, &wakeEvent) != 0) {
        if (wakeFd >= 0)
            ::close(wakeFd);
        if (epoll >= 0)
            ::close(epoll);
        return false;
    }
    epoll_ = epoll;
    display_ = info.info.x11.display;
    connection_ = connection;
    XSetIOErrorHandler(quietIoError);
    windows_.push_back(info.info.x11.window);
    errorWait.store(this);
    chainedErrorHandler = XSetErrorHandler(onXError);
    XSetIOErrorExitHandler(info.info.x11.display, [](Display* d, void* data) { onDisplayLost(d, data); }, this);
    devicesFd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    epoll_event devicesEvent { EPOLLIN, { .u32 = 2 } };
    if (devicesFd_ >= 0
        && (inotify_add_watch(devicesFd_, "/dev/input", IN_CREATE | IN_DELETE | IN_ATTRIB) < 0
            || epoll_ctl(epoll_, EPOLL_CTL_ADD, devicesFd_, &devicesEvent) != 0)) {
        ::close(devicesFd_);
        devicesFd_ = -1;
    }
    chainSignals(wakeFd);
    wakeFd_.store(wakeFd);
    return true;
}

bool X11Wait::buffered() const
{
    if (displayLost_.load())
        return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
    return XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0
        || SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

void X11Wait::wait(int timeoutMs, bool padsOpen)
{
    if (buffered()) {
        readable_ = true;
        return;
    }
    const uint32_t now = SDL_GetTicks();
    const auto cut = [&](int most) {
        if (timeoutMs < 0 || timeoutMs > most)
            timeoutMs = most;
    };
    if (padsOpen)
        cut(padPollMs);
    if (settling(now))
        cut(settlePollMs);
    cut(static_cast<int>(idlePumpMs));
    const bool lost = displayLost_.load();
    // Requests made since the last flush reach the server before we sleep
    // on the answer. Xlib reads the connection after every flush, so one
    // with nothing new to send is left out.
    if (!lost) {
        auto* display = static_cast<Display*>(display_);
        if (NextRequest(display) != flushedBefore_) {
            XFlush(display);
            flushedBefore_ = NextRequest(display);
        }
    }
    // A dead connection is not watched: it would wake the wait at once, for ever.
    if (lost && !connectionDropped_) {
        connectionDropped_ = true;
        epoll_ctl(epoll_, EPOLL_CTL_DEL, connection_, nullptr);
    }
    epoll_event ready[3];
    const int count = ::epoll_wait(epoll_, ready, 3, timeoutMs);
    if (count < 0) {
        readable_ = true; // interrupted: a signal may have left SDL a quit to send
        return;
    }
    for (int i = 0; i < count; ++i) {
        switch (ready[i].data.u32) {
        case 0:
            readable_ = true;
            break;
        case 1:
            woken_.store(false); // a wake() after this writes again: a new edge
            break;
        default: {
            alignas(inotify_event) char drained[4096];
            while (::read(devicesFd_, drained, sizeof drained) > 0) { }
            settleUntil_ = SDL_GetTicks() + settleMs;
            readable_ = true;
            break;
        }
        }
    }
}

bool X11Wait::takePumpNeed(bool padsOpen)
{
    const uint32_t now = SDL_GetTicks();
    const bool need = readable_ || padsOpen || settling(now) || now - lastPump_ >= idlePumpMs || buffered();
    readable_ = false;
    if (need)
        lastPump_ = now;
    return need;
}

bool X11Wait::wake()
{
    const int fd = wakeFd_.load();
    if (fd < 0)
        return false;
    if (woken_.exchange(true))
        return true;
    const uint64_t one = 1;
    if (::write(fd, &one, sizeof one) < 0)
        woken_.store(false);
    return true;
}

} // namespace platform::sdl

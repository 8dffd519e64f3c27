// SPDX-License-Identifier: MIT
#include "platform/window/box_process.h"

#include "platform/system/locale.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// The run that shows a box is told so by its first argument; no player
// types it, and the command line never sees it.
constexpr const char* boxFlag = "--message-box-process";

// The box's answer as its exit status: a button's id (-1 for a box closed
// by its own window's close) plus the base, or that it could not be shown.
constexpr int notShownStatus = 3;
constexpr int answerBase = 20;

std::atomic<bool> served { false };

// ---- The box's own process

// SDL's X11 box runs in a process it forks from ours: the two of them form
// a process group of their own, which a signal ends together.
extern "C" void endBoxGroup(int) { ::kill(0, SIGKILL); }

[[noreturn]] void showBox(char** argv)
{
    const pid_t asker = static_cast<pid_t>(std::strtol(argv[2], nullptr, 10));
    const int icon = std::atoi(argv[3]);
    const bool isOk = std::atoi(argv[4]) == static_cast<int>(MessageBoxButtons::ok);
    const unsigned long owner = std::strtoul(argv[5], nullptr, 10);
    const char* driver = argv[6];
    const char* caption = argv[7];
    const char* text = argv[8];

    // The box goes with the program that asked for it, however that ends.
    if (::getpgrp() == ::getpid()) {
        struct sigaction end {};
        end.sa_handler = endBoxGroup;
        sigemptyset(&end.sa_mask);
        for (const int signal : { SIGTERM, SIGINT, SIGHUP })
            sigaction(signal, &end, nullptr);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    }
    if (::getppid() != asker)
        ::_exit(notShownStatus);

    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (*driver)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    // With the video driver up, the box is the driver's own (the one the
    // asking program would show), and it can stand before the owner.
    SDL_Window* ownerWindow = nullptr;
    if (SDL_Init(SDL_INIT_VIDEO) == 0 && owner != 0)
        ownerWindow = SDL_CreateWindowFrom(reinterpret_cast<const void*>(owner));

    // The asking program chose the language; its choice is in LANGUAGE.
    initLanguage({});
    const SDL_MessageBoxButtonData ok[] = {
        { SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0,
            translate("message box", "OK") },
    };
    const SDL_MessageBoxButtonData yesNo[] = {
        { SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, translate("message box", "Yes") },
        { SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, translate("message box", "No") },
    };
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if (icon == static_cast<int>(MessageBoxIcon::warning))
        flags = SDL_MESSAGEBOX_WARNING;
    else if (icon == static_cast<int>(MessageBoxIcon::error))
        flags = SDL_MESSAGEBOX_ERROR;
    const SDL_MessageBoxData data { flags, ownerWindow, caption, text, isOk ? 1 : 2, isOk ? ok : yesNo, nullptr };
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0)
        ::_exit(notShownStatus);
    // Nothing of the library's is taken down: the process ends here, and
    // with it its connection to the display.
    ::_exit(answerBase + std::clamp(pressed, -1, 2));
}

// ---- The asking process

// A signal while a box is up ends the program, after the box: its handler
// only tells the waiting loop.
int signalPipe[2] = { -1, -1 };

extern "C" void onSignalWhileBoxIsUp(int signal)
{
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

class SignalsEndTheBox {
public:
    SignalsEndTheBox()
    {
        if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            signalPipe[0] = signalPipe[1] = -1;
            return;
        }
        struct sigaction now {};
        now.sa_handler = onSignalWhileBoxIsUp;
        now.sa_flags = SA_RESTART;
        sigemptyset(&now.sa_mask);
        for (size_t i = 0; i < signals.size(); ++i)
            sigaction(signals[i], &now, &before_[i]);
    }
    ~SignalsEndTheBox()
    {
        if (signalPipe[0] < 0)
            return;
        for (size_t i = 0; i < signals.size(); ++i)
            sigaction(signals[i], &before_[i], nullptr);
        ::close(signalPipe[0]);
        ::close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
    }
    SignalsEndTheBox(const SignalsEndTheBox&) = delete;
    SignalsEndTheBox& operator=(const SignalsEndTheBox&) = delete;

    int fd() const { return signalPipe[0]; }
    static constexpr std::array<int, 3> signals { SIGTERM, SIGINT, SIGHUP };

private:
    std::array<struct sigaction, 3> before_ {};
};

pid_t startBox(const BoxRequest& request)
{
    std::string self(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
    self.resize(length > 0 ? static_cast<size_t>(length) : 0);
    const std::vector<std::string> arguments {
        self.empty() ? std::string("brixfall") : self, // what ps shows
        boxFlag,
        std::to_string(::getpid()),
        std::to_string(static_cast<int>(request.icon)),
        std::to_string(static_cast<int>(request.buttons)),
        std::to_string(request.ownerWindow),
        request.videoDriver,
        request.caption,
        request.text,
    };
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // The box's process group is its own (so that ending it ends the
    // library's process under it too); it hears signals as a new program does.
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return -1;
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : { SIGTERM, SIGINT, SIGHUP, SIGPIPE })
        sigaddset(&defaults, signal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    pid_t pid = -1;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, &attributes, argv.data(), environ) != 0)
        pid = -1;
    posix_spawnattr_destroy(&attributes);
    return pid;
}

void endBox(pid_t pid)
{
    ::kill(-pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) == -1 && errno == EINTR) { }
}

BoxAnswer answerOf(int status)
{
    if (!WIFEXITED(status) || WEXITSTATUS(status) < answerBase - 1 || WEXITSTATUS(status) > answerBase + 2)
        return { BoxAnswer::Kind::notShown, -1 };
    return { BoxAnswer::Kind::pressed, WEXITSTATUS(status) - answerBase };
}

} // namespace

void serveMessageBoxes(int argc, char** argv)
{
    if (argc == 9 && std::strcmp(argv[1], boxFlag) == 0)
        showBox(argv);
    served = true;
}

BoxAnswer showBoxInProcess(const BoxRequest& request, const std::function<bool()>& interrupted)
{
    if (!served)
        return {};
    const SignalsEndTheBox signals;
    const pid_t pid = startBox(request);
    if (pid < 0)
        return {};
    // The box's end wakes the wait at once where the system can tell it so.
    const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    for (;;) {
        std::array<pollfd, 2> wait { { { signals.fd(), POLLIN, 0 }, { ended, POLLIN, 0 } } };
        ::poll(wait.data(), ended >= 0 ? 2 : 1, 20);
        char signal = 0;
        if (signals.fd() >= 0 && ::read(signals.fd(), &signal, 1) == 1) {
            endBox(pid);
            ::_exit(128 + signal);
        }
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) {
            if (ended >= 0)
                ::close(ended);
            return done == pid ? answerOf(status) : BoxAnswer {};
        }
        if (interrupted()) {
            endBox(pid);
            if (ended >= 0)
                ::close(ended);
            return { BoxAnswer::Kind::interrupted, -1 };
        }
    }
}

} // namespace platform

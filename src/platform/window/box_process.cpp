// SPDX-License-Identifier: MIT
#include "platform/window/box_process.h"

#include "platform/system/locale.h"
#include "platform/window/box_window.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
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

// The request travels in a memory file the box process finds open on this
// descriptor: a text of any size, never in the argument list (where ps shows
// it and an exec refuses it past a limit).
constexpr int requestFd = 3;

void putNumber(std::string& out, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void putText(std::string& out, const std::string& text)
{
    putNumber(out, text.size());
    out += text;
}

struct Reader {
    std::string_view bytes;
    bool ok = true;
    uint64_t number()
    {
        if (bytes.size() < 8) {
            ok = false;
            return 0;
        }
        uint64_t value = 0;
        for (int i = 0; i < 8; ++i)
            value |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[static_cast<size_t>(i)])) << (8 * i);
        bytes.remove_prefix(8);
        return value;
    }
    std::string text()
    {
        const uint64_t size = number();
        if (!ok || size > bytes.size()) {
            ok = false;
            return {};
        }
        std::string out(bytes.substr(0, size));
        bytes.remove_prefix(size);
        return out;
    }
};

} // namespace

std::string encodeBoxRequest(const BoxRequest& request, const BoxButtonPicture& look)
{
    std::string out;
    putNumber(out, static_cast<uint64_t>(request.icon));
    putNumber(out, static_cast<uint64_t>(request.buttons));
    putNumber(out, request.ownerWindow);
    putText(out, request.videoDriver);
    putText(out, request.caption);
    putText(out, request.text);
    putNumber(out, static_cast<uint64_t>(look.width));
    putNumber(out, static_cast<uint64_t>(look.frameHeight));
    putText(out, std::string(reinterpret_cast<const char*>(look.argb.data()), look.argb.size() * 4));
    putNumber(out, static_cast<uint64_t>(std::max(request.scale, 1)));
    return out;
}

std::optional<DecodedBoxRequest> decodeBoxRequest(std::string_view bytes)
{
    Reader in { bytes };
    DecodedBoxRequest r;
    const uint64_t icon = in.number();
    const uint64_t buttons = in.number();
    r.owner = static_cast<unsigned long>(in.number());
    r.driver = in.text();
    r.content.caption = in.text();
    r.content.text = in.text();
    const uint64_t width = in.number();
    const uint64_t frameHeight = in.number();
    const std::string pixels = in.text();
    r.scale = static_cast<int>(std::clamp<uint64_t>(in.number(), 1, maxBoxScale));
    if (!in.ok || icon > static_cast<uint64_t>(MessageBoxIcon::error) || buttons > static_cast<uint64_t>(MessageBoxButtons::yesNo))
        return std::nullopt;
    r.content.icon = static_cast<MessageBoxIcon>(icon);
    r.content.buttons = static_cast<MessageBoxButtons>(buttons);
    // A picture whose size does not match its pixels is left out: the box draws its own buttons.
    if (width > 0 && width <= 1024 && frameHeight > 0 && frameHeight <= 512 && pixels.size() == width * frameHeight * 2 * 4) {
        r.content.button.width = static_cast<int>(width);
        r.content.button.frameHeight = static_cast<int>(frameHeight);
        r.content.button.argb.resize(pixels.size() / 4);
        std::memcpy(r.content.button.argb.data(), pixels.data(), pixels.size());
    }
    return r;
}

namespace {

std::string readAll(int fd)
{
    std::string bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::pread(fd, chunk, sizeof chunk, static_cast<off_t>(bytes.size()));
        if (n > 0) {
            bytes.append(chunk, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return bytes;
    }
}

// The library's own box, for a display where ours cannot be made.
int libraryBox(const BoxContent& content, SDL_Window* ownerWindow)
{
    const SDL_MessageBoxButtonData ok[] = {
        { SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, boxAnswerOk,
            translate("message box", "OK") },
    };
    const SDL_MessageBoxButtonData yesNo[] = {
        { SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, boxAnswerYes, translate("message box", "Yes") },
        { SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, boxAnswerNo, translate("message box", "No") },
    };
    const bool isOk = content.buttons == MessageBoxButtons::ok;
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if (content.icon == MessageBoxIcon::warning)
        flags = SDL_MESSAGEBOX_WARNING;
    else if (content.icon == MessageBoxIcon::error)
        flags = SDL_MESSAGEBOX_ERROR;
    const SDL_MessageBoxData data { flags, ownerWindow, content.caption.c_str(), content.text.c_str(), isOk ? 1 : 2,
        isOk ? ok : yesNo, nullptr };
    int pressed = boxAnswerClosed;
    if (SDL_ShowMessageBox(&data, &pressed) != 0)
        ::_exit(notShownStatus);
    return pressed;
}

[[noreturn]] void showBox(char** argv)
{
    const pid_t asker = static_cast<pid_t>(std::strtol(argv[2], nullptr, 10));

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
    const std::optional<DecodedBoxRequest> request = decodeBoxRequest(readAll(requestFd));
    ::close(requestFd);
    if (!request)
        ::_exit(notShownStatus);

    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!request->driver.empty())
        SDL_SetHint(SDL_HINT_VIDEODRIVER, request->driver.c_str());
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        ::_exit(notShownStatus);
    // The asking program chose the language; its choice is in LANGUAGE.
    initLanguage({});
    // A driver that shows nothing (the tests' dummy and offscreen ones) would
    // keep a drawn box up for ever with nobody to answer it.
    const char* current = SDL_GetCurrentVideoDriver();
    const bool visible = current && std::strcmp(current, "dummy") != 0 && std::strcmp(current, "offscreen") != 0;
    std::optional<int> pressed = visible ? showDrawnBox(request->content, request->owner, request->scale) : std::nullopt;
    if (!pressed) {
        SDL_Window* owner = request->owner ? SDL_CreateWindowFrom(reinterpret_cast<const void*>(request->owner)) : nullptr;
        pressed = libraryBox(request->content, owner);
    }
    // Nothing of the library's is taken down: the process ends here, and
    // with it its connection to the display.
    ::_exit(answerBase + std::clamp(*pressed, boxAnswerClosed, boxAnswerNo));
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
    // The request, whatever its size, waits in a memory file for the box.
    const int requestFile = static_cast<int>(::syscall(SYS_memfd_create, "brixfall-box", MFD_CLOEXEC));
    if (requestFile < 0)
        return -1;
    const std::string bytes = encodeBoxRequest(request, messageBoxLook());
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(requestFile, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(requestFile);
            return -1;
        }
        written += static_cast<size_t>(n);
    }

    std::string self(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
    self.resize(length > 0 ? static_cast<size_t>(length) : 0);
    const std::vector<std::string> arguments {
        self.empty() ? std::string("brixfall") : self, // what ps shows
        boxFlag,
        std::to_string(::getpid()),
    };
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // The box's process group is its own (so that ending it ends the
    // library's process under it too); it hears signals as a new program does.
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t files;
    if (posix_spawnattr_init(&attributes) != 0) {
        ::close(requestFile);
        return -1;
    }
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, requestFile, requestFd);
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
    if (posix_spawn(&pid, "/proc/self/exe", &files, &attributes, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    ::close(requestFile);
    return pid;
}

void endBox(pid_t pid)
{
    ::kill(-pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) == -1 && errno == EINTR) { }
}

BoxAnswer answerOf(int status)
{
    if (!WIFEXITED(status) || WEXITSTATUS(status) < answerBase + boxAnswerClosed || WEXITSTATUS(status) > answerBase + boxAnswerNo)
        return { BoxAnswer::Kind::notShown, -1 };
    return { BoxAnswer::Kind::pressed, WEXITSTATUS(status) - answerBase };
}

} // namespace

void serveMessageBoxes(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], boxFlag) == 0)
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

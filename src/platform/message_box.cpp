// SPDX-License-Identifier: MIT
// Message boxes: the text wrapped for a screen, the terminal told of errors,
// and a box that does not keep the program from ending.
#include "platform/window_system.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace platform {

std::string WindowSystem::wrapMessage(std::string_view text, size_t lineLength)
{
    std::string out;
    size_t column = 0; // characters on the current line of out
    auto newLine = [&] {
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        out += '\n';
        column = 0;
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\n') {
            newLine();
            ++i;
            continue;
        }
        if (text[i] == ' ') {
            if (column > 0 && column < lineLength) {
                out += ' ';
                ++column;
            }
            ++i;
            continue;
        }
        size_t end = text.find_first_of(" \n", i);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view word = text.substr(i, end - i);
        if (column > 0 && column + word.size() > lineLength)
            newLine();
        // A word longer than a line: broken after its last '/' that fits,
        // or else where the line ends.
        while (word.size() > lineLength - column) {
            const size_t room = lineLength - column;
            size_t cut = word.substr(0, room).rfind('/');
            cut = cut == std::string_view::npos || cut == 0 ? room : cut + 1;
            out += word.substr(0, cut);
            word.remove_prefix(cut);
            newLine();
        }
        out += word;
        column += word.size();
        i = end;
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '\n'))
        out.pop_back();
    return out;
}

namespace {

// While a box is up, the window thread waits inside it and cannot hear a
// request to end: a termination signal then ends the program at once, as
// it would without a handler, and takes down the box with it (the box may
// be a process of its own, forked by the library). Settings are written as
// they change, so nothing the player has is lost.
int boxSignalPipe[2] = { -1, -1 };

extern "C" void onSignalWhileBoxIsUp(int signal)
{
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(boxSignalPipe[1], &byte, 1);
}

// Our child processes, from /proc: the library's box process among them.
void endChildren()
{
    const std::string self = std::to_string(::getpid());
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // pid (name) state ppid ...: the name may hold spaces, so count from its end.
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state, parent;
        rest >> state >> parent;
        if (parent == self)
            ::kill(std::stoi(entry.path().filename().string()), SIGKILL); // it keeps our handler
    }
}

class EndOnSignalWhileBoxIsUp {
public:
    EndOnSignalWhileBoxIsUp()
    {
        if (::pipe(boxSignalPipe) != 0)
            return;
        struct sigaction now {};
        now.sa_handler = onSignalWhileBoxIsUp;
        now.sa_flags = SA_RESTART;
        sigemptyset(&now.sa_mask);
        for (size_t i = 0; i < signals.size(); ++i)
            sigaction(signals[i], &now, &before_[i]);
        watcher_ = std::thread([] {
            char byte = 0;
            ssize_t got = 0;
            while ((got = ::read(boxSignalPipe[0], &byte, 1)) < 0 && errno == EINTR) { }
            if (got != 1 || byte == 0)
                return; // the box was answered
            endChildren();
            ::_exit(128 + byte);
        });
    }
    ~EndOnSignalWhileBoxIsUp()
    {
        if (!watcher_.joinable())
            return;
        for (size_t i = 0; i < signals.size(); ++i)
            sigaction(signals[i], &before_[i], nullptr);
        const char answered = 0;
        [[maybe_unused]] const ssize_t written = ::write(boxSignalPipe[1], &answered, 1);
        watcher_.join();
        ::close(boxSignalPipe[0]);
        ::close(boxSignalPipe[1]);
        boxSignalPipe[0] = boxSignalPipe[1] = -1;
    }
    EndOnSignalWhileBoxIsUp(const EndOnSignalWhileBoxIsUp&) = delete;
    EndOnSignalWhileBoxIsUp& operator=(const EndOnSignalWhileBoxIsUp&) = delete;

private:
    static constexpr std::array<int, 3> signals { SIGTERM, SIGINT, SIGHUP };
    std::array<struct sigaction, 3> before_ {};
    std::thread watcher_;
};

} // namespace

MessageBoxResult WindowSystem::messageBox(WindowId owner, std::string_view text, std::string_view caption,
    MessageBoxButtons buttons, MessageBoxIcon icon)
{
    const auto toTerminal = [&] {
        std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
            static_cast<int>(text.size()), text.data());
    };
    // A run from a script, or one whose box cannot be seen, still says why it failed.
    if (icon == MessageBoxIcon::error)
        toTerminal();
    MessageBoxResult result = MessageBoxResult::failed;
    if (isWindowThread()) {
        // The box is a window of ours: losing the keyboard to it is no switch
        // to another program, and the mouse capture does not survive it.
        if (capture_ != WindowId::none)
            loseCapture();
        const EndOnSignalWhileBoxIsUp ending;
        result = backend_->messageBox(owner, wrapMessage(text), std::string(caption), buttons, icon);
    }
    if (result == MessageBoxResult::failed && icon != MessageBoxIcon::error)
        toTerminal();
    return result;
}

} // namespace platform

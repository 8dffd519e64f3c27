// SPDX-License-Identifier: MIT
#include "platform/system/open_address.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include <filesystem>
#else
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;
#endif

namespace platform {

#ifdef __EMSCRIPTEN__

// A page starts no programs; the browser itself opens addresses.
bool startProgram(const std::string&, const std::vector<std::string>&) { return false; }

bool openAddress(const std::string& address, const ProgramStarter&)
{
    if (address.empty() || address.front() == '-')
        return false;
    // A file of ours (the manual) is served beside the page, under its own name.
    std::string target = address;
    if (target.starts_with("file://"))
        target = std::filesystem::path(target.substr(7)).filename().string();
    if (target.empty())
        return false;
    MAIN_THREAD_EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, target.c_str());
    return true;
}

#else

bool startProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    // The C library reports a program that cannot be run (not found, not
    // executable) as a failure of the spawn itself.
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    // The browser may run for hours; someone must collect it when it ends.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) == -1 && errno == EINTR) { }
    }).detach();
    return true;
}

bool openAddress(const std::string& address, const ProgramStarter& start)
{
    if (address.empty() || address.front() == '-')
        return false;
    return start("x-www-browser", { address }) || start("xdg-open", { address });
}

#endif

} // namespace platform

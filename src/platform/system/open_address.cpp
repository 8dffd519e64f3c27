// SPDX-License-Identifier: MIT
#include "platform/system/open_address.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace platform {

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

} // namespace platform

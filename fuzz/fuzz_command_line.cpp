// SPDX-License-Identifier: MIT
// The program's command line and the box process's arguments, in process:
// the input is the arguments, each ended by a zero byte. The command line
// always comes to one outcome that says itself; the box's arguments are
// taken only as startBox writes them, and what is taken writes back to the
// same arguments.

#include "app/CommandLine.h"
#include "platform/window/box_process.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void checkCommandLine(const std::vector<const char*>& argv)
{
    const brix::CommandLine line = brix::parseCommandLine(static_cast<int>(argv.size()), argv.data());
    switch (line.outcome) {
    case brix::CommandLine::Outcome::exitOk:
        if (line.output.empty())
            std::abort();
        break;
    case brix::CommandLine::Outcome::usageError:
        // One line of reason and the hint, nothing else.
        if (!line.output.starts_with("brixfall: ") || !line.output.ends_with("\nTry 'brixfall --help'.\n")
            || line.output.find('\n') + 1 + std::string("Try 'brixfall --help'.\n").size() != line.output.size())
            std::abort();
        break;
    case brix::CommandLine::Outcome::run:
        if (!line.output.empty() || (line.options.verify && line.options.replay.empty()))
            std::abort();
        break;
    }
}

void checkBoxArguments(const std::vector<const char*>& argv)
{
    const int argc = static_cast<int>(argv.size());
    const std::optional<platform::BoxArguments> parsed = platform::parseBoxArguments(argc, argv.data());
    if (parsed.has_value() && !platform::isBoxRun(argc, argv.data()))
        std::abort();
    if (!parsed)
        return;
    const std::vector<std::string> written = platform::boxArguments(*parsed);
    if (written.size() + 1 != argv.size())
        std::abort();
    std::vector<const char*> again { argv[0] };
    for (const std::string& argument : written)
        again.push_back(argument.c_str());
    const std::optional<platform::BoxArguments> reread = platform::parseBoxArguments(argc, again.data());
    if (!reread || reread->asker != parsed->asker || reread->request.caption != parsed->request.caption
        || reread->request.text != parsed->request.text || reread->request.icon != parsed->request.icon
        || reread->request.buttons != parsed->request.buttons
        || reread->request.ownerWindow != parsed->request.ownerWindow
        || reread->request.videoDriver != parsed->request.videoDriver)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> arguments { "brixfall" };
    std::string current;
    for (size_t i = 0; i < size && arguments.size() < 64; ++i) {
        if (data[i] == 0) {
            arguments.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    if (!current.empty())
        arguments.push_back(std::move(current));
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    checkCommandLine(argv);
    // The box's run needs its flag first: the fuzzer finds it from the seeds.
    checkBoxArguments(argv);
    return 0;
}

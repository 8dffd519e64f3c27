// SPDX-License-Identifier: MIT
// The program's command line and what the box process is handed, in
// process. The input is both the arguments, each ended by a zero byte, and
// the bytes of a box's request. The command line always comes to one
// outcome that says itself, a usage error in one line; a request is taken
// only whole, and what is taken writes back to the same request.

#include "app/CommandLine.h"
#include "platform/window/box_process.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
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

// The box's request, as its run reads it from the memory file: what is
// taken writes back to bytes that read as the same request.
void checkBoxRequest(std::string_view bytes)
{
    const std::optional<platform::DecodedBoxRequest> read = platform::decodeBoxRequest(bytes);
    if (!read)
        return;
    const platform::BoxContent& content = read->content;
    const platform::BoxRequest request { content.caption, content.text, content.buttons, content.icon, read->owner,
        read->driver, read->scale };
    const std::optional<platform::DecodedBoxRequest> again
        = platform::decodeBoxRequest(platform::encodeBoxRequest(request, content.button));
    if (!again || again->owner != read->owner || again->driver != read->driver || again->scale != read->scale
        || again->content.caption != content.caption || again->content.text != content.text
        || again->content.buttons != content.buttons || again->content.icon != content.icon
        || again->content.button.width != content.button.width
        || again->content.button.frameHeight != content.button.frameHeight
        || again->content.button.argb != content.button.argb)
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
    checkBoxRequest(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

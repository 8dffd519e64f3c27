// SPDX-License-Identifier: MIT
#include "app/CommandLine.h"

#include "build/BuildSettings.h"

#include <algorithm>
#include <charconv>

namespace brix {

namespace {

// Turns the arguments into a CommandLine by way of one table of options. parseCommandLine looks up
// each name, settles its value and calls the row's apply, which stores a setting or returns an
// error text. usageText is built from the same table, so a new row is both parsed and listed in
// the help. The first error ends parsing, and so does an option that sets exitOk.
constexpr const char* commandName = "brixfall";

// Returns the empty string that apply uses for "accepted"; the parser learns of the early end from
// the outcome instead.
std::string finishWith(CommandLine& line, CommandLine::Outcome outcome, std::string text)
{
    line.outcome = outcome;
    line.output = std::move(text);
    return {};
}

} // namespace

const std::vector<OptionSpec>& optionTable()
{
    // The lambdas capture nothing, which lets them convert to the plain function pointer in
    // OptionSpec. Whatever they change must come in through line.
    static const std::vector<OptionSpec> table = {
        { "windowed", nullptr, "start in a window (this run only; the stored choice stays)",
            [](CommandLine& line, std::string_view) {
                // Shares its field with --fullscreen, so the later of the two on the command line
                // wins.
                line.options.fullscreen = false;
                return std::string();
            } },
        { "fullscreen", nullptr, "start in full screen (this run only; the stored choice stays)",
            [](CommandLine& line, std::string_view) {
                line.options.fullscreen = true;
                return std::string();
            } },
        { "data-dir", "DIR", "look in DIR first for the data file TDBrixfall.dat",
            [](CommandLine& line, std::string_view value) {
                if (value.empty())
                    return std::string("--data-dir needs a folder");
                line.options.dataDirectory = std::string(value);
                return std::string();
            } },
        { "seed", "N", "start every game of this run from generator seed N (0 to 4294967295)",
            [](CommandLine& line, std::string_view value) {
                uint32_t seed = 0;
                // from_chars takes no leading space or plus sign, and for an unsigned type no
                // minus. "12x" stops at the x, so end falls short and it is refused; 4294967296
                // fails as out of range.
                const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), seed);
                if (value.empty() || failure != std::errc() || end != value.data() + value.size())
                    return std::string("--seed takes a number from 0 to 4294967295");
                line.options.seed = seed;
                return std::string();
            } },
        { "replay", "FILE", "watch the game recorded in FILE (1, 2, 4: speed; P: pause; Escape: end)",
            [](CommandLine& line, std::string_view value) {
                if (value.empty())
                    return std::string("--replay needs a file");
                line.options.replay = std::string(value);
                return std::string();
            } },
        { "verify", nullptr, "with --replay: check the replay with no window and no sound, print its end and exit",
            [](CommandLine& line, std::string_view) {
                line.options.verify = true;
                return std::string();
            } },
        { "help", nullptr, "show this help and exit",
            [](CommandLine& line, std::string_view) { return finishWith(line, CommandLine::Outcome::exitOk, usageText()); } },
        { "version", nullptr, "show the version and exit",
            [](CommandLine& line, std::string_view) {
                return finishWith(line, CommandLine::Outcome::exitOk, versionText() + "\n");
            } },
    };
    return table;
}

std::string usageText()
{
    std::string text = std::string("Usage: ") + commandName + " [OPTION]...\n"
        + "A puzzle game: clear groups of three or more blocks of one colour.\n\nOptions:\n";
    std::vector<std::string> lefts;
    size_t width = 0;
    for (const OptionSpec& option : optionTable()) {
        std::string left = std::string("  --") + option.name;
        if (option.valueName)
            left += std::string(" ") + option.valueName;
        width = std::max(width, left.size());
        lefts.push_back(std::move(left));
    }
    // Pads to the longest left part plus two spaces. "  --data-dir DIR" is the longest at 16, so "
    // --seed N" at 10 gets 8 spaces.
    for (size_t i = 0; i < lefts.size(); ++i)
        text += lefts[i] + std::string(width + 2 - lefts[i].size(), ' ') + optionTable()[i].help + "\n";
    text += "\nThe manual page brixfall(6) tells more.\n";
    return text;
}

std::string versionText()
{
    return std::string("Brixfall ") + build::version;
}

CommandLine parseCommandLine(int argc, const char* const* argv)
{
    CommandLine line;
    // Works on the line being filled and returns a copy, so options stored before the error are
    // still in it.
    auto fail = [&line](const std::string& message) {
        line.outcome = CommandLine::Outcome::usageError;
        line.output = std::string(commandName) + ": " + message + "\nTry '" + commandName + " --help'.\n";
        return line;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // A bare "--" is too short to name an option and is reported as unknown, not taken as the
        // end of the options.
        if (argument.size() < 3 || argument.substr(0, 2) != "--") {
            if (argument.starts_with("-"))
                return fail("unknown option '" + std::string(argument) + "'");
            return fail("unexpected argument '" + std::string(argument) + "'");
        }
        std::string_view name = argument.substr(2);
        std::optional<std::string_view> attached;
        // Only the first "=" splits, so "--data-dir=a=b" gives the value "a=b". "--seed=" attaches
        // an empty value, which differs from none: the next argument isn't used up, and apply
        // refuses the empty text.
        if (const size_t equals = name.find('='); equals != std::string_view::npos) {
            attached = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        const auto& table = optionTable();
        // The whole name must match; a shortened "--full" is unknown.
        const auto option
            = std::find_if(table.begin(), table.end(), [name](const OptionSpec& o) { return name == o.name; });
        if (option == table.end())
            return fail("unknown option '--" + std::string(name) + "'");
        std::string_view value;
        if (option->valueName) {
            if (attached)
                value = *attached;
            else if (i + 1 < argc)
                value = argv[++i];
            else
                return fail("option '--" + std::string(name) + "' needs a value (" + option->valueName + ")");
        } else if (attached) {
            return fail("option '--" + std::string(name) + "' takes no value");
        }
        if (std::string error = option->apply(line, value); !error.empty())
            return fail(error);
        // Later arguments aren't looked at: "--help --bogus" still prints the help, and "--verify
        // --help" never reaches the check below.
        if (line.outcome == CommandLine::Outcome::exitOk)
            return line;
    }
    // Checked after the loop so that --verify and --replay may come in either order.
    if (line.options.verify && line.options.replay.empty())
        return fail("--verify needs --replay FILE");
    return line;
}

} // namespace brix

// SPDX-License-Identifier: MIT
#pragma once

// The program's command line: a table of options, each with its help text
// and what it sets. An option that takes a value accepts it as the next
// argument or after "=" ("--data-dir DIR", "--data-dir=DIR").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brix {

// What the command line asks of this run.
struct RunOptions {
    std::optional<bool> fullscreen;                // this run only; the stored choice stays
    std::string dataDirectory;                     // looked in first for the data file
    std::optional<uint32_t> seed;                  // every game of the run starts from it
    std::string replay;                            // a replay file to watch, or to verify
    bool verify = false;                           // check the replay with no window and exit
    std::string language;                          // --language: before the setting and the environment
};

struct CommandLine {
    enum class Outcome {
        run,                                       // start the game with `options`
        exitOk,                                    // `output` goes to stdout, exit 0 (--help, --version)
        usageError,                                // `output` (one line) goes to stderr, exit 2
    };
    Outcome outcome = Outcome::run;
    RunOptions options;
    std::string output;
};

// One entry of the option table. `valueName` is null for an option without
// a value. `apply` stores the option; it returns an error text, or "" when
// the value is accepted.
struct OptionSpec {
    const char* name;                              // without the leading "--"
    const char* valueName;                         // untranslated; shown translated
    const char* help;                              // untranslated; shown translated
    std::string (*apply)(CommandLine& line, std::string_view value);
    char shortName = 0;                            // "-h" for 'h'; 0 for none
};

const std::vector<OptionSpec>& optionTable();

// Parses argv[1..argc-1]. A usage error's output is its one-line message
// and the hint to ask for help.
CommandLine parseCommandLine(int argc, const char* const* argv);

// The language --language asks for, read before the rest of the command
// line, whose messages are shown in it; "" when none.
std::string requestedLanguage(int argc, const char* const* argv);

std::string usageText();                           // what --help prints
std::string versionText();                         // "Brixfall 1.10"

inline constexpr int exitUsage = 2;                // a command line that could not be understood

} // namespace brix

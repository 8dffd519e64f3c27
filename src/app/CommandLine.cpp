// SPDX-License-Identifier: MIT
#include "app/CommandLine.h"

#include "build/BuildSettings.h"
#include "platform/drawing/utf8.h"
#include "platform/system/locale.h"

#include <algorithm>
#include <charconv>

namespace brix {

namespace {

// Turns argv into a CommandLine through one static option table that drives both parsing and the
// help text, so an entry added there is accepted and listed without further code. For each
// argument the parser finds the entry, settles its value and calls the entry's apply, which writes
// into the CommandLine and answers with an error text or an empty string. Rules that involve two
// options are checked once the loop is through, so their order on the command line does not
// matter. A separate scan picks out the language alone and shares no state with the parser.
constexpr const char* commandName = "brixfall";

using platform::translate;

// A usage error is one line, whatever was typed: control characters of an
// argument it quotes (a line end, a terminal's escape) are shown escaped.
std::string printable(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass unchanged, so UTF-8 text in a translated message or a file name
        // stays readable.
        if (byte >= 0x20 && byte != 0x7F) {
            out.push_back(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            // Two hex digits, high half first: an escape byte 0x1B has 1 and 11, which gives \x1b.
            constexpr char hex[] = "0123456789abcdef";
            out += "\\x";
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 15]);
        }
    }
    return out;
}

// Ends parsing with success from inside an apply. The empty string it returns means "no error"
// there; parseCommandLine then sees the changed outcome and stops.
std::string finishWith(CommandLine& line, CommandLine::Outcome outcome, std::string text)
{
    line.outcome = outcome;
    line.output = std::move(text);
    return {};
}

} // namespace

const std::vector<OptionSpec>& optionTable()
{
    // Built once, on the first call, so the texts are only marked with N_ here and translated
    // where they are shown. The lambdas capture nothing, as apply is a plain function pointer. The
    // one for help reads this table again through usageText, which works because it runs only
    // after the table is complete.
    static const std::vector<OptionSpec> table = {
        { "windowed", nullptr, N_("start in a window (this run only; the stored choice stays)"),
            [](CommandLine& line, std::string_view) {
                line.options.fullscreen = false;
                return std::string();
            } },
        { "fullscreen", nullptr, N_("start in full screen (this run only; the stored choice stays)"),
            [](CommandLine& line, std::string_view) {
                line.options.fullscreen = true;
                return std::string();
            } },
        { "data-dir", N_("DIR"), N_("look in DIR first for the data file TDBrixfall.dat"),
            [](CommandLine& line, std::string_view value) {
                // Reached with an empty value by "--data-dir=" as well as by an empty next
                // argument; a value missing altogether is refused by the parser before apply runs.
                if (value.empty())
                    return std::string(translate("--data-dir needs a folder"));
                line.options.dataDirectory = std::string(value);
                return std::string();
            } },
        { "seed", N_("N"), N_("start every game of this run from generator seed N (0 to 4294967295)"),
            [](CommandLine& line, std::string_view value) {
                uint32_t seed = 0;
                // For an unsigned type from_chars takes digits only: no sign, no leading space. It
                // reports 4294967296 as out of range, and for "12x" it succeeds but stops at the
                // x, which is why the end is compared too.
                const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), seed);
                if (value.empty() || failure != std::errc() || end != value.data() + value.size())
                    return std::string(translate("--seed takes a number from 0 to 4294967295"));
                line.options.seed = seed;
                return std::string();
            } },
        { "replay", N_("FILE"), N_("watch the game recorded in FILE (1, 2, 4: speed; P: pause; Escape: end)"),
            [](CommandLine& line, std::string_view value) {
                if (value.empty())
                    return std::string(translate("--replay needs a file"));
                line.options.replay = std::string(value);
                return std::string();
            } },
        { "verify", nullptr, N_("with --replay: check the replay with no window and no sound, print its end and exit"),
            [](CommandLine& line, std::string_view) {
                line.options.verify = true;
                return std::string();
            } },
        { "help", nullptr, N_("show this help and exit"),
            [](CommandLine& line, std::string_view) { return finishWith(line, CommandLine::Outcome::exitOk, usageText()); },
            'h' },
        { "language", N_("CODE"), N_("show the game in the language CODE (de, fr, pt_BR, ...; en: English)"),
            [](CommandLine& line, std::string_view value) {
                if (value.empty())
                    return std::string(translate("--language needs a language code"));
                line.options.language = std::string(value);
                return std::string();
            } },
        { "version", nullptr, N_("show the version and exit"),
            [](CommandLine& line, std::string_view) {
                return finishWith(line, CommandLine::Outcome::exitOk, versionText() + "\n");
            },
            'V' },
    };
    return table;
}

std::string usageText()
{
    std::string text = platform::translateFilled(N_("Usage: %s [OPTION]..."), { commandName }) + "\n"
        + translate("A puzzle game: clear groups of three or more blocks of one colour.") + "\n\n"
        + translate("Options:") + "\n";
    // Two passes: the left column is built and measured first, since no line can be padded before
    // the widest is known. Entry i here belongs to entry i of the table.
    std::vector<std::string> lefts;
    size_t width = 0;
    for (const OptionSpec& option : optionTable()) {
        // Both prefixes are 8 characters wide ("  -h, --" and six spaces with "--"), so the long
        // names line up.
        std::string left = (option.shortName ? std::string("  -") + option.shortName + ", --" : std::string("      --"))
            + option.name;
        if (option.valueName)
            left += std::string(" ") + translate(option.valueName);
        // Columns count characters: a translated value name may not be ASCII.
        width = std::max(width, platform::characterCount(left));
        lefts.push_back(std::move(left));
    }
    for (size_t i = 0; i < lefts.size(); ++i) {
        // The help texts start two columns after the widest entry. Untranslated, that is
        // "--language CODE" with 21 characters, so "--help" with 12 gets 23 - 12 = 11 spaces.
        text += lefts[i] + std::string(width + 2 - platform::characterCount(lefts[i]), ' ')
            + translate(optionTable()[i].help) + "\n";
    }
    text += "\n" + platform::translateFilled(N_("The manual page %s tells more."), { "brixfall(6)" }) + "\n";
    return text;
}

std::string versionText()
{
    return std::string("Brixfall ") + build::version;
}

// Reads the whole line, so a language given after --help still counts although parseCommandLine
// stops at --help. The last one given wins. It reports nothing: a --language without a value is
// left for parseCommandLine to refuse.
std::string requestedLanguage(int argc, const char* const* argv)
{
    std::string language;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--language" && i + 1 < argc)
            language = argv[++i];
        else if (argument.starts_with("--language="))
            language = std::string(argument.substr(11));
    }
    return language;
}

CommandLine parseCommandLine(int argc, const char* const* argv)
{
    CommandLine line;
    // Returns a copy of the line with the options stored so far still in it, so callers must look
    // at outcome first. Only the message is escaped; the line ends added after it stay real.
    auto fail = [&line](const std::string& message) {
        line.outcome = CommandLine::Outcome::usageError;
        line.output = std::string(commandName) + ": " + printable(message) + "\n"
            + platform::translateFilled(N_("Try '%s --help'."), { commandName }) + "\n";
        return line;
    };
    const auto& table = optionTable();
    // options.fullscreen holds just the last choice, so these two remember that both were given.
    bool windowed = false;
    bool fullscreen = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        // Declared outside the branch because argument, and later name, are views into it for the
        // rest of this round.
        std::string longForm;
        // A short option is rewritten to its long form and then treated alike: "-h" becomes
        // "--help". Short options cannot be joined, so "-hV" is unknown, and so is a bare "--",
        // which matches no short name.
        if (argument.size() == 2 && argument[0] == '-') {
            const auto option = std::find_if(
                table.begin(), table.end(), [c = argument[1]](const OptionSpec& o) { return o.shortName && o.shortName == c; });
            if (option != table.end()) {
                longForm = std::string("--") + option->name;
                argument = longForm;
            }
        }
        if (argument.size() < 3 || argument.substr(0, 2) != "--") {
            if (argument.starts_with("-"))
                return fail(platform::translateFilled(N_("unknown option '%s'"), { argument }));
            return fail(platform::translateFilled(N_("unexpected argument '%s'"), { argument }));
        }
        std::string_view name = argument.substr(2);
        // Optional, to tell "--seed=" (an empty value) from "--seed" (none attached). The first
        // "=" splits, so "--data-dir=a=b" gives the value "a=b".
        std::optional<std::string_view> attached;
        if (const size_t equals = name.find('='); equals != std::string_view::npos) {
            attached = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        // The name must match in full; abbreviations are not accepted.
        const auto option
            = std::find_if(table.begin(), table.end(), [name](const OptionSpec& o) { return name == o.name; });
        if (option == table.end())
            return fail(platform::translateFilled(N_("unknown option '%s'"), { "--" + std::string(name) }));
        std::string_view value;
        // An attached value goes first. Otherwise the next argument is consumed whatever it looks
        // like, even with a leading dash, and the loop does not see it again.
        if (option->valueName) {
            if (attached)
                value = *attached;
            else if (i + 1 < argc)
                value = argv[++i];
            else
                return fail(platform::translateFilled(N_("option '%s' needs a value (%s)"),
                    { "--" + std::string(name), translate(option->valueName) }));
        } else if (attached) {
            return fail(platform::translateFilled(N_("option '%s' takes no value"), { "--" + std::string(name) }));
        }
        if (std::string error = option->apply(line, value); !error.empty())
            return fail(error);
        windowed = windowed || name == "windowed";
        fullscreen = fullscreen || name == "fullscreen";
        // Help or version ends the parse at once: later arguments are not examined and the checks
        // below are skipped, so "--verify --help" prints the help.
        if (line.outcome == CommandLine::Outcome::exitOk)
            return line;
    }
    if (windowed && fullscreen)
        return fail(platform::translateFilled(N_("%s and %s cannot be given together"), { "--windowed", "--fullscreen" }));
    // Tests whether a seed was given, not its value, so "--seed 0" conflicts with --replay as
    // well.
    if (line.options.seed && !line.options.replay.empty())
        return fail(platform::translateFilled(N_("%s and %s cannot be given together"), { "--seed", "--replay" }));
    if (line.options.verify && line.options.replay.empty())
        return fail(platform::translateFilled(N_("%s needs %s"), { "--verify", std::string("--replay ") + translate("FILE") }));
    return line;
}

} // namespace brix

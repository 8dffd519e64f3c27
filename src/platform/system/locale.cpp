// SPDX-License-Identifier: MIT
#include "platform/system/locale.h"

#include "platform/system/catalogue.h"
#include "platform/system/paths.h"
#include "platform/system/regular_file.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <langinfo.h>
#include <libintl.h>
#include <locale.h>
#include <sstream>

namespace platform {

namespace {

constexpr const char* textDomain = "brixfall";

std::string chosenLanguage;

// The browser build's C library has no working gettext (its catalogue
// lookup faults): there the catalogue is read by our own reader.
#ifdef __EMSCRIPTEN__
constexpr bool ownCatalogue = true;
#else
constexpr bool ownCatalogue = false;
#endif

Catalogue& catalogue()
{
    static Catalogue loaded;
    return loaded;
}

void chooseSeparators();

// Reads one separator through a private locale object: setlocale() would also
// switch printf and strtod to the user's decimal comma, which the data readers
// must never see.
std::string environmentSeparator(nl_item item, const char* fallback)
{
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0))
        return fallback;
    const char* text = nl_langinfo_l(item, loc);
    std::string result = text && text[0] != '\0' ? text : fallback;
    freelocale(loc);
    return result;
}

// "de_AT.UTF-8@euro" gives "de_AT" and "de"; "C" and "POSIX" give "C".
std::vector<std::string> candidatesOf(std::string preference)
{
    if (preference == "C" || preference == "POSIX" || preference.starts_with("C."))
        return { "C" };
    preference = preference.substr(0, preference.find_first_of(".@"));
    std::vector<std::string> out;
    if (preference.empty())
        return out;
    out.push_back(preference);
    const size_t underscore = preference.find('_');
    if (underscore != std::string::npos)
        out.push_back(preference.substr(0, underscore));
    return out;
}

// The folder whose "<ll>/LC_MESSAGES/brixfall.mo" holds the language's words
// (the one given, else the first of the usual places that has it); empty when
// none has. A catalogue that is there but is no regular file (gettext's read
// of a FIFO would wait for ever) is passed over and named in `problem`; so is
// the folder when one of the language's wider forms is such a file ("pt" for
// "pt_BR"), which gettext reads for a word the catalogue lacks.
std::string findLocaleDirectory(const std::string& language, const std::string& given, std::string& problem)
{
    const auto catalogueOf = [](const std::string& form) { return form + "/LC_MESSAGES/" + textDomain + ".mo"; };
    const std::string catalogue = catalogueOf(language);
    // Whether the file at `path` is no regular file, said in `problem`.
    const auto notRegular = [&](const std::filesystem::path& path, bool& opened) {
        const RegularFile file = RegularFile::open(path);
        opened = file.isOpen();
        if (file.failure() != RegularFile::Failure::notRegular)
            return false;
        if (problem.empty())
            problem = notRegularFileMessage(path);
        return true;
    };
    const auto usable = [&](const std::filesystem::path& folder) {
        bool opened = false;
        if (notRegular(folder / catalogue, opened) || !opened)
            return false;
        for (const std::string& form : candidatesOf(language))
            if (form != language && notRegular(folder / catalogueOf(form), opened))
                return false;
        return true;
    };
    std::vector<std::filesystem::path> folders;
    if (!given.empty()) {
        folders.emplace_back(given);
    } else {
        folders.push_back(std::filesystem::path(programDirectory()) / "locale");
        folders.push_back(std::filesystem::path(programDirectory()) / ".." / "share" / "locale");
        for (const std::string& data : dataDirectories())
            folders.push_back(std::filesystem::path(data).parent_path() / "locale");
    }
    for (const auto& folder : folders)
        if (usable(folder))
            return folder.lexically_normal().string();
    return {};
}

} // namespace

const std::vector<std::string>& availableLanguages()
{
    static const std::vector<std::string> languages = [] {
        std::vector<std::string> out;
        std::istringstream words(BRIX_LINGUAS);
        for (std::string word; words >> word;)
            out.push_back(word);
        return out;
    }();
    return languages;
}

std::vector<std::string> languagePreferences(std::string_view requested, const char* language, const char* lcAll,
    const char* lcMessages, const char* lang)
{
    std::vector<std::string> out;
    if (!requested.empty())
        out.emplace_back(requested);
    if (language && *language) {
        std::istringstream list(language);
        for (std::string entry; std::getline(list, entry, ':');) {
            if (!entry.empty())
                out.push_back(entry);
        }
    }
    for (const char* value : { lcAll, lcMessages, lang }) {
        if (value && *value) {
            out.emplace_back(value);
            break;
        }
    }
    return out;
}

std::string matchLanguage(const std::vector<std::string>& preferences, const std::vector<std::string>& available)
{
    for (const std::string& preference : preferences) {
        for (const std::string& candidate : candidatesOf(preference)) {
            if (candidate == "C" || candidate == "en" || candidate.starts_with("en_"))
                return {};
            for (const std::string& language : available) {
                if (language == candidate)
                    return language;
            }
        }
    }
    return {};
}

std::string initLanguage(std::string_view requested, const std::string& localeDirectory)
{
    chosenLanguage = matchLanguage(languagePreferences(requested, std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                                       std::getenv("LC_MESSAGES"), std::getenv("LANG")),
        availableLanguages());
    if (chosenLanguage.empty()) {
        // English: the words as written; gettext is never asked. A choice
        // made against the desktop's language is passed on to the programs
        // we start (the message boxes' process reads LANGUAGE again).
        if (!requested.empty())
            setenv("LANGUAGE", "en", 1);
        return chosenLanguage;
    }
    std::string problem;
    const std::string folder = findLocaleDirectory(chosenLanguage, localeDirectory, problem);
    if (folder.empty() && !problem.empty()) {
        std::fprintf(stderr, "brixfall: %s; the game speaks English\n", problem.c_str());
        chosenLanguage.clear();
        setenv("LANGUAGE", "en", 1);   // the programs we start need not look again
        return chosenLanguage;
    }
    if (ownCatalogue) {
        catalogue().load(folder + "/" + chosenLanguage + "/LC_MESSAGES/" + textDomain + ".mo");
        chooseSeparators();
        return chosenLanguage;
    }
    // gettext reads LANGUAGE only when the messages locale is not "C", and a
    // desktop's locale may not be installed on this machine: the built-in
    // C.UTF-8 then stands in. Only the messages category changes.
    const char* messages = std::setlocale(LC_MESSAGES, "");
    if (!messages || std::string_view(messages) == "C" || std::string_view(messages) == "POSIX")
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    setenv("LANGUAGE", chosenLanguage.c_str(), 1);
    if (!folder.empty())
        bindtextdomain(textDomain, folder.c_str());
    bind_textdomain_codeset(textDomain, "UTF-8");
    // The system's own reasons (strerror) sit inside our sentences; with the
    // character type left "C" they would come transliterated to ASCII.
    bind_textdomain_codeset("libc", "UTF-8");
    textdomain(textDomain);
    chooseSeparators();
    return chosenLanguage;
}

const std::string& currentLanguage() { return chosenLanguage; }

const char* translate(const char* text)
{
    if (chosenLanguage.empty() || !text || !*text)
        return text;
    if (ownCatalogue) {
        const char* found = catalogue().find(text);
        return found ? found : text;
    }
    return dgettext(textDomain, text);
}

const char* translate(const char* context, const char* text)
{
    if (chosenLanguage.empty() || !text || !*text)
        return text;
    // gettext's own form of a context: "context\004text".
    const std::string key = std::string(context) + '\004' + text;
    if (ownCatalogue) {
        const char* found = catalogue().find(key);
        return found ? found : text;
    }
    const char* found = dgettext(textDomain, key.c_str());
    return found == key.c_str() || std::string_view(found) == key ? text : found;
}

std::string translatePlural(const char* one, const char* many, unsigned long n)
{
    std::string text;
    if (chosenLanguage.empty())
        text = n == 1 ? one : many;
    else if (!ownCatalogue)
        text = dngettext(textDomain, one, many, n);
    else if (const char* found = catalogue().findPlural(one, n))
        text = found;
    else
        text = n == 1 ? one : many;
    if (const size_t at = text.find("%d"); at != std::string::npos)
        text.replace(at, 2, std::to_string(n));
    return text;
}

std::string translateFilled(const char* pattern, std::initializer_list<std::string_view> values)
{
    std::string text = translate(pattern);
    size_t from = 0;
    for (const std::string_view value : values) {
        const size_t at = text.find("%s", from);
        if (at == std::string::npos)
            break;
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return text;
}

namespace {

struct Separators {
    std::string decimal;
    std::string thousands;
};

// Chosen with the language (before any second thread), else read once from
// the environment.
Separators& separators()
{
    static Separators value { environmentSeparator(RADIXCHAR, "."), environmentSeparator(THOUSEP, ",") };
    return value;
}

void chooseSeparators()
{
    if (chosenLanguage.empty())
        return;
    // TRANSLATORS: the decimal mark, "," in German.
    separators().decimal = translate("decimal separator", ".");
    // TRANSLATORS: the mark between groups of three digits, as in 179,849:
    // "." in German, a narrow no-break space (U+202F) in French.
    separators().thousands = translate("thousands separator", ",");
}

} // namespace

char decimalSeparator()
{
    const std::string& text = separators().decimal;
    return !text.empty() && text[0] == ',' ? ',' : '.';
}

const std::string& thousandsSeparatorText() { return separators().thousands; }

char thousandsSeparator()
{
    const std::string& text = separators().thousands;
    if (text.empty())
        return ',';
    const auto first = static_cast<unsigned char>(text[0]);
    // A multi-byte separator (a no-break space in UTF-8, say) is a space.
    return first < 0x80 ? static_cast<char>(first) : ' ';
}

} // namespace platform

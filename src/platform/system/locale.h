// SPDX-License-Identifier: MIT
#pragma once

// The player's language and number separators.
//
// The language is chosen as gettext chooses it: the first of LANGUAGE (a
// colon-separated list of preferences), LC_ALL, LC_MESSAGES and LANG that is
// set, unless --language or the LANGUAGE setting names one first. A
// preference is matched against the languages the game has catalogues for
// (po/LINGUAS) as "ll_CC" first, then "ll"; English, "C" and "POSIX" stop
// the search at English. Nothing found gives English, with no message.
//
// Words are then translated by GNU gettext from the catalogues
// "<locale dir>/<ll>/LC_MESSAGES/brixfall.mo"; untranslated words stay
// English. The number separators follow the game's language when it has
// one, else the environment's LC_NUMERIC; the process's own number
// formatting (printf, strtod) is never switched.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The languages with catalogues, as po/LINGUAS lists them.
const std::vector<std::string>& availableLanguages();

// The preferences in the order gettext reads them (see above); "" entries
// are not returned. `requested` (from --language or the settings) comes first.
std::vector<std::string> languagePreferences(std::string_view requested, const char* language, const char* lcAll,
    const char* lcMessages, const char* lang);

// The first preference that names one of `available` ("de_AT.UTF-8" finds
// "de", "pt_BR" finds "pt_BR" but not "pt"); "" for English.
std::string matchLanguage(const std::vector<std::string>& preferences, const std::vector<std::string>& available);

// Chooses the language from `requested` and the environment, and points
// gettext at the catalogues in `localeDirectory` (when empty: "locale"
// beside the program, then "../share/locale" from it, then "locale" in each
// XDG data directory). Call once, before any second thread starts. Returns
// the language chosen ("" for English).
std::string initLanguage(std::string_view requested, const std::string& localeDirectory = {});

// The language chosen by initLanguage; "" for English (and before it ran).
const std::string& currentLanguage();

// The word in the player's language; the word itself when there is no
// translation. The result lives as long as the program.
const char* translate(const char* text);
// The same with a context that tells apart words written alike.
const char* translate(const char* context, const char* text);

// The form of `one`/`many` for the count `n` in the player's language (its
// catalogue's plural rule), with its "%d" replaced by n.
std::string translatePlural(const char* one, const char* many, unsigned long n);

// The word with its "%s" placeholders filled with `values`, in order (a
// translation keeps the placeholders, so the order is the source's).
std::string translateFilled(const char* text, std::initializer_list<std::string_view> values);

char decimalSeparator();   // '.' when the locale gives none
char thousandsSeparator(); // ',' when the locale gives none; ' ' for a space (a gap, no mark)
// The thousands separator as UTF-8 text ("\u202F" for the narrow space of French, say).
const std::string& thousandsSeparatorText();

} // namespace platform

// Marks a word for the catalogue's extraction without translating it here
// (the place that shows it translates it).
#define N_(text) text

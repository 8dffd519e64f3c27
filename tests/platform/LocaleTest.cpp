// SPDX-License-Identifier: MIT
#include "platform/system/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include <sys/stat.h>

using namespace platform;

TEST(Locale, TheLanguageIsChosenInGettextsOrder)
{
    const std::vector<std::string> available { "de", "fr", "pt_BR", "pl" };
    struct Case {
        const char* requested;
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* chosen;
    };
    const Case cases[] = {
        { "", nullptr, nullptr, nullptr, "de_DE.UTF-8", "de" },
        { "", nullptr, nullptr, "fr_CA.UTF-8", "de_DE.UTF-8", "fr" },    // LC_MESSAGES before LANG
        { "", nullptr, "pl_PL", "fr_FR", "de_DE", "pl" },                // LC_ALL before both
        { "", "sv:fr:de", "pl_PL", nullptr, nullptr, "fr" },             // LANGUAGE first, its first known entry
        { "", "", nullptr, nullptr, "de_AT.UTF-8@euro", "de" },          // an empty LANGUAGE is not set
        { "pl", "fr", nullptr, nullptr, "de_DE", "pl" },                 // --language or the setting first
        { "", "pt_BR", nullptr, nullptr, nullptr, "pt_BR" },
        { "", "pt_PT:pt", nullptr, nullptr, "de_DE", "de" },             // pt_BR is not pt
        { "", "en_GB:de", nullptr, nullptr, nullptr, "" },               // English stops the search
        { "", nullptr, nullptr, nullptr, "C.UTF-8", "" },
        { "", nullptr, "POSIX", nullptr, "de_DE", "" },
        { "", "xx:yy", nullptr, nullptr, "zz_ZZ", "" },                  // nothing known: English, silently
        { "", nullptr, nullptr, nullptr, nullptr, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.requested) + "|" + (c.language ? c.language : "-") + "|" + (c.lcAll ? c.lcAll : "-")
            + "|" + (c.lcMessages ? c.lcMessages : "-") + "|" + (c.lang ? c.lang : "-"));
        EXPECT_EQ(matchLanguage(languagePreferences(c.requested, c.language, c.lcAll, c.lcMessages, c.lang), available),
            c.chosen);
    }
}

TEST(Locale, TheChosenLanguagesWordsAndSeparatorsComeFromItsCatalogue)
{
    // The machine need not have a German locale installed.
    setenv("LANG", "C", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    unsetenv("LANGUAGE");
    ASSERT_EQ(initLanguage("de", BRIX_LOCALE_DIR), "de");
    EXPECT_STREQ(translate("Options:"), "Optionen:");
    EXPECT_STREQ(translate("message box", "Yes"), "Ja");
    EXPECT_STREQ(translate("no such word"), "no such word");
    EXPECT_EQ(thousandsSeparator(), '.');
    EXPECT_EQ(decimalSeparator(), ',');
}

TEST(Locale, EnglishAskedForOverTheDesktopsLanguageIsPassedOn)
{
    unsetenv("LANGUAGE");
    setenv("LANG", "de_DE.UTF-8", 1);
    ASSERT_EQ(initLanguage("en", BRIX_LOCALE_DIR), "");
    EXPECT_STREQ(translate("Options:"), "Options:");
    // The message boxes' own process chooses again from the environment.
    ASSERT_NE(std::getenv("LANGUAGE"), nullptr);
    EXPECT_EQ(initLanguage("", BRIX_LOCALE_DIR), "");
}

TEST(Locale, AnUnknownLanguageLeavesTheWordsEnglish)
{
    unsetenv("LANGUAGE");
    setenv("LANG", "tlh_XX.UTF-8", 1);
    ASSERT_EQ(initLanguage("", BRIX_LOCALE_DIR), "");
    EXPECT_STREQ(translate("Options:"), "Options:");
}

// A catalogue that is a FIFO would keep gettext's read waiting for ever, and
// so would one of the language's wider forms ("pt" for "pt_BR"), which
// gettext reads for a word the catalogue lacks: either is said once, and the
// words stay English, for the programs we start too.
TEST(Locale, ACatalogueThatIsNotARegularFileLeavesTheWordsEnglish)
{
    namespace fs = std::filesystem;
    const struct {
        const char* language;
        const char* fifo;       // the form whose catalogue is a FIFO
    } cases[] = {
        { "de", "de" },
        { "pt_BR", "pt" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const fs::path folder = fs::path(::testing::TempDir()) / "locale-fifo";
        fs::remove_all(folder);
        for (const char* form : { c.language, c.fifo })
            fs::create_directories(folder / form / "LC_MESSAGES");
        const fs::path real = fs::path(BRIX_LOCALE_DIR) / c.language / "LC_MESSAGES" / "brixfall.mo";
        if (std::string_view(c.language) != c.fifo)
            fs::copy_file(real, folder / c.language / "LC_MESSAGES" / "brixfall.mo");
        const fs::path fifo = folder / c.fifo / "LC_MESSAGES" / "brixfall.mo";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        setenv("LANG", "C", 1);
        unsetenv("LANGUAGE");
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(initLanguage(c.language, folder.string()), "");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "brixfall: " + fifo.string() + " is not a regular file; the game speaks English\n");
        EXPECT_STREQ(translate("Options:"), "Options:");
        EXPECT_STREQ(std::getenv("LANGUAGE"), "en");
        fs::remove_all(folder);
    }
}

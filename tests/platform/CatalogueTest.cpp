// SPDX-License-Identifier: MIT
#include "platform/system/catalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

using platform::Catalogue;

// A little-endian .mo file of these (original, translation) pairs, as msgfmt
// lays it out: the header, the two tables, then the strings.
std::string moFile(std::vector<std::pair<std::string, std::string>> entries)
{
    // The header takes 28 bytes and each entry 8 in both tables, a length and an offset. Header
    // fields not put below, such as the hash table's size, stay zero.
    std::string out(28 + 16 * entries.size(), '\0');
    // The address is taken afresh on each call, since out grows below and may move. The bytes go
    // in the host's order, so the file is little-endian on a little-endian machine.
    auto put = [&](size_t at, uint32_t value) { std::memcpy(&out[at], &value, 4); };
    put(0, 0x950412de);
    put(8, static_cast<uint32_t>(entries.size()));
    put(12, 28);
    // The translations' table follows the originals': with two entries they start at 28 and 44,
    // and the strings at 60.
    put(16, static_cast<uint32_t>(28 + 8 * entries.size()));
    for (size_t table = 0; table < 2; ++table) {
        for (size_t i = 0; i < entries.size(); ++i) {
            const std::string& text = table == 0 ? entries[i].first : entries[i].second;
            put(28 + 8 * (table * entries.size() + i), static_cast<uint32_t>(text.size()));
            // The string's offset is the present end of the file, so it has to be recorded before
            // the text is appended.
            put(28 + 8 * (table * entries.size() + i) + 4, static_cast<uint32_t>(out.size()));
            out += text;
            // The closing NUL is not part of the recorded length.
            out += '\0';
        }
    }
    return out;
}

// 21 gives form 0 and 22 form 1. 12 ends in 2 but its last two digits lie between 10 and 19, so it
// gets form 2, and 111 is kept out of form 0 by n%100 being 11.
const std::string russianRule = "(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)";

TEST(Catalogue, PluralRulesPickTheFormsTheirLanguagesUse)
{
    struct Case {
        std::string rule;
        std::vector<std::pair<unsigned long, unsigned long>> forms; // n, form
    };
    const Case cases[] = {
        { "n != 1", { { 0, 1 }, { 1, 0 }, { 2, 1 } } },
        { "(n > 1)", { { 0, 0 }, { 1, 0 }, { 2, 1 } } },
        { russianRule, { { 1, 0 }, { 2, 1 }, { 4, 1 }, { 5, 2 }, { 11, 2 }, { 12, 2 }, { 21, 0 }, { 22, 1 }, { 111, 2 } } },
        { "(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)",
            { { 1, 0 }, { 2, 1 }, { 5, 2 }, { 12, 2 }, { 21, 2 }, { 22, 1 } } },
        { "n % 0", { { 3, 0 } } },           // no division by zero: the first form
        { "(n == 1 ? 0", { { 2, 0 } } },     // unreadable: the first form
    };
    for (const Case& c : cases) {
        for (const auto& [n, form] : c.forms)
            EXPECT_EQ(Catalogue::pluralIndex(c.rule, n), form) << c.rule << " for " << n;
    }
}

TEST(Catalogue, FindsMessagesContextsAndPluralForms)
{
    Catalogue catalogue;
    // The translation of the empty original is the catalogue's header, from which the plural rule
    // is taken. A context is joined to its message by the byte 004. The plural entries hold NULs,
    // so their length is given with sizeof; built from a bare literal they would end at the first
    // one.
    ASSERT_TRUE(catalogue.loadBytes(moFile({
        { "", "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: nplurals=3; plural=" + russianRule + ";\n" },
        { "Play", "Играть" },
        { std::string("button\004Quit"), "Выход" },
        { std::string("%d row\0%d rows", sizeof("%d row\0%d rows") - 1),
            std::string("%d ряд\0%d ряда\0%d рядов", sizeof("%d ряд\0%d ряда\0%d рядов") - 1) },
    })));
    EXPECT_STREQ(catalogue.find("Play"), "Играть");
    EXPECT_STREQ(catalogue.find(std::string("button\004Quit")), "Выход");
    // A message stored with a context is not found without it.
    EXPECT_EQ(catalogue.find("Quit"), nullptr);
    EXPECT_STREQ(catalogue.findPlural("%d row", 1), "%d ряд");
    // The singular alone is the key. By the rule above 3 picks form 1, and 7 picks form 2.
    EXPECT_STREQ(catalogue.findPlural("%d row", 3), "%d ряда");
    EXPECT_STREQ(catalogue.findPlural("%d row", 7), "%d рядов");
    EXPECT_EQ(catalogue.findPlural("%d block", 7), nullptr);
}

TEST(Catalogue, ADamagedFileIsRefusedWhole)
{
    const std::string good = moFile({ { "Play", "Spielen" } });
    Catalogue catalogue;
    // The good file is 57 bytes: 44 of header and tables, then 5 and 8 of strings. Cut to 48 it
    // loses the NUL after "Play" and the whole translation.
    EXPECT_FALSE(catalogue.loadBytes(good.substr(0, good.size() - 9))); // a string cut off
    EXPECT_EQ(catalogue.find("Play"), nullptr);
    // At 34 bytes this text is longer than a header, so its size alone does not rule it out.
    EXPECT_FALSE(catalogue.loadBytes("not a catalogue at all, not at all"));
    EXPECT_FALSE(catalogue.load("/nonexistent/brixfall.mo"));
    const std::filesystem::path fifo = std::filesystem::path(::testing::TempDir()) / "catalogue-fifo.mo";
    // A FIFO left by an interrupted run would make mkfifo fail.
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(catalogue.load(fifo.string())) << "a FIFO is refused, not waited on";
    std::filesystem::remove(fifo);
    // The same object takes a good file after all the refusals, so a failed load must leave it
    // usable.
    EXPECT_TRUE(catalogue.loadBytes(good));
    EXPECT_STREQ(catalogue.find("Play"), "Spielen");
}

} // namespace

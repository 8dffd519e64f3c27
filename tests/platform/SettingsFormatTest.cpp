// SPDX-License-Identifier: MIT
#include "platform/settings/settings_format.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace platform;
using namespace std::string_literals;

namespace {

// Checks that a SettingsTree survives the trip to registry-editor text and back, and that the
// parser copes with text it did not write. The trees go through formatSettings and parseSettings
// with the same key path, which names the section that becomes the tree's root. Exact expected
// text pins the written form; equality of whole trees pins the round trip, including under random
// damage. A last test covers the tree alone: case-insensitive names, nested keys and removal.
constexpr const char* keyPath = "Software\\Orbelwick\\TandrifelBrixfall";

// Copies exactly the characters in the view and adds no terminator, which the odd string values
// below depend on.
std::vector<uint8_t> bytes(std::string_view s) { return { s.begin(), s.end() }; }

// Every kind of value the store can hold, in one tree.
SettingsTree everyKind()
{
    SettingsTree tree;
    std::string allBytes;
    // Starts at 1 because a zero byte is a case of its own, INNERZERO below.
    for (int c = 1; c < 256; ++c)
        allBytes.push_back(static_cast<char>(c));
    // 200 bytes are too many for one line of hex, so this value exercises wrapping. The cast keeps
    // the low byte: i = 37 gives 259, stored as 3.
    std::vector<uint8_t> longBinary;
    for (int i = 0; i < 200; ++i)
        longBinary.push_back(static_cast<uint8_t>(i * 7));

    tree.set("", "FULLSCREEN", SettingsValue::fromDword(1));
    tree.set("", "MINUS", SettingsValue::fromDword(0xffffffff));
    tree.set("", "SCORENAME0", SettingsValue::fromString("Ann \"the\" \\Brave\\"));
    tree.set("", "EMPTY", SettingsValue::fromString(""));
    tree.set("", "EVERYBYTE", SettingsValue::fromString(allBytes));
    tree.set("", "LATIN", SettingsValue::fromString("J\xf6rg"));
    // The explicit length 4 keeps the zero bytes; a view made from the bare literal would end at
    // the first one.
    tree.set("", "INNERZERO", { SettingsValue::typeString, bytes(std::string_view("a\0b\0", 4)) });
    // Three bytes with no closing zero, unlike what fromString stores. The reader must not add
    // one.
    tree.set("", "UNTERMINATED", { SettingsValue::typeString, bytes("abc") });
    tree.set("", "BLOB", SettingsValue::fromBinary(longBinary));
    tree.set("", "NOTHING", SettingsValue::fromBinary({}));
    // A bare type number with raw data: the type has to come back even though no helper here
    // builds it.
    tree.set("", "MULTI", { 7, bytes(std::string_view("a\0b\0\0", 5)) });
    // Typed as a dword but two bytes long, so the eight-digit dword form cannot carry it without
    // changing its size.
    tree.set("", "SHORTDWORD", { SettingsValue::typeDword, { 1, 2 } });
    tree.set("", "", SettingsValue::fromString("the default value"));
    // Quotes, backslashes and a bracket in the name, since names need escaping as much as string
    // values do.
    tree.set("", "odd \"name\" \\ with ]", SettingsValue::fromDword(5));
    tree.set("Deep\\Er", "X", SettingsValue::fromDword(2));
    // A key with no values still has to be written as a section, or the trees would differ after
    // reading back.
    tree.addKey("Empty");
    return tree;
}

} // namespace

TEST(SettingsFormatTest, WritesTheRegistryEditorsForm)
{
    SettingsTree tree;
    tree.set("", "FULLSCREEN", SettingsValue::fromDword(42));
    tree.set("", "SCORENAME0", SettingsValue::fromString("Ann \"A\" C:\\"));
    tree.set("", "SCORENAME1", SettingsValue::fromString("J\xf6rg"));
    tree.set("", "PACK", SettingsValue::fromBinary({ 1, 2, 0xff }));
    tree.set("Sub", "", SettingsValue::fromString("x"));

    // The text fixes the choice of form for each value. 42 becomes 0000002a, quotes and
    // backslashes are escaped, and the string with byte f6 turns into hex(1) with its terminating
    // 00 visible. Plain binary has no type number, an empty name is written as @, and a blank line
    // follows each section.
    EXPECT_EQ(formatSettings(tree, keyPath),
        "REGEDIT4\n"
        "\n"
        "[HKEY_CURRENT_USER\\Software\\Orbelwick\\TandrifelBrixfall]\n"
        "\"FULLSCREEN\"=dword:0000002a\n"
        "\"SCORENAME0\"=\"Ann \\\"A\\\" C:\\\\\"\n"
        "\"SCORENAME1\"=hex(1):4a,f6,72,67,00\n"
        "\"PACK\"=hex:01,02,ff\n"
        "\n"
        "[HKEY_CURRENT_USER\\Software\\Orbelwick\\TandrifelBrixfall\\Sub]\n"
        "@=\"x\"\n"
        "\n");
}

TEST(SettingsFormatTest, EveryValueReadsBackByteExactWithItsType)
{
    const SettingsTree tree = everyKind();
    const std::string text = formatSettings(tree, keyPath);
    const SettingsParse parsed = parseSettings(text, keyPath);
    // Checked apart from the tree, because a line could be counted as damaged without changing the
    // values.
    EXPECT_EQ(parsed.damagedLines, 0);
    EXPECT_EQ(parsed.tree, tree);

    // Measures each line without its newline. The walk relies on the text ending in one, as the
    // writer's output does.
    for (size_t at = 0, next; at < text.size(); at = next + 1) {
        next = text.find('\n', at);
        EXPECT_LE(next - at, 80u) << "long hex lists are wrapped";
    }
}

TEST(SettingsFormatTest, TypesAreKept)
{
    SettingsTree tree;
    tree.set("", "TEXT", SettingsValue::fromString("42"));
    tree.set("", "NUMBER", SettingsValue::fromDword(42));
    const SettingsTree back = parseSettings(formatSettings(tree, keyPath), keyPath).tree;
    // The same 42 is stored as text and as a number. Each accessor answers nullopt for the other
    // type instead of converting.
    EXPECT_EQ(back.find("", "TEXT")->dword(), std::nullopt);
    EXPECT_EQ(back.find("", "TEXT")->string(), "42");
    EXPECT_EQ(back.find("", "NUMBER")->dword(), 42u);
    EXPECT_EQ(back.find("", "NUMBER")->string(), std::nullopt);
}

TEST(SettingsFormatTest, ReadsHandWrittenAndEditorVariants)
{
    // Packs the tolerated variations into one text: a UTF-8 byte order mark, CRLF line ends, a
    // comment, a section name in lower case, spaces around the equals sign, a short dword in
    // capitals, and a hex list continued over three lines.
    const std::string text = "\xEF\xBB\xBFREGEDIT4\r\n"
                             "; written by hand\r\n"
                             "\r\n"
                             "[hkey_current_user\\software\\orbelwick\\tandrifelbrixfall]\r\n"
                             "  \"A\" = dword:2A\r\n"
                             "\"B\"=hex:01,02,\\\r\n"
                             "    03,\\\r\n"
                             "  04\r\n"
                             "\"C\"=hex(2):41,00\r\n"
                             "\"A\"=dword:00000007\r\n";
    const SettingsParse parsed = parseSettings(text, keyPath);
    EXPECT_EQ(parsed.damagedLines, 0);
    // The first line gives 0x2A, the last one 7. Looking up the lower-case name finds the value as
    // well.
    EXPECT_EQ(parsed.tree.find("", "a")->dword(), 7u) << "a later line wins";
    EXPECT_EQ(parsed.tree.find("", "B")->data, (std::vector<uint8_t> { 1, 2, 3, 4 }));
    EXPECT_EQ(parsed.tree.find("", "C")->type, 2u);
}

// Damage: the lines that can be read are kept, the rest counted.
TEST(SettingsFormatTest, DamagedTextsKeepWhatCanBeRead)
{
    // The valid start shared by most cases, so that the damage lies in what is appended.
    const std::string head = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Orbelwick\\TandrifelBrixfall]\n";
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> kept; // the names that must survive, each with the value 1 or "1"
        std::vector<std::string> lost;
    };
    // Cases with zero bytes use the s suffix, as a plain literal would be cut at the first zero
    // when appended. After the broken header, A stays 1 although a later line says 9, while B is
    // taken because nothing had set it. Values under another key's section fill gaps the same way.
    const Case cases[] = {
        { "missing header", "[HKEY_CURRENT_USER\\Software\\Orbelwick\\TandrifelBrixfall]\n\"A\"=dword:1\n", { "A" }, {} },
        { "bad escape", head + "\"A\"=dword:1\n\"B\"=\"x\\n\"\n\"C\"=\"1\"\n", { "A", "C" }, { "B" } },
        { "unterminated quote", head + "\"A\"=\"1\n\"B\"=dword:1\n", { "B" }, { "A" } },
        { "cut short in a value", head + "\"A\"=dword:1\n\"B\"=dword:0000", { "A" }, { "B" } },
        { "cut short in a wrapped list", head + "\"A\"=dword:1\n\"B\"=hex:01,\\\n", { "A" }, { "B" } },
        { "trailing comma", head + "\"A\"=hex:01,\n\"B\"=dword:1\n", { "B" }, { "A" } },
        { "dword too long", head + "\"A\"=dword:000000001\n\"B\"=dword:1\n", { "B" }, { "A" } },
        { "zero byte in a line", head + "\"A\"=\"1\0\"\n\"B\"=\"1\"\n"s, { "B" }, { "A" } },
        { "binary garbage", head + "\"A\"=dword:1\n\x89PNG\r\n\x1a\n\xff\xfe\x00\x01\n\"B\"=\"1\"\n"s, { "A", "B" }, {} },
        { "deletion line", head + "\"A\"=-\n\"B\"=dword:1\n", { "B" }, { "A" } },
        { "damaged header, values fill gaps", head + "\"A\"=dword:1\n[HKEY_CURRENT_USER\\Softw\n\"A\"=dword:9\n\"B\"=dword:1\n",
            { "A", "B" }, {} },
        { "section of another key", head + "[HKEY_CURRENT_USER\\Software\\Other]\n\"B\"=dword:1\n", { "B" }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SettingsParse parsed = parseSettings(c.text, keyPath);
        // Holds even for the cases that lose no value, such as the missing header.
        EXPECT_TRUE(parsed.damaged());
        for (const auto& name : c.kept) {
            const SettingsValue* value = parsed.tree.find("", name);
            ASSERT_NE(value, nullptr) << name;
            // The cases store 1 as a dword or as text; the accessor for the wrong type gives
            // nullopt, which equals neither.
            EXPECT_TRUE(value->dword() == 1u || value->string() == "1") << name;
        }
        for (const auto& name : c.lost)
            EXPECT_EQ(parsed.tree.find("", name), nullptr) << name;
    }
    EXPECT_FALSE(parseSettings("", keyPath).damaged()) << "an empty file is an empty key";
}

// Whatever bytes a file holds, reading never fails, and what was read writes
// out as a clean file that reads back the same.
TEST(SettingsFormatTest, AnyBytesReadAndRewriteCleanly)
{
    const std::string clean = formatSettings(everyKind(), keyPath);
    // A fixed seed makes each run try the same texts, so a failure can be repeated.
    std::mt19937 random(12345);
    for (int round = 0; round < 3000; ++round) {
        std::string text = clean;
        const int changes = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < changes; ++i) {
            const size_t at = random() % text.size();
            // One of four changes: overwrite a byte, erase 1 to 20 bytes (erase stops at the end
            // of the text), insert one of the eight characters the format gives meaning to, or cut
            // the text off.
            switch (random() % 4) {
            case 0: text[at] = static_cast<char>(random()); break;
            case 1: text.erase(at, 1 + random() % 20); break;
            case 2: text.insert(at, 1, "\\\"\n[]=:,"[random() % 8]); break;
            default: text.resize(at); break;
            }
            // A cut at position 0 leaves nothing, and the next change would then take a remainder
            // by zero.
            if (text.empty())
                text = "x";
        }
        const SettingsParse parsed = parseSettings(text, keyPath);
        // The first parse may report damage. Its tree, once written out, must read back with none
        // and compare equal.
        const SettingsParse again = parseSettings(formatSettings(parsed.tree, keyPath), keyPath);
        ASSERT_EQ(again.damagedLines, 0) << text;
        ASSERT_EQ(again.tree, parsed.tree) << text;
    }
}

TEST(SettingsTreeTest, NamesIgnoreCaseAndKeysNest)
{
    SettingsTree tree;
    tree.set("", "Volume", SettingsValue::fromDword(1));
    tree.set("", "VOLUME", SettingsValue::fromDword(2));
    // Setting an existing name in another case replaces its value: the entry stays single, with
    // the old spelling and the new number.
    ASSERT_EQ(tree.keys()[0].values.size(), 1u);
    EXPECT_EQ(tree.keys()[0].values[0].first, "Volume") << "the first spelling is kept";
    EXPECT_EQ(tree.find("", "volume")->dword(), 2u);

    tree.set("A\\B\\C", "x", SettingsValue::fromDword(3));
    tree.addKey("A\\D");
    tree.addKey("E");
    // Setting a value three levels down also created the keys on the way.
    EXPECT_TRUE(tree.hasKey("a\\b"));
    EXPECT_EQ(tree.subkeyNames(""), (std::vector<std::string> { "A", "E" }));
    EXPECT_EQ(tree.subkeyNames("A"), (std::vector<std::string> { "B", "D" }));

    // Removal takes the whole branch, so C and its value go too, while the sibling D stays.
    EXPECT_TRUE(tree.removeKey("a\\B"));
    EXPECT_FALSE(tree.hasKey("A\\B\\C"));
    EXPECT_TRUE(tree.hasKey("A\\D"));
    EXPECT_FALSE(tree.removeKey("")) << "the key itself stays";
    EXPECT_FALSE(tree.removeValue("", "missing"));
    EXPECT_TRUE(tree.removeValue("", "VOLUME"));
    // The value x went with its branch and Volume was removed just above; the keys that remain
    // hold none.
    EXPECT_EQ(tree.valueCount(), 0);

    // A doubled or leading backslash means an empty path component. A newline in a name would
    // split its line in the text form.
    EXPECT_FALSE(isValidSubkeyPath("A\\\\B"));
    EXPECT_FALSE(isValidSubkeyPath("\\A"));
    EXPECT_FALSE(isValidSettingsName("two\nlines"));
}

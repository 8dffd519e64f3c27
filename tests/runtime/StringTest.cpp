// SPDX-License-Identifier: MIT
#include "runtime/String.h"

#include "platform/system/locale.h"

#include <gtest/gtest.h>

using namespace lang;

// Bytes are ORed in at shifts 0, 8, 16 and 24, then from 0 again. "AB" gives 0x41 | 0x4200 =
// 0x4241; in "ABCDE" the last byte, 0x45, merges with the first, 0x41, to 0x45.
TEST(StringTest, HashSignExtendsEachByteAndCyclesTheShift)
{
    struct Case {
        const char* text;
        uint32_t hash;
    };
    const Case cases[] = {
        { "", 0 },
        { "AB", 0x4241 },
        { "ABCDE", 0x44434245 }, // the fifth byte is ORed in unshifted
        { "\xFF", 0xFFFFFFFF },  // a high byte is a negative char
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<uint32_t>(String(c.text).hashCode()), c.hash) << c.text;
}

TEST(StringTest, NumberForms)
{
    EXPECT_EQ(String(-45), "-45");
    EXPECT_EQ(String(0), "0");
    // The smallest value has no positive counterpart in 32 bits, so simply negating it would
    // overflow. Its text is a sign and ten digits, 11 characters.
    EXPECT_EQ(String(INT32_MIN), "-2147483648");
    EXPECT_EQ(String(INT32_MIN).length(), 11);
    EXPECT_EQ(String(2.5), "2.5");
    // A whole number keeps its decimal point but gets no zero after it.
    EXPECT_EQ(String(100.0), "100.");
    // The product is slightly above 3.9 in binary, about 3.9000000000000004, and the text must not
    // show that error.
    EXPECT_EQ(String(0.1 * 39), "3.9");
    EXPECT_EQ(String(-3.5), "-3.5");

    // The separator depends on the platform's locale, so the expected texts are built from it.
    const char sep = platform::thousandsSeparator();
    auto grouped = [](int v) {
        // Starting with other text shows that it is replaced in every case, even for a negative
        // number, which gives an empty string.
        String s("junk");
        s.setGrouped(v);
        return std::string(s.view());
    };
    EXPECT_EQ(grouped(1234567), std::string("1") + sep + "234" + sep + "567");
    EXPECT_EQ(grouped(999), "999");
    EXPECT_EQ(grouped(1000), std::string("1") + sep + "000");
    EXPECT_EQ(grouped(0), "0");
    EXPECT_EQ(grouped(-5), "");
}

TEST(StringTest, SetIntReusesABufferThatIsLargeEnough)
{
    String s(String("xxxxxxxxxx"), 20);
    const char* buffer = s.chars();
    // Six characters and the terminator need 7 bytes of the 20, so the buffer must stay where it
    // is.
    s.setInt(-12345);
    EXPECT_EQ(s, "-12345");
    EXPECT_EQ(s.chars(), buffer);
    EXPECT_EQ(s.capacity(), 20);
}

TEST(StringTest, AppendToBorrowedLiteralGrowsToExactlyWhatIsNeeded)
{
    static const char literal[] = "abc";
    String s(literal, true);
    // Capacity 0 marks text that is borrowed: the string points at the literal and must not write
    // to it.
    EXPECT_EQ(s.capacity(), 0);
    EXPECT_EQ(s.chars(), literal);
    s.append("de");
    EXPECT_EQ(s, "abcde");
    // Five characters plus the terminator, now in a buffer of its own.
    EXPECT_EQ(s.capacity(), 6);
    EXPECT_STREQ(literal, "abc");
    s.append('f');
    EXPECT_EQ(s.capacity(), 7); // exact growth, no spare room
    // A null character adds nothing, so the length stays 6.
    s.append('\0');
    EXPECT_EQ(s, "abcdef");
    s.append(String());
    s.append(42);
    EXPECT_EQ(s, "abcdef42");
    // The source must be copied before the old buffer is freed, or these three characters would be
    // read from released memory.
    s.append(s.chars(), 3); // from its own buffer, which the growth replaces
    EXPECT_EQ(s, "abcdef42abc");
}

TEST(StringTest, AssignGivesABorrowedStringItsOwnExactBuffer)
{
    String s("lit", true);
    s.assign(String("xy"));
    EXPECT_EQ(s, "xy");
    // Two characters plus the terminator.
    EXPECT_EQ(s.capacity(), 3);
    s.assign("a");
    EXPECT_EQ(s.capacity(), 3); // fits: kept
    // Source and destination are the same memory here, so the text must survive being assigned
    // onto itself.
    s.assign(s.chars()); // itself
    EXPECT_EQ(s, "a");
}

TEST(StringTest, AssignToAStringWithoutBuffer)
{
    // Found by fuzzing: the check for a source inside our own buffer did
    // pointer arithmetic on the null buffer (clang's UBSan reports it).
    String s;
    s.assign("abc", 3);
    EXPECT_EQ(s, "abc");
    String t;
    t = s;
    EXPECT_EQ(t, "abc");
}

TEST(StringTest, ComparisonsAndSearches)
{
    String abc("abc");
    Object plain;
    String upper("ABC");
    EXPECT_FALSE(abc.equals(&upper));
    EXPECT_FALSE(abc.equals(&plain));
    String none, empty("");
    // A string without a buffer and one with empty text are equal, whichever side is asked.
    EXPECT_TRUE(none.equals(&empty));
    EXPECT_TRUE(empty.equals(&none));

    EXPECT_FALSE(String("x.DLL").endsWith(".dll"));
    EXPECT_TRUE(String("x.dll").endsWith(".dll"));
    // Shorter than the suffix: the comparison would start two characters before the text, so the
    // length has to be checked first.
    EXPECT_FALSE(String("ll").endsWith(".dll"));
    EXPECT_TRUE(String("+logo").startsWith("+"));
    EXPECT_FALSE(String("").startsWith("+"));
    EXPECT_TRUE(String("").startsWith(""));
    EXPECT_EQ(String("C:\\a\\b.exe").lastIndexOf('\\'), 4);
    EXPECT_EQ(String("abc").lastIndexOf('\\'), -1);
    // A start beyond the end gives an empty string instead of reading past the text.
    EXPECT_EQ(String("abc").substring(10), "");
    EXPECT_EQ(String("abcdef").substring(2), "cdef");
    // The second argument is an end position, not a length: 1 to 3 covers two characters.
    EXPECT_EQ(String("abcdef").substring(1, 3), "bc");
    EXPECT_EQ(String::concat(String("ab"), "cd"), "abcd");
    EXPECT_EQ(String::concat(String(), String("x")), "x");
}

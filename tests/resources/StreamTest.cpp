// SPDX-License-Identifier: MIT
#include "resources/ByteArrayInputStream.h"
#include "resources/DescriptionReader.h"
#include "resources/FileInputStream.h"
#include "resources/StreamTokenizer.h"
#include "runtime/Exception.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

using namespace brix;
using brixtest::TemporaryDirectory;

namespace {

// The stream points into the text, which must outlive it (a literal, or the test's own string).
lang::Ref<InputStream> streamOver(std::string_view text)
{
    // The length goes along with the pointer, so the text needs no terminator and may hold zero
    // bytes.
    return lang::make<ByteArrayInputStream>(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()));
}

// The tokens of text with the data description's configuration, as "type:text" strings.
std::vector<std::string> descriptionTokens(const std::string& text)
{
    DescriptionReader reader(streamOver(text));
    // A reference into reader, which therefore has to stay alive for the whole loop.
    StreamTokenizer& tokenizer = reader.tokenizer();
    std::vector<std::string> tokens;
    // nextToken returns the type and also leaves it in ttype, which the next line reads. The end
    // token itself is not listed.
    while (tokenizer.nextToken() != StreamTokenizer::TT_EOF) {
        const char* kind = tokenizer.ttype == StreamTokenizer::TT_WORD ? "w:" : tokenizer.ttype == StreamTokenizer::TT_NUMBER ? "n:"
                                                                                                                              : "c:";
        // A number's text keeps its point even when whole, so 12 is listed as "n:12.".
        tokens.push_back(kind + std::string(tokenizer.toString().view()));
    }
    return tokens;
}

// Takes over the caught exception, so the caller must not use raised afterwards. The message is
// copied out before the exception is let go.
std::string messageOf(lang::Exception* raised)
{
    auto error = lang::adopt(raised);
    return std::string(error->message().view());
}

} // namespace

TEST(ByteArrayInputStreamTest, ReadsSkipsAndResetsWithinItsBytes)
{
    // 0xFF is the telling value: read as a signed char it would be -1, the same as the end of the
    // stream.
    const uint8_t bytes[2] = { 0x41, 0xFF };
    ByteArrayInputStream stream(bytes, 2);
    EXPECT_EQ(stream.read(), 0x41);
    EXPECT_EQ(stream.read(), 0xFF); // a high byte is not the end
    EXPECT_EQ(stream.read(), -1);

    uint8_t buffer[10] = {};
    stream.reset();
    stream.skip(1);
    // More is asked for than the one byte left. The block read stores it from buffer[3] on and
    // returns the count it got; at the end that count is 0, where the single-byte read gives -1.
    EXPECT_EQ(stream.read(buffer, 3, 10), 1);
    EXPECT_EQ(buffer[3], 0xFF);
    EXPECT_EQ(stream.read(buffer, 0, 10), 0);

    stream.reset();
    // skip returns the distance really moved, held to the bytes there are: from 0 a skip of 5
    // stops at 2, and from 2 a skip of -7 moves back by 2.
    EXPECT_EQ(stream.skip(5), 2);
    EXPECT_EQ(stream.skip(-7), -2); // back to the start, not before it
    EXPECT_EQ(stream.read(), 0x41);
}

TEST(ByteArrayInputStreamTest, WithoutBytesIsEmpty)
{
    // A null pointer makes the stream empty whatever length is given with it.
    ByteArrayInputStream stream(nullptr, 5);
    EXPECT_EQ(stream.read(), -1);
    EXPECT_EQ(stream.skip(3), 0);
}

TEST(FileInputStreamTest, JoinsDirectoryAndNameWithOneSlash)
{
    TemporaryDirectory directory;
    brixtest::writeFile(directory.file("x"), { 'o', 'k' });
    // The directory is tried without and with a slash at its end; both must lead to the same file.
    for (const std::string& dir : { directory.path().string(), directory.path().string() + "/" }) {
        FileInputStream stream(lang::String("x"), lang::String(dir.c_str()));
        EXPECT_EQ(stream.read(), 'o') << dir;
    }
}

TEST(FileInputStreamTest, ReadsSkipsResetsAndCloses)
{
    TemporaryDirectory directory;
    brixtest::writeFile(directory.file("f"), { 1, 2, 3, 4, 5 });
    FileInputStream stream(lang::String(directory.file("f").c_str()));
    EXPECT_EQ(stream.length(), 5);
    EXPECT_EQ(stream.skip(3), 3);
    uint8_t buffer[8] = {};
    // Three of the five bytes are skipped, so 4 and 5 are left and land in buffer[1] and
    // buffer[2].
    EXPECT_EQ(stream.read(buffer, 1, 8), 2);
    EXPECT_EQ(buffer[1], 4);
    EXPECT_EQ(stream.read(), -1);
    stream.reset();
    EXPECT_EQ(stream.read(), 1);
    stream.close();
    // A closed stream acts like one at its end: -1, 0 and 0, with no exception.
    EXPECT_EQ(stream.read(), -1);
    EXPECT_EQ(stream.read(buffer, 0, 8), 0);
    EXPECT_EQ(stream.skip(1), 0);
}

TEST(FileInputStreamTest, MissingFileThrowsErrorOpeningWithThePath)
{
    TemporaryDirectory directory;
    const std::string path = directory.file("absent");
    try {
        FileInputStream stream(lang::String(path.c_str()));
        // Reached just when the constructor does not throw. FAIL returns from the test, so the
        // handler is not entered then.
        FAIL() << "no exception";
    } catch (lang::Exception* raised) {
        EXPECT_EQ(messageOf(raised), "Error Opening " + path);
    }
}

TEST(FileInputStreamTest, OnlyARegularFileOpensAndNothingWaits)
{
    TemporaryDirectory directory;
    const std::string fifo = (directory.path() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0); // an open for reading would wait for a writer
    // Both paths exist, so what is refused is their type, and the message differs from that for a
    // missing file. An open that waited on the fifo would hang the test rather than fail it.
    for (const std::string& path : { directory.path().string(), fifo }) {
        try {
            FileInputStream stream(lang::String(path.c_str()));
            FAIL() << "opened " << path;
        } catch (lang::Exception* raised) {
            EXPECT_EQ(messageOf(raised), path + " is not a regular file");
        }
    }
}

TEST(FileInputStreamTest, ReadErrorThrowsFileError)
{
    // A regular file by its type that cannot be read from its start.
    FileInputStream stream(lang::String("/proc/self/mem"));
    // The stream is opened outside the try, so a failed open cannot pass for the read error. On
    // Linux this file opens, but reading at offset 0 fails because no memory is mapped at that
    // address.
    try {
        stream.read();
        FAIL() << "no exception";
    } catch (lang::Exception* raised) {
        EXPECT_EQ(messageOf(raised), "File error");
    }
}

TEST(StreamTokenizerTest, DescriptionTokens)
{
    struct Case {
        std::string input;
        std::vector<std::string> tokens;
    };
    // A number is gathered digit by digit, with sign and point noted on the side. For "5-3" the
    // digits make 53 and the sign makes it -53; for "1.2.3" they make 123 with one digit after the
    // last point, hence 12.3. In the inputs with \xFF that byte must count as a letter and not as
    // the end.
    const Case cases[] = {
        { "12 -3.5 .25", { "n:12.", "n:-3.5", "n:0.25" } },
        { "abc1.x", { "w:abc1.x" } },          // digits and points inside a word
        { "1.x", { "n:1.", "w:x" } },
        { "5-3", { "n:-53." } },               // a "-" anywhere negates the whole run
        { "- .", { "n:-0.", "n:0." } },        // lone signs and points are numbers
        { "1.2.3", { "n:12.3" } },             // the last point wins
        { "\"a;b c\" d", { "w:a;b c", "w:d" } },
        { "\"open to the end", { "w:open to the end" } },
        { "\"a'b\"", { "w:a'b" } },            // only the double quote is a quote here
        { "\"\"", { "w:" } },
        { "\"line\r\nbreak\"", { "w:line\r\nbreak" } }, // ends of lines belong to the text
        { "a ; comment\r\nb", { "w:a", "w:b" } },
        { "a ; comment\nb\nc", { "w:a" } },    // a line feed does not end a comment
        { ";first\rx", { "w:x" } },            // a comment at the very start
        { "caf\xE9 \xFFz\xFF", { "w:caf\xE9", "w:\xFFz\xFF" } },
        { "", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(descriptionTokens(c.input), c.tokens) << c.input;
}

TEST(StreamTokenizerTest, ThreePointNineIsThirtyNineTimesOneTenth)
{
    DescriptionReader reader(streamOver("3.9"));
    ASSERT_EQ(reader.tokenizer().nextToken(), StreamTokenizer::TT_NUMBER);
    // The comparison is exact on purpose. In doubles 39 * 0.1 is 3.9000000000000004, not the
    // double nearest to 3.9, so a tokenizer that parsed the decimal text directly would fail here.
    EXPECT_EQ(reader.tokenizer().nval, 39 * 0.1);
}

TEST(StreamTokenizerTest, EndsOfLinesWhenSignificant)
{
    // Two carriage returns and two line feeds give two TT_EOL tokens: the carriage return ends a
    // line, while a line feed adds nothing, neither after a carriage return nor alone at the end.
    StreamTokenizer tokenizer(streamOver("a\r\n\rb\n"));
    tokenizer.eolIsSignificant(true);
    std::vector<int32_t> types;
    while (tokenizer.nextToken() != StreamTokenizer::TT_EOF)
        types.push_back(tokenizer.ttype);
    const std::vector<int32_t> expected = { StreamTokenizer::TT_WORD, StreamTokenizer::TT_EOL, StreamTokenizer::TT_EOL, StreamTokenizer::TT_WORD };
    EXPECT_EQ(types, expected);
    EXPECT_EQ(tokenizer.toString(), "EOF");
    EXPECT_EQ(tokenizer.nextToken(), StreamTokenizer::TT_EOF); // stays at the end
}

TEST(StreamTokenizerTest, DefaultsHaveNoNumbersCommentsOrQuotes)
{
    // A tokenizer without DescriptionReader's configuration: apart from the blank, every character
    // here is part of a word, so the input splits into just two.
    StreamTokenizer tokenizer(streamOver("-1.5 ;\"x\""));
    EXPECT_EQ(tokenizer.nextToken(), StreamTokenizer::TT_WORD);
    EXPECT_EQ(tokenizer.sval, "-1.5");
    EXPECT_EQ(tokenizer.nextToken(), StreamTokenizer::TT_WORD);
    EXPECT_EQ(tokenizer.sval, ";\"x\"");
}

TEST(StreamTokenizerTest, OrdinaryCharactersAndBadClasses)
{
    StreamTokenizer tokenizer(streamOver("a=b#"));
    tokenizer.ordinaryChar('=');
    // An unknown class is accepted here without complaint; the exception comes when a character of
    // that class is read.
    tokenizer.setCharacterClass('#', 7);
    EXPECT_EQ(tokenizer.nextToken(), StreamTokenizer::TT_WORD);
    EXPECT_EQ(tokenizer.nextToken(), '=');
    EXPECT_EQ(tokenizer.toString(), "=");
    // The word b ends before "#", which is left for the next call, so the error does not cost the
    // token in front of it.
    EXPECT_EQ(tokenizer.nextToken(), StreamTokenizer::TT_WORD);
    try {
        tokenizer.nextToken();
        FAIL() << "no exception";
    } catch (lang::Exception* raised) {
        EXPECT_EQ(messageOf(raised), "Invalid character type");
    }
    EXPECT_EQ(tokenizer.nextToken(), StreamTokenizer::TT_EOF); // the bad byte was consumed
}

TEST(DescriptionReaderTest, CountsNumbersAndTexts)
{
    // Numbers are cut toward zero, so 3.9 gives 3 and -2.5 gives -2. A token of the wrong kind is
    // used up as well, which keeps later reads in step: abc is spent by the third readNumber and 7
    // by the second readText.
    DescriptionReader reader(streamOver("3.9 -2.5 abc 99999999999 -99999999999 \"t x\" 7 +logo"));
    EXPECT_EQ(reader.readNumber(), 3);
    EXPECT_EQ(reader.readNumber(), -2);
    EXPECT_EQ(reader.readNumber(), 0);           // a word where a number belongs: consumed, 0
    EXPECT_EQ(reader.readNumber(), INT32_MAX);   // held to 32 bits
    EXPECT_EQ(reader.readNumber(), INT32_MIN);
    EXPECT_EQ(reader.readText(), "t x");
    EXPECT_EQ(reader.readText(), "");            // a number where a text belongs
    EXPECT_EQ(reader.readText(), "+logo");
    // The last token has been read, but atEnd turns true only after a read has met the end. A loop
    // that tests atEnd alone would therefore make one extra read, which gives "" or 0.
    EXPECT_FALSE(reader.atEnd());
    EXPECT_EQ(reader.readText(), "");
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.readNumber(), 0);
}
